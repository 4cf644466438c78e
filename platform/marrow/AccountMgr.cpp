/*
 * The account operations the rest of the program calls, most of them reading or changing the
 * accounts held by the running engine (MarrowCore) and answering -1, false or empty when no engine
 * runs. Checked creation, checked change and login send the server logins to a worker, then come
 * back to the owner thread to store the result and announce exactly one notification. Creation
 * keeps a table of pending requests under a mutex, so a cancel made on the owner thread can stop a
 * store that its check has not reached yet. The lock password is kept as a salted PBKDF2-SHA256
 * text and compared in constant time, while usage counts and history flags live in the store's
 * settings.
 */
#include "AccountMgr.h"
#include "EngineLocks.h"
#include "EngineTexts.h"
#include "ImapSync.h"

#include "SettingsReaders.h"
#include "DomainDefaults.h"
#include "IMailList.h"
#include "EngineEvents.h"
#include "MarrowCore.h"
#include "NetTransport.h"
#include "tessel/Notify.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QReadLocker>

namespace {
// The settings key under which setLockPassword stores its "pbkdf2-sha256$iterations$salt$hash"
// text; an empty value there means no lock is set.
const char* kLockKey = "lockPasswordHash";
// Used only for new hashes: verifyLockPassword reads the count from the stored text, so a hash
// made with another count still verifies as long as that count is at least 1000.
constexpr int kIterations = 120000;

QByteArray hashPassword(const QString& password, const QByteArray& salt, int iterations)
{
    // Derives 32 bytes with SHA-256 over the UTF-8 bytes of the password; the same password, salt
    // and count give the same bytes, which is what the check compares.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

// Compares without leaking where the first difference is.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Only the length is revealed by this early return; a hash stored with this code decodes to 32
    // bytes.
    if (a.size() != b.size())
        return false;
    // Each byte pair's XOR is ORed into d, so the loop always runs the full length, and d stays 0
    // only when every pair is equal.
    unsigned char d = 0;
    for (int i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}
}

AccountMgr* AccountMgr::Instance()
{
    return Singleton<AccountMgr>::instance();
}

// Copies the engine's accounts in their stored order and returns the count; with no engine, out is
// left empty and 0 is returned.
int AccountMgr::GetAllBySeq(std::vector<MailAccount>& out) const
{
    out.clear();
    MarrowCore* core = MarrowCore::get();
    if (core)
        for (const MailAccount& a : core->accounts())
            out.push_back(a);
    return int(out.size());
}

int AccountMgr::GetAllAccountIDBySeq(std::vector<int>& out) const
{
    out.clear();
    MarrowCore* core = MarrowCore::get();
    if (core)
        for (const MailAccount& a : core->accounts())
            out.push_back(a.id);
    return int(out.size());
}

bool AccountMgr::Get(int id, MailAccount& out) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // An unknown id comes back as an account with a negative id, which is treated here as not
    // found.
    const MailAccount a = core->account(id);
    if (a.id < 0)
        return false;
    out = a;
    return true;
}

QString AccountMgr::GetAccountName(int id) const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->account(id).address : QString();
}

int AccountMgr::accountCount() const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->accounts().size() : 0;
}

int AccountMgr::mailFolder(int accountId) const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->systemFolder(accountId, MF_INBOX) : -1;
}

int AccountMgr::toAccountID(int folderId) const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->accountOfFolder(folderId) : -1;
}

bool AccountMgr::currentAccount(MailAccount& out) const
{
    // Ids of 0 and below mean there is no current account; Get then decides whether a positive id
    // is still known.
    const int id = Singleton<IMailList>::instance()->currentMailAccountID();
    return id > 0 && Get(id, out);
}

bool AccountMgr::currentAccountIsImap() const
{
    MailAccount a;
    return currentAccount(a) && a.IsImap();
}

bool AccountMgr::IsImap(int id) const
{
    MailAccount a;
    return Get(id, a) && a.IsImap();
}

