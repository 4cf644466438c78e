#include "ReceiveScheduler.h"

#include "IMailReceiver.h"
#include "MarrowCore.h"
#include "net/RetryPolicy.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace {
ReceiveScheduler* g_scheduler = nullptr;
int g_minuteMs = 60000;
bool g_receiveAtOnce = false;
std::atomic<int> g_generation{0};

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
}

int ReceiveScheduler::effectiveMinutes(int storedInterval)
{
    return storedInterval <= 0 ? 0 : std::max(1, storedInterval);
}

void ReceiveScheduler::setMinuteForTests(int ms)
{
    g_minuteMs = std::max(10, ms);
}

void ReceiveScheduler::setReceiveAtOnce(bool atOnce)
{
    g_receiveAtOnce = atOnce;
}

bool ReceiveScheduler::receiveAtOnce()
{
    return g_receiveAtOnce;
}

ReceiveScheduler* ReceiveScheduler::get()
{
    return g_scheduler;
}

int ReceiveScheduler::currentGeneration()
{
    return g_generation.load();
}

void ReceiveScheduler::start()
{
    if (!g_scheduler) {
        ++g_generation;
        g_scheduler = new ReceiveScheduler();
    }
}

void ReceiveScheduler::stop()
{
    delete g_scheduler;
    g_scheduler = nullptr;
}

ReceiveScheduler::ReceiveScheduler()
{
    m_startMs = nowMs();
    m_generation = g_generation.load();
    m_timer = new QTimer(this);
    // A second is fine enough for intervals counted in minutes and soon enough for a new account.
    m_timer->setInterval(std::min(1000, std::max(10, g_minuteMs / 10)));
    connect(m_timer, &QTimer::timeout, this, [this]() { tick(); });
    m_timer->start();
    QTimer::singleShot(0, this, [this]() { tick(); });
}

void ReceiveScheduler::tick()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return;
    const qint64 now = nowMs();
    QHash<int, Due> seen;
    for (const MailAccount& a : core->accounts()) {
        // "Every n minutes" switched off in the account settings: no periodic receive.
        const int minutes = a.regularRecv ? effectiveMinutes(a.recvInterval) : 0;
        if (minutes == 0)
            continue;
        Due d = m_due.value(a.id);
        if (d.at == 0)   // first seen: received now, or after one interval when not receiving at once
            d.at = g_receiveAtOnce ? now : now + qint64(minutes) * g_minuteMs;
        if (now >= d.at) {
            // Busy (a receive of it runs already) or not: the next turn is one interval later; a finished
            // receive sets it again from its own end.
            if (Singleton<IMailReceiver>::instance()->syncAccount(a.id)) {
                ++d.started;
                LOG_DEBUG(1, "periodic receive of account %d started", a.id);
            }
            d.at = now + qint64(minutes) * g_minuteMs;
        }
        seen.insert(a.id, d);
    }
    m_due = seen;   // accounts deleted or switched off are forgotten
}

void ReceiveScheduler::receiveEnded(int accountId, bool succeeded, bool retryable)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return;
    const MailAccount account = core->account(accountId);
    const int minutes = account.regularRecv ? effectiveMinutes(account.recvInterval) : 0;
    if (minutes == 0)
        return;
    Due& d = m_due[accountId];
    const qint64 interval = qint64(minutes) * g_minuteMs;
    if (succeeded || !retryable) {
        d.failures = 0;
        d.at = nowMs() + interval;
        return;
    }
    ++d.failures;
    const qint64 retry = qint64(marrow::net::retryDelaySeconds(d.failures)) * g_minuteMs / 60;
    d.at = nowMs() + std::min(interval, retry);
}
