// The main window's bus callback: each engine event raised on a worker thread becomes the right
// signal with the right arguments, null data is handled, and the window's own receivers (boxes,
// reading-pane steps) run on the GUI thread.
#include "../shared/BusPayloadMaker.h"
#include "../shared/EngineTestEnv.h"
#include "EngineEventBridge.h"
#include "MainWindow.h"
#include "ModalCloser.h"
#include "ReaderPaneRecorder.h"
#include "UpdateThread.h"

#include "gantry/ReloginDialog.h"
#include "marrow/AccountMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/IGroupFolderInfo.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"
#include "tessel/WorkInfo.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <thread>

namespace {

using Payload = EngineTest::BusPayloadMaker;

// Calls ExecNotify on the mail channel from a fresh std::thread and joins it before returning. The
// callback therefore runs off the GUI thread, but the caller still sees its direct effects as soon
// as this returns. The caller keeps ownership of the data pointer and must keep it alive past the
// call.
void raiseOnWorker(int event, void* data)
{
    // The event and data are captured by value. Only the pointer is copied, not what it points at.
    std::thread worker([event, data] { ExecNotify(NOTIFY_MAIL, event, data); });
    worker.join();
}

} // namespace

// All slots share one window, one reader-pane recorder, one modal closer and one account. Qt Test
// runs private slots in the order they are declared, so state left by one slot can reach the next.
// capacityBoxOnceReady is declared last and is the only place markReady is called, so every
// earlier slot runs against a window that is not yet ready.
class TestDispatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void channels();
    void table_data();
    void table();
    void readerSteps_data();
    void readerSteps();
    void loginFailureBoxes_data();
    void loginFailureBoxes();
    void reloginStoresPassword();
    void reloginShowsTheServersReason();
    void reloginAsksFirstWithoutPassword();
    void resultBoxesHaveNoTitle_data();
    void resultBoxesHaveNoTitle();
    void capacityBoxOnceReady();

private:
    // Owns the engine test environment for the whole run. It is released in cleanupTestCase.
    std::unique_ptr<EngineTest::Env> m_env;
    // The process-wide MainWindow singleton. This class uses it but does not own it.
    MainWindow* m_window = nullptr;
    // Installed as the window's mail reader. It records each call as a string in calls and the
    // thread it ran on in threads, which readerSteps compares.
    ReaderPaneRecorder* m_pane = nullptr;
    // Records each modal widget that appears as a '|'-joined string in seen and closes it. If
    // answer is set, it calls answer with the widget first, so a test can fill in a dialog.
    ModalCloser* m_closer = nullptr;
    // Stays -1 until initTestCase stores the id of the added account. The login rows format this
    // id into their payloads.
    int m_account = -1;
};

// The environment must be started before an account can be added. The account starts with the
// password "old" so that reloginStoresPassword can prove it was replaced. The recorder is handed
// to the window before any slot raises reader events.
void TestDispatch::initTestCase()
{
    // If start-up fails, the engine's start-up error text becomes the failure message.
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    account.password = QStringLiteral("old");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
    m_pane = new ReaderPaneRecorder;
    m_window->setMailReader(m_pane);
}

// The notify registrations are cleared while the engine environment still exists. The environment
// is torn down only after that.
void TestDispatch::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
}

// Compares the exact list and order of channels the window listens on. It then checks one event on
// a channel other than the mail channel used by raiseOnWorker.
void TestDispatch::channels()
{
    QCOMPARE(MainWindow::notifyChannels(),
             (QList<int>{NOTIFY_MAIL, NOTIFY_ACCOUNT, NOTIFY_NETWORK, NOTIFY_SEND, NOTIFY_UDISK, NOTIFY_WORK, NOTIFY_FOLDER,
                         NOTIFY_UPDATE, NOTIFY_CAPACITY, NOTIFY_RESULT, NOTIFY_HISTORY, NOTIFY_ARCHIVE}));
    // The engine tells that an archive stopped on its archive channel: the window hears it there.
    QSignalSpy stopped(m_window, &MainWindow::sigMailArchiveStopped);
    // The pointer carries the integer 5 itself, not an address. That is why the signal's argument
    // is expected to be 5.
    std::thread worker([] { ExecNotify(NOTIFY_ARCHIVE, EV_ARCHIVE_STOPPED, reinterpret_cast<void*>(quintptr(5))); });
    worker.join();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().at(0).toInt(), 5);
}

