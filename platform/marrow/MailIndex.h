#pragma once
// The engine's memory of the folder tree and of every mail: folders with their children in order and the
// counts of the mail they hold, mails by id, and the counts of the views (an account, the stars, the
// labels) worked out when first asked. It takes no lock of its own: the engine holds its read lock around
// every read and its write lock around every change (MarrowCore::lock()).
#include "MailRecord.h"
#include "MailStore.h"
#include "MarrowTypes.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

struct FolderNode {
    FolderRow row;
    QVector<int> children;   // ordered by seq, id
    int total = 0;           // real folders: mails stored in it
    int unread = 0;
};

class MailIndex {
public:
    // Folder types that hold no mail of their own: the root, an account's node, the groups and the views.
    static bool isView(int type);

    void clear();

    // ---- folders
    const FolderNode* folder(int id) const;
    bool hasFolder(int id) const { return m_folders.contains(id); }
    const QHash<int, FolderNode>& folders() const { return m_folders; }
    // The rows of a fresh load: every folder, each placed among its parent's children.
    void loadFolders(const QVector<FolderRow>& rows);
    // A new folder (or one read again), placed among its parent's children.
    void addFolder(const FolderRow& row);
    // A folder's row with a new name or extra; its place in the tree stays.
    void setFolderRow(const FolderRow& row);
    // The folder goes; its parent no longer lists it.
    void removeFolder(int id);
    // The nodes of `folderIds` (those known), each with its position as seq.
    QVector<FolderRow> nodesInOrder(const QVector<int>& folderIds) const;
    // The nodes take their new seq and their place among their siblings.
    void applyNodeOrder(const QVector<FolderRow>& nodes);
    int accountOfFolder(int id) const;
    int systemFolder(int accountId, int type) const;   // -1 when none
    QString folderPath(int id) const;

    // ---- mails
    const MailRecord* mail(int id) const;
    bool hasMail(int id) const { return m_mails.contains(id); }
    const QHash<int, MailRecord>& mails() const { return m_mails; }
    void reserveMails(int count) { m_mails.reserve(count); }
    // Takes a mail, in place of the one of its id; the counts of the folders follow.
    void putMail(const MailRecord& r);
    // A mail that only memory knows (an outside file, a composer's blank record): it takes an id from the
    // top of the mail range, below the group ids.
    int addTemporary(MailRecord r);
    // Changes a mail with fn; the counts of the folders follow. False when the mail is unknown.
    bool changeMail(int id, const std::function<void(MailRecord&)>& fn);
    void removeMail(int id);

    // ---- views
    // Calls fn with each mail shown for a folder; label: the label a label folder shows.
    void forEachInView(int folderId, int label, const std::function<void(const MailRecord&)>& fn) const;
    // (total, unread) of a folder when known without a pass over the mails: a real folder's (or an unknown
    // one's zeros), or a view's counted before. False when the view needs counting (countView).
    bool knownCounts(int folderId, QPair<int, int>* counts) const;
    // Counts a view from the ids it shows and keeps the counts until the next change.
    QPair<int, int> countView(int folderId, const QVector<int>& ids) const;
    void invalidateViewCounts() { m_viewCounts.clear(); }

private:
    void addToCounts(const MailRecord& r, int sign);
    void attachChild(int id);
    void detachChild(int id);

    QHash<int, FolderNode> m_folders;
    QHash<int, MailRecord> m_mails;
    mutable QHash<int, QPair<int, int>> m_viewCounts;   // views: (total, unread)
    int m_nextTempId = kGroupIdBase - 1;
};
