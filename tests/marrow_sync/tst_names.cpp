// Folder names beyond the basic plane (an emoji, CJK Extension B) and folder renames against Dovecot, on a
// server with the personal namespace "INBOX." and on one without a prefix (the same cases, run once per
// server: MARROW_NAMES_PREFIX and MARROW_NAMES_SEPARATOR say how that server's folders are named). What the
// server holds is read by a second client (Python's imaplib) in the server's own wire form, so the expected
// names are the modified UTF-7 of RFC 3501 worked out by hand: U+1F4F7 is D83D DCF7, "&2D3c9w-"; U+20000 is
// D840 DC00, "&2EDcAA-".
#include "SyncTestBase.h"

#include "marrow/AccountMgr.h"
#include "marrow/EngineTexts.h"
#include "marrow/IMailFolder.h"
#include "marrow/IWork.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

namespace {
const QString kCamera = QStringLiteral("\U0001F4F7");
const QString kExtB = QStringLiteral("\U00020000");

// Set by the test: the next upload of imported mail is paused as it starts (as a person's click on its
// pause does), before it writes its first mail; its work's id goes to g_pausedUpload. Set on the account's
// thread, which starts the upload, and read on the test's.
std::atomic<bool> g_pauseNextUpload{false};
std::atomic<int> g_pausedUpload{-1};

void pauseUpload(int event, void* data, void*)
{
    if (event != EV_WORK_CHANGED || !g_pauseNextUpload.load())
        return;
    const WorkEvent* work = busPayload<EV_WORK_CHANGED>(data);
    if (!work || work->kind != WorkAdded)
        return;
    const QSharedPointer<WorkInfo> w = WorkInfoById(work->workId);
    if (!w || w->getDescription(false) != EngineTexts::storingImportedMail())
        return;
    w->paused = true;
    g_pauseNextUpload = false;
    g_pausedUpload = work->workId;
}
}

class TestNames : public SyncTestBase {
    Q_OBJECT

    QString prefix = qEnvironmentVariable("MARROW_NAMES_PREFIX");
    QString separator = qEnvironmentVariable("MARROW_NAMES_SEPARATOR");

    // A folder's wire name on this server, as the second client gives it (parts joined by "/").
    QString listed(const QString& wire) const
    {
        return QString(prefix + wire).replace(separator, QStringLiteral("/"));
    }
    // A folder's wire name on this server, as the second client takes it.
    QString named(const QString& wire) const { return prefix + QString(wire).replace(QLatin1Char('/'), separator); }

    QStringList serverFolders(const QString& user) { return peek(user, {QStringLiteral("list")}); }
    int serverCount(const QString& user, const QString& wire)
    {
        bool ok = false;
        const int n = peek(user, {QStringLiteral("count"), named(wire)}).value(0).toInt(&ok);
        return ok ? n : -1;
    }

    // The folder of that name anywhere below the account; -1 when there is none.
    static int folderNamed(int parent, const QString& name)
    {
        for (int c : MarrowCore::get()->folder(parent).children) {
            if (MarrowCore::get()->folder(c).row.name == name)
                return c;
            const int below = folderNamed(c, name);
            if (below > 0)
                return below;
        }
        return -1;
    }

    static bool setOnline(int account, bool online, int* port)
    {
        MailAccount a;
        if (!AccountMgr::Instance()->Get(account, a))
            return false;
        if (!online)
            *port = a.recvPort;
        a.recvPort = online ? *port : 1;
        return AccountMgr::Instance()->ModifyAccount(account, a) == 0;
    }

private slots:
    void initTestCase()
    {
        setUp();
        QVERIFY2(!separator.isEmpty(), "MARROW_NAMES_SEPARATOR is not set");
    }
    void cleanupTestCase() { tearDown(); }