// Each row gives an event, a payload spec for BusPayloadMaker, the signal signature expected (or
// ""), that signal's arguments, whether sigNotify follows, and the accountid and errorCode
// expected in sigNotify's record. A row with null data usually expects nothing at all.
void TestDispatch::table_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("signal");       // "" when no signal of its own
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("notify");          // sigNotify follows
    QTest::addColumn<int>("account");          // accountid of the record
    QTest::addColumn<int>("code");             // errorCode of the record

    // The window's signals carry the adapter's notices and levels as their numbers.
    using Net = EngineEventBridge::NetNotice;
    using Level = EngineEventBridge::ResultLevel;
    // An empty list means no argument is compared. Struct-carrying signals are checked separately
    // in table().
    const QVariantList none;
    QTest::newRow("3 unread") << int(EV_UNREAD_CHANGED) << "none" << "sigUnreadNotify(int)"
                              << QVariantList{0} << true << 0 << 0;
    QTest::newRow("9 drive removed") << int(EV_UDISK_REMOVED) << "none" << "sigNetNotify(int)"
                                     << QVariantList{int(Net::DriveRemoved)} << true << 0 << 0;
    QTest::newRow("15 capacity") << int(EV_CAPACITY_FULL) << "none" << "sigNetNotify(int)"
                                 << QVariantList{int(Net::CapacityFull)} << true << 0 << 0;
    QTest::newRow("16 online") << int(EV_NETWORK_STATE) << "bool:1" << "sigNetNotify(int)"
                               << QVariantList{int(Net::NetworkBack)} << true << 0 << 0;
    QTest::newRow("16 offline") << int(EV_NETWORK_STATE) << "bool:0" << "sigNetNotify(int)"
                                << QVariantList{int(Net::NetworkLost)} << true << 0 << 0;
    // A network event without data emits neither a notice nor sigNotify.
    QTest::newRow("16 null") << int(EV_NETWORK_STATE) << "none" << "" << none << false << 0 << 0;
    QTest::newRow("18 mail changed") << int(EV_MAIL_CHANGED) << "int:77" << "" << none << true << 77 << 0;
    QTest::newRow("18 null") << int(EV_MAIL_CHANGED) << "none" << "" << none << false << 0 << 0;
    // The NewMailData argument is checked field by field in table(). No sigNotify is expected for
    // this event.
    QTest::newRow("20 new mail") << int(EV_NEW_MAIL) << "newmail" << "sigNewMail(NewMailData)" << none << false << 0 << 0;
    QTest::newRow("20 null") << int(EV_NEW_MAIL) << "none" << "" << none << false << 0 << 0;
    QTest::newRow("26 refresh") << int(EV_MAIL_REFRESH) << "int:78" << "" << none << true << 78 << 0;
    QTest::newRow("27 begin") << int(EV_ASYNC_OP_BEGIN) << "str:importing" << "sigMailAsynOpNotify(int,QString)"
                              << QVariantList{int(EV_ASYNC_OP_BEGIN), QStringLiteral("importing")} << true << 0 << 0;
    QTest::newRow("28 text") << int(EV_ASYNC_OP_TEXT) << "str:half" << "sigMailAsynOpNotify(int,QString)"
                             << QVariantList{int(EV_ASYNC_OP_TEXT), QStringLiteral("half")} << true << 0 << 0;
    QTest::newRow("30 result, one part") << int(EV_ASYNC_OP_RESULT) << "str:done" << "sigMailAsynOpNotify(int,QString)"
                                         << QVariantList{int(EV_ASYNC_OP_RESULT), QStringLiteral("done")} << true << 0 << 0;
    // "str:" with nothing after the colon is expected to arrive as an empty QString argument.
    QTest::newRow("32 unstoppable") << int(EV_ASYNC_OP_UNSTOPPABLE) << "str:" << "sigMailAsynOpNotify(int,QString)"
                                    << QVariantList{int(EV_ASYNC_OP_UNSTOPPABLE), QString()} << true << 0 << 0;
    QTest::newRow("33 archive stopped") << int(EV_ARCHIVE_STOPPED) << "ptr:5" << "sigMailArchiveStopped(int)"
                                        << QVariantList{5} << true << 0 << 0;
    // The payload "login:9,1,x" is expected to come back in sigNotify's record as accountid 9 and
    // errorCode 1.
    QTest::newRow("35 login failed") << int(EV_LOGIN_FAILED) << "login:9,1,x" << "" << none << true << 9 << 1;
    QTest::newRow("35 null") << int(EV_LOGIN_FAILED) << "none" << "" << none << false << 0 << 0;
    QTest::newRow("44 offline send") << int(EV_OFFLINE_SEND) << "none" << "sigNetNotify(int)"
                                     << QVariantList{int(Net::OfflineSend)} << true << 0 << 0;
    // With data attached, the offline-send notice is not emitted, yet sigNotify still follows with
    // a zeroed record.
    QTest::newRow("44 with data: no notice") << int(EV_OFFLINE_SEND) << "int:1" << "" << none << true << 0 << 0;
    QTest::newRow("45 account message") << int(EV_ACCOUNT_MESSAGE) << "login:9,2,quota" << "" << none << true << 9 << 2;
    QTest::newRow("48 critical") << int(EV_OPT_RESULT_CRITICAL) << "str:bad" << "sigOptResultMsg(int,QString)"
                                 << QVariantList{int(Level::Critical), QStringLiteral("bad")} << true << 0 << 0;
    QTest::newRow("49 warning") << int(EV_OPT_RESULT_WARNING) << "str:careful" << "sigOptResultMsg(int,QString)"
                                << QVariantList{int(Level::Warning), QStringLiteral("careful")} << true << 0 << 0;
    QTest::newRow("50 info") << int(EV_OPT_RESULT_INFO) << "str:fine" << "sigOptResultMsg(int,QString)"
                             << QVariantList{int(Level::Info), QStringLiteral("fine")} << true << 0 << 0;
    QTest::newRow("54 account error") << int(EV_ACCOUNT_ERROR) << "login:9,0,broken" << "" << none << true << 9 << 0;
    QTest::newRow("85 history") << int(EV_HISTORY_RECV_FINISHED) << "history" << "sigHistoryRecvFinished(HistoryReceiceFinishData)"
                                << none
                                << false << 0 << 0;
    QTest::newRow("85 null") << int(EV_HISTORY_RECV_FINISHED) << "none" << "" << none << false << 0 << 0;
    QTest::newRow("86 downloaded") << int(EV_UPDATE_DOWNLOADED) << "none" << "sigDownloadComplete(bool)"
                                   << QVariantList{true} << true << 0 << 0;
    QTest::newRow("87 tips") << int(EV_UPDATE_TIPS) << "version:fixes" << "sigTipsUpdate(QString,QString)"
                             << QVariantList{QStringLiteral("2.7.0"), QStringLiteral("fixes")} << true << 0 << 0;
    QTest::newRow("88 recommend") << int(EV_UPDATE_RECOMMEND) << "version:fixes" << "sigRecommendUpdate(QString,QString)"
                                  << QVariantList{QStringLiteral("2.7.0"), QStringLiteral("fixes")} << true << 0 << 0;
    QTest::newRow("87 null") << int(EV_UPDATE_TIPS) << "none" << "" << none << false << 0 << 0;
    QTest::newRow("93 new-mail tip") << int(EV_NEW_MAIL_TIP) << "tip" << "sigNewMailTip(NewMailTipData)"
                                     << none << false << 0 << 0;
    QTest::newRow("93 null") << int(EV_NEW_MAIL_TIP) << "none" << "" << none << false << 0 << 0;
    QTest::newRow("94 open url") << int(EV_OPEN_URL) << "url:ftp://example.com/x" << "sigOpenUrl(QString)"
                                 << QVariantList{QStringLiteral("ftp://example.com/x")} << true << 0 << 0;
    QTest::newRow("95 tool bar") << int(EV_TOOLBAR_UPDATE) << "none" << "sigToolBarUpdate()" << none << true << 0 << 0;
    QTest::newRow("96 error tip") << int(EV_ERROR_TIP) << "tip" << "sigErrorTip(NewMailTipData)" << none << false << 0 << 0;
    QTest::newRow("96 null") << int(EV_ERROR_TIP) << "none" << "" << none << false << 0 << 0;
    // An import's progress and end come as texts on the mail channel: no number is read out of them.
    QTest::newRow("22 import progress") << int(EV_IMPORT_PROGRESS) << "str:3/10" << "" << none << true << 0 << 0;
    QTest::newRow("23 import finished") << int(EV_IMPORT_FINISHED) << "str:10/10" << "" << none << true << 0 << 0;
    // A failed backup of the drive's copy: the pointer's own value is the reason, not an address.
    QTest::newRow("8 drive backup failed") << int(EV_UDISK_BACKUP_FAILED) << "ptr:1" << "" << none << true << 0 << 1;
    // An event the window does not know still yields sigNotify. The int payload 7 is expected in
    // the record's errorCode.
    QTest::newRow("unknown with int") << 99 << "int:7" << "" << none << true << 0 << 7;
    // An unknown event with null data produces no signal at all.
    QTest::newRow("unknown null") << 99 << "none" << "" << none << false << 0 << 0;
}

