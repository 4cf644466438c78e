#pragma once
// Turns the signals that ask a program to end (SIGTERM from the session or `kill`, SIGINT from a
// terminal, SIGHUP when the terminal goes) into a queued Qt signal on the GUI thread, so that the
// program shuts down in order: windows closed, queued mail kept, the store closed.
#include <QObject>

class QSocketNotifier;

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers once; later calls return the same watcher. Null when the handlers could not
    // be installed (the default actions then stay).
    static ShutdownSignals* install();
    ~ShutdownSignals() override;

    // True once a signal asked the program to end. A modal box's own event loop ends with the quit, but
    // the start-up steps after it must look here and stop instead of going on to the main window.
    bool shutdownRequested() const { return m_requested; }

signals:
    // On the GUI thread, once per signal received.
    void sigShutdownRequested(int signalNumber);

private:
    explicit ShutdownSignals(int readFd);
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
    int m_readFd = -1;
    bool m_requested = false;
};
