// The update thread driven by scripted answers and a recorded clock, the start-up check, emptying the
// update folder, and the update prompt's texts.
#include "UpdateThread.h"
#include "UpdateTipsDlg.h"
#include "../shared/BusRecord.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"
#include "update/CNewVersion.h"
#include "update/Update.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// One recorded update notification. name and desc are filled only when the event's payload carries
// VersionTexts.
struct BusEvent {
    int event = 0;
    QString name;
    QString desc;
};
// Raised on the update thread.
EngineTest::BusRecord<BusEvent> g_events;

// This callback is registered for NOTIFY_UPDATE. It copies each event into g_events, which the
// tests read only after the thread has finished. busPayloadAs yields null for events without
// version texts, so those are stored with empty name and desc.
void recordUpdateEvent(int event, void* data, void*)
{
    BusEvent e{event, QString(), QString()};
    if (const VersionTexts* texts = busPayloadAs<VersionTexts>(event, data)) {
        e.name = texts->versionName;
        e.desc = texts->versionDesc;
    }
    g_events.add(e);
}

// Builds a version-check reply. number is compared with the scripted current build "34975", so
// 40000 is newer and 34975 is the same build. level is the upgrade level: 0 is a notice, 1
// recommended, 2 forced, as the pending-update rows show.
std::string answer(int level, long number, const char* name = "Zedo 2.7", long long size = 1000)
{
    return QStringLiteral("{\"code\":\"S_OK\",\"summary\":\"s\",\"var\":{\"haveNewVersion\":1,\"latestVersionNo\":%1,"
                          "\"fileSize\":%2,\"upgradeLevel\":%3,\"latestVersionName\":\"%4\",\"url\":\"http://127.0.0.1/x\","
                          "\"desc\":\"fixes\"}}")
        .arg(number)
        .arg(size)
        .arg(level)
        .arg(QString::fromLatin1(name))
        .toStdString();
}

// Calls whose answers come from a script; every wait is recorded instead of slept.
struct Script {
    // Answers are consumed in order. An empty string, or running out of answers, makes
    // checkVersion return nullptr like a failed request.
    QList<std::string> answers;   // "" = the request failed
    // Download results are consumed in order; 0 is success, and -1 is returned once the list runs
    // out.
    QList<int> downloads;         // results of successive downloads
    bool downloaded = false;
    // Each wait the thread asks for is recorded in milliseconds instead of slept, so a schedule of
    // minutes or hours runs at once and can be compared.
    QList<int> waits;
    int downloadCalls = 0;
    int checks = 0;

    // The lambdas capture this, so the Script must outlive any thread using its calls. Each test
    // declares it before the thread and waits for the thread to finish.
    UpdateCalls calls()
    {
        UpdateCalls c;
        c.checkVersion = [this]() -> CNewVersion* {
            ++checks;
            if (answers.isEmpty())
                return nullptr;
            const std::string text = answers.takeFirst();
            return text.empty() ? nullptr : new CNewVersion(text);
        };
        c.download = [this] {
            ++downloadCalls;
            return downloads.isEmpty() ? -1 : downloads.takeFirst();
        };
        c.isDownloaded = [this](const std::string&) { return downloaded; };
        // With the current build fixed at "34975", the answers' version numbers decide whether a
        // version is newer or the same.
        c.currentVersionNo = [] { return std::string("34975"); };
        c.wait = [this](int ms) { waits << ms; };
        return c;
    }
};

SettingsSingleton* settings()
{
    return Singleton<SettingsSingleton>::instance();
}

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void retriesEveryMinuteUntilAnswered();
    void noticeRaisesTips();
    void recommendedDownloadsAndStores();
    void failedDownloadsLeaveNothing();
    void alreadyDownloadedNoticeAsksAgainLater();
    void stopWakesTheWait();
    void pendingUpdate_data();
    void pendingUpdate();
    void clearDirectoryEmptiesNestedFolders();
    void clearDirectoryMissing();
    void cleanAfterInstall_data();
    void cleanAfterInstall();
    void tipsTexts_data();
    void tipsTexts();
    void versionDesc_data();
    void versionDesc();
    void forcedCountdown();
    void declineButtons();