// The per-row spy is built from the signature with the "2" prefix that Qt's SIGNAL macro adds.
// Rows with an empty signature create no spy.
void TestDispatch::table()
{
    QFETCH(int, event);
    QFETCH(QString, payload);
    QFETCH(QString, signal);
    QFETCH(QVariantList, args);
    QFETCH(bool, notify);
    QFETCH(int, account);
    QFETCH(int, code);

    // The old-style SIGNAL form names the argument types as written in the signal's declaration.
    QSignalSpy notifySpy(m_window, SIGNAL(sigNotify(int,LoginFailData,void*)));
    QScopedPointer<QSignalSpy> spy;
    if (!signal.isEmpty())
        spy.reset(new QSignalSpy(m_window, qPrintable(QStringLiteral("2") + signal)));
    Payload data;
    // data outlives the join. Any receiver that reads the payload later still finds it valid until
    // this function returns.
    raiseOnWorker(event, data.make(payload));

    // The callback emits at once on the raising thread.
    if (spy) {
        // No event loop has run yet. QSignalSpy connects directly, so a count of 1 here means the
        // signal was emitted on the worker thread during the join.
        QCOMPARE(spy->count(), 1);
        // Compares positional arguments only up to the row's list length. An empty list checks
        // nothing here.
        for (int i = 0; i < args.size(); ++i)
            QCOMPARE(spy->first().at(i), args.at(i));
        if (signal.startsWith(QLatin1String("sigNewMail("))) {
            const NewMailData got = qvariant_cast<NewMailData>(spy->first().at(0));
            QCOMPARE(got.newMailIDs, (std::vector<int>{11, 12}));
            QCOMPARE(got.mailCount, 2);
        } else if (signal.startsWith(QLatin1String("sigNewMailTip(")) || signal.startsWith(QLatin1String("sigErrorTip("))) {
            const NewMailTipData got = qvariant_cast<NewMailTipData>(spy->first().at(0));
            QCOMPARE(got.title, QStringLiteral("Tip title"));
            QCOMPARE(got.text, QStringLiteral("Tip text"));
        } else if (signal.startsWith(QLatin1String("sigHistoryRecvFinished("))) {
            const HistoryReceiceFinishData got = qvariant_cast<HistoryReceiceFinishData>(spy->first().at(0));
            QCOMPARE(got.nAccountID, 4);
            QVERIFY(got.bAllFinished);
        }
    }
    // Rows marked false require that sigNotify was not emitted at all, not merely emitted with an
    // empty record.
    QCOMPARE(notifySpy.count(), notify ? 1 : 0);
    if (notify) {
        QCOMPARE(notifySpy.first().at(0).toInt(), event);
        const LoginFailData record = qvariant_cast<LoginFailData>(notifySpy.first().at(1));
        QCOMPARE(record.accountid, account);
        QCOMPARE(record.errorCode, code);
        // sigNotify's third argument is the window itself.
        QCOMPARE(notifySpy.first().at(2).value<void*>(), static_cast<void*>(m_window));
    }
    // Let the queued receivers (boxes closed by the closer) run before the next row.
    QTest::qWait(60);
    // A box opened by one row must already be closed, so it cannot be counted by the next row's
    // closer.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// The rows assume the recorder stands for mail 42. Events naming 42 reach it, while 41 and 43
// cause no call. A header update reaches it with no data.
void TestDispatch::readerSteps_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("21 every pane updates its header") << int(EV_READERS_UPDATE_HEADER) << "none" << QStringList{"updateHeader"};
    QTest::newRow("24 the pane showing the mail reloads") << int(EV_MAIL_CONTENT_READY) << "int:42" << QStringList{"reloadText"};
    QTest::newRow("24 another mail") << int(EV_MAIL_CONTENT_READY) << "int:43" << QStringList();
    QTest::newRow("24 null") << int(EV_MAIL_CONTENT_READY) << "none" << QStringList();
    QTest::newRow("18 shown mail is loaded again") << int(EV_MAIL_CHANGED) << "int:42" << QStringList{"setMailID 42"};
    QTest::newRow("18 other mail") << int(EV_MAIL_CHANGED) << "int:41" << QStringList();
    QTest::newRow("26 shown mail is refreshed") << int(EV_MAIL_REFRESH) << "int:42" << QStringList{"refresh"};
    QTest::newRow("84 reader message") << int(EV_READER_MESSAGE) << "login:42,0,offline" << QStringList{"showMessage 42 offline"};
    // The expected string joins the mail id and the numeric status that readerSteps stores as
    // WorkInfo::Working.
    QTest::newRow("47 work states") << int(EV_WORK_CHANGED) << "none" << QStringList{"slotWorkStatus 42 1"};
}

