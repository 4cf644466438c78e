#include "WorkModel.h"

#include "marrow/AccountMgr.h"
#include "marrow/IWork.h"
#include "tessel/Singleton.h"

WorkModel::WorkModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int WorkModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Singleton<IWork>::instance()->totalNumber();
}

int WorkModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant WorkModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    IWork* works = Singleton<IWork>::instance();
    const int id = works->at(index.row());
    if (id < 0)
        return QVariant();
    if (index.column() == 0)
        return AccountMgr::Instance()->GetAccountName(works->account(id));
    return works->currentWorkDescription(id);
}

QVariant WorkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? tr("Account") : tr("Status");
}

void WorkModel::refresh()
{
    beginResetModel();
    endResetModel();
}