private:
    QTemporaryDir m_home;
};

// Points the data root at a temporary home before anything reads it, and subscribes the recorder
// before any update thread raises events.
void TestUpdate::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("ZEDO_HOME", m_home.path().toUtf8());
    ResetDataRootForTests();
    AddNotify(NOTIFY_UPDATE, recordUpdateEvent, nullptr);
}

void TestUpdate::cleanupTestCase()
{
    DeleteNotify(recordUpdateEvent, nullptr);
}

// Runs before every test: it drops the previous test's events and resets the stored answer to
// "false", so no pending update leaks between tests.
void TestUpdate::init()
{
    g_events.clear();
    settings()->setValue(QStringLiteral("respond"), QStringLiteral("false"));
}

// Two failed checks and then an answered one give three checks and two one-minute waits. After the
// answered check the thread finishes without another wait, with the interval switched to
// kAnsweredInterval.
void TestUpdate::retriesEveryMinuteUntilAnswered()
{
    Script script;
    script.answers = {"", "", answer(0, 40000)};
    UpdateThread thread(script.calls());
    thread.start();
    QVERIFY(thread.wait(20000));
    QCOMPARE(script.checks, 3);
    // The first check runs at once, the failed ones are repeated a minute later.
    QCOMPARE(script.waits, (QList<int>{60000, 60000}));
    QCOMPARE(thread.interval(), int(UpdateThread::kAnsweredInterval));
    QVERIFY(thread.isStopped());
}

// A notice-level answer raises only EV_UPDATE_TIPS with the version's name and description, and
// never starts a download.
void TestUpdate::noticeRaisesTips()
{
    Script script;
    script.answers = {answer(0, 40000, "Zedo 2.8")};
    UpdateThread thread(script.calls());
    thread.start();
    QVERIFY(thread.wait(20000));
    QCOMPARE(g_events.size(), 1);
    QCOMPARE(g_events.first().event, int(EV_UPDATE_TIPS));
    QCOMPARE(g_events.first().name, QStringLiteral("Zedo 2.8"));
    QCOMPARE(g_events.first().desc, QStringLiteral("fixes"));
    QCOMPARE(script.downloadCalls, 0);
}

// At the recommended level a failed download is retried: -1, -1, 0 means three calls. Success
// raises EV_UPDATE_DOWNLOADED and stores the raw answer text in "respond" for the next start's
// pending check.
void TestUpdate::recommendedDownloadsAndStores()
{
    Script script;
    const std::string text = answer(1, 40000);
    script.answers = {text};
    script.downloads = {-1, -1, 0};
    UpdateThread thread(script.calls());
    thread.start();
    QVERIFY(thread.wait(20000));
    QCOMPARE(script.downloadCalls, 3);
    QCOMPARE(g_events.size(), 1);
    QCOMPARE(g_events.first().event, int(EV_UPDATE_DOWNLOADED));
    QCOMPARE(settings()->getValue(QStringLiteral("respond")).toString(), QString::fromStdString(text));
}

// Three failures end the attempts even though a fourth download would succeed. No event is raised
// and "respond" keeps "false", so the next start finds nothing pending.
void TestUpdate::failedDownloadsLeaveNothing()
{
    Script script;
    script.answers = {answer(2, 40000)};
    script.downloads = {-1, -1, -1, 0};
    UpdateThread thread(script.calls());
    thread.start();
    QVERIFY(thread.wait(20000));
    QCOMPARE(script.downloadCalls, 3);
    QVERIFY(g_events.isEmpty());
    QCOMPARE(settings()->getValue(QStringLiteral("respond")).toString(), QStringLiteral("false"));
}

