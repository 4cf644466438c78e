#pragma once
// The engine's works as a two-column table (account, status) read live from IWork.
#include <QAbstractTableModel>

class WorkModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WorkModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void refresh();
};
