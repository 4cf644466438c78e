/*
 * Holds the last search key and the number of contacts the directory matched for it, and asks the
 * directory singleton for each row's id, name, email and extra text whenever a view asks for data.
 * search() only changes the key and count, so views learn of a new search when refresh() resets
 * the model afterwards.
 */
#include "AddressListModel.h"

#include "gantry/TextHelpers.h"
#include "marrow/IContactInfo.h"

AddressListModel::AddressListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void AddressListModel::search(const QString& key)
{
    m_key = key;
    m_count = IContactInfo::instance()->searchContact(m_key, 0);
}

void AddressListModel::refresh()
{
    // An empty reset is enough, because every row is read from the directory again when it is
    // painted.
    beginResetModel();
    endResetModel();
}

int AddressListModel::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return m_count;
}

int AddressListModel::idAt(int row) const
{
    // Rows outside the last search's count get -1 rather than reaching the directory's result
    // list.
    if (row < 0 || row >= m_count)
        return -1;
    return IContactInfo::instance()->getSearchResultId(row);
}

QVariant AddressListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != CompletionRole))
        return QVariant();
    IContactInfo* contacts = IContactInfo::instance();
    const int id = idAt(index.row());
    const QString name = contacts->getSearchResultName(id, 1).trimmed();
    const QString email = contacts->getSearchResultEmail(id, 1).trimmed();
    const QString extra = contacts->getSearchResultExtra(id, 1);
    QString text;
    if (!name.isEmpty() && email.isEmpty())
        text = name;   // a contact group: its name, completed into its members
    else if (!name.isEmpty())
        text = name + tr("<") + email + tr(">");
    else if (!email.isEmpty())
        text = ChangeEmailToStandardAddress(email, false);
    else
        return QString();
    if (role == Qt::DisplayRole && !extra.isEmpty())
        text += QStringLiteral(" - ") + extra;
    return text;
}