// The stored answer is a recommended 40000 and the installer counts as downloaded, so the notice
// for 40000 is skipped. After one kAnsweredInterval wait, the 40001 answer is announced as a
// notice.
void TestUpdate::alreadyDownloadedNoticeAsksAgainLater()
{
    settings()->setValue(QStringLiteral("respond"), QString::fromStdString(answer(1, 40000)));
    Script script;
    script.downloaded = true;
    script.answers = {answer(0, 40000), answer(0, 40001, "Zedo 2.9")};
    UpdateThread thread(script.calls());
    thread.start();
    QVERIFY(thread.wait(20000));
    // Nothing for the version already here; four hours later a different version is announced.
    QCOMPARE(script.waits, QList<int>{UpdateThread::kAnsweredInterval});
    QCOMPARE(g_events.size(), 1);
    QCOMPARE(g_events.first().event, int(EV_UPDATE_TIPS));
    QCOMPARE(g_events.first().name, QStringLiteral("Zedo 2.9"));
}

// With wait cleared, the thread falls back to its own timed wait. stop() must wake that wait, or
// thread.wait(10000) would time out long before the minute ends. The check count staying at 1
// shows no further check ran after waking.
void TestUpdate::stopWakesTheWait()
{
    Script script;   // every request fails: the loop waits a minute on its wait condition
    UpdateCalls calls = script.calls();
    calls.wait = nullptr;
    UpdateThread thread(calls);
    thread.start();
    QTRY_COMPARE(script.checks, 1);
    thread.stop();
    QVERIFY(thread.wait(10000));
    QCOMPARE(script.checks, 1);
}

// checkPendingUpdate succeeds only for a stored answer that parses, names a build newer than
// 34975, is above notice level, and has its installer downloaded. Level 1 then raises
// EV_UPDATE_RECOMMEND and level 2 raises EV_UPDATE_FORCED.
void TestUpdate::pendingUpdate_data()
{
    QTest::addColumn<QString>("respond");
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("event");
    QTest::newRow("FALSE in capitals") << "FALSE" << true << false << 0 << 0;
    QTest::newRow("nothing stored") << "" << true << false << 0 << 0;
    QTest::newRow("unparsable") << "{oops" << true << false << 0 << 0;
    QTest::newRow("same build") << QString::fromStdString(answer(1, 34975)) << true << false << 0 << 0;
    QTest::newRow("notice level") << QString::fromStdString(answer(0, 40000)) << true << false << 0 << 0;
    QTest::newRow("not downloaded") << QString::fromStdString(answer(1, 40000)) << false << false << 0 << 0;
    QTest::newRow("recommended") << QString::fromStdString(answer(1, 40000)) << true << true << 1 << int(EV_UPDATE_RECOMMEND);
    QTest::newRow("forced") << QString::fromStdString(answer(2, 40000)) << true << true << 2 << int(EV_UPDATE_FORCED);
}

void TestUpdate::pendingUpdate()
{
    QFETCH(QString, respond);
    QFETCH(bool, downloaded);
    QFETCH(bool, result);
    QFETCH(int, level);
    QFETCH(int, event);
    settings()->setValue(QStringLiteral("respond"), respond);
    Script script;
    script.downloaded = downloaded;
    UpdateThread checker(script.calls());
    // The sentinels -7 and "old" show that the outputs are written even on failure: the level
    // becomes 0 and the name is cleared.
    int gotLevel = -7;
    QString name = QStringLiteral("old");
    QString desc;
    QCOMPARE(checker.checkPendingUpdate(&gotLevel, &name, &desc), result);
    QCOMPARE(gotLevel, level);
    if (result) {
        QCOMPARE(name, QStringLiteral("Zedo 2.7"));
        QCOMPARE(desc, QStringLiteral("fixes"));
        QCOMPARE(g_events.size(), 1);
        QCOMPARE(g_events.first().event, event);
        QCOMPARE(g_events.first().name, QStringLiteral("Zedo 2.7"));
    } else {
        QCOMPARE(name, QString());
        QVERIFY(g_events.isEmpty());
    }
}

