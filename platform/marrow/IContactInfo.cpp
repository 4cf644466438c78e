/*
 * Holds the address book in memory: entries by id, an address-key index for entries that are not
 * groups (kind 2 marks a group), and each group's member ids. ensureLoaded fills this memory from
 * the store and refills it when the engine instance changes. m_mutex guards the memory for short
 * reads, and m_writeMutex lets one editor at a time check, write the store through core->written,
 * then update memory and announce EV_CONTACTS_CHANGED on the owner thread. Collection listens for
 * folder and send notifications and posts its work to the engine. collectIds then merges the
 * addresses of a batch of mails into new or updated collected contacts in one store transaction
 * that also marks those mails collected.
 */
#include "IContactInfo.h"

#include "BusPayload.h"
#include "ContactRules.h"
#include "EngineEvents.h"
#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QMutexLocker>
#include <QSet>
#include <algorithm>

namespace {
bool byNameThenAddress(const ContactRecord& a, const ContactRecord& b)
{
    // Case-insensitive by name, then address, then id, so that entries equal in both still sort in
    // one fixed order.
    const int n = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    if (n != 0)
        return n < 0;
    const int e = QString::compare(a.email, b.email, Qt::CaseInsensitive);
    return e != 0 ? e < 0 : a.id < b.id;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
}

IContactInfo::IContactInfo() = default;

IContactInfo::~IContactInfo()
{
    // Unsubscribes only what start subscribed, so the callback cannot reach this object after it
    // is gone.
    if (m_subscribed)
        DeleteNotify(&IContactInfo::notifyCallback, this);
}

IContactInfo* IContactInfo::instance()
{
    return Singleton<IContactInfo>::instance();
}

// Takes m_mutex itself, so every caller runs it before locking m_mutex and never while holding it.
// With no engine it empties memory and returns false.
bool IContactInfo::ensureLoaded() const
{
    MarrowCore* core = MarrowCore::get();
    QMutexLocker lock(&m_mutex);
    if (!core) {
        m_contacts.clear();
        m_byKey.clear();
        m_members.clear();
        m_loadedFrom = nullptr;
        return false;
    }
    if (m_loadedFrom == core)
        return true;
    m_contacts.clear();
    m_byKey.clear();
    m_members.clear();
    for (const ContactRecord& c : core->store().loadContacts()) {
        m_contacts.insert(c.id, c);
        // Groups carry no address and stay out of the index, so findByEmail never answers with a
        // group.
        if (c.kind != 2)
            m_byKey.insert(ContactRules::addressKey(c.email), c.id);
    }
    // Pairs are group then member, appended in store order; that order is what getGroupMemberId
    // indexes.
    for (const auto& pair : core->store().loadContactMembers())
        m_members[pair.first].append(pair.second);
    m_loadedFrom = core;
    return true;
}

void IContactInfo::announce()
{
    // Listeners get the notification on the owner thread whichever thread made the edit.
    MarrowCore::toOwnerThread([]() { ExecNotify(NOTIFY_CONTACT, EV_CONTACTS_CHANGED, nullptr); });
}

// ---- queries

QString IContactInfo::getContactEmail(int id, int) const
{
    return contact(id).email;
}

QString IContactInfo::getContactName(int id, int) const
{
    return contact(id).name;
}

int IContactInfo::getContactType(const int& id) const
{
    const ContactRecord c = contact(id);
    // A record with a negative id stands for an unknown entry and gives -1 instead of that
    // record's kind.
    return c.id < 0 ? -1 : c.kind;
}

int IContactInfo::getGroupMemberCount(int groupId, int) const
{
    if (!ensureLoaded())
        return 0;
    QMutexLocker lock(&m_mutex);
    // An unknown group, or one without members, counts 0.
    return m_members.value(groupId).size();
}

int IContactInfo::getGroupMemberId(int groupId, int index) const
{
    if (!ensureLoaded())
        return -1;
    QMutexLocker lock(&m_mutex);
    const QVector<int> members = m_members.value(groupId);
    return index >= 0 && index < members.size() ? members[index] : -1;
}

int IContactInfo::getGroupMembers(int groupId, QList<int>& members, int, int, int, int) const
{
    // Emptied first so the caller sees an empty list on every failure path.
    members.clear();
    if (!ensureLoaded())
        return -1;
    QMutexLocker lock(&m_mutex);
    auto it = m_contacts.constFind(groupId);
    // Only kind 2 entries are groups; a contact's id gives -1 like an unknown id.
    if (it == m_contacts.constEnd() || it->kind != 2)
        return -1;
    for (int id : m_members.value(groupId))
        members.append(id);
    return members.size();
}

int IContactInfo::getGroupMemberIdEx(int groupId, int index) const
{
    return getGroupMemberId(groupId, index);
}

ContactRecord IContactInfo::contact(int id) const
{
    if (!ensureLoaded())
        return ContactRecord();
    QMutexLocker lock(&m_mutex);
    return m_contacts.value(id, ContactRecord());
}

int IContactInfo::findByEmail(const QString& email) const
{
    if (!ensureLoaded())
        return -1;
    QMutexLocker lock(&m_mutex);
    // Lookups use the same key as the index, so addresses differing only in case find one entry.
    return m_byKey.value(ContactRules::addressKey(email), -1);
}

QVector<ContactRecord> IContactInfo::allContacts() const
{
    QVector<ContactRecord> out;
    if (!ensureLoaded())
        return out;
    {
        QMutexLocker lock(&m_mutex);
        for (const ContactRecord& c : qAsConst(m_contacts))
            if (c.kind != 2)
                out.append(c);
    }
    // Sorted after the lock is released, which keeps m_mutex held only for the copy.
    std::sort(out.begin(), out.end(), byNameThenAddress);
    return out;
}

QVector<ContactRecord> IContactInfo::allGroups() const
{
    QVector<ContactRecord> out;
    if (!ensureLoaded())
        return out;
    {
        QMutexLocker lock(&m_mutex);
        for (const ContactRecord& c : qAsConst(m_contacts))
            if (c.kind == 2)
                out.append(c);
    }
    std::sort(out.begin(), out.end(), byNameThenAddress);
    return out;
}

// ---- search

int IContactInfo::searchContact(const QString& key, int)
{
    QVector<int> results;
    if (ensureLoaded()) {
        QMutexLocker lock(&m_mutex);
        // Ranks every entry in memory, groups included, with the composer's current account passed
        // along. The list stays in m_results for getSearchResultId until the next search.
        const QVector<ContactRecord> all = m_contacts.values().toVector();
        results = ContactRules::rank(all, key, m_writeAccount);
        m_results = results;
    } else {
        QMutexLocker lock(&m_mutex);
        // Without an engine the previous results are dropped, so every row lookup then returns -1.
        m_results.clear();
    }
    return results.size();
}

int IContactInfo::getSearchResultId(int row) const
{
    QMutexLocker lock(&m_mutex);
    return row >= 0 && row < m_results.size() ? m_results[row] : -1;
}

QString IContactInfo::getSearchResultName(int id, int) const
{
    return contact(id).name;
}

QString IContactInfo::getSearchResultEmail(int id, int) const
{
    return contact(id).email;
}

QString IContactInfo::getSearchResultExtra(int id, int) const
{
    if (getContactType(id) != 2)
        return QString();
    // Example: 1 gives "1 member", 0 gives "0 members", 3 gives "3 members".
    const int n = getGroupMemberCount(id, 1);
    return n == 1 ? QStringLiteral("1 member") : QStringLiteral("%1 members").arg(n);
}

// ---- state from the windows

void IContactInfo::setCurWirteMailPageAccountid(int accountId, const QString& address)
{
    QMutexLocker lock(&m_mutex);
    m_writeAccount = accountId;
    m_writeAddress = address;
}

int IContactInfo::curWriteMailPageAccountId() const
{
    QMutexLocker lock(&m_mutex);
    return m_writeAccount;
}

QString IContactInfo::curWriteMailPageAddress() const
{
    QMutexLocker lock(&m_mutex);
    return m_writeAddress;
}

void IContactInfo::SetWaitPwdEvent()
{
    QMutexLocker lock(&m_pwdMutex);
    m_pwdEvent = true;
    m_pwdCondition.wakeAll();
}

bool IContactInfo::waitPwdEvent(int timeoutMs)
{
    QMutexLocker lock(&m_pwdMutex);
    // Waits once, at most timeoutMs (negative treated as 0), and returns at once when the event is
    // already set. The flag decides the result and is reset, so only the first waiter to take the
    // lock back sees true.
    if (!m_pwdEvent)
        m_pwdCondition.wait(&m_pwdMutex, static_cast<unsigned long>(std::max(0, timeoutMs)));
    const bool came = m_pwdEvent;
    m_pwdEvent = false;
    return came;
}

void IContactInfo::setReloadId(int id)
{
    QMutexLocker lock(&m_mutex);
    m_reloadId = id;
}

int IContactInfo::reloadId() const
{
    QMutexLocker lock(&m_mutex);
    return m_reloadId;
}

// ---- editing

int IContactInfo::addContact(const QString& name, const QString& email, int kind, QString* error)
{
    // Only kinds 1 and 3 are accepted here, because addGroup makes kind 2. These checks need no
    // memory and run before any lock.
    if (kind != 1 && kind != 3) {
        setError(error, QStringLiteral("A contact is of kind 1 or 3."));
        return -1;
    }
    const QString address = email.trimmed();
    if (!ContactRules::isValidAddress(address)) {
        setError(error, QStringLiteral("\"%1\" is not a valid mail address.").arg(address));
        return -1;
    }
    // Holding the write lock from the duplicate check to the insert means two callers adding the
    // same address cannot both pass the check.
    QMutexLocker write(&m_writeMutex);
    MarrowCore* core = MarrowCore::get();
    if (!core || !ensureLoaded()) {
        setError(error, QStringLiteral("The mail engine is not running."));
        return -1;
    }
    if (findByEmail(address) >= 0) {
        setError(error, QStringLiteral("%1 is already in the address book.").arg(address));
        return -1;
    }
    ContactRecord c;
    c.kind = kind;
    c.name = name.trimmed();
    c.email = address;
    // The store returns the new id; a negative one means nothing was written and memory stays
    // unchanged.
    c.id = core->written([&](const StoreWrite& w) { return core->store().insertContact(w, c); }, -1);
    if (c.id < 0) {
        setError(error, QStringLiteral("The contact could not be stored: %1").arg(core->store().lastError()));
        LOG_ERROR(1, "address book: adding a contact failed: %s", qPrintable(core->store().lastError()));
        return -1;
    }
    {
        QMutexLocker lock(&m_mutex);
        // Memory changes only after the store accepted the contact.
        m_contacts.insert(c.id, c);
        m_byKey.insert(ContactRules::addressKey(c.email), c.id);
    }
    announce();
    return c.id;
}

int IContactInfo::addGroup(const QString& name, QString* error)
{
    if (name.trimmed().isEmpty()) {
        setError(error, QStringLiteral("A group needs a name."));
        return -1;
    }
    QMutexLocker write(&m_writeMutex);
    MarrowCore* core = MarrowCore::get();
    if (!core || !ensureLoaded()) {
        setError(error, QStringLiteral("The mail engine is not running."));
        return -1;
    }
    ContactRecord g;
    // Groups have no address, so they go into m_contacts only, not m_byKey.
    g.kind = 2;
    g.name = name.trimmed();
    g.id = core->written([&](const StoreWrite& w) { return core->store().insertContact(w, g); }, -1);
    if (g.id < 0) {
        setError(error, QStringLiteral("The group could not be stored: %1").arg(core->store().lastError()));
        return -1;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_contacts.insert(g.id, g);
    }
    announce();
    return g.id;
}

bool IContactInfo::modifyContact(int id, const QString& name, const QString& email, QString* error)
{
    QMutexLocker write(&m_writeMutex);
    MarrowCore* core = MarrowCore::get();
    // A copy: the changes below reach memory only after the store accepts them.
    ContactRecord c = contact(id);
    if (!core || c.id < 0) {
        setError(error, QStringLiteral("No such contact."));
        return false;
    }
    // The old key is taken before the address changes so that its index entry can be removed
    // afterwards.
    const QString oldKey = ContactRules::addressKey(c.email);
    if (c.kind == 2) {
        if (name.trimmed().isEmpty()) {
            setError(error, QStringLiteral("A group needs a name."));
            return false;
        }
        c.name = name.trimmed();
    } else {
        const QString address = email.trimmed();
        if (!ContactRules::isValidAddress(address)) {
            setError(error, QStringLiteral("\"%1\" is not a valid mail address.").arg(address));
            return false;
        }
        const int other = findByEmail(address);
        // A contact may keep its own address, even with different case; only an address belonging
        // to another entry is refused.
        if (other >= 0 && other != id) {
            setError(error, QStringLiteral("%1 is already in the address book.").arg(address));
            return false;
        }
        c.name = name.trimmed();
        c.email = address;
        // Clearing collected stops later mail collection from filling in the name, which
        // collectIds does only for collected entries.
        c.collected = false;   // the user has confirmed it
    }
    if (!core->written([&](const StoreWrite& w) { return core->store().updateContact(w, c); })) {
        setError(error, QStringLiteral("The contact could not be stored: %1").arg(core->store().lastError()));
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        if (c.kind != 2) {
            // Remove then insert moves the index to the new address; an unchanged address is
            // simply put back.
            m_byKey.remove(oldKey);
            m_byKey.insert(ContactRules::addressKey(c.email), c.id);
        }
        m_contacts.insert(c.id, c);
    }
    announce();
    return true;
}

bool IContactInfo::deleteContact(int id)
{
    QMutexLocker write(&m_writeMutex);
    MarrowCore* core = MarrowCore::get();
    const ContactRecord c = contact(id);
    if (!core || c.id < 0)
        return false;
    if (!core->written([&](const StoreWrite& w) { return core->store().deleteContact(w, id); })) {
        LOG_ERROR(1, "address book: deleting contact %d failed: %s", id, qPrintable(core->store().lastError()));
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        // The entry also leaves every group's member list and the search results, so member and
        // row queries stop returning it.
        m_contacts.remove(id);
        if (c.kind != 2)
            m_byKey.remove(ContactRules::addressKey(c.email));
        m_members.remove(id);
        for (auto it = m_members.begin(); it != m_members.end(); ++it)
            it->removeAll(id);
        m_results.removeAll(id);
    }
    announce();
    return true;
}

bool IContactInfo::wouldCycle(int groupId, int memberId) const
{
    // Does memberId (a group) reach groupId through its members?
    QMutexLocker lock(&m_mutex);
    // Depth-first walk from memberId through members that are groups; seen visits a shared
    // subgroup once and stops on loops. Example: A contains group B; adding A to B calls
    // wouldCycle(B, A), A's members push B, B equals groupId, true. Adding a group to itself is
    // true at once.
    QVector<int> todo{memberId};
    QSet<int> seen;
    while (!todo.isEmpty()) {
        const int g = todo.takeLast();
        if (g == groupId)
            return true;
        if (seen.contains(g))
            continue;
        seen.insert(g);
        for (int m : m_members.value(g))
            if (m_contacts.value(m).kind == 2)
                todo.append(m);
    }
    return false;
}

// Callers hold m_writeMutex. Duplicates are dropped keeping the first: {4, 7, 4} stores {4, 7}. An
// unknown id or a cycle rejects the whole list before anything is written.
bool IContactInfo::storeMembers(int groupId, const QVector<int>& wanted, QString* error)
{
    MarrowCore* core = MarrowCore::get();
    const ContactRecord g = contact(groupId);
    if (!core || g.id < 0 || g.kind != 2) {
        setError(error, QStringLiteral("No such group."));
        return false;
    }
    QVector<int> members;
    for (int m : wanted) {
        if (members.contains(m))
            continue;
        const ContactRecord c = contact(m);
        if (c.id < 0) {
            setError(error, QStringLiteral("No such contact: %1.").arg(m));
            return false;
        }
        if (c.kind == 2 && wouldCycle(groupId, m)) {
            setError(error, QStringLiteral("The group \"%1\" cannot contain \"%2\": it would contain itself.")
                                .arg(g.name, c.name));
            return false;
        }
        members.append(m);
    }
    if (!core->written([&](const StoreWrite& w) { return core->store().setContactMembers(w, groupId, members); })) {
        setError(error, QStringLiteral("The group could not be stored: %1").arg(core->store().lastError()));
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_members.insert(groupId, members);
    }
    announce();
    return true;
}

bool IContactInfo::setGroupMembers(int groupId, const QVector<int>& members, QString* error)
{
    QMutexLocker write(&m_writeMutex);
    return storeMembers(groupId, members, error);
}

bool IContactInfo::addGroupMember(int groupId, int memberId, QString* error)
{
    QMutexLocker write(&m_writeMutex);
    QVector<int> members;
    {
        ensureLoaded();
        QMutexLocker lock(&m_mutex);
        members = m_members.value(groupId);
    }
    // An existing member counts as success without a write.
    if (members.contains(memberId))
        return true;
    members.append(memberId);
    return storeMembers(groupId, members, error);
}

bool IContactInfo::removeGroupMember(int groupId, int memberId)
{
    QMutexLocker write(&m_writeMutex);
    QVector<int> members;
    {
        ensureLoaded();
        QMutexLocker lock(&m_mutex);
        members = m_members.value(groupId);
    }
    // removeAll returns how many it removed, so a memberId not in the group gives false with no
    // write.
    if (!members.removeAll(memberId))
        return false;
    return storeMembers(groupId, members, nullptr);
}

// ---- collection from mail

void IContactInfo::start()
{
    if (!m_subscribed) {
        // New mail changes the folder counts; a sent draft keeps its id but enters the outbox.
        AddNotify(NOTIFY_FOLDER, &IContactInfo::notifyCallback, this);
        AddNotify(NOTIFY_SEND, &IContactInfo::notifyCallback, this);
        m_subscribed = true;
    }
    // Every call also scans once, so mail stored before the subscription is looked at too.
    scheduleCollect(-1);
}

void IContactInfo::notifyCallback(int event, void* data, void* context)
{
    auto* self = static_cast<IContactInfo*>(context);
    if (!self)
        return;
    // A folder-tree change asks for a full scan; a queued mail with a payload asks for that mail
    // only. Other events are ignored.
    if (event == EV_FOLDER_TREE_CHANGED)
        self->scheduleCollect(-1);
    else if (event == EV_MAIL_QUEUED) {
        if (const int* mail = busPayload<EV_MAIL_QUEUED>(data))
            self->scheduleCollect(*mail);
    }
}

void IContactInfo::scheduleCollect(int mailId)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return;
    // Single mails are posted every time, not merged. The posted task checks the singleton still
    // exists, as it may run after the object is gone.
    if (mailId > 0) {
        core->post([mailId]() {
            if (Singleton<IContactInfo>::exists())
                Singleton<IContactInfo>::instance()->collectMail(mailId);
        });
        return;
    }
    // Many changes in a row need one look at the new mail.
    if (m_collectPending.exchange(true))
        return;
    core->post([]() {
        if (!Singleton<IContactInfo>::exists())
            return;
        IContactInfo* self = Singleton<IContactInfo>::instance();
        self->m_collectPending = false;
        self->collectNow();
    });
}

