// The engine's accounts: their rows with the account's folders, changes of them, their removal with
// their mail, and where their secrets are kept (the keyring or the row).
#include "MarrowCore.h"

#include "AccountKeyring.h"
#include "EngineLocks.h"
#include "ImapSync.h"
#include "tessel/Log.h"

#include <algorithm>

// The keyring's plan is made against an empty stored account, since none exists yet. The second
// argument to written is -1, the result this method reports when the rows cannot be made.
int MarrowCore::createAccount(MailAccount& account, QString* error)
{
    // The keyring's part is decided before the command and done after it, on the keyring's thread.
    AccountKeyring::Plan plan = m_keyring->planSave(account, MailAccount());
    const int id = written(
        [&](const StoreWrite& w) { return createAccountRows(w, account, plan.inKeyring, error); }, -1);
    // Only a positive id means the rows were committed. The plan needs that id before the keyring
    // is told the save happened, so a failed create never reaches the keyring.
    if (id > 0) {
        plan.accountId = id;
        m_keyring->saved(plan);
    }
    return id;
}

int MarrowCore::createAccountRows(const StoreWrite& w, MailAccount& account, bool secretsInKeyring, QString* error)
{
    // The trimmed address is written back into the caller's account. The duplicate checks, the
    // account folder's name and the stored row then all use the same form.
    account.address = account.address.trimmed();
    // The address must be non-empty and contain '@'. For example, " bob " trims to "bob" and is
    // refused with -1.
    if (account.address.isEmpty() || !account.address.contains(QLatin1Char('@'))) {
        if (error)
            *error = QStringLiteral("The address \"%1\" is not a mail address.").arg(account.address);
        return -1;
    }
    int seq = 0;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailAccount& a : m_accounts)
            if (a.address.compare(account.address, Qt::CaseInsensitive) == 0) {
                if (error)
                    *error = QStringLiteral("The account %1 exists already.").arg(account.address);
                return -1;
            }
        // An account whose row the start could not read still has its folder, named by its address: made
        // again, it would receive all its mail a second time.
        for (auto it = m_index.folders().cbegin(); it != m_index.folders().cend(); ++it) {
            // A folder is skipped if it is not an account node, if its name is another address, or
            // if a loaded account has its id. An account's id is its node's id (see node.account =
            // node.id below), so what is left is an orphaned node for this address.
            if (it->row.type != MF_ACCOUNT || it->row.name.compare(account.address, Qt::CaseInsensitive) != 0
                || std::any_of(m_accounts.cbegin(), m_accounts.cend(), [&](const MailAccount& a) { return a.id == it.key(); }))
                continue;
            if (error)
                *error = QStringLiteral("The account %1 is in the mail store, but the store could not read it; it is "
                                        "not added again.")
                             .arg(account.address);
            LOG_ERROR(1, "account %s not created: its folder %d is in the store, its row was not read",
                      qPrintable(account.address), it.key());
            return -1;
        }
        // The new account takes the position after the loaded ones. For example, with three
        // accounts loaded it gets seq 3.
        seq = m_accounts.size();
    }
    // The rows first (only this thread writes), then memory under the lock for a moment.
    QVector<FolderRow> rows;
    if (!m_store.begin(w)) {
        if (error)
            *error = m_store.lastError();
        return -1;
    }
    FolderRow node;
    // Account nodes hang under folder 1, the root that addFolder refuses as a parent.
    node.parent = 1;
    node.type = MF_ACCOUNT;
    node.seq = seq;
    node.name = account.address;
    // The node is inserted first to get its id. It is then updated so that it names itself as its
    // own account, and that id becomes the account's id.
    node.id = m_store.insertFolder(w, node);
    node.account = node.id;
    const int id = node.id;
    bool ok = id > 0 && m_store.updateFolder(w, node);
    rows.append(node);
    // Each new account gets these five system folders, with seq 0 to 4 in this order.
    const struct { int type; const char* name; } sys[] = {
        {MF_INBOX, "Inbox"}, {MF_DRAFTS, "Drafts"}, {MF_SENT, "Sent"}, {MF_DELETED, "Deleted"}, {MF_JUNK, "Junk"}};
    int folderSeq = 0;
    for (const auto& s : sys) {
        // After a failed insert the loop stops. Since ok is false, the collected rows are never
        // added to memory.
        if (!ok)
            break;
        FolderRow f;
        f.parent = id;
        f.account = id;
        f.type = s.type;
        f.seq = folderSeq++;
        f.name = QString::fromLatin1(s.name);
        f.id = m_store.insertFolder(w, f);
        ok = f.id > 0;
        rows.append(f);
    }
    // The id is set before saveAccount so the account row is keyed by the node's id. A failure
    // below resets it to -1.
    account.id = id;
    ok = ok && m_store.saveAccount(w, account, seq, secretsInKeyring);
    if (!ok)
        m_store.rollback(w);
    if (!ok || !m_store.commit(w)) {
        if (error)
            *error = QStringLiteral("The account could not be stored: %1").arg(m_store.lastError());
        account.id = -1;
        return -1;
    }
    {
        // Memory changes only after a successful commit, so readers never see an account or folder
        // that the store lacks.
        EngineWriteLocker lock(&m_lock);
        for (const FolderRow& row : qAsConst(rows))
            m_index.addFolder(row);
        m_accounts.append(account);
    }
    LOG_INFO(1, "account %d (%s) created", id, qPrintable(account.address));
    treeChanged();
    return id;
}

