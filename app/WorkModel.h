#pragma once
// The engine's works as a two-column table (account, status) read live from IWork: nothing is cached,
// every role asks the engine's work registry.
#include <QAbstractTableModel>

class WorkModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        WorkStatusRole = 266,
        WorkPercentRole = 267,
        WorkTotalRole = 268,
        WorkDoneRole = 269,
        WorkFailedRole = 270,
        WorkTypeRole = 271,
        WorkTimeRole = 272,
        WorkStoppingRole = 273
    };

    explicit WorkModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Row controls: fire-and-forget requests to the engine; their effect comes back as work events.
    void stop(const QModelIndex& index);
    void pauseOrKeepOn(const QModelIndex& index);
    void showFailedDetail(const QModelIndex& index);
    void stopAll();
    void refresh();

    // The width of the progress bar in the two columns for a percentage: column 0 carries the first 40 %.
    static int barWidth(int column, int percent, int cellWidth);

private:
    int workId(const QModelIndex& index) const;
};