int IContactInfo::collectNow()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    // Collection writes contacts, so it takes the same writer lock as the editing methods.
    QMutexLocker write(&m_writeMutex);
    if (!ensureLoaded())
        return 0;
    const QVector<int> ids = core->store().mailsNotCollected(m_watermark);
    if (ids.isEmpty())
        return 0;
    // A mail is written to the store before the engine's memory knows it: such a mail is looked at on
    // the next round, so the round ends below it.
    QVector<int> ready;
    int firstUnknown = -1;
    // Splits the ids into mails the engine already has in memory and the first one it does not.
    for (int id : ids) {
        if (core->hasMail(id))
            ready.append(id);
        else if (firstUnknown < 0)
            firstUnknown = id;
    }
    const int n = collectIds(core, ready);
    // Example: ids {5, 6, 7} with 6 not yet in memory: 5 and 7 are collected now and the watermark
    // becomes 5, so the next round asks again from 5 and reaches 6. With all known it moves to
    // ids.last(). std::max keeps it from going back.
    m_watermark = std::max(m_watermark, firstUnknown > 0 ? firstUnknown - 1 : ids.last());
    return n;
}

bool IContactInfo::collectMail(int mailId)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    QMutexLocker write(&m_writeMutex);
    // A mail already marked collected gives false without being read, so a sent draft counts once.
    if (!ensureLoaded() || core->store().isCollected(mailId))
        return false;
    return collectIds(core, {mailId}) > 0;
}