// Prefers the sender name, then the display name, then the address; the result is empty when the
// id is unknown.
QString AccountMgr::displayName(int id) const
{
    MailAccount a;
    if (!Get(id, a))
        return QString();
    if (!a.senderName.isEmpty())
        return a.senderName;
    if (!a.displayName.isEmpty())
        return a.displayName;
    return a.address;
}

int AccountMgr::NewAccount(MailAccount& account)
{
    // Manual creation takes the same checked path, so it returns -10 while pending, or -1 or -12
    // at once.
    return CheckedNewAccount(account);
}

int AccountMgr::addAccountUnchecked(MailAccount& account, QString* error)
{
    MarrowCore* core = MarrowCore::get();
    if (!core) {
        if (error)
            *error = EngineTexts::engineNotRunning();
        return -1;
    }
    return core->createAccount(account, error);
}

namespace {

bool addressExists(const QString& address)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // Only the asked address is trimmed; stored addresses are compared as they are, ignoring case.
    for (const MailAccount& a : core->accounts())
        if (a.address.compare(address.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The checked creations whose check runs, by request number: a cancelled one is not stored when its
// check ends. An entry goes when its answer is given.
struct PendingCreation {
    // The trimmed address, matched ignoring case by cancelNewAccount.
    QString address;
    bool cancelled = false;
    bool storing = false;   // the check passed: the account is being stored
};
QMutex g_pendingLock;
// Keyed by a number that only grows, so two requests for the same address get separate entries and
// a cancel marks all of them.
QHash<quint64, PendingCreation> g_pending;
quint64 g_lastRequest = 0;

quint64 addPendingCreation(const QString& address)
{
    QMutexLocker lock(&g_pendingLock);
    // Pre-increment makes the first request number 1.
    g_pending.insert(++g_lastRequest, PendingCreation{address, false, false});
    return g_lastRequest;
}

// After a passed check: true when the account is to be stored (and marks it so); false, the entry gone,
// when the request was cancelled.
bool storeUncancelled(quint64 request)
{
    QMutexLocker lock(&g_pendingLock);
    auto it = g_pending.find(request);
    // An entry that is already gone counts as cancelled, so nothing is stored for it.
    if (it == g_pending.end() || it->cancelled) {
        g_pending.remove(request);
        return false;
    }
    // From here on, cancelNewAccount no longer marks this request; it reports AlreadyStored
    // instead, since the request is past its last cancel check.
    it->storing = true;
    return true;
}

// Whether the request was cancelled; its entry goes (the request is answered now).
bool takePendingCreation(quint64 request)
{
    QMutexLocker lock(&g_pendingLock);
    // take() on a missing entry yields a default entry, so a request that is gone reads as not
    // cancelled.
    return g_pending.take(request).cancelled;
}

void answerCreation(int accountId, int code, const QString& message, const QString& server = QString())
{
    LoginFailData d;
    d.server = server;
    d.accountid = accountId;
    d.errorCode = code;
    d.message = message;
    ExecNotify(NOTIFY_ACCOUNT, EV_LOGIN_RESULT, &d);
}

}

int AccountMgr::CheckedNewAccount(const MailAccount& account, const QString& loginUser, const QString& caFile)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    // Works on a copy: the address is trimmed and the id reset to -1, so the store hands out a new
    // one.
    MailAccount a = account;
    a.address = a.address.trimmed();
    a.id = -1;
    // For example, " bob " trims to "bob", which has no '@', so the call returns -1 at once with
    // no request recorded and no notification.
    if (a.address.isEmpty() || !a.address.contains(QLatin1Char('@')))
        return -1;
    // Returned before any pending entry exists, so no answer notification follows a -12.
    if (addressExists(a.address))
        return -12;
    // Recorded before the post, so a cancel made right after this call returns still finds the
    // request.
    const quint64 request = addPendingCreation(a.address);
    // The check runs on the engine's worker thread; its outcome is carried back with
    // toOwnerThread, so the pending table, the store and the notification are all handled on the
    // owner thread.
    core->post([a, loginUser, caFile, request]() {
        int code = 0;
        QString server;
        const QString failure = NetTransport::checkAccount(a, loginUser, caFile, &code, &server);
        MarrowCore::toOwnerThread([a, loginUser, caFile, failure, code, server, request]() {
            // A failed login: the entry is dropped and the answer carries account id 0, the
            // check's code and server, and the text "address: reason".
            if (!failure.isEmpty()) {
                takePendingCreation(request);
                LOG_INFO(0, "account %s not created: %s", qPrintable(a.address), qPrintable(failure));
                answerCreation(0, code, QStringLiteral("%1: %2").arg(a.address, failure), server);
                return;
            }
            // The person gave up while the servers were asked: the check's success stores nothing.
            if (!storeUncancelled(request)) {
                // The answer uses CreationCancelled (-13) with the bare address as its message.
                LOG_INFO(0, "account %s not created: its check was cancelled", qPrintable(a.address));
                answerCreation(0, CreationCancelled, a.address);
                return;
            }
            // Checked again: another request may have stored the address meanwhile.
            if (addressExists(a.address)) {
                // The entry goes before the answer, so the request is no longer pending once -12
                // is announced.
                takePendingCreation(request);
                answerCreation(0, -12, QStringLiteral("%1: %2").arg(a.address, EngineTexts::accountExists(a.address)));
                return;
            }
            // A copy is passed because addAccountUnchecked takes a non-const reference it may
            // change.
            MailAccount stored = a;
            QString error;
            const int id = AccountMgr::Instance()->addAccountUnchecked(stored, &error);
            // The entry stays until the store has been tried, so a cancel before this point sees
            // storing and answers AlreadyStored.
            takePendingCreation(request);
            if (id < 0) {
                // The store's own reason is for the log.
                LOG_ERROR(0, "account %s not stored: %s", qPrintable(a.address), qPrintable(error));
                answerCreation(0, -1, QStringLiteral("%1: %2").arg(a.address, EngineTexts::accountNotStored(a.address)));
                return;
            }
            // The login user and CA file are recorded under the new id only after the store
            // succeeded.
            NetTransport::setLoginUser(id, loginUser);
            NetTransport::setExtraCaFile(id, caFile);
            LOG_INFO(0, "account %d (%s) created after a successful login", id, qPrintable(a.address));
            answerCreation(id, 0, a.address);
        });
    });
    // Each path of the posted work ends in exactly one answerCreation call.
    return -10;
}

AccountMgr::CreationCancel AccountMgr::cancelNewAccount(const QString& address, int* storedId)
{
    // storedId stays -1 unless an existing account of that address is found below.
    if (storedId)
        *storedId = -1;
    const QString wanted = address.trimmed();
    bool cancelled = false;
    bool storing = false;
    {
        QMutexLocker lock(&g_pendingLock);
        // Every entry is visited, so all waiting requests for the same address are cancelled
        // together.
        for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
            if (it->address.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            // A request already being stored can no longer be cancelled.
            if (it->storing) {
                storing = true;
            } else if (!it->cancelled) {
                it->cancelled = true;
                cancelled = true;
            }
        }
    }
    // Cancelled wins even when another request for the same address is being stored.
    if (cancelled) {
        LOG_INFO(0, "the creation of account %s is cancelled", qPrintable(wanted));
        return CreationCancel::Cancelled;
    }
    // A request is refused for an address that exists: one there now was stored by the request.
    if (MarrowCore* core = MarrowCore::get()) {
        for (const MailAccount& a : core->accounts()) {
            if (a.address.compare(wanted, Qt::CaseInsensitive) == 0) {
                if (storedId)
                    *storedId = a.id;
                return CreationCancel::AlreadyStored;
            }
        }
    }
    // An entry marked storing whose account is not yet listed still reports AlreadyStored, with
    // storedId left at -1.
    return storing ? CreationCancel::AlreadyStored : CreationCancel::NotPending;
}

int AccountMgr::QuickNewAccount(const QString& address, const QString& password, const QString& senderName)
{
    DOMAIN_INFO info;
    MailAccount a;
    // An unknown domain, or defaults that cannot be applied, gives -1 before any request is made.
    if (!GetService(address.trimmed(), info) || !DomainDefaults::applyTo(info, a))
        return -1;
    a.address = address.trimmed();
    a.password = password;
    a.senderName = senderName;
    // The login user comes from the domain's defaults for this address, and the extra CA file from
    // the domain entry.
    return CheckedNewAccount(a, DomainDefaults::loginUserFor(a.address, info),
                             QString::fromStdString(info.trustedCertFile));
}

int AccountMgr::QuickNewAccountEx(const QString& address, const QString& member, const QString& password)
{
    DOMAIN_INFO info;
    MailAccount a;
    // A blank member name gives -1 before the domain is looked up.
    if (member.trimmed().isEmpty() || !GetService(address.trimmed(), info) || !DomainDefaults::applyTo(info, a))
        return -1;
    a.address = address.trimmed();
    a.password = password;
    a.publicMailbox = true;
    a.memberAccount = member.trimmed();
    // The one given password is used for both the mailbox and the member login.
    a.memberPassword = password;
    // The member logs in to the public mailbox with its own name and password.
    return CheckedNewAccount(a, a.memberAccount, QString::fromStdString(info.trustedCertFile));
}

int AccountMgr::Save(const QVector<MailAccount>& accounts)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    QVector<int> ids;
    for (const MailAccount& a : accounts) {
        ids << a.id;
        // Only accounts the engine knows are saved, but every id goes into the order; the first
        // failed save returns -2 before the order is stored, leaving the earlier saves in place.
        if (core->account(a.id).id > 0 && !core->saveAccount(a))
            return -2;
    }
    return core->saveAccountOrder(ids) ? 0 : -2;
}

