// The IMAP mirror's part on the engine's side: the local changes queued for the server (in the same
// transaction as the change itself), the flush of an account's queue scheduled after the commit, and what
// the services read of the mirror state.
#include "ImapSync.h"

#include "EngineEvents.h"
#include "EngineTexts.h"
#include "MarrowCore.h"
#include "net/RemoteTypes.h"
#include "net/RoleFolders.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>

using namespace marrow::net;

namespace {

thread_local int t_serverScope = 0;
QMutex g_flushLock;
QSet<int> g_flushQueued;

constexpr quint32 kMirroredFlags = MAIL_READ | MAIL_STAR | MAIL_REPLIED;

int remoteFromLocal(quint32 local)
{
    int f = 0;
    if (local & MAIL_READ)
        f |= FlagSeen;
    if (local & MAIL_STAR)
        f |= FlagFlagged;
    if (local & MAIL_REPLIED)
        f |= FlagAnswered;
    return f;
}
}

// ---------------------------------------------------------------- helpers

bool ImapSync::inServerScope()
{
    return t_serverScope > 0;
}

ImapSync::ServerChangeScope::ServerChangeScope()
{
    ++t_serverScope;
}

ImapSync::ServerChangeScope::~ServerChangeScope()
{
    --t_serverScope;
}

QString ImapSync::encodePath(const QStringList& path)
{
    return path.join(ImapFolderRow::kPathSep);
}

QStringList ImapSync::decodePath(const QString& path)
{
    return path.split(ImapFolderRow::kPathSep);
}

int ImapSync::initialWindow()
{
    MarrowCore* core = MarrowCore::get();
    bool ok = false;
    const int n = core ? core->store().setting(QStringLiteral("imap/initialWindow")).toInt(&ok) : 0;
    return ok && n > 0 ? n : 200;
}

int ImapSync::olderCount(int folderId)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    const int account = core->accountOfFolder(folderId);
    if (account < 0)
        return -1;
    const QVector<ImapFolderRow> rows = core->store().imapFolders(account);
    for (const ImapFolderRow& r : rows)
        if (r.folder == folderId)
            return r.older;
    // Once the account's folders are known, a folder without a server side has nothing to collect.
    return rows.isEmpty() ? -1 : 0;
}

bool ImapSync::historyComplete(int accountId)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    const QVector<ImapFolderRow> rows = core->store().imapFolders(accountId);
    if (rows.isEmpty())
        return false;
    for (const ImapFolderRow& r : rows)
        if (r.older != 0)
            return false;
    return true;
}

bool ImapSync::forgetAccount(const StoreWrite& w, int accountId)
{
    MarrowCore* core = MarrowCore::get();
    return !core || core->store().clearImapAccount(w, accountId);
}

// ---------------------------------------------------------------- hooks

namespace {
// Ends the part of the transaction a hook wrote: flushes of the accounts it queued work for once it
// committed; everything rolls back when a row failed.
bool endOps(const StoreWrite& w, MailStore& store, bool ok, const QSet<int>& accounts,
            const std::function<void(int)>& flush)
{
    if (!ok) {
        LOG_ERROR(1, "imap: a server operation was not stored: %s", qPrintable(store.lastError()));
        store.rollback(w);
        return false;
    }
    if (!accounts.isEmpty())
        store.afterCommit(w, [accounts, flush]() {
            for (int a : accounts)
                flush(a);
        });
    return store.commit(w);
}

// The UIDVALIDITY the mirror keeps for a server folder: the one the UIDs bound in it were read under (0:
// never learnt). Read once per folder for the changes one hook queues.
class MirroredValidity {
public:
    explicit MirroredValidity(MailStore& store) : m_store(store) {}

