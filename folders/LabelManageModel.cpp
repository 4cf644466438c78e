/*
 * Serves the label manager's table from the IMailLabel singleton. rowCount and data each fetch the
 * full list of editable labels on every call. Row n is the nth label, and column 0 shows its name.
 */
#include "LabelManageModel.h"

#include "marrow/IMailLabel.h"
#include "tessel/Singleton.h"

LabelManageModel::LabelManageModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

LabelManageModel::~LabelManageModel() = default;

int LabelManageModel::rowCount(const QModelIndex&) const
{
    return Singleton<IMailLabel>::instance()->allEditableMailLabels().size();
}

int LabelManageModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant LabelManageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QList<MailLabel> labels = Singleton<IMailLabel>::instance()->allEditableMailLabels();
    // A row past the list's end, for example while a view still holds an index from before a
    // deletion, yields an empty value.
    if (index.row() < 0 || index.row() >= labels.size())
        return QVariant();
    const MailLabel& label = labels.at(index.row());
    // The colour is returned for any column, and the delegate reads it from column 0.
    if (role == LabelColorRole)
        return label.color;
    if (role == Qt::DisplayRole && index.column() == 0)
        return label.name;
    return QVariant();
}

QVariant LabelManageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header's first section has text.
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Name");
    return QVariant();
}
