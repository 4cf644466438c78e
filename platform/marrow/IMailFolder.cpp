/*
 * Answers questions about the folder tree and changes it. Each call fetches the engine with
 * MarrowCore::get() and returns a neutral value (0, -1, false or empty) when no engine runs. Tree
 * readers take the engine's read lock and look nodes up with folderUnlocked, so the several
 * lookups in one method see one consistent tree; counts and types go through the core's own
 * accessors. Add, Rename and Delete each make one store transaction through core->written that
 * pairs the local change with its queued server change in ImapSync, and roll both back if either
 * fails. The column queries read the current folder of the IMailList singleton.
 */
#include "IMailFolder.h"
#include "EngineLocks.h"

#include "ImapSync.h"

#include "IMailList.h"
#include "IWork.h"
#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QDirIterator>
#include <QReadLocker>

// Returns the one instance kept by the Singleton template.
IMailFolder* IMailFolder::Instance()
{
    return Singleton<IMailFolder>::instance();
}

int IMailFolder::ChildNumber(int parentId) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    EngineReadLocker lock(&core->lock());
    // An unknown parent counts as having no children.
    const FolderNode* f = core->folderUnlocked(parentId);
    return f ? f->children.size() : 0;
}

int IMailFolder::ChildAt(int parentId, int row) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    EngineReadLocker lock(&core->lock());
    const FolderNode* f = core->folderUnlocked(parentId);
    // An out-of-range row and an unknown parent both give -1, so a caller can walk rows 0 to
    // ChildNumber-1 without checking each answer.
    return f && row >= 0 && row < f->children.size() ? f->children[row] : -1;
}

int IMailFolder::GetParent(int id) const
{
    MarrowCore* core = MarrowCore::get();
    // The root (id 1) has no parent; asking for it returns -1 without taking the lock.
    if (!core || id == 1)
        return -1;
    EngineReadLocker lock(&core->lock());
    const FolderNode* f = core->folderUnlocked(id);
    return f ? f->row.parent : -1;
}

int IMailFolder::index(int id) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    EngineReadLocker lock(&core->lock());
    const FolderNode* f = core->folderUnlocked(id);
    // The answer is the id's position in its parent's children list; a folder whose parent node
    // cannot be found gives -1.
    const FolderNode* p = f ? core->folderUnlocked(f->row.parent) : nullptr;
    return p ? p->children.indexOf(id) : -1;
}

QString IMailFolder::GetName(int id) const
{
    MarrowCore* core = MarrowCore::get();
    // The root has no name and answers empty, like an unknown id.
    if (!core || id == 1)
        return QString();
    EngineReadLocker lock(&core->lock());
    const FolderNode* f = core->folderUnlocked(id);
    return f ? f->row.name : QString();
}

int IMailFolder::GetType(int id) const
{
    MarrowCore* core = MarrowCore::get();
    // The root is reported as unknown (-1) rather than with a type; every other id is answered by
    // the core.
    return core && id != 1 ? core->folderType(id) : -1;
}

int IMailFolder::firstLevelMailFolder(int id) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    EngineReadLocker lock(&core->lock());
    int cur = id;
    // Walks up parent links to the folder whose parent is the root. The guard of 64 steps ends a
    // cycle or an overly deep chain with -1. Example: folder 40 under 12 under account node 5
    // under root 1 steps 40 -> 12 -> 5, and 5 is returned because its parent is 1.
    for (int guard = 0; guard < 64; ++guard) {
        const FolderNode* f = core->folderUnlocked(cur);
        // Reaching the root itself or a missing node means the id lies below no top-level node.
        if (!f || cur == 1)
            return -1;
        if (f->row.parent == 1)
            return cur;
        cur = f->row.parent;
    }
    return -1;
}

bool IMailFolder::isInUsualFolder(int id) const
{
    MarrowCore* core = MarrowCore::get();
    // True only for folders below the common-folders group's node; ids of 1 and below are excluded
    // before the walk.
    return core && id > 1 && firstLevelMailFolder(id) == core->commonGroup();
}

bool IMailFolder::canNewChildFolder(int id) const
{
    const int t = GetType(id);
    // Only account nodes, inboxes, user folders and archive folders take subfolders; Add relies on
    // this check for its parent.
    return t == MF_ACCOUNT || t == MF_INBOX || t == MF_USER || t == MF_ARCHIVE;
}

int IMailFolder::mailNumber(int id) const
{
    MarrowCore* core = MarrowCore::get();
    // Both counts come from the core's view totals (totalOfView, unreadOfView), not from the
    // node's own children.
    return core ? core->totalOfView(id) : 0;
}