// Work infos are cleared before and after each row. Only the work-changed row sees the one entry
// for mail 42, and it cannot leak into later rows.
void TestDispatch::readerSteps()
{
    QFETCH(int, event);
    QFETCH(QString, payload);
    QFETCH(QStringList, calls);
    ClearWorkInfos();
    if (event == EV_WORK_CHANGED) {
        QSharedPointer<WorkInfo> work(new WorkInfo);
        work->mailId = 42;
        work->status = WorkInfo::Working;
        AddWorkInfo(work);
    }
    m_pane->calls.clear();
    m_pane->threads.clear();
    Payload data;
    raiseOnWorker(event, data.make(payload));
    // Unlike the signals in table(), these pane calls are delivered later on the GUI thread, so
    // the test waits for the event loop to run them.
    QTest::qWait(100);
    QCOMPARE(m_pane->calls, calls);
    // Each recorded call must have run on the test's own thread, not on the worker.
    for (QThread* thread : m_pane->threads)
        QCOMPARE(thread, QThread::currentThread());
    ClearWorkInfos();
}

// The expected string is one of the box's texts. Code 1 appends the code in parentheses to the
// message ("x" becomes "x(1)"), code 4 has a fixed text, and code 7 with no message falls back to
// a generic text.
void TestDispatch::loginFailureBoxes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");   // texts of the box, after its class and window title
    QTest::newRow("1 shows text and code") << 1 << "x" << "x(1)";
    QTest::newRow("4 locked") << 4 << "" << "account locked!";
    QTest::newRow("7 unknown without text") << 7 << "" << "unknown error!";
}