// Ids not found in memory (account() then yields an id below 0) are refused before any keyring
// plan is made. The plan compares the new values with the stored ones, and the keyring acts only
// after the row write succeeds.
bool MarrowCore::saveAccount(const MailAccount& account)
{
    const MailAccount stored = this->account(account.id);
    if (stored.id < 0)
        return false;
    const AccountKeyring::Plan plan = m_keyring->planSave(account, stored);
    const bool ok = written([&](const StoreWrite& w) { return saveAccountRow(w, account, plan.inKeyring); });
    if (ok)
        m_keyring->saved(plan);
    return ok;
}

bool MarrowCore::saveAccountRow(const StoreWrite& w, const MailAccount& account, bool secretsInKeyring)
{
    int seq = -1;
    FolderRow node;
    {
        EngineReadLocker lock(&m_lock);
        // seq is the account's index in m_accounts, which is stored as its position. If no account
        // matches, seq stays -1 and the call fails before writing anything.
        for (int i = 0; i < m_accounts.size(); ++i)
            if (m_accounts[i].id == account.id)
                seq = i;
        if (const FolderNode* n = m_index.folder(account.id))
            node = n->row;
    }
    if (seq < 0 || !m_store.begin(w))
        return false;
    bool ok = m_store.saveAccount(w, account, seq, secretsInKeyring);
    // The account's folder node is named by its address. A changed address therefore renames that
    // node in the same transaction, but only when the node was found with a positive id.
    const bool renamed = node.id > 0 && node.name != account.address;
    node.name = account.address;
    ok = ok && (!renamed || m_store.updateFolder(w, node));
    if (!ok)
        m_store.rollback(w);
    if (!ok || !m_store.commit(w))
        return false;
    // Memory takes the whole account passed in, not only the fields the row changed.
    EngineWriteLocker lock(&m_lock);
    for (MailAccount& a : m_accounts)
        if (a.id == account.id)
            a = account;
    if (renamed)
        m_index.setFolderRow(node);
    return true;
}

// Secrets are rewritten through saveAccount, with the account's current list position as seq. With
// inKeyring false, the passwords go into the row and, once that row is written, into memory. With
// true, the row is saved flagged as keyring-held and memory's passwords are left alone. Unknown
// ids do nothing.
void MarrowCore::storeAccountSecrets(const StoreWrite& w, int id, bool inKeyring, const QString& password,
                                     const QString& member)
{
    MailAccount a;
    int seq = -1;
    {
        EngineReadLocker lock(&m_lock);
        for (int i = 0; i < m_accounts.size(); ++i)
            if (m_accounts[i].id == id) {
                seq = i;
                a = m_accounts[i];
            }
    }
    if (seq < 0)
        return;
    if (!inKeyring) {
        a.password = password;
        a.memberPassword = member;
    }
    // A failed row write returns before memory changes, so memory keeps the passwords the store
    // still holds.
    if (!m_store.saveAccount(w, a, seq, inKeyring))
        return;
    if (!inKeyring) {
        EngineWriteLocker lock(&m_lock);
        for (MailAccount& each : m_accounts)
            if (each.id == id) {
                each.password = password;
                each.memberPassword = member;
            }
    }
}

bool MarrowCore::waitForKeyring(int waitMs)
{
    return m_keyring->waitIdle(waitMs);
}

void MarrowCore::fillSecrets(MailAccount& account) const
{
    m_keyring->fill(account);
}

bool MarrowCore::deleteAccount(int id)
{
    return written([&](const StoreWrite& w) { return deleteAccount(w, id); });
}

// The account's mail and folders are gathered under the read lock. Mail flagged MAIL_TEMP is left
// out of the removal. The folders include the account's node itself, whose id equals the account
// id.
bool MarrowCore::deleteAccount(const StoreWrite& w, int id)
{
    QVector<int> mails;
    QVector<int> folders;
    {
        EngineReadLocker lock(&m_lock);
        if (!std::any_of(m_accounts.begin(), m_accounts.end(), [id](const MailAccount& a) { return a.id == id; }))
            return false;
        for (const MailRecord& r : m_index.mails())
            if (r.account == id && !r.has(MAIL_TEMP))
                mails.append(r.id);
        for (auto it = m_index.folders().cbegin(); it != m_index.folders().cend(); ++it)
            if (it->row.account == id || it.key() == id)
                folders.append(it.key());
    }
    // One commit: the account's mail, its server state, its row and its folders.
    if (!m_store.begin(w))
        return false;
    bool ok;
    {
        // Removing an account from this computer leaves its mail on the server.
        ImapSync::ServerChangeScope localOnly;
        ok = removeMails(w, mails);
    }
    // Each step runs only if every earlier one succeeded. The first failure rolls back the whole
    // transaction.
    ok = ok && ImapSync::forgetAccount(w, id) && m_store.deleteAccount(w, id);
    // children before parents
    std::sort(folders.begin(), folders.end(), std::greater<int>());
    for (int f : qAsConst(folders))
        ok = ok && m_store.deleteFolder(w, f);
    if (!ok) {
        m_store.rollback(w);
        return false;
    }
    // The count is captured for the log line, which runs after the commit.
    const int count = mails.size();
    // This lambda is handed to the store to run after the commit. Only then does the keyring drop
    // the account's secrets, memory drop its folders and account, and the listeners hear of the
    // changed tree and the removed mail.
    m_store.afterCommit(w, [this, id, folders, mails, count]() {
        m_keyring->removed(id);
        {
            EngineWriteLocker lock(&m_lock);
            for (int f : folders)
                m_index.removeFolder(f);
            for (int i = 0; i < m_accounts.size(); ++i)
                if (m_accounts[i].id == id) {
                    m_accounts.removeAt(i);
                    break;
                }
        }
        LOG_INFO(1, "account %d deleted with %d mails", id, count);
        treeChanged();
        mailsChanged(ListMailsRemoved, mails, true, true);
    });
    return m_store.commit(w);
}
