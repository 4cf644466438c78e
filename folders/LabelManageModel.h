#pragma once
// The label manager's table model: one row per editable label, read from the engine on every request
// (no copy kept), so the table always shows the engine's labels in their stored order.
#include <QAbstractTableModel>

class LabelManageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { LabelColorRole = 278 };

    explicit LabelManageModel(QObject* parent = nullptr);
    ~LabelManageModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