void TestDispatch::loginFailureBoxes()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    m_closer->seen.clear();
    Payload data;
    // The real account id is used so the window can find the failing account.
    raiseOnWorker(EV_LOGIN_FAILED, data.make(QStringLiteral("login:%1,%2,%3").arg(m_account).arg(code).arg(message)));
    // The box opens from a queued step, so the test waits until the closer has seen it.
    QTRY_COMPARE(m_closer->seen.size(), 1);
    // Split on '|', the seen entry begins with the widget's class and title, followed by its
    // texts.
    QVERIFY2(m_closer->seen.first().split(QLatin1Char('|')).contains(expected), qPrintable(m_closer->seen.first()));
    QVERIFY2(m_closer->seen.first().startsWith(QLatin1String("Messagebox")), qPrintable(m_closer->seen.first()));
}

// A ReceiveService failure with code 5 opens the password re-entry dialog. While it is open, a
// second report for the same account must not open another dialog. The typed password must reach
// both the account store and the group-folder service.
void TestDispatch::reloginStoresPassword()
{
    m_closer->seen.clear();
    // Answer the re-entry dialog with a new password; a second report meanwhile opens no second dialog.
    Payload second;
    bool secondRaised = false;
    // Runs for each modal the closer meets. Non-dialog modals pass through unanswered.
    m_closer->answer = [&](QWidget* modal) {
        if (!modal->inherits("ReloginDialog"))
            return;
        QVERIFY(m_window->isReloginShowing());
        if (!secondRaised) {
            secondRaised = true;
            // The 50 ms wait gives the second report time to open a second dialog, if the window
            // would. The count at the end then catches it.
            raiseOnWorker(EV_LOGIN_FAILED, second.make(QStringLiteral("login:%1,5,").arg(m_account)));
            QTest::qWait(50);
        }
        auto* edit = modal->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->setText(QStringLiteral("new secret"));
        // Closes the dialog with QMessageBox::Ok's value as its result, so it counts as confirmed.
        QMetaObject::invokeMethod(modal, "done", Q_ARG(int, int(QMessageBox::Ok)));
    };
    Payload data;
    data.login.type = LoginFailData::ReceiveService;
    raiseOnWorker(EV_LOGIN_FAILED, data.make(QStringLiteral("login:%1,5,").arg(m_account)));
    // Wait first for the second report to be raised, then for the dialog to close, then briefly
    // for queued work. Only after that is answer cleared.
    QTRY_VERIFY(secondRaised);
    QTRY_VERIFY(!m_window->isReloginShowing());
    QTest::qWait(100);
    m_closer->answer = nullptr;
    int dialogs = 0;
    for (const QString& s : m_closer->seen)
        dialogs += s.startsWith(QLatin1String("ReloginDialog")) ? 1 : 0;
    // Only entries starting with "ReloginDialog" count. Boxes of other kinds do not add to the
    // count.
    QCOMPARE(dialogs, 1);
    MailAccount stored;
    QVERIFY(AccountMgr::Instance()->Get(m_account, stored));
    QCOMPARE(stored.password, QStringLiteral("new secret"));
    // The group-folder service waiting for the password has it, with the failure it answers.
    std::string handed;
    // takePassword hands the password over as local 8-bit bytes, so it is decoded the same way
    // before the comparison.
    QVERIFY(IGroupFolderInfo::instance()->takePassword(m_account, handed));
    QCOMPARE(QString::fromLocal8Bit(handed.c_str()), QStringLiteral("new secret"));
    QCOMPARE(IGroupFolderInfo::instance()->lastFailure(m_account).type, int(LoginFailData::ReceiveService));
}

