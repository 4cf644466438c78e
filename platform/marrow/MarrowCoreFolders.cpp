// The engine's folder tree: folders the person makes, renames and deletes, the labels (each with its
// node in the tree), and the order of the accounts and of the labels.
#include "MarrowCore.h"

#include "AccountKeyring.h"
#include "EngineEvents.h"
#include "EngineLocks.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QSet>

namespace {
// `items` in the order `ids` names them (each once), then the ones `ids` leaves out, in their old order.
template <typename T, typename IdOf>
QVector<T> inGivenOrder(const QVector<int>& ids, const QVector<T>& items, IdOf idOf)
{
    QVector<T> ordered;
    QSet<int> taken;
    // For ids {3, 1, 3, 9} and items with ids 1, 2, 3, the result is 3, 1, 2. The repeated 3 is
    // skipped, 9 matches nothing, and 2 is added at the end.
    for (int id : ids) {
        if (taken.contains(id))
            continue;
        for (const T& item : items) {
            if (idOf(item) == id) {
                ordered.append(item);
                taken.insert(id);
                break;
            }
        }
    }
    for (const T& item : items)
        if (!taken.contains(idOf(item)))
            ordered.append(item);
    return ordered;
}
}

// The folder reaches memory as soon as its row is inserted, under the store's id, not after a
// commit. A failed insert leaves memory unchanged and returns -1.
int MarrowCore::insertFolderLocked(const StoreWrite& w, FolderRow row)
{
    const int id = m_store.insertFolder(w, row);
    if (id < 0)
        return -1;
    row.id = id;
    m_index.addFolder(row);
    return id;
}

// Everything runs in one transaction. writeRow is called for 0 to count-1 and stops at the first
// false. Then every node row is updated, and any failure rolls back all of it.
bool MarrowCore::writeOrder(const StoreWrite& w, int count, const std::function<bool(int)>& writeRow,
                            const QVector<FolderRow>& nodes)
{
    if (!m_store.begin(w))
        return false;
    bool ok = true;
    for (int i = 0; ok && i < count; ++i)
        ok = writeRow(i);
    for (const FolderRow& node : nodes)
        ok = ok && m_store.updateFolder(w, node);
    if (!ok) {
        m_store.rollback(w);
        return false;
    }
    return m_store.commit(w);
}

int MarrowCore::addFolder(int parent, const QString& name, int type, const QString& extra, QString* error)
{
    return written([&](const StoreWrite& w) { return addFolder(w, parent, name, type, extra, error); }, -1);
}

