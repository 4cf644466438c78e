#pragma once
// The "work status" list: the engine's background works (import, export, copy, archive, filter
// runs) with their account and state. Hidden until the status strip opens it.
#include "gantry/Dialog.h"

class QTableView;
class QTimer;
class WorkModel;

class Work : public Dialog {
    Q_OBJECT
public:
    explicit Work(QWidget* parent = nullptr);
    ~Work() override;
    int rowCount() const;

signals:
    // (mail id, status) of one work: 0 success, 1 working, 2 fail, 3 cancel.
    void sigStatusChanged(int, int);

public slots:
    // Re-reads the engine's works and reports each one's state (GUI thread).
    void updateView();

private:
    QTableView* m_view;
    WorkModel* m_model;
};