// clearDirectory must remove hidden files, nested folders and empty folders while keeping the root
// folder itself.
void TestUpdate::clearDirectoryEmptiesNestedFolders()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("update"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/40000/deep/deeper")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/empty")));
    for (const QString& file : {QStringLiteral("/a.exe"), QStringLiteral("/.hidden"), QStringLiteral("/40000/setup.sig"),
                                QStringLiteral("/40000/deep/deeper/x.bin")}) {
        QFile f(root + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A link out of the folder goes, what it points to stays.
    const QString outside = tmp.filePath(QStringLiteral("keep"));
    QVERIFY(QDir().mkpath(outside));
    QFile keep(outside + QStringLiteral("/precious.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    // A symbolic link to a folder outside the tree; clearing must remove the link without
    // recursing through it, so precious.txt survives.
    QVERIFY(QFile::link(outside, root + QStringLiteral("/link")));

    QVERIFY(UpdateThread::clearDirectory(root));
    QVERIFY(QDir(root).exists());
    QVERIFY(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(QFile::exists(outside + QStringLiteral("/precious.txt")));
}

// After an installation the next start empties the data root's update folder, where the installers were
// downloaded, and clears the mark, so the start-up check runs again.
void TestUpdate::cleanAfterInstall_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::newRow("installer left behind") << true;
    QTest::newRow("no update folder") << false;
}

// Runs once with an installer left in the update folder and once with no folder at all. A set
// bInstall mark makes cleanAfterInstall return true and clear the mark, so a second call has
// nothing to do and returns false.
void TestUpdate::cleanAfterInstall()
{
    QFETCH(bool, withFiles);
    const QString folder = QString::fromStdString(GetUpdateFolder());
    QCOMPARE(folder, m_home.path() + QStringLiteral("/update"));
    QDir(folder).removeRecursively();
    if (withFiles) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/47600")));
        QFile f(folder + QStringLiteral("/47600/Zedo-2.7.exe"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("installer");
    }
    settings()->setValue(QStringLiteral("bInstall"), true);
    QVERIFY(UpdateThread::cleanAfterInstall());
    QCOMPARE(settings()->getValue(QStringLiteral("bInstall")).toBool(), false);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/47600/Zedo-2.7.exe")));
    QVERIFY(!UpdateThread::cleanAfterInstall());   // nothing more to do
}

// A missing folder and an empty path both report false rather than counting as an emptied folder.
void TestUpdate::clearDirectoryMissing()
{
    QTemporaryDir tmp;
    QVERIFY(!UpdateThread::clearDirectory(tmp.filePath(QStringLiteral("nothing-here"))));
    QVERIFY(!UpdateThread::clearDirectory(QString()));
}

// Dialog types 1, 2 and 3 are notice, recommended and forced. Only the forced dialog shows the
// countdown label, and it hides the "later" button.
void TestUpdate::tipsTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tips");
    QTest::addColumn<bool>("timeShown");
    QTest::addColumn<bool>("laterShown");
    QTest::addColumn<QString>("laterText");
    QTest::newRow("notice") << 1 << "your client had new version,recommend update!" << false << true << "Cancel";
    QTest::newRow("recommended") << 2
                                 << "your client had some problems,will be affect the normal usage ,recommend update!"
                                 << false << true << "ten mins later";
    QTest::newRow("forced") << 3 << "your client will be update,please wait!" << true << false << "ten mins later";
}

void TestUpdate::tipsTexts()
{
    QFETCH(int, type);
    QFETCH(QString, tips);
    QFETCH(bool, timeShown);
    QFETCH(bool, laterShown);
    QFETCH(QString, laterText);
    UpdateTipsDlg dialog(type);
    dialog.setVersionName(QStringLiteral("2.7.0"));
    // The dialog is shown because a child's isVisible() stays false until its top-level window is
    // shown, which would defeat the visibility columns.
    dialog.show();
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pNewTipsLab"))->text(), tips);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pVersionLab"))->text(), QStringLiteral("the newest verion 2.7.0"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_updateTimeLab"))->isVisible(), timeShown);
    auto* later = dialog.findChild<QPushButton*>(QStringLiteral("m_pNotUpdateBtn"));
    QCOMPARE(later->isVisible(), laterShown);
    QCOMPARE(later->text(), laterText);
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("m_pUpdateBtn"))->text(), QStringLiteral("update now"));
}