int AccountMgr::Save(const std::vector<MailAccount>& accounts)
{
    return Save(QVector<MailAccount>(accounts.begin(), accounts.end()));
}

int AccountMgr::SaveOrder(const QVector<int>& ids)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    return core->saveAccountOrder(ids) ? 0 : -2;
}

int AccountMgr::ModifyAccount(int id, MailAccount& account)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || core->account(id).id < 0)
        return -1;
    // The id is forced, so the row of the given id is written whatever id the passed account held.
    account.id = id;
    if (!core->saveAccount(account))
        return -2;
    LOG_INFO(1, "account %d changed", id);
    return 0;
}

int AccountMgr::CheckedModifyAccount(int id, const MailAccount& account)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || core->account(id).id < 0)
        return -1;
    MailAccount a = account;
    a.id = id;
    core->postForAccount(a.id, [a]() {
        int code = 0;
        QString server;
        const QString failure = NetTransport::checkStoredAccount(a, &code, &server);
        MarrowCore::toOwnerThread([a, failure, code, server]() {
            LoginFailData d;
            d.accountid = a.id;
            d.server = server;
            if (!failure.isEmpty()) {
                LOG_INFO(0, "account %d not changed: %s", a.id, qPrintable(failure));
                // A failure reported with code 0 is answered as -1, so it never reads as success.
                d.errorCode = code != 0 ? code : -1;
                d.message = failure;
            } else {
                MailAccount stored = a;
                // ModifyAccount's 0, -1 or -2 becomes the answer's code; -1 when the account
                // vanished during the check.
                d.errorCode = AccountMgr::Instance()->ModifyAccount(a.id, stored);
                if (d.errorCode != 0)
                    d.message = EngineTexts::accountNotStored(a.address);
            }
            ExecNotify(NOTIFY_ACCOUNT, EV_ACCOUNT_CHECKED, &d);
        });
    });
    return -10;
}

