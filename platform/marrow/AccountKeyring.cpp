#include "AccountKeyring.h"

#include "AccountSecrets.h"
#include "net/OperationGuard.h"
#include "tessel/Log.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QVector>
#include <chrono>

AccountKeyring::AccountKeyring(const QString& storePath, StoreRow storeRow)
    : m_storePath(storePath)
    , m_storeRow(std::move(storeRow))
{
}

void AccountKeyring::queue(std::function<void(AccountKeyring&)> job)
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        ++m_queued;
    }
    std::shared_ptr<AccountKeyring> self = shared_from_this();
    AccountSecrets::queue([self, job]() {
        job(*self);
        std::lock_guard<std::mutex> l(self->m_mutex);
        if (--self->m_queued == 0)
            self->m_idle.notify_all();
    });
}

void AccountKeyring::loaded(const QVector<MailAccount>& accounts, const QSet<int>& inKeyring)
{
    // Whether a keyring answers is asked once, in the background, before any account needs it.
    queue([](AccountKeyring&) { AccountSecrets::keyringAvailable(); });
    for (const MailAccount& a : accounts) {
        Entry e;
        e.inKeyring = inKeyring.contains(a.id);
        e.known = !e.inKeyring;
        e.password = a.password;
        e.memberPassword = a.memberPassword;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_entries.insert(a.id, e);
        }
        if (e.inKeyring) {
            const int id = a.id;
            queue([id](AccountKeyring& k) { k.fetch(id, 0); });
        } else if (!a.password.isEmpty() || !a.memberPassword.isEmpty()) {
            // Passwords an older run kept in the store move to the keyring once one answers.
            const int id = a.id;
            const QString password = a.password, member = a.memberPassword;
            queue([id, password, member](AccountKeyring& k) { k.moveToKeyring(id, 0, password, member); });
        }
    }
}

bool AccountKeyring::inKeyring(int accountId) const
{
    std::lock_guard<std::mutex> l(m_mutex);
    auto it = m_entries.constFind(accountId);
    return it != m_entries.constEnd() && it->inKeyring;
}

void AccountKeyring::fetch(int accountId, quint64 generation)
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        auto it = m_entries.constFind(accountId);
        if (it == m_entries.constEnd() || it->known || it->generation != generation || !m_alive)
            return;
    }
    bool ok = false, answered = false, memberAnswered = false;
    const QString password =
        AccountSecrets::read(m_storePath, accountId, AccountSecrets::Field::Password, &ok, nullptr, &answered);
    const QString member = AccountSecrets::read(m_storePath, accountId, AccountSecrets::Field::MemberPassword, &ok,
                                                nullptr, &memberAnswered);
    std::lock_guard<std::mutex> l(m_mutex);
    auto it = m_entries.find(accountId);
    if (it == m_entries.end() || it->known || it->generation != generation)
        return;
    // A keyring that did not answer is asked again when the account next needs its password.
    if (!answered || !memberAnswered)
        return;
    it->known = true;
    it->password = password;
    it->memberPassword = member;
}

void AccountKeyring::moveToKeyring(int accountId, quint64 generation, const QString& password, const QString& member)
{
    const bool ok = AccountSecrets::keyringAvailable()
                    && AccountSecrets::write(m_storePath, accountId, AccountSecrets::Field::Password, password)
                    && AccountSecrets::write(m_storePath, accountId, AccountSecrets::Field::MemberPassword, member);
    std::lock_guard<std::mutex> l(m_mutex);
    auto it = m_entries.find(accountId);
    if (!m_alive || it == m_entries.end() || it->generation != generation)
        return;   // saved again meanwhile: that save's own outcome counts
    const bool wasInKeyring = it->inKeyring;
    it->inKeyring = ok;
    it->known = true;
    it->password = password;
    it->memberPassword = member;
    if (ok && !wasInKeyring) {
        LOG_INFO(1, "store: the password of account %d moved to the keyring", accountId);
        m_storeRow(accountId, true, QString(), QString());
    } else if (!ok && wasInKeyring) {
        // Planned for the keyring, which did not take it: the store keeps it, the only place left.
        m_storeRow(accountId, false, password, member);
    }
}

