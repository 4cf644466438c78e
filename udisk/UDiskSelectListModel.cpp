/*
 * Lists the engine's drives, one row each, and keeps which drive is chosen and whether it has room
 * for the install. Rows come from driverlist at construction and on reloadDrives. setDrives
 * chooses the first drive; slotIndexClicked moves the choice and asks the engine again for the
 * free space.
 */
#include "UDiskSelectListModel.h"

#include "gantry/TextHelpers.h"

UDiskSelectListModel::UDiskSelectListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    if (UDiskMail* udisk = UDiskMail::instance()) {
        std::vector<U_STORAGE> drives;
        // Only a positive count from driverlist fills the rows; otherwise the model starts empty.
        if (udisk->driverlist(drives) > 0)
            setDrives(drives);
    }
}

UDiskSelectListModel::~UDiskSelectListModel() = default;

int UDiskSelectListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant UDiskSelectListModel::data(const QModelIndex& index, int role) const
{
    // Rows outside the list, and roles other than the four, give an invalid value.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const UDiskDriveRow& row = m_rows.at(index.row());
    switch (role) {
    case NameRole: return row.name;
    case FreeRole: return row.freeText;
    case TotalRole: return row.totalText;
    case SelectedRole: return row.selected;
    default: return QVariant();
    }
}

void UDiskSelectListModel::setDrives(const std::vector<U_STORAGE>& drives)
{
    beginResetModel();
    m_rows.clear();
    for (const U_STORAGE& d : drives) {
        UDiskDriveRow row;
        row.name = QStringLiteral("%1(%2)").arg(QString::fromLocal8Bit(d.volumeName.c_str()), d.rootPath);
        row.freeText = tr("free capacity%1").arg(GetHumanSize(qint64(d.freeBytes), 1));
        row.totalText = tr("/total capacity%1").arg(GetHumanSize(qint64(d.totalBytes), 1));
        row.driveLetter = d.driveLetter;
        // Only the first drive of the list is chosen; its letter and free space set the model's
        // choice.
        row.selected = m_rows.isEmpty();
        if (row.selected) {
            m_selected = d.driveLetter;
            m_usable = d.freeBytes >= UDiskMail::kMinimumFreeBytes;
        }
        m_rows.append(row);
    }
    endResetModel();
}

void UDiskSelectListModel::reloadDrives()
{
    std::vector<U_STORAGE> drives;
    UDiskMail* udisk = UDiskMail::instance();
    if (udisk && udisk->driverlist(drives) > 0) {
        setDrives(drives);
        return;
    }
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void UDiskSelectListModel::slotIndexClicked(QModelIndex index)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return;
    beginResetModel();
    // Every row's flag can change, so the whole model is reset rather than one row updated.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].selected = i == index.row();
    m_selected = m_rows.at(index.row()).driveLetter;
    endResetModel();
    std::vector<U_STORAGE> drives;
    // Asked again so the free space is the engine's current figure. If the chosen letter is no
    // longer listed, m_usable keeps its earlier value.
    if (UDiskMail* udisk = UDiskMail::instance())
        udisk->driverlist(drives);
    for (const U_STORAGE& d : drives)
        if (d.driveLetter == m_selected) {
            m_usable = d.freeBytes > UDiskMail::kMinimumFreeBytes;
            return;
        }
}