// The reason contains markup tags. The label must show the exact string, and a fresh dialog's
// label uses plain text format, so the tags are displayed and not rendered.
void TestDispatch::reloginShowsTheServersReason()
{
    m_closer->seen.clear();
    const QString reason = QStringLiteral("<b>AUTHENTICATIONFAILED</b> Authentication failed.");
    QString shown;
    m_closer->answer = [&](QWidget* modal) {
        if (auto* dialog = qobject_cast<ReloginDialog*>(modal))
            shown = dialog->findChild<QLabel*>(QStringLiteral("m_reasonLabel"))->text();
    };
    Payload data;
    data.login.type = LoginFailData::ReceiveService;
    data.login.bWait = true;   // nothing to resume: only the dialog matters here
    raiseOnWorker(EV_LOGIN_FAILED, data.make(QStringLiteral("login:%1,5,%2").arg(m_account).arg(reason)));
    QTRY_VERIFY(!m_closer->seen.isEmpty());
    QTRY_VERIFY(!m_window->isReloginShowing());
    m_closer->answer = nullptr;
    // One dialog, holding the server's words as they came (no markup rendered).
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY2(m_closer->seen.first().startsWith(QLatin1String("ReloginDialog")), qPrintable(m_closer->seen.first()));
    // shown is filled by the answer callback while the dialog is still open.
    QCOMPARE(shown, reason);
    ReloginDialog fresh;
    // A standalone dialog is enough to check the label's format, with no engine event involved.
    QCOMPARE(fresh.findChild<QLabel*>(QStringLiteral("m_reasonLabel"))->textFormat(), Qt::PlainText);
}

