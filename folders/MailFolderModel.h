#pragma once
// The one item model of the engine's folder tree. It keeps no folder data: every call reads the
// engine live. A model index carries the folder id as its internal id. Views re-read it through
// TreeView::resetModel when the engine reports a change of the tree.
#include "tessel/Singleton.h"

#include <QAbstractItemModel>

class MailFolderModel : public QAbstractItemModel, public Singleton<MailFolderModel> {
    Q_OBJECT
public:
    MailFolderModel();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The value of a role for a folder of the given type (roles 261, 262 and 280); empty for others.
    static QVariant typeRoleValue(int type, int role);
    // The folder id of an index (its internal id), -1 for an invalid index.
    static int folderId(const QModelIndex& index);

    // The account node (top-level folder) that holds the folder.
    static int firstLevelMailFolder(int mfID);
    // The model index of that account node; invalid when the model does not exist yet.
    static QModelIndex firstLevelIndex(int mfID);
    // The folder's index, searched in its account's subtree; invalid for -1, 1 and unknown folders.
    static QModelIndex folderIndex(int mfID);

    // Operations on the folder of an index; each returns the engine's result.
    static bool deleteFolder(const QModelIndex& index);
    static bool markReaded(const QModelIndex& index);
    static bool clearFolder(const QModelIndex& index);
    static bool completelyClearFolder(const QModelIndex& index);

    // The whole tree, one line per folder, as the constructor writes it to the debug output.
    static QString dumpTree();
};