int MarrowCore::addFolder(const StoreWrite& w, int parent, const QString& name, int type, const QString& extra,
                          QString* error, FolderRow* made, const QVector<FolderRow>* pending)
{
    // The name is trimmed, then refused if empty, if it contains '/', or if it is longer than 255
    // characters. The error quotes the name as given.
    const QString clean = name.trimmed();
    if (clean.isEmpty() || clean.contains(QLatin1Char('/')) || clean.size() > 255) {
        if (error)
            *error = QStringLiteral("The folder name \"%1\" is not allowed.").arg(name);
        return -1;
    }
    // Folders the running transaction made are not in memory yet: they are parents and siblings all the same.
    const FolderRow* pendingParent = nullptr;
    QStringList siblings;
    int pendingSiblings = 0;
    // pending holds rows the caller's transaction already inserted. A pending row with the
    // parent's id serves as the parent when memory lacks it, and pending rows under the same
    // parent count as siblings.
    if (pending) {
        for (const FolderRow& p : *pending) {
            if (p.id == parent)
                pendingParent = &p;
            if (p.parent == parent) {
                siblings << p.name;
                ++pendingSiblings;
            }
        }
    }
    FolderRow f;
    {
        EngineReadLocker lock(&m_lock);
        const FolderNode* pit = m_index.folder(parent);
        const FolderRow* prow = pit ? &pit->row : pendingParent;
        // Folder 1 is the root that holds the account nodes, so nothing may be made directly
        // inside it.
        if (!prow || parent == 1) {
            if (error)
                *error = QStringLiteral("The parent folder does not exist.");
            return -1;
        }
        const int ptype = prow->type;
        // Under the label node only labels may be made. The other listed types (group, common,
        // star, label) take no child at all.
        const bool labelChild = type == MF_LABEL && ptype == MF_LABEL_NODE;
        if (!labelChild && (ptype == MF_GROUP || ptype == MF_COMMON || ptype == MF_STAR || ptype == MF_LABEL_NODE
                            || ptype == MF_LABEL)) {
            if (error)
                *error = QStringLiteral("No folder can be made inside \"%1\".").arg(prow->name);
            return -1;
        }
        if (pit)
            for (int c : pit->children)
                if (const FolderNode* child = m_index.folder(c))
                    siblings << child->row.name;
        // Memory's children and pending siblings are checked together, ignoring case. For example,
        // "Work" is refused next to "work".
        for (const QString& sibling : qAsConst(siblings))
            if (sibling.compare(clean, Qt::CaseInsensitive) == 0) {
                if (error)
                    *error = QStringLiteral("A folder named \"%1\" exists already.").arg(clean);
                return -1;
            }
        f.parent = parent;
        // A folder made directly under an account node belongs to that account. Deeper folders
        // take their parent's account.
        f.account = ptype == MF_ACCOUNT ? parent : prow->account;
        f.type = type;
        // seq counts from 100 plus the existing children. For example, a parent with 2 children in
        // memory and 1 pending gives seq 103.
        f.seq = 100 + (pit ? int(pit->children.size()) : 0) + pendingSiblings;
        f.name = clean;
        f.extra = extra;
    }
    // Only this thread changes folders: what was checked above still holds.
    f.id = m_store.insertFolder(w, f);
    if (f.id < 0) {
        if (error)
            *error = m_store.lastError();
        return -1;
    }
    // Memory follows the commit: a caller's own transaction (the folder with its server folder) may still
    // take it back.
    m_store.afterCommit(w, [this, f]() {
        {
            EngineWriteLocker lock(&m_lock);
            m_index.addFolder(f);
        }
        treeChanged();
    });
    // made receives the row with its new id, so a caller can pass it back as pending for a later
    // folder in the same transaction.
    if (made)
        *made = f;
    return f.id;
}

bool MarrowCore::renameFolder(int id, const QString& name)
{
    return written([&](const StoreWrite& w) { return renameFolder(w, id, name); });
}

bool MarrowCore::renameFolder(const StoreWrite& w, int id, const QString& name)
{
    const QString clean = name.trimmed();
    if (clean.isEmpty() || clean.contains(QLatin1Char('/')))
        return false;
    FolderRow row;
    {
        EngineReadLocker lock(&m_lock);
        const FolderNode* it = m_index.folder(id);
        // Only user, archive and label folders can be renamed.
        if (!it || (it->row.type != MF_USER && it->row.type != MF_ARCHIVE && it->row.type != MF_LABEL))
            return false;
        // The new name must not match another child of the same parent, ignoring case. The
        // folder's own current name does not count, so changing only its case is allowed.
        if (const FolderNode* pit = m_index.folder(it->row.parent))
            for (int c : pit->children)
                if (c != id && m_index.folder(c) && m_index.folder(c)->row.name.compare(clean, Qt::CaseInsensitive) == 0)
                    return false;
        row = it->row;
    }
    row.name = clean;
    if (!m_store.updateFolder(w, row))
        return false;
    // Memory takes the renamed row only after the commit, as addFolder does.
    m_store.afterCommit(w, [this, row]() {
        {
            EngineWriteLocker lock(&m_lock);
            m_index.setFolderRow(row);
        }
        treeChanged();
    });
    return true;
}