    quint32 of(int account, const QString& path)
    {
        if (!m_read.contains(account)) {
            m_read.insert(account);
            for (const ImapFolderRow& r : m_store.imapFolders(account))
                m_validity.insert(qMakePair(account, r.path), r.uidValidity);
        }
        return m_validity.value(qMakePair(account, path), 0);
    }

private:
    MailStore& m_store;
    QSet<int> m_read;
    QHash<QPair<int, QString>, quint32> m_validity;
};

// The server copy of a mail goes: its binding is marked as on its way out and the delete waits for the
// account's next flush.
bool queueServerDelete(const StoreWrite& w, MailStore& store, MirroredValidity& validity, const ImapBinding& b)
{
    return store.setImapBindingState(w, b.mail, 2)
           && store.addImapOp(w, ImapPendingOp::removal(b.account, b.mail, b.path, b.uid)
                                     .under(validity.of(b.account, b.path))) > 0;
}

QString noTrashToldKey(int account)
{
    return QStringLiteral("imap/noTrashTold/%1").arg(account);
}

QString folderRefusedToldKey(int account)
{
    return QStringLiteral("imap/folderRefusedTold/%1").arg(account);
}

// Tells the person of the account something once (noted under key in the same commit), in a box that stays
// until it is closed.
bool tellOnce(const StoreWrite& w, MailStore& store, int account, const QString& key, const QString& message)
{
    if (!store.setting(key).isEmpty())
        return true;
    if (!store.setSetting(w, key, QStringLiteral("1")))
        return false;
    store.afterCommit(w, [account, message]() {
        MarrowCore::toOwnerThread([account, message]() {
            LoginFailData d;
            d.accountid = account;
            d.message = message;
            ExecNotify(NOTIFY_ACCOUNT, EV_ACCOUNT_ERROR, &d);
        });
    });
    return true;
}

// Mail of the account was deleted here while its server has no Trash folder and refused to make one: the
// server copies stay where they are. The person is told so once per account.
bool tellNoServerTrash(const StoreWrite& w, MailStore& store, int account)
{
    if (!marrow::net::roleFolderRefused(account, MF_DELETED))
        return true;
    return tellOnce(w, store, account, noTrashToldKey(account), EngineTexts::serverHasNoTrash());
}
}

bool ImapSync::localFlagsChanged(const StoreWrite& w, const QVector<int>& ids, quint32 flag, bool on)
{
    const quint32 bits = flag & kMirroredFlags;
    MarrowCore* core = MarrowCore::get();
    if (t_serverScope > 0 || bits == 0 || !core)
        return true;
    MailStore& store = core->store();
    const int remote = remoteFromLocal(bits);
    QSet<int> accounts;
    MirroredValidity validity(store);
    if (!store.begin(w))
        return false;
    bool ok = true;
    for (int id : ids) {
        const ImapBinding b = store.imapBinding(id);
        if (b.mail < 0 || b.state != 0)
            continue;
        ok = ok && store.addImapOp(w, ImapPendingOp::flagsChange(b.account, id, remote, on)
                                          .under(validity.of(b.account, b.path))) > 0;
        accounts.insert(b.account);
    }
    return endOps(w, store, ok, accounts, &ImapSync::scheduleFlush);
}

