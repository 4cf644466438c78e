#pragma once
// Requester of the notices the mail service pushes (an icon and a picture bubble per account), over the
// pushed-notice library: it logs the account in to the service's web API ("webApiServer" start-up
// setting), fetches both notices on a thread of its own and raises EV_SKYLET_ICON and EV_SKYLET_BUBBLE
// (SkyletDate*) on NOTIFY_SKYLET. Without a configured server nothing is fetched and getSkylet says so.
// Requests wait in order: one account's fetch never drops another's.
#include "tessel/MailAccount.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <deque>

class TolanSkylet : public QObject {
    Q_OBJECT
public:
    // How the last fetch ended.
    enum Outcome { NotStarted, NotConfigured, NoAccount, Running, LoginFailed, Fetched, NothingPushed, FetchFailed };

    TolanSkylet();
    ~TolanSkylet() override;

    // Queues a fetch of the account's notices (it starts at once when no other fetch runs); false with
    // the reason in lastError() when nothing can be fetched (no server configured, unknown account).
    bool getSkylet(int accountId);
    // Why the last getSkylet fetched nothing.
    QString lastError() const;
    Outcome lastOutcome() const { return m_outcome.load(); }
    // Waits until no fetch runs or waits (processing no events); false on timeout. For shut-down and tests.
    bool waitIdle(int timeoutMs);
    // Asks the program to schedule getSkylet for each account of the mail service (sigGetSkylet).
    int requestAll();

signals:
    void sigGetSkylet(int accountId);

private:
    struct Request {
        int accountId = -1;
        QString server;
        QString login;
        MailAccount account;
    };
    // Runs the waiting requests one after the other until none is left.
    void drain();
    void fetch(int accountId, const QString& server, const QString& address, const QString& password);
    void setError(Outcome outcome, const QString& text);

    std::atomic<Outcome> m_outcome{NotStarted};
    QMutex m_queueMutex;
    std::deque<Request> m_queue;   // under m_queueMutex
    bool m_draining = false;       // under m_queueMutex: a thread works through m_queue
    std::atomic<int> m_running{0}; // requests queued or being fetched
    QString m_lastError;
};