bool MarrowCore::deleteFolder(int id)
{
    return written([&](const StoreWrite& w) { return deleteFolder(w, id); });
}

bool MarrowCore::deleteFolder(const StoreWrite& w, int id)
{
    QVector<int> subtree;
    int deleted = -1;
    {
        EngineReadLocker lock(&m_lock);
        const FolderNode* it = m_index.folder(id);
        // Only user and archive folders can be deleted.
        if (!it || (it->row.type != MF_USER && it->row.type != MF_ARCHIVE))
            return false;
        // The walk appends each folder before any of its children. Walking subtree backwards
        // therefore deletes descendants before their parents.
        QVector<int> stack{id};
        while (!stack.isEmpty()) {
            const int f = stack.takeLast();
            subtree.append(f);
            if (const FolderNode* n = m_index.folder(f))
                stack += n->children;
        }
    }
    // deleted is checked as deleted >= 0 below. A negative value means the account gives no
    // deleted folder to move mail into.
    deleted = systemFolder(accountOfFolder(id), MF_DELETED);
    // The folder's mail is kept: it goes to the account's deleted folder.
    QVector<int> mails;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailRecord& r : m_index.mails())
            if (subtree.contains(r.folder))
                mails.append(r.id);
    }
    // The mail's move and the folders' rows commit together. Memory's mail moves with what goes with it
    // (its server copies); then every row left in the folders, which memory may lack (a damaged store's
    // start), moves by the store: none goes with the folders' rows.
    if (!m_store.begin(w))
        return false;
    // Mail that memory knows about needs a deleted folder and a successful moveMails. Without
    // mail, this step passes.
    bool ok = mails.isEmpty() || (deleted >= 0 && moveMails(w, mails, deleted, nullptr));
    if (ok && deleted >= 0) {
        // moveFolderMails returns how many rows it moved that memory did not know about. A
        // negative result is a failure.
        const int rest = m_store.moveFolderMails(w, subtree, deleted);
        ok = rest >= 0;
        if (rest > 0)
            LOG_ERROR(1, "folder %d deleted: %d mail row(s) not in memory moved to folder %d", id, rest, deleted);
    } else if (ok) {
        // Nowhere to move mail: only folders that hold none go.
        ok = m_store.folderMailsLeft(subtree) == 0;
        if (!ok)
            LOG_ERROR(1, "folder %d not deleted: it may hold mail and its account has no deleted folder", id);
    }
    for (int i = subtree.size() - 1; i >= 0; --i)
        ok = ok && m_store.deleteFolder(w, subtree[i]);
    if (!ok) {
        m_store.rollback(w);
        return false;
    }
    if (!m_store.commit(w))
        return false;
    // Memory drops the subtree deepest folder first, matching the order used for the store.
    m_store.afterCommit(w, [this, subtree]() {
        {
            EngineWriteLocker lock(&m_lock);
            for (int i = subtree.size() - 1; i >= 0; --i)
                m_index.removeFolder(subtree[i]);
        }
        treeChanged();
    });
    return true;
}
// ---------------------------------------------------------------- labels

int MarrowCore::addLabel(const QString& name, const QString& color)
{
    return written([&](const StoreWrite& w) { return addLabel(w, name, color); }, -1);
}