bool ImapSync::localMoved(const StoreWrite& w, const QVector<int>& ids, const QVector<int>& fromFolders, int toFolder)
{
    MarrowCore* core = MarrowCore::get();
    if (t_serverScope > 0 || !core)
        return true;
    MailStore& store = core->store();
    const int account = core->accountOfFolder(toFolder);
    const int toType = core->folderType(toFolder);
    QString target;
    for (const ImapFolderRow& r : store.imapFolders(account))
        if (r.folder == toFolder)
            target = r.path;
    QSet<int> accounts;
    MirroredValidity validity(store);
    if (!store.begin(w))
        return false;
    bool ok = true;
    bool keptOnServer = false;
    for (int i = 0; ok && i < ids.size(); ++i) {
        const ImapBinding b = store.imapBinding(ids[i]);
        if (b.mail < 0 || b.state == 2)
            continue;
        keptOnServer = keptOnServer || (target.isEmpty() && toType == MF_DELETED);
        const int fromType = i < fromFolders.size() ? core->folderType(fromFolders[i]) : -1;
        if (fromType == MF_DRAFTS && toType == MF_SENT) {
            // A sent draft: the transport stores the sent copy on the server itself; the draft copy goes.
            ok = queueServerDelete(w, store, validity, b);
        } else if (target.isEmpty()) {
            // A folder of this computer only: the mail stays on the server, no longer mirrored.
            ok = store.setImapBindingState(w, b.mail, 1);
            continue;
        } else if (target == b.path) {
            if (b.state == 1)
                ok = store.setImapBindingState(w, b.mail, 0);
            continue;
        } else {
            ok = store.addImapOp(w, ImapPendingOp::move(b.account, b.mail, target).under(validity.of(b.account, b.path)))
                 > 0;
        }
        accounts.insert(b.account);
    }
    if (ok && keptOnServer)
        ok = tellNoServerTrash(w, store, account);
    return endOps(w, store, ok, accounts, &ImapSync::scheduleFlush);
}

bool ImapSync::localRemoved(const StoreWrite& w, const QVector<int>& ids)
{
    MarrowCore* core = MarrowCore::get();
    if (t_serverScope > 0 || !core)
        return true;
    MailStore& store = core->store();
    QSet<int> accounts;
    MirroredValidity validity(store);
    if (!store.begin(w))
        return false;
    bool ok = true;
    for (int i = 0; ok && i < ids.size(); ++i) {
        const int id = ids[i];
        const ImapBinding b = store.imapBinding(id);
        if (b.mail < 0 || b.state == 2)
            continue;
        // Deleted here while the server has no Trash: its copy stayed where it was, and goes now.
        const bool inLocalTrash = b.state == 1 && core->folderType(core->mail(id).folder) == MF_DELETED;
        if ((b.state == 1 && !inLocalTrash) || b.uid == 0) {
            ok = store.unbindImap(w, id);   // not mirrored (or not identifiable): the server copy is left alone
            continue;
        }
        ok = queueServerDelete(w, store, validity, b);
        accounts.insert(b.account);
    }
    return endOps(w, store, ok, accounts, &ImapSync::scheduleFlush);
}

bool ImapSync::serverCopiesDropped(const StoreWrite& w, const QVector<int>& ids)
{
    MarrowCore* core = MarrowCore::get();
    if (t_serverScope > 0 || !core)
        return true;
    MailStore& store = core->store();
    QSet<int> accounts;
    MirroredValidity validity(store);
    if (!store.begin(w))
        return false;
    bool ok = true;
    for (int id : ids) {
        const ImapBinding b = store.imapBinding(id);
        // A copy already on its way out, or one that cannot be named, is left as it is.
        if (b.mail < 0 || b.state == 2 || b.uid == 0)
            continue;
        ok = ok && queueServerDelete(w, store, validity, b);
        accounts.insert(b.account);
    }
    return endOps(w, store, ok, accounts, &ImapSync::scheduleFlush);
}

bool ImapSync::draftSaved(const StoreWrite& w, int mailId, int accountId)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || !core->account(accountId).IsImap())
        return true;
    MailStore& store = core->store();
    if (!store.begin(w))
        return false;
    // The server copy this save replaces (if any) goes once the new one is there: named under its folder's validity.
    const ImapBinding old = store.imapBinding(mailId);
    MirroredValidity validity(store);
    const quint32 under = old.mail >= 0 ? validity.of(old.account, old.path) : 0;
    const bool ok = store.addImapOp(w, ImapPendingOp::draft(accountId, mailId).under(under)) > 0;
    return endOps(w, store, ok, {accountId}, &ImapSync::scheduleFlush);
}

