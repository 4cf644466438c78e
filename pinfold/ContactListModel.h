/*
 * Declares the table model behind the address book page: two columns, an id role that maps a row
 * back to its directory entry, and helpers to replace, read and locate entries.
 */
#pragma once
// The table of address book entries the page shows: name and address, one row per entry.
#include "marrow/ServiceRecords.h"

#include <QAbstractTableModel>
#include <QVector>

class ContactListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // ColumnCount sits after the last real column and doubles as the column count, so a new column
    // must go before it.
    enum Column { ColName = 0, ColEmail, ColumnCount };
    // Under this role every column of a row returns the entry's directory id.
    static constexpr int IdRole = Qt::UserRole;

    explicit ContactListModel(QObject* parent = nullptr);

    void setEntries(const QVector<ContactRecord>& entries);
    const QVector<ContactRecord>& entries() const { return m_entries; }
    ContactRecord entryAt(int row) const;
    int rowOf(int id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<ContactRecord> m_entries;
};
