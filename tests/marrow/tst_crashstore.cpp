// One mail stored alone (a receive, a draft) by a process killed with SIGKILL between its file and its row,
// or between its row and the removal of its record: the next start removes a file no row names and keeps
// one a row names, and tells nothing either way.
#include "MarrowTestEnv.h"

#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MessageFiles.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <signal.h>

using namespace MarrowTest;

class TestCrashStore : public QObject {
    Q_OBJECT

    // id -> bytes of every message file of the store
    static QHash<int, QByteArray> messageFiles(const QString& home)
    {
        QHash<int, QByteArray> out;
        QDirIterator it(home + QStringLiteral("/marrow/mails"), {QStringLiteral("*.eml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out.insert(QFileInfo(path).completeBaseName().toInt(), MessageFiles::read(path));
        }
        return out;
    }
    // The records that name a mail: a head line, a count above 0, the ids, an end line. A record of a mail
    // stored alone is written over in place and, once its row committed, names none (its count is 0).
    static QStringList records(const QString& home)
    {
        QStringList naming;
        const QDir dir(home + QStringLiteral("/marrow/batches"));
        for (const QString& name : dir.entryList({QStringLiteral("*.batch")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> lines = f.readAll().split('\n');
            if (lines.size() >= 2 && lines.at(1).toLongLong() > 0)
                naming << name;
        }
        return naming;
    }

private slots:
    void killedSingleStore_data()
    {
        QTest::addColumn<QString>("pauseAt");   // where the child waits to be killed; empty: it runs to its end
        QTest::addColumn<bool>("rowCommitted");
        QTest::newRow("killed between its file and its row") << QStringLiteral("before-row") << false;
        QTest::newRow("killed between its row and its record's removal") << QStringLiteral("after-row") << true;
        QTest::newRow("not killed") << QString() << true;
    }
    void killedSingleStore()
    {
        QFETCH(QString, pauseAt);
        QFETCH(bool, rowCommitted);
        std::unique_ptr<Env> env;
        int account = -1;
        int inbox = -1;
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        const QString home = env->path();
        QVERIFY(messageFiles(home).isEmpty());
        ShutdownMarrowEnv();
        const QByteArray raw = makeMail(QStringLiteral("Received alone"), QStringLiteral("a@example.com"),
                                        QStringLiteral("me@example.com"),
                                        QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC), QString(300, QLatin1Char('x')));
        QTemporaryDir source;
        const QString message = source.filePath(QStringLiteral("one.eml"));
        QVERIFY(MessageFiles::writeAtomically(message, raw, false, nullptr));

        QProcess child;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("ZEDO_HOME"), home);
        if (!pauseAt.isEmpty())
            pe.insert(QStringLiteral("ZEDO_TEST_PAUSE_STORE"), pauseAt);
        child.setProcessEnvironment(pe);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(MARROW_STORE_CHILD), {home, QString::number(inbox), message});
        QVERIFY(child.waitForStarted());
        const QByteArray mark = pauseAt.isEmpty() ? QByteArray("stored ") : ("paused-" + pauseAt.toLatin1());
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains(mark) && child.state() == QProcess::Running && t.elapsed() < 240000) {
            child.waitForReadyRead(1000);
            out += child.readAll();
        }
        out += child.readAll();
        QVERIFY2(out.contains(mark), out.constData());
        if (pauseAt.isEmpty()) {
            QVERIFY(child.waitForFinished(120000));
            QCOMPARE(child.exitCode(), 0);
        } else {
            QVERIFY2(child.state() == QProcess::Running, out.constData());
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(120000));
        }
        // The mail's file is there by its final name, whatever the kill cut off.
        const QHash<int, QByteArray> left = messageFiles(home);
        QCOMPARE(left.size(), 1);
        const int id = left.keys().first();
        QCOMPARE(left.value(id), raw);
        // A killed store left its record; a finished one removed it.
        QCOMPARE(records(home).size(), pauseAt.isEmpty() ? 0 : 1);

        for (int start = 0; start < 2; ++start) {
            env->restart();
            QVERIFY(env->started);
            MarrowCore* core = MarrowCore::get();
            QCOMPARE(core->hasMail(id), rowCommitted);
            QCOMPARE(core->viewIds(inbox).size(), rowCommitted ? 1 : 0);
            QCOMPARE(messageFiles(home).keys(), rowCommitted ? QList<int>{id} : QList<int>{});
            if (rowCommitted)
                QCOMPARE(core->rawMessage(id), raw);
            // Nothing to tell: no file kept without its mail, at this start or the next.
            QCOMPARE(core->storeDamage().filesKept, 0);
            QVERIFY(!core->storeDamage().damaged());
            QVERIFY(records(home).isEmpty());
        }
        // A mail stored after the start leaves no record behind.
        const int next = MarrowCore::get()->storeMessage(inbox, raw, 0, nullptr);
        QVERIFY(next > 0);
        QCOMPARE(MarrowCore::get()->rawMessage(next), raw);
        QVERIFY(records(home).isEmpty());
        ShutdownMarrowEnv();
    }
};

QTEST_GUILESS_MAIN(TestCrashStore)
#include "tst_crashstore.moc"