bool ImapSync::localImported(const StoreWrite& w, const QVector<int>& ids, int folderId)
{
    MarrowCore* core = MarrowCore::get();
    if (t_serverScope > 0 || !core || ids.isEmpty())
        return true;
    const int account = core->accountOfFolder(folderId);
    const QString path = serverFolderOf(folderId);
    if (path.isEmpty())
        return true;   // a folder of this computer only, or of a POP3 account
    MailStore& store = core->store();
    if (!store.begin(w))
        return false;
    bool ok = true;
    for (int i = 0; ok && i < ids.size(); ++i)
        ok = store.addImapOp(w, ImapPendingOp::append(account, ids[i], path)) > 0;
    return endOps(w, store, ok, {account}, &ImapSync::scheduleFlush);
}

QString ImapSync::serverFolderOf(int folderId)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return QString();
    for (const ImapFolderRow& r : core->store().imapFolders(core->accountOfFolder(folderId)))
        if (r.folder == folderId)
            return r.path;
    return QString();
}

namespace {

// The server folder of a local folder of an IMAP account: its path (encoded), empty for the account's own
// node (the server's root), null when the folder is not mirrored.
QString serverPathOf(MarrowCore* core, int account, int folderId)
{
    if (folderId == account)
        return QLatin1String("");
    for (const ImapFolderRow& r : core->store().imapFolders(account))
        if (r.folder == folderId)
            return r.path;
    return QString();
}

// A folder of the person's under an IMAP account: its changes go to the server.
bool mirrored(MarrowCore* core, int type, int account)
{
    return core && t_serverScope == 0 && type == MF_USER && account >= 0 && core->account(account).IsImap();
}

bool mirroredFolder(MarrowCore* core, int folderId, int* account)
{
    if (!core)
        return false;
    *account = core->accountOfFolder(folderId);
    return mirrored(core, core->folderType(folderId), *account);
}

}

bool ImapSync::localFolderCreated(const StoreWrite& w, const FolderRow& folder)
{
    MarrowCore* core = MarrowCore::get();
    const int account = folder.account;
    if (!mirrored(core, folder.type, account))
        return true;
    const QString parent = serverPathOf(core, account, folder.parent);
    if (parent.isNull())
        return true;   // below a folder of this computer only
    QStringList path = parent.isEmpty() ? QStringList() : decodePath(parent);
    path << folder.name;
    // Bound at once, so that mail moved into it before the server has it follows it there.
    ImapFolderRow row;
    row.account = account;
    row.folder = folder.id;
    row.path = encodePath(path);
    MailStore& store = core->store();
    if (!store.begin(w))
        return false;
    const bool ok = store.saveImapFolder(w, row)
                    && store.addImapOp(w, ImapPendingOp::createFolder(account, folder.id, row.path)) > 0;
    return endOps(w, store, ok, {account}, &ImapSync::scheduleFlush);
}

bool ImapSync::localFolderRenamed(const StoreWrite& w, int folderId, const QString& name)
{
    MarrowCore* core = MarrowCore::get();
    int account = -1;
    if (!mirroredFolder(core, folderId, &account))
        return true;
    const QString old = serverPathOf(core, account, folderId);
    if (old.isEmpty())
        return true;
    QStringList path = decodePath(old);
    path.last() = name;
    const QString renamed = encodePath(path);
    if (renamed == old)
        return true;
    MailStore& store = core->store();
    if (!store.begin(w))
        return false;
    const bool ok = store.renameImapPath(w, account, old, renamed)
                    && store.addImapOp(w, ImapPendingOp::renameFolder(account, folderId, old, renamed)) > 0;
    return endOps(w, store, ok, {account}, &ImapSync::scheduleFlush);
}

