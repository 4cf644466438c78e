// Ending the program from outside: SIGTERM (the session, `kill`) and SIGINT (Ctrl+C in a terminal) shut
// it down in order, also while the first-account dialog waits; the store is closed cleanly and a second
// start works on it.
#include "ZedoProcess.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MarrowTypes.h"
#include "tessel/AppPaths.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ZedoProcess;

namespace {
const QByteArray kReady = "log module configure OK";

// The subjects of the drafts in a data root's store, read by the engine in this process.
QStringList draftSubjects(const QString& home)
{
    qputenv("ZEDO_HOME", QFile::encodeName(home));
    ResetDataRootForTests();
    QStringList subjects;
    if (StartupMarrowEnv()) {
        MarrowCore* core = MarrowCore::get();
        for (const MailAccount& a : core->accounts())
            for (int id : core->viewIds(core->systemFolder(a.id, MF_DRAFTS)))
                subjects << core->mail(id).subject;
        ShutdownMarrowEnv();
    }
    qunsetenv("ZEDO_HOME");
    ResetDataRootForTests();
    return subjects;
}
}

class TestShutdown : public QObject {
    Q_OBJECT
private slots:
    void signalEndsInOrder_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalEndsInOrder()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir tmp;
        const QString home = tmp.filePath(QStringLiteral("home"));
        QProcess p;
        start(p, home);
        QElapsedTimer t;
        t.start();
        while (countInLog(home, kReady) == 0 && p.state() != QProcess::NotRunning && t.elapsed() < 60000)
            QTest::qWait(50);
        QVERIFY2(countInLog(home, kReady) > 0, mainLog(home).right(2000).constData());
        ::kill(pid_t(p.processId()), signalNumber);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);   // not killed by the signal
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(countInLog(home, "orderly shut-down requested") > 0);
        // Nobody holds the data root any more: the next start goes through.
        QProcess again;
        start(again, home);
        t.restart();
        while (countInLog(home, kReady) < 2 && again.state() != QProcess::NotRunning && t.elapsed() < 60000)
            QTest::qWait(50);
        QCOMPARE(countInLog(home, kReady), 2);
        ::kill(pid_t(again.processId()), SIGTERM);
        QVERIFY(again.waitForFinished(30000));
        QCOMPARE(again.exitCode(), 0);
    }

    // What the person was writing survives the signal: the open composer is saved as a draft first.
    void signalKeepsComposerText_data() { signalEndsInOrder_data(); }
    void signalKeepsComposerText()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir tmp;
        const QString home = tmp.filePath(QStringLiteral("home"));
        QProcess p;
        // The desktop hands the program a mailto link: a composer opens, filled from it.
        start(p, home, {QStringLiteral("mailto:bob@example.com?subject=Plan%20for%20Monday&body=Half%20written")});
        // The command line is handled after the ready line: the wait is for the composer it opened.
        const QByteArray opened = "open request: a composer opened from the mailto link";
        QElapsedTimer t;
        t.start();
        while (countInLog(home, opened) == 0 && p.state() != QProcess::NotRunning && t.elapsed() < 120000)
            QTest::qWait(50);
        QVERIFY2(countInLog(home, opened) > 0, mainLog(home).right(2000).constData());
        ::kill(pid_t(p.processId()), signalNumber);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(countInLog(home, "saved as drafts") > 0, mainLog(home).right(3000).constData());
        QCOMPARE(draftSubjects(home), QStringList{QStringLiteral("Plan for Monday")});
    }

    // Source views hold whole mails: what a killed run left in the private folder is gone once the
    // next run started, and what a run made is gone after it ended.
    void sourceViewLeftoversGo()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath(QStringLiteral("home"));
        const QString folder = home + QStringLiteral("/tmp/source");
        QVERIFY(QDir().mkpath(folder));
        QFile left(folder + QStringLiteral("/mail-abc123.txt"));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("From: someone\r\n\r\nsecret\r\n");
        left.close();
        QProcess p;
        start(p, home);
        QElapsedTimer t;
        t.start();
        while (countInLog(home, kReady) == 0 && p.state() != QProcess::NotRunning && t.elapsed() < 60000)
            QTest::qWait(50);
        QVERIFY2(countInLog(home, kReady) > 0, mainLog(home).right(2000).constData());
        QVERIFY(!left.exists());
        QVERIFY(countInLog(home, "removed 1 source-view files left by an earlier run") > 0);
        QFile made(folder + QStringLiteral("/mail-def456.txt"));   // as a reading pane would leave it
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(!made.exists());
    }

    // The start-up's boxes run their own event loops: the one that says the file in the older store's place
    // is not a store of the older version, and the first start's new-account dialog. A signal while one is
    // open ends the program as it does later on (exit code 0); the main window never opens.
    void signalWhileStartupBoxIsOpen_data()
    {
        QTest::addColumn<bool>("olderStoreBox");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("older store box, SIGTERM") << true << int(SIGTERM);
        QTest::newRow("older store box, SIGINT") << true << int(SIGINT);
        QTest::newRow("new-account dialog, SIGTERM") << false << int(SIGTERM);
        QTest::newRow("new-account dialog, SIGINT") << false << int(SIGINT);
    }
    void signalWhileStartupBoxIsOpen()
    {
        QFETCH(bool, olderStoreBox);
        QFETCH(int, signalNumber);
        QTemporaryDir tmp;
        const QString home = tmp.filePath(QStringLiteral("home"));
        QFile notAStore(home + QStringLiteral("/mailDb.fdb"));
        QByteArray bytes("SQLite format 3\0", 16);
        bytes.append(QByteArray(4096, '\0'));
        if (olderStoreBox) {
            QVERIFY(seedAccount(home));
            QVERIFY(notAStore.open(QIODevice::WriteOnly));
            notAStore.write(bytes);
            notAStore.close();
        }
        QProcess p;
        startWithoutSeeding(p, home);
        const QByteArray boxShown = olderStoreBox ? "the user is told" : "the new-account dialog runs";
        QElapsedTimer t;
        t.start();
        while (countInLog(home, boxShown) == 0 && p.state() != QProcess::NotRunning && t.elapsed() < 60000)
            QTest::qWait(50);
        QVERIFY2(countInLog(home, boxShown) > 0, mainLog(home).right(2000).constData());
        ::kill(pid_t(p.processId()), signalNumber);
        const bool ended = p.waitForFinished(30000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        QVERIFY2(ended, mainLog(home).right(2000).constData());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(countInLog(home, "received: shutting down") > 0);
        QCOMPARE(countInLog(home, "before MainWindow::instance()"), 0);
        // The file is kept as it was.
        if (olderStoreBox)
            QCOMPARE(QFileInfo(notAStore.fileName()).size(), qint64(bytes.size()));
    }

    void signalDuringFirstAccountDialog()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath(QStringLiteral("home"));
        QProcess p;
        startWithoutSeeding(p, home);
        QElapsedTimer t;
        t.start();
        while (countInLog(home, "the new-account dialog runs") == 0 && p.state() != QProcess::NotRunning
               && t.elapsed() < 60000)
            QTest::qWait(50);
        QVERIFY(countInLog(home, "the new-account dialog runs") > 0);
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY(countInLog(home, "signal 15 received") > 0);
    }
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