// The account is added without any password. A code 5 failure with an empty message must then show
// the request for a password, not the refusal wording.
void TestDispatch::reloginAsksFirstWithoutPassword()
{
    // A portable copy keeps no passwords: the engine asks before any login, and the dialog says so.
    MailAccount account;
    account.address = QStringLiteral("copy@example.com");
    QString error;
    // The error text is filled only on failure and is then used as the assertion message.
    const int copy = AccountMgr::Instance()->addAccountUnchecked(account, &error);
    QVERIFY2(copy > 0, qPrintable(error));
    m_closer->seen.clear();
    Payload data;
    data.login.type = LoginFailData::ReceiveService;
    data.login.bWait = true;
    raiseOnWorker(EV_LOGIN_FAILED, data.make(QStringLiteral("login:%1,5,").arg(copy)));
    QTRY_VERIFY(!m_closer->seen.isEmpty());
    QTRY_VERIFY(!m_window->isReloginShowing());
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY2(m_closer->seen.first().contains(QLatin1String("No password is kept for this account. Enter its password to go on.")),
             qPrintable(m_closer->seen.first()));
    QVERIFY(!m_closer->seen.first().contains(QLatin1String("The server refused")));
}

void TestDispatch::resultBoxesHaveNoTitle_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("text");
    QTest::newRow("critical") << int(EV_OPT_RESULT_CRITICAL) << "the folder could not be moved";
    QTest::newRow("warning") << int(EV_OPT_RESULT_WARNING) << "some mails were left behind";
    QTest::newRow("information") << int(EV_OPT_RESULT_INFO) << "the rule was applied";
}

// The result boxes of engine operations show their text under an empty title.
void TestDispatch::resultBoxesHaveNoTitle()
{
    QFETCH(int, event);
    QFETCH(QString, text);
    m_closer->seen.clear();
    Payload data;
    raiseOnWorker(event, data.make(QStringLiteral("str:") + text));
    QTRY_COMPARE(m_closer->seen.size(), 1);
    // The entry needs at least a class, a title and one text, which is what the three-part minimum
    // checks.
    const QStringList parts = m_closer->seen.first().split(QLatin1Char('|'));
    QVERIFY2(parts.size() >= 3, qPrintable(m_closer->seen.first()));
    QCOMPARE(parts.at(0), QStringLiteral("Messagebox"));
    // An empty second part means the box's window title is empty.
    QCOMPARE(parts.at(1), QString());
    QVERIFY2(parts.contains(text), qPrintable(m_closer->seen.first()));
}

// Before markReady, a capacity event opens no box, and the 100 ms wait gives one time to appear.
// After markReady, each raise opens its own box, so two raises give two boxes and a repeat is not
// suppressed.
void TestDispatch::capacityBoxOnceReady()
{
    m_closer->seen.clear();
    raiseOnWorker(15, nullptr);
    QTest::qWait(100);
    QVERIFY(m_closer->seen.isEmpty());   // not ready yet: no box
    // markReady is called nowhere else in these tests, so capacity events raised by earlier slots
    // opened no box.
    m_window->markReady();
    raiseOnWorker(15, nullptr);
    QTRY_COMPARE(m_closer->seen.size(), 1);
    QVERIFY(m_closer->seen.first().contains(QStringLiteral("capacity have full, should clear data")));
    raiseOnWorker(15, nullptr);
    QTRY_COMPARE(m_closer->seen.size(), 2);
}

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
