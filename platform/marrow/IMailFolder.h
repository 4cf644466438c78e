#pragma once
// The folder tree: id 1 is the root; below it one node per account (bearing the account's id) and the
// common-folders group (common folder, star folder, label node with the labels).
#include <QMap>
#include <QString>

class IMailFolder {
public:
    static IMailFolder* Instance();

    int ChildNumber(int parentId) const;
    int ChildAt(int parentId, int row) const;          // -1 when none
    int GetParent(int id) const;                        // 1 for a top-level folder, -1 when unknown
    int index(int id) const;                            // row below the parent, -1 when unknown
    QString GetName(int id) const;
    int GetType(int id) const;                          // -1 when unknown
    int firstLevelMailFolder(int id) const;             // the top-level node holding the folder
    bool isInUsualFolder(int id) const;                 // inside the common-folders group
    bool canNewChildFolder(int id) const;
    int mailNumber(int id) const;
    int UnReadedNumber(int id) const;
    int getAllUnreadMailNum() const;
    int inboxID(int accountId) const;
    int GetAccountSystemFolderID(int accountId, int type) const;
    // Whether the mail lies in the folder (-1: in any folder of the store).
    bool exists(int mailId, int folderId) const;

    int Add(int parentId, const QString& name, int type, QString extra = QString(), int flag = 1);
    bool Rename(int id, const QString& name, QString extra = QString(), int flag = 1);
    bool Delete(int id);
    bool markReaded(int id);
    bool clear(int id);                                 // to the deleted folder (sent, deleted, junk: for good)
    bool completelyClear(int id);

    bool isArchived(int id) const;
    int creatArchiveFolder(int id);
    // Every .eml file below directory mapped to the folder it goes to.
    QMap<QString, int> getArchiveMap(const QString& directory, int target) const;
    int importMfToArchive(const QMap<QString, int>& map);

    bool isShowSenderColumn() const;
    bool isShowRecipientColumn() const;
    bool isShowFolderColumn() const;
};