int AccountMgr::Login(const QString& address, const QString& password, QString protocol)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || password.isEmpty())
        return -1;
    MailAccount a;
    // The match is exact and case-sensitive, and the last match wins; with no match, the
    // default-built account is rejected by the id check below.
    for (const MailAccount& each : core->accounts())
        if (each.address == address)
            a = each;
    if (a.id < 0)
        return -1;
    if (!protocol.isEmpty())
        a.protocol = protocol;
    a.password = password;
    core->post([a]() {
        int code = 0;
        QString server;
        const QString failure = NetTransport::checkStoredAccount(a, &code, &server);
        MarrowCore::toOwnerThread([a, failure, code, server]() {
            LoginFailData d;
            d.accountid = a.id;
            d.server = server;
            d.type = LoginFailData::ReceiveService;
            if (!failure.isEmpty()) {
                LOG_INFO(0, "login of account %d refused: %s", a.id, qPrintable(failure));
                d.errorCode = code != 0 ? code : -1;
                d.message = failure;
            } else {
                // The stored account is re-read so that only the password changes; a protocol
                // override used for the check is stored only when the account is gone and a itself
                // is used.
                MailAccount stored;
                if (!AccountMgr::Instance()->Get(a.id, stored))
                    stored = a;
                stored.password = a.password;
                d.errorCode = AccountMgr::Instance()->ModifyAccount(a.id, stored);
                if (d.errorCode != 0)
                    d.message = EngineTexts::accountNotStored(a.address);
            }
            ExecNotify(NOTIFY_ACCOUNT, EV_LOGIN_RESULT, &d);
        });
    });
    return -10;
}

