/*
 * Keeps folders and mails in two hashes by id. Each folder node holds its children, sorted by seq
 * then id, and the total and unread counts of the mails stored in it. Every change to a stored
 * mail goes through addToCounts, which takes the old record out of its folder's counts, puts the
 * new one in, and clears the cached view counts. Views keep no counts of their own: forEachInView
 * picks their mails by the view's type, countView counts the ids the caller gathered, and
 * knownCounts returns that cache until the next change clears it.
 */
#include "MailIndex.h"

#include <QStringList>

#include <algorithm>

// Type 0 counts as a view as well; such folders are counted through countView, not by their own
// total and unread.
bool MailIndex::isView(int type)
{
    return type == MF_ACCOUNT || type == MF_GROUP || type == MF_COMMON || type == MF_STAR || type == MF_LABEL_NODE
        || type == MF_LABEL || type == 0;
}

void MailIndex::clear()
{
    m_folders.clear();
    m_mails.clear();
    m_viewCounts.clear();
}

// ---------------------------------------------------------------- folders

const FolderNode* MailIndex::folder(int id) const
{
    auto it = m_folders.constFind(id);
    return it == m_folders.cend() ? nullptr : &*it;
}

void MailIndex::loadFolders(const QVector<FolderRow>& rows)
{
    for (const FolderRow& r : rows) {
        FolderNode n;
        n.row = r;
        // Inserting replaces any node of the same id with empty children and zero counts; the
        // children are then placed again by attachChild.
        m_folders.insert(r.id, n);
    }
    // Placed once every parent is known, in the order of their ids.
    QVector<int> ids = m_folders.keys().toVector();
    std::sort(ids.begin(), ids.end());
    // Id 1 is never attached to a parent; folderPath likewise stops at ids of 1 and below.
    for (int id : qAsConst(ids))
        if (id != 1)
            attachChild(id);
}

void MailIndex::addFolder(const FolderRow& row)
{
    FolderNode n;
    n.row = row;
    m_folders.insert(row.id, n);
    // Re-adding an id resets its node, but its parent lists it only once, because attachChild
    // removes the id before inserting it.
    attachChild(row.id);
}

void MailIndex::setFolderRow(const FolderRow& row)
{
    // Only the row is replaced; attachChild is not called, so a changed parent or seq does not
    // move the node.
    auto it = m_folders.find(row.id);
    if (it != m_folders.end())
        it->row = row;
}

void MailIndex::removeFolder(int id)
{
    // Detached first, because detachChild finds the parent through the node that remove then
    // drops; the folder's own children stay in the hash.
    detachChild(id);
    m_folders.remove(id);
}

void MailIndex::attachChild(int id)
{
    FolderNode& n = m_folders[id];
    auto pit = m_folders.find(n.row.parent);
    // A parent not yet in the hash leaves the node unplaced; loadFolders attaches only after every
    // row is in.
    if (pit == m_folders.end())
        return;
    QVector<int>& ch = pit->children;
    // Removed first, so a re-attach after a seq change moves the id instead of listing it twice.
    ch.removeAll(id);
    // With siblings of seq 0 and 2, a node of seq 1 goes between them; equal seqs fall back to the
    // id.
    auto pos = std::lower_bound(ch.begin(), ch.end(), id, [this](int a, int b) {
        const FolderRow& ra = m_folders[a].row;
        const FolderRow& rb = m_folders[b].row;
        return ra.seq != rb.seq ? ra.seq < rb.seq : a < b;
    });
    ch.insert(pos, id);
}

void MailIndex::detachChild(int id)
{
    auto it = m_folders.find(id);
    if (it == m_folders.end())
        return;
    auto pit = m_folders.find(it->row.parent);
    if (pit != m_folders.end())
        pit->children.removeAll(id);
}

QVector<FolderRow> MailIndex::nodesInOrder(const QVector<int>& folderIds) const
{
    QVector<FolderRow> nodes;
    for (int i = 0; i < folderIds.size(); ++i) {
        auto it = m_folders.constFind(folderIds[i]);
        if (it != m_folders.cend()) {
            nodes.append(it->row);
            // Seq is the position in folderIds, counting unknown ids too: for {5, 99, 7} with 99
            // unknown, 5 gets seq 0 and 7 gets seq 2.
            nodes.last().seq = i;
        }
    }
    return nodes;
}

void MailIndex::applyNodeOrder(const QVector<FolderRow>& nodes)
{
    for (const FolderRow& node : nodes) {
        auto it = m_folders.find(node.id);
        if (it == m_folders.end())
            continue;
        // Only seq is taken from the given node; attachChild then reorders it under its current
        // parent.
        it->row.seq = node.seq;
        attachChild(node.id);
    }
}

int MailIndex::accountOfFolder(int id) const
{
    auto it = m_folders.constFind(id);
    if (it == m_folders.cend())
        return -1;
    if (it->row.type == MF_ACCOUNT)
        return id;
    return it->row.account;
}

int MailIndex::systemFolder(int accountId, int type) const
{
    auto it = m_folders.constFind(accountId);
    if (it == m_folders.cend() || it->row.type != MF_ACCOUNT)
        return -1;
    // Only the account's direct children are searched, and the first match in seq order wins.
    for (int c : it->children) {
        auto cit = m_folders.constFind(c);
        if (cit != m_folders.cend() && cit->row.type == type)
            return c;
    }
    return -1;
}

