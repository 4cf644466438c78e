#pragma once
// Periodic receiving: every account with a receive interval (minutes, at least one; 0 or less = off) is
// received again when its interval has passed, through the same path as IMailReceiver::syncAccount, so
// an account is never received twice at once. After a network failure the account is tried again
// sooner, with the transport's growing retry delays, but never later than its interval.
// The program turns on receiving at once: every account is then received as soon as the scheduler first
// sees it (at start, and right after the account was created), and every interval after that. Without it
// (tests of other parts of the engine) the first receive waits one interval.
// Lives on the thread that started the engine; StartupMarrowEnv starts it, ShutdownMarrowEnv stops it.
#include <QHash>
#include <QObject>

class QTimer;

class ReceiveScheduler : public QObject {
public:
    static void start();
    static void stop();
    static ReceiveScheduler* get();   // null while the engine is stopped

    // Called on the owner thread when a receive of an account has ended.
    void receiveEnded(int accountId, bool succeeded, bool retryable);
    // Which start of the engine the scheduler belongs to (any thread): a receive that began before a
    // restart reports its end to the scheduler of its own run only, never to the next one's.
    int generation() const { return m_generation; }
    static int currentGeneration();

    // Milliseconds one interval minute lasts (60000; tests make it short). Takes effect at the next start.
    static void setMinuteForTests(int ms);
    // Whether an account is received as soon as it is first seen (off until the program turns it on).
    static void setReceiveAtOnce(bool atOnce);
    static bool receiveAtOnce();
    // Minutes between receives of an interval as stored on the account (0/negative: off).
    static int effectiveMinutes(int storedInterval);

    // Whether the account is polled now, and how many periodic receives of it the scheduler started since it
    // last began polling it (owner thread; for tests and diagnosis).
    bool polls(int accountId) const { return m_due.contains(accountId); }
    int periodicReceives(int accountId) const { return m_due.value(accountId).started; }

private:
    ReceiveScheduler();
    void tick();

    struct Due {
        qint64 at = 0;       // ms on the scheduler clock
        int failures = 0;    // connection failures in a row
        int started = 0;     // periodic receives started
    };
    QTimer* m_timer = nullptr;
    QHash<int, Due> m_due;
    qint64 m_startMs = 0;
    int m_generation = 0;
};