int AccountMgr::NewAccount(const QString& phoneNumber)
{
    MarrowCore* core = MarrowCore::get();
    // Exactly 11 characters, each an ASCII digit: isDigit alone also accepts digits of other
    // scripts, hence the code-point check.
    if (!core || phoneNumber.size() != 11)
        return -1;
    for (const QChar c : phoneNumber)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return -1;
    const QString domain = SettingsReaders::serviceMailDomain();
    if (domain.isEmpty())
        return -1;
    MailAccount a;
    a.address = phoneNumber + QLatin1Char('@') + domain;
    DOMAIN_INFO info;
    // With an unknown domain the account is still created, only without server settings.
    if (GetService(a.address, info)) {
        a.protocol = QStringLiteral("IMAP");
        a.recvSSL = info.imapSSL;
        a.sendSSL = info.smtpSSL;
        a.recvServer = QString::fromStdString(info.imapServer);
        a.recvPort = a.recvSSL ? info.imapSSLPort : info.imapPort;
        a.sendServer = QString::fromStdString(info.smtpServer);
        a.sendPort = a.sendSSL ? info.smtpSSLPort : info.smtpPort;
    }
    // Without a password it cannot receive yet: the portable copy's login asks for it.
    a.regularRecv = false;
    // Stored without any login check; returns the new id or -1.
    return addAccountUnchecked(a, nullptr);
}

int AccountMgr::savaFilterAccount(char driveLetter, int days, std::vector<int>& accountIds)
{
    QStringList ids;
    for (int id : accountIds)
        ids.append(QString::number(id));
    // For example, drive 'E', 30 days and ids 3 and 7 give "E;30;3,7".
    const QString value = QStringLiteral("%1;%2;%3").arg(QChar::fromLatin1(driveLetter)).arg(days).arg(ids.join(QLatin1Char(',')));
    return SettingsReaders::setUDiskFilterAccount(value) ? 0 : -1;
}

int AccountMgr::Delete(int id)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || core->account(id).id < 0)
        return -1;
    // exists() avoids creating the list singleton; the current folder is cleared before the
    // account and its folders go.
    if (Singleton<IMailList>::exists() && core->accountOfFolder(Singleton<IMailList>::instance()->currentMailFolder()) == id)
        Singleton<IMailList>::instance()->setCurrentMailFolder(-1);
    return core->deleteAccount(id) ? 0 : -2;
}

