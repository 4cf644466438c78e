/*
 * Keeps the ticked rows as persistent indexes in the order they were ticked, and answers the
 * check-state role by comparing folder ids against that list. setData ticks or unticks a row and
 * then recurses into each of its children, so a whole subtree follows. checkedFolderIDs reads the
 * ids back from the persistent indexes, and toggle flips a row through setData.
 */
#include "ArchiveFolderSelModel.h"

#include "FolderTypes.h"
#include "marrow/IMailFolder.h"

using namespace FolderTypes;

ArchiveFolderSelModel::ArchiveFolderSelModel() = default;

QVariant ArchiveFolderSelModel::data(const QModelIndex& index, int role) const
{
    const int id = folderId(index);
    // Rows with folder id -1 or 1 give an invalid value for every role, so no tick is drawn for
    // them.
    if (id == -1 || id == 1 || !IMailFolder::Instance())
        return QVariant();
    if (role == CheckStateRole) {
        for (const QPersistentModelIndex& p : m_checked)
            if (folderId(p) == id)
                return int(Qt::Checked);
        return int(Qt::Unchecked);
    }
    return MailFolderModel::data(index, role);
}

bool ArchiveFolderSelModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return true;
    // Only integer variants act. A bool, a string or any other value is ignored, and true is still
    // returned.
    const bool isInt = value.type() == QVariant::Int || value.type() == QVariant::UInt
        || value.type() == QVariant::LongLong;
    if (isInt && value.toInt() == Qt::Unchecked) {
        const int id = folderId(index);
        for (int i = 0; i < m_checked.size(); ++i)
            if (folderId(m_checked.at(i)) == id) {
                m_checked.removeAt(i);
                break;
            }
        emit dataChanged(index, index, {});
    } else if (isInt && value.toInt() == Qt::Checked) {
        const int id = folderId(index);
        bool present = false;
        for (const QPersistentModelIndex& p : m_checked)
            present = present || folderId(p) == id;
        if (!present)
            m_checked << QPersistentModelIndex(index);
        emit dataChanged(index, index, {});
    } else {
        return true;
    }
    // Each child gets the same value, and dataChanged is emitted for every row on the way down.
    const int rows = rowCount(index);
    for (int row = 0; row < rows; ++row)
        setData(this->index(row, 0, index), value, role);
    return true;
}

void ArchiveFolderSelModel::clearChecked()
{
    // Nothing is emitted here, so views show the cleared ticks only when they next ask for data.
    m_checked.clear();
}

QList<int> ArchiveFolderSelModel::checkedFolderIDs() const
{
    QList<int> ids;
    for (const QPersistentModelIndex& p : m_checked) {
        // A ticked folder the engine deleted meanwhile is left out.
        const QVariant id = p.data(IdRole);
        if (id.isValid())
            ids << id.toInt();
    }
    return ids;
}

void ArchiveFolderSelModel::toggle(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Any non-zero state counts as ticked.
    const bool ticked = index.data(CheckStateRole).toInt() != 0;
    setData(index, ticked ? int(Qt::Unchecked) : int(Qt::Checked), Qt::CheckStateRole);
}
