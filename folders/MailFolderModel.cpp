/*
 * Maps the engine's folder tree onto Qt's item model without keeping any copy: every index,
 * parent, count and data call asks the engine. Folder 1 acts as the invisible root: the model's
 * invalid index reads its children, and the ids 1 and -1 never become rows. An index carries its
 * folder id as its internal id, and parent finds its own row from the engine's position of the
 * parent folder. The static helpers turn an id into an index through the model singleton, and the
 * operations pass an index's IdRole value on to the engine.
 */
#include "MailFolderModel.h"
#include "FolderNames.h"

#include "FolderTypes.h"
#include "FoldersResources.h"
#include "gantry/UiHelpers.h"
#include "marrow/IMailFolder.h"

#include <QDebug>
#include <functional>

using namespace FolderTypes;

MailFolderModel::MailFolderModel()
{
    InitFoldersResources();
    // The whole tree is written to the debug output once, when the model is created.
    qDebug().noquote() << dumpTree();
}

QString MailFolderModel::dumpTree()
{
    IMailFolder* mf = IMailFolder::Instance();
    QString out = QStringLiteral("Mail Folder Begin\n");
    // std::function lets the lambda call itself. Stopping deeper than 64 levels ends the recursion
    // on a cyclic or very deep tree, and children that are -1 or 1 are skipped so the root is
    // never walked again.
    std::function<void(int, int)> walk = [&](int id, int depth) {
        if (depth > 64)
            return;
        const int children = mf->ChildNumber(id);
        out += QString(depth, QLatin1Char(' ')) + mf->GetName(id) + QStringLiteral("  mfID:") + QString::number(id)
            + QStringLiteral(" ChildNumber:") + QString::number(children) + QStringLiteral(" index:")
            + QString::number(mf->index(id)) + QStringLiteral(" parent:") + QString::number(mf->GetParent(id))
            + QLatin1Char('\n');
        for (int row = 0; row < children; ++row) {
            const int child = mf->ChildAt(id, row);
            if (child != -1 && child != 1)
                walk(child, depth + 1);
        }
    };
    walk(1, 0);
    out += QStringLiteral("Mail Folder End");
    return out;
}

int MailFolderModel::folderId(const QModelIndex& index)
{
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex MailFolderModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks the row and column against rowCount and columnCount before the engine is
    // asked.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // An invalid parent stands for folder 1, whose children are the top-level rows.
    const int parentId = parent.isValid() ? folderId(parent) : 1;
    const int child = IMailFolder::Instance()->ChildAt(parentId, row);
    // The engine's -1 and a child equal to the root give no index, so the root never appears as
    // its own row.
    if (child == -1 || child == 1)
        return QModelIndex();
    return createIndex(row, column, quintptr(child));
}

QModelIndex MailFolderModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    IMailFolder* mf = IMailFolder::Instance();
    const int p = mf->GetParent(folderId(child));
    if (p == 1 || p == -1)   // -1: the folder vanished; it has no parent row any more
        return QModelIndex();
    // The parent's row is the engine's position of that folder among its siblings. A negative
    // position gives no parent index.
    const int row = mf->index(p);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, quintptr(p));
}

int MailFolderModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt's tree views expect.
    if (parent.column() > 0)
        return 0;
    return IMailFolder::Instance()->ChildNumber(parent.isValid() ? folderId(parent) : 1);
}

int MailFolderModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant MailFolderModel::typeRoleValue(int type, int role)
{
    switch (role) {
    case NeverSelectableRole: return type == Hidden20;
    case UnselectableRole: return type == Hidden16 || type == Hidden20;
    case SelectableRole: return isSelectableType(type);
    default: return QVariant();
    }
}

QVariant MailFolderModel::data(const QModelIndex& index, int role) const
{
    const int id = folderId(index);
    IMailFolder* mf = IMailFolder::Instance();
    // An invalid index, the root id or a missing engine gives an empty value for every role.
    if (id == -1 || id == 1 || !mf)
        return QVariant();
    const int type = mf->GetType(id);
    if (type < 0)   // an index kept from before the engine deleted the folder
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return FolderNames::shown(id);
    case IdRole: return id;
    case NeverSelectableRole:
    case UnselectableRole:
    case SelectableRole: return typeRoleValue(type, role);
    default: return QVariant();
    }
}

int MailFolderModel::firstLevelMailFolder(int mfID)
{
    return IMailFolder::Instance()->firstLevelMailFolder(mfID);
}

QModelIndex MailFolderModel::firstLevelIndex(int mfID)
{
    // Gives an invalid index instead of creating the model when no instance exists yet.
    if (!Singleton<MailFolderModel>::exists())
        return QModelIndex();
    return ID2ModelIndex(Singleton<MailFolderModel>::instance(), firstLevelMailFolder(mfID), QModelIndex());
}

QModelIndex MailFolderModel::folderIndex(int mfID)
{
    if (mfID == -1 || mfID == 1 || !Singleton<MailFolderModel>::exists())
        return QModelIndex();
    const QModelIndex top = firstLevelIndex(mfID);
    // An account node is its own first-level folder: the search below it would miss it.
    if (top.isValid() && folderId(top) == mfID)
        return top;
    return ID2ModelIndex(Singleton<MailFolderModel>::instance(), mfID, top);
}

bool MailFolderModel::deleteFolder(const QModelIndex& index)
{
    IMailFolder* mf = IMailFolder::Instance();
    // Returns false when there is no engine, and the engine's result otherwise.
    return mf && mf->Delete(index.data(IdRole).toInt());
}

bool MailFolderModel::markReaded(const QModelIndex& index)
{
    return IMailFolder::Instance()->markReaded(index.data(IdRole).toInt());
}

bool MailFolderModel::clearFolder(const QModelIndex& index)
{
    return IMailFolder::Instance()->clear(index.data(IdRole).toInt());
}

bool MailFolderModel::completelyClearFolder(const QModelIndex& index)
{
    return IMailFolder::Instance()->completelyClear(index.data(IdRole).toInt());
}