    // Another client made "Fotos📷" with a child and put mail in both: both arrive here, with their mail.
    void serverFolderBeyondTheBasicPlaneSyncs()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        for (const QString& wire : {QStringLiteral("Fotos&2D3c9w-"), QStringLiteral("Fotos&2D3c9w-/Kinder")}) {
            QVERIFY(peek(user, {QStringLiteral("create"), named(wire)}).isEmpty());
            QVERIFY(peek(user, {QStringLiteral("copy"), QStringLiteral("INBOX"), named(wire)}).isEmpty());
        }
        const int inServer = serverCount(user, QStringLiteral("Fotos&2D3c9w-"));
        QVERIFY(inServer > 0);
        QCOMPARE(serverCount(user, QStringLiteral("Fotos&2D3c9w-/Kinder")), inServer);
        const int account = addAccount(user);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        const int photos = folderNamed(account, QStringLiteral("Fotos") + kCamera);
        QVERIFY(photos > 0);
        const int children = folderNamed(photos, QStringLiteral("Kinder"));
        QVERIFY(children > 0);
        QCOMPARE(count(photos), inServer);
        QCOMPARE(count(children), inServer);
        // Nothing twice with the next receive.
        QVERIFY(receive(account));
        QCOMPARE(count(photos), inServer);
        QCOMPARE(count(children), inServer);
    }

    // A folder typed here with such a letter: made, renamed with a sub-folder and its mail, and deleted on the
    // server under the right names.
    void typedFolderTravelsUnderItsRightName()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int folder = IMailFolder::Instance()->Add(account, QStringLiteral("Akte") + kExtB, MF_USER);
        QVERIFY(folder > 0);
        QVERIFY(drainWorker());
        QStringList folders = serverFolders(user);
        QVERIFY2(folders.contains(listed(QStringLiteral("Akte&2EDcAA-"))), qPrintable(folders.join(", ")));
        const int sub = IMailFolder::Instance()->Add(folder, QStringLiteral("Unter"), MF_USER);
        QVERIFY(sub > 0);
        QVERIFY(drainWorker());
        QVERIFY(serverFolders(user).contains(listed(QStringLiteral("Akte&2EDcAA-/Unter"))));
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(lunch > 0);
        QVERIFY(Singleton<IMailList>::instance()->move({lunch}, sub));
        QVERIFY(drainWorker());
        QCOMPARE(serverCount(user, QStringLiteral("Akte&2EDcAA-/Unter")), 1);

        // Renamed to another name beyond the basic plane: the sub-folder and its mail follow.
        QVERIFY(IMailFolder::Instance()->Rename(folder, QStringLiteral("Brief") + kCamera));
        QVERIFY(drainWorker());
        folders = serverFolders(user);
        QVERIFY2(folders.contains(listed(QStringLiteral("Brief&2D3c9w-")))
                     && folders.contains(listed(QStringLiteral("Brief&2D3c9w-/Unter")))
                     && !folders.contains(listed(QStringLiteral("Akte&2EDcAA-")))
                     && !folders.contains(listed(QStringLiteral("Akte&2EDcAA-/Unter"))),
                 qPrintable(folders.join(", ")));
        QCOMPARE(serverCount(user, QStringLiteral("Brief&2D3c9w-/Unter")), 1);
        // Later changes to the mail reach its copy in the renamed folder; the next receive brings nothing twice.
        QVERIFY(mailApi()->SetStar(lunch, true));
        QVERIFY(drainWorker());
        QVERIFY(receive(account));
        QCOMPARE(folderNamed(account, QStringLiteral("Brief") + kCamera), folder);
        QCOMPARE(folderNamed(folder, QStringLiteral("Unter")), sub);
        QCOMPARE(count(sub), 1);
        QCOMPARE(count(folder), 0);
        QCOMPARE(peek(user, {QStringLiteral("flagged"), named(QStringLiteral("Brief&2D3c9w-/Unter"))}),
                 QStringList{QStringLiteral("1")});

        // Deleted: gone on the server with the folder below it; its mail went to the trash.
        QVERIFY(IMailFolder::Instance()->Delete(folder));
        QVERIFY(drainWorker());
        folders = serverFolders(user);
        QVERIFY2(!folders.contains(listed(QStringLiteral("Brief&2D3c9w-")))
                     && !folders.contains(listed(QStringLiteral("Brief&2D3c9w-/Unter"))),
                 qPrintable(folders.join(", ")));
        QCOMPARE(mailApi()->Folder(lunch), core->systemFolder(account, MF_DELETED));
        QVERIFY(receive(account));
        QCOMPARE(folderNamed(account, QStringLiteral("Brief") + kCamera), -1);
    }

    void mailMovedOfflineIntoARenamedFolderShowsOnce_data()
    {
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("renamedWire");
        QTest::newRow("basic plane") << QStringLiteral("Ablage 2") << QStringLiteral("Ablage 2");
        QTest::newRow("beyond the basic plane") << QStringLiteral("Ablage") + kCamera << QStringLiteral("Ablage&2D3c9w-");
    }

    // Offline, a mail moved into a folder that is then renamed: when the server is back, the mail is once in
    // the renamed folder, here and there, and a later change to it reaches that copy.
    void mailMovedOfflineIntoARenamedFolderShowsOnce()
    {
        QFETCH(QString, renamed);
        QFETCH(QString, renamedWire);
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int inInbox = count(inbox);
        const int folder = IMailFolder::Instance()->Add(account, QStringLiteral("Ablage"), MF_USER);
        QVERIFY(folder > 0);
        QVERIFY(drainWorker());
        QVERIFY(serverFolders(user).contains(listed(QStringLiteral("Ablage"))));
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(lunch > 0);

        int port = 0;
        QVERIFY(setOnline(account, false, &port));
        QVERIFY(Singleton<IMailList>::instance()->move({lunch}, folder));
        QVERIFY(IMailFolder::Instance()->Rename(folder, renamed));
        QVERIFY(drainWorker());
        QCOMPARE(serverCount(user, QStringLiteral("Ablage")), 0);
        QCOMPARE(serverCount(user, QStringLiteral("INBOX")) , inInbox);

        QVERIFY(setOnline(account, true, &port));
        QVERIFY(receive(account));
        QVERIFY(core->store().imapOps(account).isEmpty());
        QStringList folders = serverFolders(user);
        QVERIFY2(folders.contains(listed(renamedWire)) && !folders.contains(listed(QStringLiteral("Ablage"))),
                 qPrintable(folders.join(", ")));
        QCOMPARE(serverCount(user, renamedWire), 1);
        QCOMPARE(count(folder), 1);
        QCOMPARE(count(inbox), inInbox - 1);
        QVERIFY(receive(account));
        QCOMPARE(count(folder), 1);
        QCOMPARE(mailApi()->Folder(lunch), folder);

        // Starred later: the server copy in the renamed folder has the flag.
        QVERIFY(mailApi()->SetStar(lunch, true));
        QVERIFY(drainWorker());
        QVERIFY(core->store().imapOps(account).isEmpty());
        QCOMPARE(peek(user, {QStringLiteral("flagged"), named(renamedWire)}), QStringList{QStringLiteral("1")});
    }

    void mailImportedIntoARenamedFolderGoesUpOnce_data()
    {
        QTest::addColumn<bool>("whileGoingUp");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("renamedWire");
        QTest::newRow("renamed offline, before the queue runs") << false << QStringLiteral("Akten 2")
                                                                << QStringLiteral("Akten 2");
        QTest::newRow("renamed while the queue runs") << true << QStringLiteral("Akten 2") << QStringLiteral("Akten 2");
        QTest::newRow("renamed while the queue runs, beyond the basic plane")
            << true << QStringLiteral("Akten") + kCamera << QStringLiteral("Akten&2D3c9w-");
    }

    // Mail imported into a mirrored folder, and the folder renamed before the server took the mail: queued
    // after the mail, the rename reaches the server after it, so the mail goes to the folder under its old
    // name and is bound to it under the new one. The rename comes either offline, before the queue runs, or
    // while the queue runs (after it was read: the upload is paused before its first mail). Either way the
    // server's renamed folder holds the mail once, and a receive brings nothing twice.
    void mailImportedIntoARenamedFolderGoesUpOnce()
    {
        QFETCH(bool, whileGoingUp);
        QFETCH(QString, renamed);
        QFETCH(QString, renamedWire);
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int folder = IMailFolder::Instance()->Add(account, QStringLiteral("Akten"), MF_USER);
        QVERIFY(folder > 0);
        QVERIFY(drainWorker());
        QVERIFY(serverFolders(user).contains(listed(QStringLiteral("Akten"))));
        Singleton<IWork>::instance()->dropFinished();

        const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            files << dir.filePath(QStringLiteral("m%1.eml").arg(i));
            QFile f(files.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(MarrowTest::makeMail(QStringLiteral("Akte %1 %2").arg(i).arg(mark), "a@example.com",
                                         "b@example.com", QDateTime::currentDateTime().addDays(-i),
                                         QStringLiteral("text %1").arg(i)));
        }
        int port = 0;
        // However the case ends, no upload stays paused and nothing else gets paused.
        struct PauseOnce {
            PauseOnce(bool on, void* context) : context(on ? context : nullptr)
            {
                g_pausedUpload = -1;
                g_pauseNextUpload = on;
                if (on)
                    AddNotify(NOTIFY_WORK, pauseUpload, context);
            }
            ~PauseOnce()
            {
                g_pauseNextUpload = false;
                if (context)
                    DeleteNotify(pauseUpload, context);
                if (const QSharedPointer<WorkInfo> w = WorkInfoById(g_pausedUpload.load()))
                    w->paused = false;
            }
            void* context;
        } pauseOnce(whileGoingUp, this);
        if (!whileGoingUp)
            QVERIFY(setOnline(account, false, &port));
        QVERIFY(Singleton<IWork>::instance()->startImport(files, folder) > 0);
        if (whileGoingUp) {
            // The queue was read, the upload waits before its first mail: the rename comes after the read.
            QTRY_VERIFY_WITH_TIMEOUT(g_pausedUpload.load() > 0, 120000);
            QVERIFY(IMailFolder::Instance()->Rename(folder, renamed));
            Singleton<IWork>::instance()->pauseOrKeepOn(g_pausedUpload.load());
            QVERIFY(Singleton<IWork>::instance()->waitForIdle(120000));
            QVERIFY(drainWorker());
        } else {
            QVERIFY(Singleton<IWork>::instance()->waitForIdle(120000));
            QVERIFY(drainWorker());
            QVERIFY(IMailFolder::Instance()->Rename(folder, renamed));
            QVERIFY(drainWorker());
            QCOMPARE(serverCount(user, QStringLiteral("Akten")), 0);
            QVERIFY(setOnline(account, true, &port));
            QVERIFY(receive(account));
        }
        QCOMPARE(count(folder), 3);
        QVERIFY(core->store().imapOps(account).isEmpty());
        const QStringList folders = serverFolders(user);
        QVERIFY2(folders.contains(listed(renamedWire)) && !folders.contains(listed(QStringLiteral("Akten"))),
                 qPrintable(folders.join(", ")));
        QCOMPARE(serverCount(user, renamedWire), 3);
        for (int i = 0; i < 3; ++i) {
            const int id = idOf(folder, QStringLiteral("Akte %1 %2").arg(i).arg(mark));
            QVERIFY(id > 0);
            QVERIFY(uidOf(id) > 0);
        }
        QVERIFY(receive(account));
        QCOMPARE(count(folder), 3);
        QCOMPARE(serverCount(user, renamedWire), 3);
        Singleton<IWork>::instance()->dropFinished();
    }
};

QTEST_GUILESS_MAIN(TestNames)
#include "tst_names.moc"