int IMailFolder::UnReadedNumber(int id) const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->unreadOfView(id) : 0;
}

int IMailFolder::getAllUnreadMailNum() const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    // The accounts are copied before the read lock is taken, so core->accounts() runs outside it.
    const QVector<MailAccount> accounts = core->accounts();
    EngineReadLocker lock(&core->lock());
    int n = 0;
    // Unread mail that waits for the user: inboxes and the user's own folders.
    std::function<void(int)> walk = [&](int id) {
        const FolderNode* f = core->folderUnlocked(id);
        if (!f)
            return;
        // Each node adds only its own unread number, and the walk still goes into every child, so
        // a user folder below a sent or junk folder is counted while the sent or junk folder
        // itself is not.
        if (f->row.type == MF_INBOX || f->row.type == MF_USER)
            n += f->unread;
        for (int c : f->children)
            walk(c);
    };
    // The walk starts at each account node, so the common-folders group and its views are never
    // counted.
    for (const MailAccount& a : accounts)
        walk(a.id);
    return n;
}

int IMailFolder::inboxID(int accountId) const
{
    return GetAccountSystemFolderID(accountId, MF_INBOX);
}

int IMailFolder::GetAccountSystemFolderID(int accountId, int type) const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->systemFolder(accountId, type) : -1;
}

bool IMailFolder::exists(int mailId, int folderId) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // A copy of the record; r.id below 0 means the mail is unknown.
    const MailRecord r = core->mail(mailId);
    // Temporary and unsaved mail is not counted as lying in any folder, even the one it names.
    if (r.id < 0 || r.has(MAIL_TEMP) || r.has(MAIL_UNSAVED))
        return false;
    return folderId == -1 || r.folder == folderId;
}

int IMailFolder::Add(int parentId, const QString& name, int type, QString extra, int flag)
{
    Q_UNUSED(flag);
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    // Only user and archive folders can be made here; any other type is refused and logged.
    if (type != MF_USER && type != MF_ARCHIVE) {
        LOG_ERROR(1, "folder: type %d cannot be created by hand", type);
        return -1;
    }
    // The parent must be of a type that takes subfolders; see canNewChildFolder.
    if (!canNewChildFolder(parentId))
        return -1;
    QString error;
    // One commit: the folder with its server folder queued.
    const int id = core->written([&](const StoreWrite& w) {
        MailStore& store = core->store();
        if (!store.begin(w)) {
            error = store.lastError();
            return -1;
        }
        FolderRow row;
        const int made = core->addFolder(w, parentId, name, type, extra, &error, &row);
        if (made < 0 || !ImapSync::localFolderCreated(w, row)) {
            // When addFolder failed it has already filled error; only a failed ImapSync queueing
            // needs the store's last error.
            if (made >= 0)
                error = store.lastError();
            store.rollback(w);
            return -1;
        }
        // A failed commit also gives -1, and error then stays empty in the log.
        return store.commit(w) ? made : -1;
    }, -1);
    if (id < 0)
        LOG_ERROR(1, "folder: not created: %s", qPrintable(error));
    return id;
}

bool IMailFolder::Rename(int id, const QString& name, QString extra, int flag)
{
    Q_UNUSED(extra);
    Q_UNUSED(flag);
    MarrowCore* core = MarrowCore::get();
    // One commit: the new name with its server rename queued.
    return core && core->written([&](const StoreWrite& w) {
        MailStore& store = core->store();
        if (!store.begin(w))
            return false;
        // The server rename is queued with the trimmed name, while renameFolder receives the name
        // as given.
        if (!core->renameFolder(w, id, name) || !ImapSync::localFolderRenamed(w, id, name.trimmed())) {
            store.rollback(w);
            return false;
        }
        return store.commit(w);
    });
}

bool IMailFolder::Delete(int id)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // One commit: its mail moved to the deleted folder, the folders gone, their server deletes queued.
    const bool ok = core->written([&](const StoreWrite& w) {
        // The account and the server folder names are read before deleteFolder runs, while the
        // folder and its subfolders are still in the tree.
        const int account = core->accountOfFolder(id);
        const QStringList serverFolders = ImapSync::serverFoldersOf(id);
        MailStore& store = core->store();
        if (!store.begin(w))
            return false;
        if (!core->deleteFolder(w, id) || !ImapSync::localFolderDeleted(w, account, serverFolders)) {
            store.rollback(w);
            return false;
        }
        return store.commit(w);
    });
    // If the list was showing a folder that is now gone (the deleted one or one of its
    // subfolders), it is reset to no folder; the exists() check keeps this from creating the list
    // singleton.
    if (ok && Singleton<IMailList>::exists() && !core->folderExists(Singleton<IMailList>::instance()->currentMailFolder()))
        Singleton<IMailList>::instance()->setCurrentMailFolder(-1);
    return ok;
}