QString MailIndex::folderPath(int id) const
{
    QStringList parts;
    int guard = 0;
    // At most 64 steps, so a parent cycle cannot loop forever; a missing folder ends the walk,
    // leaving only the part below it.
    while (id > 1 && guard++ < 64) {
        auto it = m_folders.constFind(id);
        if (it == m_folders.cend())
            break;
        parts.prepend(it->row.name);
        id = it->row.parent;
    }
    return parts.join(QLatin1Char('/'));
}

// ---------------------------------------------------------------- mails

const MailRecord* MailIndex::mail(int id) const
{
    auto it = m_mails.constFind(id);
    return it == m_mails.cend() ? nullptr : &*it;
}

void MailIndex::putMail(const MailRecord& r)
{
    auto it = m_mails.find(r.id);
    if (it != m_mails.end()) {
        // Taken out before the record is replaced: an unread mail of folder 4 put again as read in
        // folder 5 gives 4 one less total and unread, and 5 one more total only.
        addToCounts(*it, -1);
        *it = r;
    } else {
        m_mails.insert(r.id, r);
    }
    addToCounts(r, +1);
}

int MailIndex::addTemporary(MailRecord r)
{
    // Ids count down from kGroupIdBase - 1, one per call; folder counts and the view cache are
    // left as they were.
    r.id = m_nextTempId--;
    m_mails.insert(r.id, r);
    return r.id;
}

bool MailIndex::changeMail(int id, const std::function<void(MailRecord&)>& fn)
{
    auto it = m_mails.find(id);
    if (it == m_mails.end())
        return false;
    // fn may change the folder or flags, so the counts are taken out before and added back after.
    addToCounts(*it, -1);
    fn(*it);
    addToCounts(*it, +1);
    return true;
}

void MailIndex::removeMail(int id)
{
    auto it = m_mails.find(id);
    if (it == m_mails.end())
        return;
    addToCounts(*it, -1);
    m_mails.erase(it);
    m_viewCounts.clear();
}

void MailIndex::addToCounts(const MailRecord& r, int sign)
{
    // The cache is cleared even when no folder count changes, since any mail change can change a
    // view.
    m_viewCounts.clear();
    if (r.has(MAIL_TEMP))
        return;
    auto it = m_folders.find(r.folder);
    if (it == m_folders.end())
        return;
    it->total += sign;
    if (!r.has(MAIL_READ))
        it->unread += sign;
}

// ---------------------------------------------------------------- views

void MailIndex::forEachInView(int folderId, int label, const std::function<void(const MailRecord&)>& fn) const
{
    auto fit = m_folders.constFind(folderId);
    if (fit == m_folders.cend())
        return;
    const int type = fit->row.type;
    // Stars and labels leave out mails in Deleted or Junk folders and mails whose folder is
    // unknown.
    auto outOfTrash = [this](const MailRecord& r) {
        auto f = m_folders.constFind(r.folder);
        return f != m_folders.cend() && f->row.type != MF_DELETED && f->row.type != MF_JUNK;
    };
    for (auto it = m_mails.cbegin(); it != m_mails.cend(); ++it) {
        const MailRecord& r = *it;
        if (r.flags & (MAIL_TEMP | MAIL_UNSAVED))
            continue;
        bool take = false;
        switch (type) {
        case MF_ACCOUNT: take = r.account == folderId; break;
        // A group shows no mails.
        case MF_GROUP: break;
        case MF_COMMON: {
            auto f = m_folders.constFind(r.folder);
            // The common view shows the inbox mails of every account.
            take = f != m_folders.cend() && f->row.type == MF_INBOX;
            break;
        }
        case MF_STAR: take = r.has(MAIL_STAR) && outOfTrash(r); break;
        case MF_LABEL_NODE: take = !r.labels.isEmpty() && outOfTrash(r); break;
        // A label of 0 or below shows nothing.
        case MF_LABEL: take = label > 0 && r.labels.contains(label) && outOfTrash(r); break;
        // Any other type is treated as a real folder and shows the mails stored in it.
        default: take = r.folder == folderId; break;
        }
        if (take)
            fn(r);
    }
}

bool MailIndex::knownCounts(int folderId, QPair<int, int>* counts) const
{
    auto it = m_folders.constFind(folderId);
    if (it == m_folders.cend()) {
        *counts = qMakePair(0, 0);
        // An unknown folder reports (0, 0) as known, so it never needs a pass.
        return true;
    }
    if (!isView(it->row.type)) {
        *counts = qMakePair(it->total, it->unread);
        return true;
    }
    auto c = m_viewCounts.constFind(folderId);
    if (c == m_viewCounts.cend())
        return false;
    *counts = *c;
    return true;
}

QPair<int, int> MailIndex::countView(int folderId, const QVector<int>& ids) const
{
    int unread = 0;
    for (int id : ids) {
        auto it = m_mails.constFind(id);
        // Ids the index does not know still count toward the total, which is ids.size(), but never
        // toward unread.
        if (it != m_mails.cend() && !it->has(MAIL_READ))
            ++unread;
    }
    const QPair<int, int> counts(int(ids.size()), unread);
    // Kept under the folder id; m_viewCounts is mutable, so this const method can fill it.
    m_viewCounts.insert(folderId, counts);
    return counts;
}