AccountKeyring::Plan AccountKeyring::planSave(const MailAccount& account, const MailAccount& stored)
{
    Plan p;
    p.accountId = account.id;
    p.password = account.password;
    p.memberPassword = account.memberPassword;
    std::lock_guard<std::mutex> l(m_mutex);
    auto it = m_entries.find(account.id);
    if (it != m_entries.end()) {
        const bool unchanged = it->known ? (account.password == it->password
                                            && account.memberPassword == it->memberPassword)
                                         : (account.password.isEmpty() && account.memberPassword.isEmpty())
                                               || (account.password == stored.password
                                                   && account.memberPassword == stored.memberPassword);
        if (unchanged) {
            // The secrets stay where they are (a keyring that has not answered yet keeps them).
            p.inKeyring = it->inKeyring;
            p.generation = it->generation;
            return p;
        }
        p.generation = ++it->generation;
        it->known = true;
        it->password = account.password;
        it->memberPassword = account.memberPassword;
    }
    // New secrets: with a keyring that answers, the keyring gets them right after the row (and the row
    // takes them after all when it refuses); while nobody knows yet whether one answers, the row keeps them
    // until one takes them; without one, the row keeps them.
    const AccountSecrets::Availability known = AccountSecrets::knownAvailability();
    p.inKeyring = known == AccountSecrets::Availability::Yes;
    p.write = known != AccountSecrets::Availability::No;
    if (it != m_entries.end())
        it->inKeyring = p.inKeyring;
    return p;
}

void AccountKeyring::saved(Plan plan)
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        Entry& e = m_entries[plan.accountId];
        if (e.generation == 0 && plan.generation == 0) {
            // A new account.
            e.inKeyring = plan.inKeyring;
            e.known = true;
            e.password = plan.password;
            e.memberPassword = plan.memberPassword;
        }
    }
    if (!plan.write)
        return;
    queue([plan](AccountKeyring& k) {
        k.moveToKeyring(plan.accountId, plan.generation, plan.password, plan.memberPassword);
    });
}

void AccountKeyring::removed(int accountId)
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_entries.remove(accountId);
    }
    if (AccountSecrets::knownAvailability() == AccountSecrets::Availability::No)
        return;
    const QString path = m_storePath;
    AccountSecrets::queue([path, accountId]() {
        if (AccountSecrets::keyringAvailable())
            AccountSecrets::remove(path, accountId);
    });
}

void AccountKeyring::overlay(MailAccount& account) const
{
    if (!account.password.isEmpty() || !account.memberPassword.isEmpty())
        return;
    std::lock_guard<std::mutex> l(m_mutex);
    auto it = m_entries.constFind(account.id);
    if (it != m_entries.constEnd() && it->inKeyring && it->known) {
        account.password = it->password;
        account.memberPassword = it->memberPassword;
    }
}

void AccountKeyring::fill(MailAccount& account)
{
    if (!account.password.isEmpty() || !account.memberPassword.isEmpty())
        return;
    quint64 generation = 0;
    {
        // What the keyring gave and whether it gave it are read in one look: the background fetch may
        // answer at any moment, and an entry seen unknown first and known a moment later would leave the
        // account without its password.
        std::lock_guard<std::mutex> l(m_mutex);
        auto it = m_entries.constFind(account.id);
        if (it == m_entries.constEnd() || !it->inKeyring)
            return;
        if (it->known) {
            account.password = it->password;
            account.memberPassword = it->memberPassword;
            return;
        }
        generation = it->generation;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return;   // the window never waits for the keyring
    const auto stopping = []() { return marrow::net::OperationGuard::stoppingAll(); };
    bool ok = false, answered = false, memberAnswered = false;
    const QString password =
        AccountSecrets::read(m_storePath, account.id, AccountSecrets::Field::Password, &ok, stopping, &answered);
    if (!answered)
        return;   // no answer (in time): the login fails and the password is asked again
    const QString member = AccountSecrets::read(m_storePath, account.id, AccountSecrets::Field::MemberPassword, &ok,
                                                stopping, &memberAnswered);
    if (!memberAnswered)
        return;
    account.password = password;
    account.memberPassword = member;
    std::lock_guard<std::mutex> l(m_mutex);
    auto it = m_entries.find(account.id);
    if (it != m_entries.end() && !it->known && it->generation == generation) {
        it->known = true;
        it->password = password;
        it->memberPassword = member;
    }
}

bool AccountKeyring::waitIdle(int waitMs)
{
    std::unique_lock<std::mutex> l(m_mutex);
    return m_idle.wait_for(l, std::chrono::milliseconds(waitMs), [this]() { return m_queued == 0; });
}

void AccountKeyring::shutdown(int waitMs)
{
    waitIdle(waitMs);
    std::lock_guard<std::mutex> l(m_mutex);
    m_alive = false;
}