int IContactInfo::collectIds(MarrowCore* core, const QVector<int>& ids)
{
    // The accounts' own addresses, by key, let ContactRules::isOutgoing tell sent mail from
    // received mail.
    QSet<QString> own;
    for (const MailAccount& a : core->accounts())
        own.insert(ContactRules::addressKey(a.address));

    struct Pending {
        QString name;
        QString email;
        int account = -1;
        int uses = 0;
        qint64 lastUsed = 0;
    };
    // One entry per address key merges repeats across the batch: two mails to the same address
    // give uses 2 and the later time. The first occurrence fixes spelling and account; the first
    // non-empty name wins.
    QHash<QString, Pending> pending;
    QVector<int> done;
    for (int id : ids) {
        const MailRecord r = core->mail(id);
        // Unknown, temporary and unsaved mails are skipped and kept out of done, so they stay
        // uncollected.
        if (r.id < 0 || r.has(MAIL_TEMP) || r.has(MAIL_UNSAVED))
            continue;
        const int folderType = core->folderType(r.folder);
        const bool queued = r.has(MAIL_QUEUED);
        // A draft not sent yet says nothing about whom the user writes to; it is looked at when sent.
        if (folderType == MF_DRAFTS && !queued)
            continue;
        done.append(id);
        const bool outgoing = ContactRules::isOutgoing(folderType, queued, r.from, own);
        const QVector<ContactRules::Collected> found = ContactRules::addressesOf(r.from, r.to + r.cc + r.bcc, outgoing);
        for (const ContactRules::Collected& c : found) {
            Pending& p = pending[ContactRules::addressKey(c.email)];
            if (p.email.isEmpty()) {
                p.email = c.email;
                p.account = r.account;
            }
            if (p.name.isEmpty())
                p.name = c.name;
            p.uses += 1;
            p.lastUsed = std::max(p.lastUsed, r.time);
        }
    }
    // With no mail looked at there is nothing to store and nothing to mark.
    if (done.isEmpty())
        return 0;

    // The contacts and the note of the mails they came from commit together, as one command of the writer.
    MailStore& store = core->store();
    QVector<ContactRecord> changed;
    // begin through commit run inside one written call, so the contacts and the marks commit or
    // roll back together.
    const bool stored = core->written([&](const StoreWrite& w) {
        if (!store.begin(w))
            return false;
        bool ok = true;
        for (auto it = pending.cbegin(); ok && it != pending.cend(); ++it) {
            // An address not in the book makes findByEmail return -1 and contact gives a record
            // with a negative id, which selects the insert branch.
            ContactRecord c = contact(findByEmail(it.key()));
            if (c.id < 0) {
                c = ContactRecord();
                c.kind = 1;
                c.name = it->name;
                c.email = it->email;
                c.account = it->account;
                c.uses = it->uses;
                c.lastUsed = it->lastUsed;
                c.collected = true;
                c.id = store.insertContact(w, c);
                // The loop condition stops at the first failed write.
                ok = c.id > 0;
            } else {
                c.uses += it->uses;
                c.lastUsed = std::max(c.lastUsed, it->lastUsed);
                // Only a collected entry learns a name from mail; what the user typed stays.
                if (c.collected && c.name.isEmpty())
                    c.name = it->name;
                ok = store.updateContact(w, c);
            }
            changed.append(c);
        }
        // Mails are marked collected only when every contact write succeeded.
        ok = ok && store.markCollected(w, done);
        if (!ok) {
            LOG_ERROR(1, "address book: collecting addresses failed: %s", qPrintable(store.lastError()));
            store.rollback(w);
            return false;
        }
        return store.commit(w);
    });
    if (!stored)
        return 0;
    {
        // Memory changes only after the commit, so entries of a rolled-back batch never reach it.
        QMutexLocker lock(&m_mutex);
        for (const ContactRecord& c : qAsConst(changed)) {
            m_contacts.insert(c.id, c);
            m_byKey.insert(ContactRules::addressKey(c.email), c.id);
        }
    }
    if (!changed.isEmpty())
        announce();
    // Counts mails looked at, not contacts; it can be positive while changed is empty, when those
    // mails yielded no addresses.
    return done.size();
}