// Label names are unique, ignoring case. A duplicate or an empty name gives -1 without touching
// the store.
int MarrowCore::addLabel(const StoreWrite& w, const QString& name, const QString& color)
{
    const QString clean = name.trimmed();
    if (clean.isEmpty())
        return -1;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailLabel& l : m_labels)
            if (l.name.compare(clean, Qt::CaseInsensitive) == 0)
                return -1;
    }
    // The label and its folder commit together.
    if (!m_store.begin(w))
        return -1;
    MailLabel l;
    l.name = clean;
    l.color = color;
    // The label's folder is made under m_labelNode in this same transaction, carrying the color as
    // its extra. addFolder queues its memory update for after the commit, so the folder and the
    // label reach memory together or not at all.
    l.mfID = addFolder(w, m_labelNode, clean, MF_LABEL, color, nullptr);
    {
        EngineReadLocker lock(&m_lock);
        // The new label's order is the current count. For example, with four labels it gets order
        // 4.
        l.order = m_labels.size();
    }
    // If the folder could not be made, no label row is written and the rollback below undoes
    // everything.
    l.id = l.mfID < 0 ? -1 : m_store.insertLabel(w, l);
    if (l.id < 0) {
        m_store.rollback(w);
        return -1;
    }
    m_store.afterCommit(w, [this, l]() {
        {
            EngineWriteLocker lock(&m_lock);
            m_labels.append(l);
        }
        toOwnerThread([]() { ExecNotify(NOTIFY_LABEL, EV_LABELS_CHANGED, nullptr); });
    });
    return m_store.commit(w) ? l.id : -1;
}

bool MarrowCore::updateLabel(const MailLabel& label)
{
    return written([&](const StoreWrite& w) { return updateLabel(w, label); });
}

bool MarrowCore::updateLabel(const StoreWrite& w, const MailLabel& label)
{
    const QString clean = label.name.trimmed();
    if (clean.isEmpty())
        return false;
    MailLabel l;
    {
        EngineReadLocker lock(&m_lock);
        bool found = false;
        // One pass both finds the label by id and looks for another label with the new name,
        // ignoring case. Recasing a label's own name passes, because its own entry matches by id
        // first.
        for (const MailLabel& x : m_labels) {
            if (x.id == label.id) {
                l = x;
                found = true;
            } else if (x.name.compare(clean, Qt::CaseInsensitive) == 0) {
                return false;
            }
        }
        if (!found)
            return false;
    }
    l.name = clean;
    l.color = label.color;
    if (!m_store.updateLabel(w, l))
        return false;
    {
        EngineWriteLocker lock(&m_lock);
        for (MailLabel& x : m_labels)
            if (x.id == l.id)
                x = l;
        // The label's folder node mirrors the label, with the name as its name and the color in
        // extra. Memory and the node's row are updated while the write lock is held.
        if (const FolderNode* node = m_index.folder(l.mfID)) {
            FolderRow row = node->row;
            row.name = clean;
            row.extra = l.color;
            m_index.setFolderRow(row);
            m_store.updateFolder(w, row);
        }
    }
    treeChanged();
    toOwnerThread([]() {
        ExecNotify(NOTIFY_LABEL, EV_LABELS_CHANGED, nullptr);
        ExecNotify(NOTIFY_MAIL, EV_READERS_UPDATE_HEADER, nullptr);
    });
    return true;
}

bool MarrowCore::deleteLabel(int id)
{
    return written([&](const StoreWrite& w) { return deleteLabel(w, id); });
}

bool MarrowCore::deleteLabel(const StoreWrite& w, int id)
{
    MailLabel l;
    QVector<int> mails;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailLabel& x : m_labels)
            if (x.id == id)
                l = x;
        if (!l.isValid())
            return false;
        // The mails carrying the label are collected now, so its id can be stripped from them in
        // memory after the commit.
        for (const MailRecord& r : m_index.mails())
            if (r.labels.contains(id))
                mails.append(r.id);
    }
    bool hasFolder;
    {
        EngineReadLocker lock(&m_lock);
        // The folder row is deleted only when memory has the label's folder. A label without one
        // still goes.
        hasFolder = m_index.hasFolder(l.mfID);
    }
    // The label and its folder go together.
    if (!m_store.begin(w))
        return false;
    if (!m_store.deleteLabel(w, id) || (hasFolder && !m_store.deleteFolder(w, l.mfID))) {
        m_store.rollback(w);
        return false;
    }
    if (!m_store.commit(w))
        return false;
    {
        EngineWriteLocker lock(&m_lock);
        for (int i = 0; i < m_labels.size(); ++i)
            if (m_labels[i].id == id)
                m_labels.removeAt(i--);
        for (int m : qAsConst(mails))
            m_index.changeMail(m, [id](MailRecord& r) { r.labels.removeAll(id); });
        if (hasFolder)
            m_index.removeFolder(l.mfID);
        m_index.invalidateViewCounts();
    }
    treeChanged();
    mailsChanged(ListMailsChanged, mails, false, true);
    toOwnerThread([]() {
        ExecNotify(NOTIFY_LABEL, EV_LABELS_CHANGED, nullptr);
        ExecNotify(NOTIFY_MAIL, EV_READERS_UPDATE_HEADER, nullptr);
    });
    return true;
}

