#pragma once
// The small box that stands in front of the user while the engine carries out a long work: a status
// line the engine updates over the bus, Start and Stop, and the end. It follows either one engine work
// (import, export, archive, collection of older mail: the work's own events), the task of the engine's
// batch runner that its Start begins (types 6 to 13: the run of filter rules, an engine work as well),
// or the engine's asynchronous operations (events 27 to 32). It is shown with open(), never with a
// nested event loop, so no command can be entered again behind it.
#include "gantry/Dialog.h"

class QLabel;
class QPushButton;

class ImportDialog : public Dialog {
    Q_OBJECT
public:
    // Operations chosen by type: 1 to 5 imports of an older version's mail (the engine has no such
    // import: Start does nothing), 6 the filter run over a folder, 7 moving mail, 8 to 13 other runs of
    // the engine's batch runner.
    enum Type { ImportOld17 = 1, ImportOld20 = 2, ImportOld = 3, FilterRun = 6, MoveMail = 7, LastBatchType = 13 };
    enum State { Waiting, Running, Finished, Stopped };

    explicit ImportDialog(int type, QWidget* parent = nullptr);
    ~ImportDialog() override;

    void startTask(int type, const QString& title);
    void showRunning(const QString& text);
    void setStatusText(const QString& text);
    void setStopHidden(bool hide);

    // Follows one engine work until it ends: progress from its events, Stop asks the engine to stop it.
    // The dialog is shown window-modal without blocking the caller.
    void watchWork(int workId, const QString& title);
    int watchedWork() const { return m_workId; }

    // The main window's asynchronous operation events (27 begin, 28 text, 29 end, 32 unstoppable).
    void onAsyncOperation(int event, const QString& text);

    State state() const { return m_state; }
    QString statusText() const;
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }

    static void notifyCallback(int event, void* data, void* context);

signals:
    void sigNotify(int event, QString data);
    void sigWorkChanged(int workId, int kind);
    // The dialog reached its end (finished or stopped) and is closing.
    void sigEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onNotify(int event, QString text);
    void onWorkChanged(int workId, int kind);
    void onStart();
    void onStop();

private:
    bool isBatchType() const { return type >= FilterRun && type <= LastBatchType; }
    // From now on the dialog shows the work's progress and ends with it.
    void followWork(int workId);
    void stopWork();
    void finish(State state);

    QLabel* label;
    QPushButton* m_start;
    QPushButton* m_stop;
    int type;
    int m_workId = -1;
    State m_state = Waiting;
};
