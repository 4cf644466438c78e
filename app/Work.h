#pragma once
// The "work status" list: the engine's background works (import, export, copy, archive, filter runs,
// collection of older mail) with their account, progress, time and row controls. It shows itself when
// the engine starts a work and closes itself once none is active, unless the user opened it.
#include "gantry/Dialog.h"

#include <QPoint>

class QModelIndex;
class QTableView;
class QTimer;
class WorkDelegate;
class WorkModel;

class Work : public Dialog {
    Q_OBJECT
public:
    explicit Work(QWidget* parent = nullptr);
    ~Work() override;
    int rowCount() const;
    // Opened by the user (status strip, "File Mail"): the list stays until closed.
    void setKeepOpen(bool keep) { keepOpen = keep; }
    bool isKeptOpen() const { return keepOpen; }
    QTableView* view() const { return m_view; }
    WorkModel* model() const { return m_model; }

    static void notifyCallback(int event, void* data, void* context);
    // The archive-finished text for a work of `total` mails of which `failed` failed.
    static QString archiveDoneText(int total, int failed);

signals:
    // (mail id, status) of one work: 0 success, 1 working, 2 fail, 3 cancel.
    void sigStatusChanged(int, int);

public slots:
    void slotFileMailSuccess(int totalProgress, int currentProgress, int failMailNum, int accountID, QString description);
    // Re-reads the engine's works and reports each one's state (GUI thread).
    void updateView();

protected slots:
    void updateStatus(bool isShowWork);
    void updateButton();
    void slotModifyView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAutoCloseTick();
    void onClicked(const QModelIndex& index);
    void onCloseClicked();

    bool keepOpen = false;
    QTimer* autoCloseTimer;
    QTableView* m_view;
    WorkModel* m_model;
    WorkDelegate* m_delegate;
    QTimer* refreshTimer;
    QPoint m_pressPos;   // where the last click on the table began, in viewport coordinates
};