bool MarrowCore::saveLabelOrder(const QVector<int>& ids)
{
    return written([&](const StoreWrite& w) { return saveLabelOrder(w, ids); });
}

bool MarrowCore::saveLabelOrder(const StoreWrite& w, const QVector<int>& ids)
{
    EngineReadLocker readLock(&m_lock);
    // For example, ids {5, 2} with labels 2, 5, 7 gives 5, 2, 7 with orders 0, 1 and 2.
    QVector<MailLabel> ordered = inGivenOrder(ids, m_labels, [](const MailLabel& l) { return l.id; });
    QVector<int> labelNodes;
    for (int i = 0; i < ordered.size(); ++i) {
        ordered[i].order = i;
        labelNodes.append(ordered[i].mfID);
    }
    // The label nodes' rows are collected in the new order while still under the read lock. The
    // lock is then released for the store writes.
    const QVector<FolderRow> nodes = m_index.nodesInOrder(labelNodes);
    readLock.unlock();
    if (!writeOrder(w, ordered.size(), [&](int i) { return m_store.updateLabel(w, ordered[i]); }, nodes))
        return false;
    EngineWriteLocker lock(&m_lock);
    // Memory takes the new order only after writeOrder has committed.
    m_labels = ordered;
    m_index.applyNodeOrder(nodes);
    lock.unlock();
    treeChanged();
    toOwnerThread([]() { ExecNotify(NOTIFY_LABEL, EV_LABELS_CHANGED, nullptr); });
    return true;
}

// ---------------------------------------------------------------- the order of accounts and labels

bool MarrowCore::saveAccountOrder(const QVector<int>& ids)
{
    return written([&](const StoreWrite& w) { return saveAccountOrder(w, ids); });
}

bool MarrowCore::saveAccountOrder(const StoreWrite& w, const QVector<int>& ids)
{
    EngineReadLocker readLock(&m_lock);
    const QVector<MailAccount> ordered = inGivenOrder(ids, m_accounts, [](const MailAccount& a) { return a.id; });
    QVector<int> accountNodes;
    for (const MailAccount& a : ordered)
        accountNodes.append(a.id);
    const QVector<FolderRow> nodes = m_index.nodesInOrder(accountNodes);
    readLock.unlock();
    if (!writeOrder(w, ordered.size(), [&](int i) {
            // Each account is written with its new position i as seq, keeping whatever keyring
            // flag the keyring reports for it.
            return m_store.saveAccount(w, ordered[i], i, m_keyring->inKeyring(ordered[i].id));
        }, nodes))
        return false;
    EngineWriteLocker lock(&m_lock);
    // Accounts saved meanwhile keep what they got: only the order changes.
    QVector<MailAccount> now;
    // The list is rebuilt from m_accounts as it is now, in the new order. An account missing from
    // memory by this point drops out.
    for (const MailAccount& o : qAsConst(ordered))
        for (const MailAccount& a : qAsConst(m_accounts))
            if (a.id == o.id)
                now.append(a);
    m_accounts = now;
    m_index.applyNodeOrder(nodes);
    lock.unlock();
    treeChanged();
    return true;
}

