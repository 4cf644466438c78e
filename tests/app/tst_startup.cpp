// Start-up decisions: soft version, command-line flags, report texts, and the hand-over request format.
#include "HandOverMessage.h"
#include "InstanceGuard.h"
#include "StartupRules.h"

#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void softVersion_data();
    void softVersion();
    void autoRun_data();
    void autoRun();
    void titleVersion();
    void reportTexts_data();
    void reportTexts();
    void handOverPath_data();
    void handOverPath();
    void handOverReader_data();
    void handOverReader();
    void handOverInPieces();
    void guardKeys();
};

// The rows show how softVersionFromBuild reads a build string: it keeps what stands before the
// last dot ("2.6.4.34975" gives "2.6.4", "3.1" gives "3", "2.6.4." gives "2.6.4"). A string with
// no dot, an empty prefix (".34975") or an empty string falls back to "2.5.0".
void TestStartup::softVersion_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("soft");
    QTest::newRow("built-in") << "2.6.4.34975" << "2.6.4";
    QTest::newRow("two parts") << "3.1" << "3";
    QTest::newRow("no dot") << "26434975" << "2.5.0";
    QTest::newRow("dot first") << ".34975" << "2.5.0";
    QTest::newRow("trailing dot") << "2.6.4." << "2.6.4";
    QTest::newRow("empty") << "" << "2.5.0";
}

void TestStartup::softVersion()
{
    QFETCH(QString, build);
    QFETCH(QString, soft);
    QCOMPARE(Startup::softVersionFromBuild(build), soft);
    // The no-argument call reads the program's own build string and must give the same "2.6.4" as
    // the "built-in" row, so it is checked again in every row.
    QCOMPARE(Startup::softVersionFromBuild(), QStringLiteral("2.6.4"));
}

// These rows show that -autoRun counts only as the sole argument and only in that exact case,
// while -restartfromcrash is detected on its own; neither treats a mail file path as a flag.
void TestStartup::autoRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<bool>("restart");
    QTest::newRow("none") << QStringList{} << false << false;
    QTest::newRow("sole -autoRun") << QStringList{"-autoRun"} << true << false;
    QTest::newRow("-autoRun and more") << QStringList{"-autoRun", "x.eml"} << false << false;
    QTest::newRow("after another") << QStringList{"x.eml", "-autoRun"} << false << false;
    QTest::newRow("other case") << QStringList{"-autorun"} << false << false;
    QTest::newRow("restart") << QStringList{"-restartfromcrash"} << false << true;
    QTest::newRow("a mail file") << QStringList{"/home/u/a.eml"} << false << false;
}

void TestStartup::autoRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, autoRun);
    QFETCH(bool, restart);
    QCOMPARE(Startup::isAutoRun(arguments), autoRun);
    QCOMPARE(Startup::isRestartFromCrash(arguments), restart);
}

void TestStartup::titleVersion()
{
    // titleVersionText drops the spaces and quotes from the title and appends "_" and the full
    // build. compileVersion turns ':' into '_' and prefixes "svn"; with no argument it uses the
    // dotted build "2.6.4.34975".
    QCOMPARE(Startup::titleVersionText(QStringLiteral("Zedo Mail \"Pro\"")), QStringLiteral("ZedoMailPro_2.6.4.34975"));
    QCOMPARE(Startup::compileVersion(QStringLiteral("2.6.4:34975")), QStringLiteral("svn2.6.4_34975"));
    QCOMPARE(Startup::compileVersion(), QStringLiteral("svn2.6.4.34975"));
}

void TestStartup::reportTexts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subject");
    // The subject is the title, the "svn" compile version and the start time as yyyyMMddhhmmss,
    // joined by dashes. A title ending in the mailbox word has that word replaced by "Mail".
    QTest::newRow("plain title") << "Zedo" << "Zedo-svn2.6.4.34975-20261214073005";
    QTest::newRow("mailbox word becomes Mail") << QString::fromUtf8("Zedo邮箱") << "ZedoMail-svn2.6.4.34975-20261214073005";
}

void TestStartup::reportTexts()
{
    QFETCH(QString, title);
    QFETCH(QString, subject);
    // A fixed start time keeps the texts reproducible: 2026-12-14 07:30:05 becomes
    // "20261214073005" in the subject and "2026-12-14 07:30:05" in the report.
    const QDateTime start(QDate(2026, 12, 14), QTime(7, 30, 5));
    QCOMPARE(Startup::crashReportSubject(title, start), subject);
    QCOMPARE(Startup::startRunTimeText(start), QStringLiteral("2026-12-14 07:30:05"));
    // The report has three labelled lines joined by CRLF, with no break after the last one.
    QCOMPARE(Startup::crashReportText(QStringLiteral("Dec 14 2026"), QStringLiteral("06:00:00"), start,
                                      QStringLiteral("Debian GNU/Linux 12 (bookworm)")),
             QStringLiteral("compiletime:  Dec 14 2026 06:00:00\r\nstarttime:  2026-12-14 07:30:05\r\n"
                            "OSVersion:  Debian GNU/Linux 12 (bookworm)"));
}