QString AccountMgr::getLockPassword() const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->store().setting(QString::fromLatin1(kLockKey)) : QString();
}

int AccountMgr::setLockPassword(const QString& password)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    QString value;
    if (!password.isEmpty()) {
        // The salt is 16 bytes, each drawn from the system random generator.
        QByteArray salt(16, 0);
        for (int i = 0; i < salt.size(); ++i)
            salt[i] = char(QRandomGenerator::system()->bounded(256));
        // Base64 never contains '$', so verifyLockPassword's split yields exactly four parts.
        value = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                    .arg(kIterations)
                    .arg(QString::fromLatin1(salt.toBase64()),
                         QString::fromLatin1(hashPassword(password, salt, kIterations).toBase64()));
    }
    // An empty password stores an empty value, which clears the lock.
    return core->setSetting(QString::fromLatin1(kLockKey), value) ? 0 : -1;
}

bool AccountMgr::hasLockPassword() const
{
    return !getLockPassword().isEmpty();
}

bool AccountMgr::verifyLockPassword(const QString& password) const
{
    const QString stored = getLockPassword();
    if (stored.isEmpty())
        return false;   // no lock set: nothing to open
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Any other format, such as a value with a different scheme name, never matches.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    const int iterations = parts[1].toInt();
    // A count that fails to parse becomes 0 and is refused here as well.
    if (iterations < 1000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // A stored hash that decodes to a length other than 32 fails sameBytes' size check.
    return sameBytes(hashPassword(password, salt, iterations), expected);
}

bool AccountMgr::GetService(const QString& address, DOMAIN_INFO& info) const
{
    return DomainDefaults::lookup(address, info);
}

bool AccountMgr::isAutoReceiveHistoryMail(int id) const
{
    MailAccount a;
    return Get(id, a) && a.autoHistory;
}

bool AccountMgr::isAccountHistoryFinished(int id) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // Only the exact text "true" counts; "false" or no setting falls through to the account check.
    if (core->store().setting(QStringLiteral("historyFinished/%1").arg(id)) == QLatin1String("true"))
        return true;
    // POP3 keeps no older mail apart; an IMAP account whose first receive brought every mail is complete
    // without ever collecting.
    const MailAccount a = core->account(id);
    // An unknown account gives false.
    return a.id >= 0 && (!a.IsImap() || ImapSync::historyComplete(id));
}

void AccountMgr::setAccountHistoryFinished(int id, bool finished)
{
    MarrowCore* core = MarrowCore::get();
    if (core)
        core->setSetting(QStringLiteral("historyFinished/%1").arg(id),
                         finished ? QStringLiteral("true") : QStringLiteral("false"));
}

void AccountMgr::statisticalUsage(int id, int kind)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return;
    const QString key = QStringLiteral("usage/%1/%2").arg(id).arg(kind);
    // Read and written in one command: two counts at once both count.
    core->runOnWriter([core, &key](const StoreWrite& w) {
        // A missing or non-numeric count reads as 0, so the first use stores 1.
        core->store().setSetting(w, key, QString::number(core->store().setting(key).toLongLong() + 1));
    });
}

int AccountMgr::calMailNumber(int accountId, int days) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    // With days of 0 or below, since is 0, so every mail whose time is at least 0 is counted.
    const qint64 since = days > 0 ? QDateTime::currentDateTime().addDays(-days).toMSecsSinceEpoch() : 0;
    int n = 0;
    for (int id : core->viewIds(accountId)) {
        // The lock is taken once per mail, so writers can run between mails; a mail removed
        // meanwhile comes back null and is skipped.
        EngineReadLocker lock(&core->lock());
        const MailRecord* r = core->mailUnlocked(id);
        if (r && r->time >= since)
            ++n;
    }
    return n;
}
