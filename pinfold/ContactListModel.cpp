/*
 * Holds its own copy of the entries and serves them as a flat two-column table. setEntries
 * replaces all entries inside a model reset, so attached views drop their old rows and indexes. A
 * row is found by position with entryAt or by directory id with rowOf.
 */
#include "ContactListModel.h"

ContactListModel::ContactListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ContactListModel::setEntries(const QVector<ContactRecord>& entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

ContactRecord ContactListModel::entryAt(int row) const
{
    // Rows out of range, including the -1 from rowOf, give a default ContactRecord instead of
    // failing.
    return row >= 0 && row < m_entries.size() ? m_entries.at(row) : ContactRecord();
}

int ContactListModel::rowOf(int id) const
{
    // Linear scan: the first row with the id wins, and -1 means none.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).id == id)
            return i;
    return -1;
}

int ContactListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int ContactListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    const ContactRecord& e = m_entries.at(index.row());
    if (role == IdRole)
        return e.id;
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (index.column() == ColName)
            return e.name.isEmpty() ? e.email.section(QLatin1Char('@'), 0, 0) : e.name;
        return e.email;
    }
    return QVariant();
}

QVariant ContactListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == ColName ? tr("Name") : tr("Email");
}