// The limit is counted in UTF-8 bytes, not characters: 519 bytes fit and 520 do not. So 173
// three-byte characters (519 bytes) fit, but 174 (522 bytes) do not.
void TestStartup::handOverPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fits");
    QTest::newRow("short") << "/home/u/a.eml" << true;
    QTest::newRow("519 bytes") << QString(519, QLatin1Char('a')) << true;
    QTest::newRow("520 bytes") << QString(520, QLatin1Char('a')) << false;
    // 173 characters of three UTF-8 bytes each: 519 bytes.
    QTest::newRow("519 bytes of CJK") << QString(173, QChar(0x90AE)) << true;
    QTest::newRow("522 bytes of CJK") << QString(174, QChar(0x90AE)) << false;
}

void TestStartup::handOverPath()
{
    QFETCH(QString, path);
    QFETCH(bool, fits);
    QCOMPARE(HandOver::pathFits(path), fits);
    // encodePath returns an empty array for a path that does not fit, so emptiness must equal
    // !fits. A fitting request is read back through Reader to prove the round trip.
    const QByteArray request = HandOver::encodePath(path);
    QCOMPARE(request.isEmpty(), !fits);
    if (fits) {
        HandOver::Reader reader;
        QCOMPARE(reader.feed(request), HandOver::Reader::Path);
        QCOMPARE(reader.path(), path);
    }
}

// Each request is "__TARVIK__", an event name and a newline; EMLPATH is followed by the UTF-8 path
// and a NUL. A partial request gives NeedMore. An unknown event, a header that never ends, bytes
// after a complete request, or a 520-byte path give Invalid.
void TestStartup::handOverReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("path");
    QTest::newRow("show") << QByteArray("__TARVIK__SHOWEVENT\n") << int(HandOver::Reader::Show) << "";
    // The explicit length is needed because the char* constructor stops at the NUL: 18 header
    // bytes, 8 path bytes and the NUL make 27.
    QTest::newRow("path") << QByteArray("__TARVIK__EMLPATH\n/a b.eml\0", 27) << int(HandOver::Reader::Path) << "/a b.eml";
    QTest::newRow("path without its NUL yet") << QByteArray("__TARVIK__EMLPATH\n/a") << int(HandOver::Reader::NeedMore) << "";
    QTest::newRow("unknown event") << QByteArray("__TARVIK__QUIT\n") << int(HandOver::Reader::Invalid) << "";
    // 100 bytes with no newline are refused outright rather than waited on, which bounds what the
    // reader buffers.
    QTest::newRow("endless header") << QByteArray(100, 'x') << int(HandOver::Reader::Invalid) << "";
    QTest::newRow("trailing bytes") << QByteArray("__TARVIK__SHOWEVENT\nmore") << int(HandOver::Reader::Invalid) << "";
    QTest::newRow("519-byte path") << QByteArray("__TARVIK__EMLPATH\n") + QByteArray(519, 'p') + QByteArray(1, '\0')
                                   << int(HandOver::Reader::Path) << QString(519, QLatin1Char('p'));
    QTest::newRow("520-byte path refused") << QByteArray("__TARVIK__EMLPATH\n") + QByteArray(520, 'p') + QByteArray(1, '\0')
                                           << int(HandOver::Reader::Invalid) << "";
}

void TestStartup::handOverReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    QFETCH(QString, path);
    HandOver::Reader reader;
    QCOMPARE(int(reader.feed(bytes)), state);
    // path() stays empty for every state except Path, so a refused or partial request leaves no
    // half-read path behind.
    QCOMPARE(reader.path(), path);
}

// Fed one byte at a time, including cuts inside the multi-byte characters, every prefix reports
// NeedMore. Only the final NUL completes the request, and the path then decodes whole.
void TestStartup::handOverInPieces()
{
    const QByteArray request = HandOver::encodePath(QStringLiteral("/tmp/邮件.eml"));
    HandOver::Reader reader;
    for (int i = 0; i < request.size() - 1; ++i)
        QCOMPARE(reader.feed(request.mid(i, 1)), HandOver::Reader::NeedMore);
    QCOMPARE(reader.feed(request.right(1)), HandOver::Reader::Path);
    QCOMPARE(reader.path(), QStringLiteral("/tmp/邮件.eml"));
}

// guardKey appends "__TARVIK__onlyinstance" to the program folder. The guard's paths depend on
// both the program folder and the data root: the same pair gives the same paths, and changing
// either gives another server path.
void TestStartup::guardKeys()
{
    QCOMPARE(InstanceGuard::guardKey(QStringLiteral("/opt/zedo")), QStringLiteral("/opt/zedo__TARVIK__onlyinstance"));
    // Two program folders, or two data roots, get their own guard and socket.
    InstanceGuard a(QStringLiteral("/opt/zedo"), QStringLiteral("/tmp/root1"));
    InstanceGuard b(QStringLiteral("/opt/zedo2"), QStringLiteral("/tmp/root1"));
    InstanceGuard c(QStringLiteral("/opt/zedo"), QStringLiteral("/tmp/root2"));
    InstanceGuard a2(QStringLiteral("/opt/zedo"), QStringLiteral("/tmp/root1"));
    QVERIFY(a.serverPath() != b.serverPath());
    QVERIFY(a.serverPath() != c.serverPath());
    QVERIFY(a.lockFilePath() != b.lockFilePath());
    QCOMPARE(a.serverPath(), a2.serverPath());
    QCOMPARE(a.lockFilePath(), a2.lockFilePath());
    // The socket lies where only this user can reach it, and fits a socket address.
    QVERIFY(QFile::encodeName(a.serverPath()).size() < 108);
}

// A GUI-less main is enough because every check here is on plain strings and bytes.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