// CRLF, a lone CR and a lone LF each become exactly one <br />, so "a\r\n\nb" gives two breaks,
// not three.
void TestUpdate::versionDesc_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("body");
    QTest::newRow("windows breaks") << "a\r\nb" << "a<br />b";
    QTest::newRow("old mac breaks") << "a\rb" << "a<br />b";
    QTest::newRow("unix breaks") << "a\nb\n" << "a<br />b<br />";
    QTest::newRow("one break each, not two") << "a\r\n\nb" << "a<br /><br />b";
    QTest::newRow("none") << "plain" << "plain";
}

void TestUpdate::versionDesc()
{
    QFETCH(QString, desc);
    QFETCH(QString, body);
    QCOMPARE(UpdateTipsDlg::versionDescHtml(desc),
             QStringLiteral("<div style='color:#333333;font-size:12px;line-height:24px;'>%1</div>").arg(body));
    UpdateTipsDlg dialog(1);
    dialog.setVersionDesc(desc);
    const QString shown = dialog.findChild<QTextEdit*>(QStringLiteral("m_updateTextEdit"))->toPlainText();
    // The rendered breaks are counted as either U+2028 line separators or newlines, so the check
    // holds however the text edit turns <br /> into plain text.
    QCOMPARE(shown.count(QChar(0x2028)) + shown.count(QLatin1Char('\n')), body.count(QStringLiteral("<br />")));
}

// setVersionName starts a forced countdown at 8. Each slotUpdateText call lowers it by one, so
// seven calls reach 1 and the eighth closes the dialog with Ok.
void TestUpdate::forcedCountdown()
{
    UpdateTipsDlg dialog(3);
    dialog.setVersionName(QStringLiteral("2.7.0"));
    auto* time = dialog.findChild<QLabel*>(QStringLiteral("m_updateTimeLab"));
    QCOMPARE(time->text(), QStringLiteral("update at 8 later"));
    for (int shown = 7; shown >= 1; --shown) {
        dialog.slotUpdateText();
        QCOMPARE(time->text(), QStringLiteral("update at %1 later").arg(shown));
    }
    dialog.slotUpdateText();
    QCOMPARE(dialog.result(), int(QMessageBox::Ok));
    // Declining is impossible: "later" proceeds like "update now".
    UpdateTipsDlg forced(3);
    forced.slotNotUpdate();
    QCOMPARE(forced.result(), int(QMessageBox::Ok));
}

// On a recommended dialog the "later" button ends with Cancel; on a notice dialog "update now"
// ends with Ok.
void TestUpdate::declineButtons()
{
    UpdateTipsDlg dialog(2);
    dialog.setVersionName(QStringLiteral("2.7.0"));
    dialog.findChild<QPushButton*>(QStringLiteral("m_pNotUpdateBtn"))->click();
    QCOMPARE(dialog.result(), int(QMessageBox::Cancel));
    UpdateTipsDlg accept(1);
    accept.findChild<QPushButton*>(QStringLiteral("m_pUpdateBtn"))->click();
    QCOMPARE(accept.result(), int(QMessageBox::Ok));
}

// A full application object is needed because these tests create and show widgets.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