QStringList ImapSync::serverFoldersOf(int folderId)
{
    MarrowCore* core = MarrowCore::get();
    int account = -1;
    if (!mirroredFolder(core, folderId, &account))
        return {};
    const QString top = serverPathOf(core, account, folderId);
    if (top.isEmpty())
        return {};
    QStringList out;
    for (const ImapFolderRow& r : core->store().imapFolders(account))
        if (r.path == top || r.path.startsWith(top + ImapFolderRow::kPathSep))
            out << r.path;
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return out;
}

bool ImapSync::localFolderDeleted(const StoreWrite& w, int accountId, const QStringList& serverFolders)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || serverFolders.isEmpty() || t_serverScope > 0)
        return true;
    MailStore& store = core->store();
    if (!store.begin(w))
        return false;
    bool ok = true;
    for (const QString& path : serverFolders)
        ok = ok && store.deleteImapFolder(w, accountId, path)
             && store.addImapOp(w, ImapPendingOp::deleteFolder(accountId, path)) > 0;
    return endOps(w, store, ok, {accountId}, &ImapSync::scheduleFlush);
}

bool ImapSync::serverRefusedFolder(const StoreWrite& w, int accountId, int folderId, const QString& path)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return true;
    MailStore& store = core->store();
    bool ok = true;
    for (const ImapFolderRow& r : store.imapFolders(accountId))
        if (r.path == path || r.path.startsWith(path + ImapFolderRow::kPathSep))
            ok = store.deleteImapFolder(w, accountId, r.path) && ok;
    QString name = core->folderExists(folderId) ? core->folder(folderId).row.name : QString();
    if (name.isEmpty())
        name = decodePath(path).last();
    LOG_INFO(1, "account %d: the server refused to make folder %d (%s); it stays on this computer only", accountId,
             folderId, qPrintable(decodePath(path).join(QLatin1Char('/'))));
    return ok && tellOnce(w, store, accountId, folderRefusedToldKey(accountId),
                          EngineTexts::folderKeptHereOnly(name));
}

QStringList ImapSync::outsideNamespace(const QStringList& prefix, const QSet<QString>& paths,
                                       const QSet<QString>& listedTops)
{
    auto same = [](const QString& a, const QString& b) {
        // INBOX is named in any case; every other name as it is.
        const bool inbox = a.compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0;
        return a == b || (inbox && b.compare(a, Qt::CaseInsensitive) == 0);
    };
    QStringList out;
    if (prefix.isEmpty())
        return out;
    for (const QString& encoded : paths) {
        const QStringList path = decodePath(encoded);
        const QString top = path.first();
        if (top.isEmpty() || top.compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0 || out.contains(top))
            continue;
        bool below = path.size() > prefix.size();
        for (int i = 0; below && i < prefix.size(); ++i)
            below = same(prefix[i], path[i]);
        if (below || listedTops.contains(top))
            continue;
        out << top;
    }
    std::sort(out.begin(), out.end());
    return out;
}

void ImapSync::forgetQueuedFlushes()
{
    QMutexLocker lock(&g_flushLock);
    g_flushQueued.clear();
}

int ImapSync::flushAllQueued()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    int started = 0;
    for (const MailAccount& a : core->accounts()) {
        if (!a.IsImap() || core->store().imapOps(a.id).isEmpty())
            continue;
        scheduleFlush(a.id);
        ++started;
    }
    return started;
}

void ImapSync::scheduleFlush(int accountId)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return;
    {
        QMutexLocker lock(&g_flushLock);
        if (g_flushQueued.contains(accountId))
            return;
        g_flushQueued.insert(accountId);
    }
    core->postForAccount(accountId, [accountId]() {
        {
            QMutexLocker lock(&g_flushLock);
            g_flushQueued.remove(accountId);
        }
        MarrowCore* c = MarrowCore::get();
        if (!c)
            return;
        const MailAccount a = c->account(accountId);
        QString error;
        if (a.id >= 0 && !flush(a, &error, nullptr))
            LOG_INFO(1, "account %d: local changes wait for the server: %s", accountId, qPrintable(error));
    });
}

