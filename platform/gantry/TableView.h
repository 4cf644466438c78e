#pragma once
// The program's table view over models that do not signal their changes: resetModel() re-reads the
// model; it runs when an event arrives on its bus channel (coalesced, GUI thread) or on requestReset().
#include <QTableView>

class QTimer;

class TableView : public QTableView {
    Q_OBJECT
public:
    // resetChannel: the bus channel (NotifyType value) whose events make the view re-read its model;
    // a value outside the bus's channels means none.
    explicit TableView(int resetChannel = -1, QWidget* parent = nullptr);
    ~TableView() override;

public slots:
    // Re-reads rows and columns; the selection is dropped (its rows may mean other items now).
    virtual void resetModel();
    void requestReset();

signals:
    // The selection changed (also after a reset).
    void sigSelectionChanged();

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    static void notifyCallback(int event, void* data, void* context);
    QTimer* m_resetTimer;
    bool m_subscribed = false;
};
