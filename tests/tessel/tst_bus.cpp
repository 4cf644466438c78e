/*
 * Tests of the notification bus: a callback is subscribed to a channel together with a context
 * pointer, a raise on a channel passes an event number and a data pointer, and removal goes by
 * callback and context. Each test makes its own subscriptions, and cleanup drops all of them after
 * every test so none carries into the next one. The tests check that delivery runs on the raising
 * thread and reaches only the raised channel. They check that callbacks run in subscription order
 * without duplicates. They check that removal works across channels, from inside the callback
 * itself, and from another thread while a delivery is running.
 */
#include "tessel/Notify.h"

#include <QtTest/QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Each delivery appends its event and data to events and its thread to threads, so the same index
// in both vectors describes one delivery.
struct Recorder {
    std::vector<std::pair<int, void*>> events;
    std::vector<std::thread::id> threads;
};

void record(int event, void* data, void* context)
{
    auto* r = static_cast<Recorder*>(context);
    r->events.emplace_back(event, data);
    r->threads.push_back(std::this_thread::get_id());
}

std::vector<int> g_order;
void first(int, void*, void*) { g_order.push_back(1); }
void second(int, void*, void*) { g_order.push_back(2); }

// Counts the call, then unsubscribes itself with its own context, so a second raise on the channel
// must find nothing and leave the count at 1.
void removeSelf(int, void*, void* context)
{
    ++*static_cast<int*>(context);
    DeleteNotify(&removeSelf, context);
}

// These flags are atomic because slowCallback writes them on the raiser thread while the test
// thread polls and sets them.
struct Slow {
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> calledAfterDelete{false};
    std::atomic<bool> deleted{false};
};

// The 200 ms sleep keeps the callback running while the test thread calls DeleteNotify.
// calledAfterDelete is set only if a delivery starts after the test has set deleted.
void slowCallback(int, void*, void* context)
{
    auto* s = static_cast<Slow*>(context);
    if (s->deleted)
        s->calledAfterDelete = true;
    s->entered = true;
    QThread::msleep(200);
    s->finished = true;
}

} // namespace

class BusTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { DeleteAllNotify(); }

    void deliversOnRaisingThreadToItsChannelOnly()
    {
        Recorder mail, account;
        AddNotify(NOTIFY_MAIL, &record, &mail);
        AddNotify(NOTIFY_ACCOUNT, &record, &account);
        int payload = 42;
        // The thread id is read before join, because a joined std::thread no longer reports its
        // id.
        std::thread t([&] { ExecNotify(NOTIFY_MAIL, 24, &payload); });
        const auto raiser = t.get_id();
        t.join();
        QCOMPARE(mail.events.size(), size_t(1));
        QCOMPARE(mail.events[0].first, 24);
        QCOMPARE(mail.events[0].second, static_cast<void*>(&payload));
        QVERIFY(mail.threads[0] == raiser);
        QVERIFY(account.events.empty());
    }

    void deliversInSubscriptionOrderAndIgnoresDuplicates()
    {
        g_order.clear();
        AddNotify(NOTIFY_WORK, &first, nullptr);
        AddNotify(NOTIFY_WORK, &second, nullptr);
        // Subscribing first again with the same context must not add a second delivery, so the
        // order stays 1, 2.
        AddNotify(NOTIFY_WORK, &first, nullptr);
        ExecNotify(NOTIFY_WORK, 1, nullptr);
        QCOMPARE(g_order, (std::vector<int>{1, 2}));
    }

    void deleteRemovesFromEveryChannel()
    {
        Recorder r;
        AddNotify(NOTIFY_MAIL, &record, &r);
        AddNotify(NOTIFY_UPDATE, &record, &r);
        DeleteNotify(&record, &r);
        ExecNotify(NOTIFY_MAIL, 1, nullptr);
        ExecNotify(NOTIFY_UPDATE, 1, nullptr);
        QVERIFY(r.events.empty());
    }

    void deleteFromInsideOwnCallback()
    {
        int calls = 0;
        AddNotify(NOTIFY_MAIL, &removeSelf, &calls);
        ExecNotify(NOTIFY_MAIL, 1, nullptr);
        ExecNotify(NOTIFY_MAIL, 1, nullptr);
        QCOMPARE(calls, 1);
    }

    void deleteFromOtherThreadWaitsForRunningDelivery()
    {
        Slow s;
        AddNotify(NOTIFY_MAIL, &slowCallback, &s);
        std::thread raiser([] { ExecNotify(NOTIFY_MAIL, 1, nullptr); });
        // Waits until the raiser is inside the callback, so the DeleteNotify that follows overlaps
        // a running delivery.
        while (!s.entered)
            QThread::msleep(1);
        DeleteNotify(&slowCallback, &s);
        // The window that owns the context may now be destroyed: the callback must be over.
        QVERIFY(s.finished);
        s.deleted = true;
        raiser.join();
        // A raise after removal and join must no longer reach slowCallback.
        ExecNotify(NOTIFY_MAIL, 1, nullptr);
        QVERIFY(!s.calledAfterDelete);
    }

    void deleteAllDropsEverything()
    {
        Recorder r;
        AddNotify(NOTIFY_SKYLET, &record, &r);
        DeleteAllNotify();
        ExecNotify(NOTIFY_SKYLET, 1, nullptr);
        QVERIFY(r.events.empty());
    }
};

QTEST_GUILESS_MAIN(BusTest)
#include "tst_bus.moc"
