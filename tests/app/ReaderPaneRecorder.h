#pragma once
// A reading pane stand-in for the window tests: it answers mailID() and records every call the main
// window makes on it by name, with the thread it ran on.
#include <QStringList>
#include <QThread>
#include <QWidget>

class ReaderPaneRecorder : public QWidget {
    Q_OBJECT
public:
    int shownMail = 42;
    QStringList calls;
    QList<QThread*> threads;

    Q_INVOKABLE int mailID() const { return shownMail; }

public slots:
    void updateHeader() { record(QStringLiteral("updateHeader")); }
    void reloadText() { record(QStringLiteral("reloadText")); }
    void slotWorkStatus(int mailId, int status) { record(QStringLiteral("slotWorkStatus %1 %2").arg(mailId).arg(status)); }
    void showMessage(int mailId, QString text) { record(QStringLiteral("showMessage %1 %2").arg(mailId).arg(text)); }
    void setMailID(int mailId) { record(QStringLiteral("setMailID %1").arg(mailId)); }
    void refresh() { record(QStringLiteral("refresh")); }

private:
    void record(const QString& call)
    {
        calls << call;
        threads << QThread::currentThread();
    }
};
