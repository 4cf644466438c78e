// What the tests read from the servers' folders: only mails the SMTP sinks have finished writing, each
// with its envelope, and the same per-run folder the fixture script chose.
#include "TestServers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Every body built by mail() carries this marker, and the store is searched for it, so a finished
// file without it counts as someone else's mail and is not returned.
const QByteArray kMarker = "marker-8c1f2e";

// Creates the parent folders first, so names such as "new/…" or "tmp/…" land in subfolders of the
// store; returns false if the folders, the open or the write fail.
bool put(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    // A short write counts as a failure too, so a half-written fixture file cannot pass for a
    // finished mail.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The result always begins with "Subject: ", 9 bytes, and the subject runs to the first CR;
// onlyFinishedMails reads it back by exactly that rule.
QByteArray mail(const QByteArray& subject) { return "Subject: " + subject + "\r\n\r\nbody " + kMarker + "\r\n"; }

// The JSON written beside an .eml, with one recipient, so a test can check which rcptTos the
// reader took from it.
QByteArray envelope(const char* rcpt)
{
    return QByteArray("{\"mail_from\": \"zoe@example.com\", \"rcpt_tos\": [\"") + rcpt + "\"], \"login\": \"alice\"}";
}

} // namespace

// Each row lays out one moment of a sink's folder, reads it through TestServers, and compares the
// subjects found, their order and the first envelope.
class SinkStoreTest : public QObject {
    Q_OBJECT

private slots:
    // file name -> content, as the sink left them at one moment; the subjects found, in order.
    void onlyFinishedMails_data()
    {
        // names and contents pair up by index; firstRcpt is compared only when something was
        // found.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("contents");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QStringList>("firstRcpt");

        QTest::newRow("a finished mail and its envelope")
            << QStringList{"0001.json", "0001.eml"} << QList<QByteArray>{envelope("bruno@example.net"), mail("one")}
            << QStringList{"one"} << QStringList{"bruno@example.net"};
        QTest::newRow("a mail still being written")
            << QStringList{"0001.eml.tmp", "0001.json.tmp"} << QList<QByteArray>{mail("half"), envelope("x@example.net")}
            << QStringList{} << QStringList{};
        // An envelope alone is not a mail: its .eml is still a .tmp, so nothing may be found.
        QTest::newRow("the envelope renamed, the mail not yet")
            << QStringList{"0001.json", "0001.eml.tmp"} << QList<QByteArray>{envelope("x@example.net"), mail("half")}
            << QStringList{} << QStringList{};
        QTest::newRow("a finished mail beside one being written")
            << QStringList{"0001.json", "0001.eml", "0002.eml.tmp"}
            << QList<QByteArray>{envelope("carol@example.net"), mail("done"), mail("half")} << QStringList{"done"}
            << QStringList{"carol@example.net"};
        // Written 0002 first, yet expected in file-number order, so firstRcpt is the recipient
        // from 0001.json.
        QTest::newRow("in the order the sink took them")
            << QStringList{"0002.json", "0002.eml", "0001.json", "0001.eml"}
            << QList<QByteArray>{envelope("b@example.net"), mail("second"), envelope("a@example.net"), mail("first")}
            << QStringList{"first", "second"} << QStringList{"a@example.net"};
        // The body lacks kMarker, so a complete pair is still skipped.
        QTest::newRow("another test's mail")
            << QStringList{"0001.json", "0001.eml"} << QList<QByteArray>{envelope("x@example.net"), "Subject: other\r\n\r\n"}
            << QStringList{} << QStringList{};
        // A Maildir file has no envelope; found is not empty here, so its rcptTos must be an empty
        // list.
        QTest::newRow("the plain sink's Maildir, delivered")
            << QStringList{"new/1700000000.M1P2.sink"} << QList<QByteArray>{mail("maildir")} << QStringList{"maildir"}
            << QStringList{};
        QTest::newRow("the plain sink's Maildir, being written")
            << QStringList{"tmp/1700000000.M1P2.sink"} << QList<QByteArray>{mail("maildir")} << QStringList{}
            << QStringList{};
    }
    void onlyFinishedMails()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, contents);
        QFETCH(QStringList, subjects);
        QFETCH(QStringList, firstRcpt);
        QTemporaryDir store;
        QVERIFY(store.isValid());
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(put(store.filePath(names.at(i)), contents.at(i)));

        // Both readers get the same marker, and row 92 checks that sinkPath agrees with
        // sinkMessages.
        const QList<SinkMessage> found = TestServers::sinkMessages(store.path(), kMarker);
        QStringList got;
        for (const SinkMessage& m : found)
            got << QString::fromLatin1(m.raw.mid(9, m.raw.indexOf('\r') - 9));
        QCOMPARE(got, subjects);
        // first() on an empty list is undefined, hence the guard.
        if (!found.isEmpty())
            QCOMPARE(found.first().rcptTos, firstRcpt);
        // sinkPath must be empty exactly when no subject is expected.
        QCOMPARE(TestServers::sinkPath(store.path(), QString::fromLatin1(kMarker)).isEmpty(), subjects.isEmpty());
    }

    // The fixture script and the test find one folder for one ctest run: both name it after their parent.
    void runFolderAsTheFixtureNamesIt()
    {
        // The same pid goes to the script and to runFolder, so both must derive the same name from
        // it.
        const qint64 pid = QCoreApplication::applicationPid();
        QProcess script;
        script.start(QStringLiteral("bash"),
                     {qEnvironmentVariable("MARROW_NET_SH"), QStringLiteral("run-folder"), QString::number(pid)});
        // Capped at 60 s, so a hanging script fails the test instead of blocking the run.
        QVERIFY(script.waitForFinished(60000));
        QCOMPARE(script.exitCode(), 0);
        const QString name = TestServers::runFolder(pid);
        QVERIFY(name.startsWith(QStringLiteral("run-%1-").arg(pid)));
        QCOMPARE(QString::fromLatin1(script.readAllStandardOutput()).trimmed(), name);
        // A different pid must give a different name, so the folder does depend on the pid passed
        // in.
        QVERIFY(TestServers::runFolder(1) != name);
    }
};

QTEST_GUILESS_MAIN(SinkStoreTest)
#include "tst_sinkstore.moc"