bool IMailFolder::markReaded(int id)
{
    MarrowCore* core = MarrowCore::get();
    // Every mail of the folder's view is marked read in one setFlags call.
    return core && core->setFlags(core->viewIds(id), MAIL_READ, true);
}

bool IMailFolder::clear(int id)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    const int t = core->folderType(id);
    // Sent, deleted and junk folders are emptied for good. Inbox, drafts, user and archive folders
    // hand their mail to IMailList::del, which moves it to each account's deleted folder. Every
    // other type is refused.
    if (t == MF_SENT || t == MF_DELETED || t == MF_JUNK)
        return completelyClear(id);
    if (t != MF_INBOX && t != MF_DRAFTS && t != MF_USER && t != MF_ARCHIVE)
        return false;
    return Singleton<IMailList>::instance()->del(core->viewIds(id));
}

bool IMailFolder::completelyClear(int id)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    const int t = core->folderType(id);
    // Types below MF_INBOX and the common-group view types (common, star, label node, labels) are
    // refused; for the rest removeMails deletes every mail of the view permanently.
    if (t < MF_INBOX || t == MF_COMMON || t == MF_STAR || t == MF_LABEL_NODE || t == MF_LABEL)
        return false;
    return core->removeMails(core->viewIds(id));
}

bool IMailFolder::isArchived(int id) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    EngineReadLocker lock(&core->lock());
    // Climbs from the folder toward the root and is true when it or an ancestor is an archive
    // folder; it stops at id 1, at a missing node or after 64 steps.
    for (int cur = id, guard = 0; cur > 1 && guard < 64; ++guard) {
        const FolderNode* f = core->folderUnlocked(cur);
        if (!f)
            return false;
        if (f->row.type == MF_ARCHIVE)
            return true;
        cur = f->row.parent;
    }
    return false;
}

int IMailFolder::creatArchiveFolder(int id)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || !core->folderExists(id))
        return -1;
    // A folder already inside the archive is its own archive target.
    if (isArchived(id))
        return id;
    const int account = core->accountOfFolder(id);
    if (account < 0)
        return -1;
    // The account's archive root, then one archive folder per source folder.
    int root = core->systemFolder(account, MF_ARCHIVE);
    // The archive root is made on first use, directly below the account node, whose id is the
    // account id.
    if (root < 0)
        root = core->addFolder(account, QStringLiteral("Archive"), MF_ARCHIVE, QString(), nullptr);
    if (root < 0)
        return -1;
    const QString name = core->folder(id).row.name;
    // An existing archive folder of the same name, compared without case, is reused, so archiving
    // Inbox twice lands both times in one folder.
    for (int c : core->folder(root).children)
        if (core->folder(c).row.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return core->addFolder(root, name, MF_ARCHIVE, QString(), nullptr);
}

QMap<QString, int> IMailFolder::getArchiveMap(const QString& directory, int target) const
{
    QMap<QString, int> out;
    // An empty directory or an unknown target yields an empty map.
    if (directory.isEmpty() || GetType(target) < 0)
        return out;
    // Subdirectories are searched too; each found .eml path, as the iterator gives it, maps to the
    // same target.
    QDirIterator it(directory, {QStringLiteral("*.eml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.insert(it.next(), target);
    return out;
}

int IMailFolder::importMfToArchive(const QMap<QString, int>& map)
{
    // Hands the map to the IWork singleton as archive work and returns what it returns.
    return Singleton<IWork>::instance()->startImportMap(map, IWork::WorkArchive);
}

bool IMailFolder::isShowSenderColumn() const
{
    // The sender column shows exactly when the recipient column does not.
    return !isShowRecipientColumn();
}

bool IMailFolder::isShowRecipientColumn() const
{
    const int t = GetType(Singleton<IMailList>::instance()->currentMailFolder());
    // Sent and drafts folders show whom the mail went to; every other folder type, and no folder,
    // shows the sender.
    return t == MF_SENT || t == MF_DRAFTS;
}

bool IMailFolder::isShowFolderColumn() const
{
    IMailList* list = Singleton<IMailList>::instance();
    const int t = GetType(list->currentMailFolder());
    // Any search, and the account node and the common-group view types, show the folder column.
    return list->isInSerachMode() || t == MF_ACCOUNT || t == MF_COMMON || t == MF_STAR || t == MF_LABEL_NODE
        || t == MF_LABEL;
}
