// The engine's memory of folders and mails on its own: the counts the folder tree shows follow every
// change of a mail, children keep their order, and a view's counts are worked out again after a change.
// With it, the lockers that count the engine locks a thread holds.
#include "marrow/EngineLocks.h"
#include "marrow/MailIndex.h"

#include <QReadWriteLock>
#include <QtTest>

namespace {
FolderRow folderRow(int id, int parent, int type, int seq = 0, int account = -1)
{
    FolderRow r;
    r.id = id;
    r.parent = parent;
    r.type = type;
    r.seq = seq;
    r.account = account;
    r.name = QStringLiteral("f%1").arg(id);
    return r;
}

MailRecord mailIn(int id, int folder, quint32 flags = 0)
{
    MailRecord r;
    r.id = id;
    r.folder = folder;
    r.account = 2;
    r.flags = flags;
    return r;
}

// root 1, account 2 with inbox 3 and sent 4, the star view 5.
MailIndex smallTree()
{
    MailIndex index;
    index.loadFolders({folderRow(4, 2, MF_SENT, 1, 2), folderRow(3, 2, MF_INBOX, 0, 2), folderRow(1, 0, 0),
                       folderRow(2, 1, MF_ACCOUNT, 0, 2), folderRow(5, 1, MF_STAR, 9)});
    return index;
}

QPair<int, int> countsOf(const MailIndex& index, int folder)
{
    QPair<int, int> c;
    if (!index.knownCounts(folder, &c)) {
        QVector<int> ids;
        index.forEachInView(folder, -1, [&ids](const MailRecord& r) { ids.append(r.id); });
        c = index.countView(folder, ids);
    }
    return c;
}
}

class TestMailIndex : public QObject {
    Q_OBJECT
private slots:
    void countsFollowChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("inboxTotal");
        QTest::addColumn<int>("inboxUnread");
        QTest::addColumn<int>("sentTotal");
        QTest::addColumn<int>("starTotal");
        // Before each change: mail 10 (unread, starred) and mail 11 (read) in the inbox.
        QTest::newRow("nothing") << "" << 2 << 1 << 0 << 1;
        QTest::newRow("read") << "read" << 2 << 0 << 0 << 1;
        QTest::newRow("moved to sent") << "move" << 1 << 0 << 1 << 1;
        QTest::newRow("stored again as read") << "replace" << 2 << 0 << 0 << 0;
        QTest::newRow("removed") << "remove" << 1 << 0 << 0 << 0;
        QTest::newRow("an unknown mail changed") << "unknown" << 2 << 1 << 0 << 1;
        QTest::newRow("an outside file opened") << "temporary" << 2 << 1 << 0 << 1;
    }
    void countsFollowChanges()
    {
        QFETCH(QString, change);
        MailIndex index = smallTree();
        index.putMail(mailIn(10, 3, MAIL_STAR));
        index.putMail(mailIn(11, 3, MAIL_READ));
        // The star view is counted (and kept) before the change: the change must make it count again.
        QCOMPARE(countsOf(index, 5).first, 1);
        if (change == QLatin1String("read"))
            QVERIFY(index.changeMail(10, [](MailRecord& r) { r.flags |= MAIL_READ; }));
        else if (change == QLatin1String("move"))
            QVERIFY(index.changeMail(10, [](MailRecord& r) { r.folder = 4; }));
        else if (change == QLatin1String("replace"))
            index.putMail(mailIn(10, 3, MAIL_READ));
        else if (change == QLatin1String("remove"))
            index.removeMail(10);
        else if (change == QLatin1String("unknown"))
            QVERIFY(!index.changeMail(99, [](MailRecord& r) { r.folder = 4; }));
        else if (change == QLatin1String("temporary"))
            QVERIFY(index.addTemporary(mailIn(-1, 3, MAIL_TEMP)) >= kGroupIdBase - 1);
        QTEST(countsOf(index, 3).first, "inboxTotal");
        QTEST(countsOf(index, 3).second, "inboxUnread");
        QTEST(countsOf(index, 4).first, "sentTotal");
        QTEST(countsOf(index, 5).first, "starTotal");
        QCOMPARE(countsOf(index, 77), qMakePair(0, 0));
    }

    void childrenKeepTheirOrder()
    {
        MailIndex index = smallTree();
        QCOMPARE(index.folder(2)->children, (QVector<int>{3, 4}));
        QCOMPARE(index.folder(1)->children, (QVector<int>{2, 5}));
        // Same seq: the lower id first; a new order places the nodes again.
        index.addFolder(folderRow(7, 2, MF_USER, 1, 2));
        QCOMPARE(index.folder(2)->children, (QVector<int>{3, 4, 7}));
        index.applyNodeOrder(index.nodesInOrder({7, 3, 4, 42}));
        QCOMPARE(index.folder(2)->children, (QVector<int>{7, 3, 4}));
        QCOMPARE(index.folder(7)->row.seq, 0);
        index.removeFolder(3);
        QVERIFY(!index.hasFolder(3));
        QCOMPARE(index.folder(2)->children, (QVector<int>{7, 4}));
        QCOMPARE(index.systemFolder(2, MF_SENT), 4);
        QCOMPARE(index.systemFolder(2, MF_INBOX), -1);
        QCOMPARE(index.accountOfFolder(7), 2);
        QCOMPARE(index.folderPath(7), QStringLiteral("f2/f7"));
    }

    void lockersCountWhatIsHeld_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void lockersCountWhatIsHeld()
    {
        QFETCH(bool, write);
        QReadWriteLock lock;
        const int before = EngineLocks::heldHere();
        auto check = [&](auto& locker) {
            QCOMPARE(EngineLocks::heldHere(), before + 1);
            locker.relock();   // held already: no second count
            QCOMPARE(EngineLocks::heldHere(), before + 1);
            locker.unlock();
            locker.unlock();   // released once only
            QCOMPARE(EngineLocks::heldHere(), before);
            // Released for real: another locker takes the lock for writing.
            QVERIFY(lock.tryLockForWrite());
            lock.unlock();
            locker.relock();
            QCOMPARE(EngineLocks::heldHere(), before + 1);
        };
        if (write) {
            EngineWriteLocker locker(&lock);
            QVERIFY(!lock.tryLockForRead());
            check(locker);
        } else {
            EngineReadLocker locker(&lock);
            QVERIFY(!lock.tryLockForWrite());
            check(locker);
        }
        QCOMPARE(EngineLocks::heldHere(), before);
        QVERIFY(lock.tryLockForWrite());
        lock.unlock();
    }
};

QTEST_GUILESS_MAIN(TestMailIndex)
#include "tst_mailindex.moc"
