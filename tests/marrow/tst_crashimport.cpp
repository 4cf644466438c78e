// An import killed with SIGKILL part-way: the next start leaves no message file without its mail, and the
// same import run again stores each mail exactly once.
#include "MarrowTestEnv.h"

#include "marrow/CFTSStorage.h"
#include "marrow/IWork.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MessageFiles.h"
#include "tessel/Singleton.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <signal.h>

using namespace MarrowTest;

class TestCrashImport : public QObject {
    Q_OBJECT

    static bool startEngine(const QString& home)
    {
        qputenv("ZEDO_HOME", home.toUtf8());
        ResetDataRootForTests();
        return StartupMarrowEnv();
    }
    static QStringList messageFiles(const QString& home)
    {
        QStringList out;
        QDirIterator it(home + QStringLiteral("/marrow/mails"), {QStringLiteral("*.eml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }

    // The end of the engine's logs, for a failure's message.
    static QString logTail(const QString& home)
    {
        QString out;
        for (const QString& name : {QStringLiteral("main.log"), QStringLiteral("mail_log.log")}) {
            QFile f(home + QStringLiteral("/log/") + name);
            if (f.open(QIODevice::ReadOnly))
                out += name + QStringLiteral(":\n") + QString::fromUtf8(f.readAll().right(4000)) + QLatin1Char('\n');
        }
        return out;
    }

private slots:
    void killedImportLeavesNoOrphansAndNoDuplicates()
    {
        const int total = 3000;
        QTemporaryDir source;
        QTemporaryDir home;
        const QDateTime when(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < total; ++i) {
            QFile f(source.filePath(QStringLiteral("%1.eml").arg(i, 5, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(makeMail(QStringLiteral("Mail number %1").arg(i), QStringLiteral("a@example.com"),
                             QStringLiteral("me@example.com"), when.addSecs(i), QString(200, QLatin1Char('x'))));
        }
        // Yesterday's twin: a mail of the same Message-ID but other bytes is not a duplicate.
        QVERIFY(startEngine(home.path()));
        MailAccount me;
        me.address = QStringLiteral("me@example.com");
        me.password = QStringLiteral("secret");
        const int account = AccountMgr::Instance()->addAccountUnchecked(me);
        const int inbox = IMailFolder::Instance()->inboxID(account);
        QVERIFY(inbox > 0);
        QByteArray twin = MessageFiles::read(source.filePath(QStringLiteral("00007.eml")));
        twin.replace("Subject:", "X-Edited: yes\r\nSubject:");
        QVERIFY(MarrowCore::get()->storeMessage(inbox, twin, 0, nullptr) > 0);
        ShutdownMarrowEnv();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDO_HOME"), home.path());
        // The child waits between its first batch's files and their rows, so the kill surely falls there.
        env.insert(QStringLiteral("ZEDO_TEST_PAUSE_BEFORE_ROWS"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Its output is read as it comes: a child that fills a pipe nobody empties would wait for ever.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(MARROW_IMPORT_CHILD),
                    {home.path(), QString::number(inbox), source.path()});
        QVERIFY(child.waitForStarted());
        // Killed as soon as the first message files of a batch are on disk, before the batch is committed.
        // waitForFinished keeps the child's state true: a child that ended is seen as ended.
        QByteArray output;
        QElapsedTimer t;
        t.start();
        while (messageFiles(home.path()).size() < 2 && t.elapsed() < 240000) {
            child.waitForFinished(10);
            output += child.readAll();
            if (child.state() != QProcess::Running)
                break;
        }
        output += child.readAll();
        const auto report = [&](const QString& what) {
            return QStringLiteral("%1 after %2 ms: %3\n%4")
                .arg(what)
                .arg(t.elapsed())
                .arg(QString::fromLocal8Bit(output), logTail(home.path()));
        };
        QVERIFY2(child.state() == QProcess::Running,
                 qPrintable(report(QStringLiteral("the import ended (exit %1) before its first files").arg(child.exitCode()))));
        QVERIFY2(messageFiles(home.path()).size() >= 2, qPrintable(report(QStringLiteral("no message file"))));
        ::kill(pid_t(child.processId()), SIGKILL);
        // A process waiting for the disk ends only when its write returns: on a busy disk, that takes a while.
        QVERIFY(child.waitForFinished(120000));
        const int filesLeft = messageFiles(home.path()).size();

        QVERIFY(startEngine(home.path()));
        MarrowCore* core = MarrowCore::get();
        const int before = core->viewIds(inbox).size();
        // The kill came in the middle of a batch: files were there that no committed mail owned.
        QVERIFY2(filesLeft > before, qPrintable(QStringLiteral("%1 files, %2 mails").arg(filesLeft).arg(before)));
        QCOMPARE(messageFiles(home.path()).size(), before);
        for (const QString& file : messageFiles(home.path()))
            QVERIFY2(core->hasMail(QFileInfo(file).completeBaseName().toInt()), qPrintable(file + " has no mail"));

        QStringList files;
        for (const QString& name : QDir(source.path()).entryList(QDir::Files, QDir::Name))
            files << source.filePath(name);
        QVERIFY(Singleton<IWork>::instance()->startImport(files, inbox) > 0);
        QVERIFY(Singleton<IWork>::instance()->waitForIdle(300000));
        const QVector<int> ids = core->viewIds(inbox);
        QCOMPARE(ids.size(), total + 1);
        QSet<QString> subjects;
        for (int id : ids)
            subjects.insert(core->mail(id).subject + (core->rawMessage(id).contains("X-Edited") ? "*" : ""));
        QCOMPARE(subjects.size(), total + 1);
        QCOMPARE(messageFiles(home.path()).size(), total + 1);
        // Words reach the word index after their mail's commit: mails the kill left without words get them
        // from the catch-up, and no words belong to a mail that is not there.
        // The engine started the catch-up itself.
        CFTSStorage* fts = Singleton<CFTSStorage>::instance();
        QTRY_VERIFY_WITH_TIMEOUT(!fts->isRunning(), 240000);
        QCOMPARE(core->store().mailsWithoutText().rows, QVector<int>());
        QSet<int> stored;
        for (int id : core->viewIds(inbox))
            stored.insert(id);
        QCOMPARE(core->store().words().indexedMails() - stored, QSet<int>());
        ShutdownMarrowEnv();
    }
};

QTEST_GUILESS_MAIN(TestCrashImport)
#include "tst_crashimport.moc"
