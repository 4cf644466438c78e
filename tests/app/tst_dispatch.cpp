// The main window's bus callback: each engine event raised on a worker thread becomes the right
// signal with the right arguments, null data is handled, and the window's own receivers (boxes,
// reading-pane steps) run on the GUI thread.
#include "../shared/EngineTestEnv.h"
#include "MainWindow.h"
#include "ModalCloser.h"
#include "ReaderPaneRecorder.h"
#include "UpdateThread.h"

#include "gantry/ReloginDialog.h"
#include "marrow/AccountMgr.h"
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

// One payload of every kind a row may need, kept alive while the event is raised.
struct Payload {
    int number = 0;
    bool flag = false;
    QString text;
    std::string url;
    LoginFailData login;
    NewMailData newMail;
    NewMailTipData tip;
    HistoryReceiceFinishData history;
    VersionTexts version;

    void* make(const QString& description)
    {
        const QString kind = description.section(QLatin1Char(':'), 0, 0);
        const QString value = description.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("int")) {
            number = value.toInt();
            return &number;
        }
        if (kind == QLatin1String("bool")) {
            flag = value == QLatin1String("1");
            return &flag;
        }
        if (kind == QLatin1String("str")) {
            text = value;
            return &text;
        }
        if (kind == QLatin1String("ptr"))
            return reinterpret_cast<void*>(static_cast<intptr_t>(value.toInt()));
        if (kind == QLatin1String("url")) {
            url = value.toStdString();
            return &url;
        }
        if (kind == QLatin1String("login")) {   // login:account,code,message
            login.accountid = value.section(QLatin1Char(','), 0, 0).toInt();
            login.errorCode = value.section(QLatin1Char(','), 1, 1).toInt();
            login.message = value.section(QLatin1Char(','), 2);
            return &login;
        }
        if (kind == QLatin1String("newmail")) {
            newMail.accountID = 3;
            newMail.newMailIDs = {11, 12};
            newMail.mailCount = 2;
            return &newMail;
        }
        if (kind == QLatin1String("tip")) {
            tip.accountID = 3;
            tip.title = QStringLiteral("Tip title");
            tip.text = QStringLiteral("Tip text");
            return &tip;
        }
        if (kind == QLatin1String("history")) {
            history.nAccountID = 4;
            history.bAllFinished = true;
            return &history;
        }
        if (kind == QLatin1String("version")) {
            version.versionName = QStringLiteral("2.7.0");
            version.versionDesc = QStringLiteral("fixes");
            return &version;
        }
        return nullptr;
    }
};

void raiseOnWorker(int event, void* data)
{
    std::thread worker([event, data] { ExecNotify(NOTIFY_MAIL, event, data); });
    worker.join();
}

} // namespace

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
    void capacityBoxOnceReady();

private:
    std::unique_ptr<EngineTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ReaderPaneRecorder* m_pane = nullptr;
    ModalCloser* m_closer = nullptr;
    int m_account = -1;
};

void TestDispatch::initTestCase()
{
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

void TestDispatch::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
}

void TestDispatch::channels()
{
    QCOMPARE(MainWindow::notifyChannels(), (QList<int>{1, 0, 21, 8, 7, 4, 2, 22, 15, 26, 25, 13}));
    // The engine tells that an archive stopped on its archive channel: the window hears it there.
    QSignalSpy stopped(m_window, &MainWindow::sigMailArchiveStopped);
    std::thread worker([] { ExecNotify(NOTIFY_ARCHIVE, 33, reinterpret_cast<void*>(quintptr(5))); });
    worker.join();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().at(0).toInt(), 5);
}

void TestDispatch::table_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("signal");       // "" when no signal of its own
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("notify");          // sigNotify follows
    QTest::addColumn<int>("account");          // accountid of the record
    QTest::addColumn<int>("code");             // errorCode of the record

    const QVariantList none;
    QTest::newRow("3 unread") << 3 << "none" << "sigUnreadNotify(int)" << QVariantList{0} << true << 0 << 0;
    QTest::newRow("9 drive removed") << 9 << "none" << "sigNetNotify(int)" << QVariantList{4} << true << 0 << 0;
    QTest::newRow("15 capacity") << 15 << "none" << "sigNetNotify(int)" << QVariantList{3} << true << 0 << 0;
    QTest::newRow("16 online") << 16 << "bool:1" << "sigNetNotify(int)" << QVariantList{2} << true << 0 << 0;
    QTest::newRow("16 offline") << 16 << "bool:0" << "sigNetNotify(int)" << QVariantList{1} << true << 0 << 0;
    QTest::newRow("16 null") << 16 << "none" << "" << none << false << 0 << 0;
    QTest::newRow("18 mail changed") << 18 << "int:77" << "" << none << true << 77 << 0;
    QTest::newRow("18 null") << 18 << "none" << "" << none << false << 0 << 0;
    QTest::newRow("20 new mail") << 20 << "newmail" << "sigNewMail(NewMailData)" << none << false << 0 << 0;
    QTest::newRow("20 null") << 20 << "none" << "" << none << false << 0 << 0;
    QTest::newRow("26 refresh") << 26 << "int:78" << "" << none << true << 78 << 0;
    QTest::newRow("27 begin") << 27 << "str:importing" << "sigMailAsynOpNotify(int,QString)"
                              << QVariantList{27, QStringLiteral("importing")} << true << 0 << 0;
    QTest::newRow("28 text") << 28 << "str:half" << "sigMailAsynOpNotify(int,QString)"
                             << QVariantList{28, QStringLiteral("half")} << true << 0 << 0;
    QTest::newRow("30 result, one part") << 30 << "str:done" << "sigMailAsynOpNotify(int,QString)"
                                         << QVariantList{30, QStringLiteral("done")} << true << 0 << 0;
    QTest::newRow("32 unstoppable") << 32 << "str:" << "sigMailAsynOpNotify(int,QString)"
                                    << QVariantList{32, QString()} << true << 0 << 0;
    QTest::newRow("33 archive stopped") << 33 << "ptr:5" << "sigMailArchiveStopped(int)" << QVariantList{5} << true << 0 << 0;
    QTest::newRow("35 login failed") << 35 << "login:9,1,x" << "" << none << true << 9 << 1;
    QTest::newRow("35 null") << 35 << "none" << "" << none << false << 0 << 0;
    QTest::newRow("44 offline send") << 44 << "none" << "sigNetNotify(int)" << QVariantList{0} << true << 0 << 0;
    QTest::newRow("44 with data: no notice") << 44 << "int:1" << "" << none << true << 0 << 0;
    QTest::newRow("45 account message") << 45 << "login:9,2,quota" << "" << none << true << 9 << 2;
    QTest::newRow("48 critical") << 48 << "str:bad" << "sigOptResultMsg(int,QString)"
                                 << QVariantList{2, QStringLiteral("bad")} << true << 0 << 0;
    QTest::newRow("49 warning") << 49 << "str:careful" << "sigOptResultMsg(int,QString)"
                                << QVariantList{1, QStringLiteral("careful")} << true << 0 << 0;
    QTest::newRow("50 info") << 50 << "str:fine" << "sigOptResultMsg(int,QString)"
                             << QVariantList{0, QStringLiteral("fine")} << true << 0 << 0;
    QTest::newRow("54 account error") << 54 << "login:9,0,broken" << "" << none << true << 9 << 0;
    QTest::newRow("85 history") << 85 << "history" << "sigHistoryRecvFinished(HistoryReceiceFinishData)" << none
                                << false << 0 << 0;
    QTest::newRow("85 null") << 85 << "none" << "" << none << false << 0 << 0;
    QTest::newRow("86 downloaded") << 86 << "none" << "sigDownloadComplete(bool)" << QVariantList{true} << true << 0 << 0;
    QTest::newRow("87 tips") << 87 << "version" << "sigTipsUpdate(QString,QString)"
                             << QVariantList{QStringLiteral("2.7.0"), QStringLiteral("fixes")} << true << 0 << 0;
    QTest::newRow("88 recommend") << 88 << "version" << "sigRecommendUpdate(QString,QString)"
                                  << QVariantList{QStringLiteral("2.7.0"), QStringLiteral("fixes")} << true << 0 << 0;
    QTest::newRow("87 null") << 87 << "none" << "" << none << false << 0 << 0;
    QTest::newRow("93 new-mail tip") << 93 << "tip" << "sigNewMailTip(NewMailTipData)" << none << false << 0 << 0;
    QTest::newRow("93 null") << 93 << "none" << "" << none << false << 0 << 0;
    QTest::newRow("94 open url") << 94 << "url:ftp://example.com/x" << "sigOpenUrl(QString)"
                                 << QVariantList{QStringLiteral("ftp://example.com/x")} << true << 0 << 0;
    QTest::newRow("95 tool bar") << 95 << "none" << "sigToolBarUpdate()" << none << true << 0 << 0;
    QTest::newRow("96 error tip") << 96 << "tip" << "sigErrorTip(NewMailTipData)" << none << false << 0 << 0;
    QTest::newRow("96 null") << 96 << "none" << "" << none << false << 0 << 0;
    // An import's progress and end come as texts on the mail channel: no number is read out of them.
    QTest::newRow("22 import progress") << 22 << "str:3/10" << "" << none << true << 0 << 0;
    QTest::newRow("23 import finished") << 23 << "str:10/10" << "" << none << true << 0 << 0;
    // A failed backup of the drive's copy: the pointer's own value is the reason, not an address.
    QTest::newRow("8 drive backup failed") << 8 << "ptr:1" << "" << none << true << 0 << 1;
    QTest::newRow("unknown with int") << 99 << "int:7" << "" << none << true << 0 << 7;
    QTest::newRow("unknown null") << 99 << "none" << "" << none << false << 0 << 0;
}

void TestDispatch::table()
{
    QFETCH(int, event);
    QFETCH(QString, payload);
    QFETCH(QString, signal);
    QFETCH(QVariantList, args);
    QFETCH(bool, notify);
    QFETCH(int, account);
    QFETCH(int, code);

    QSignalSpy notifySpy(m_window, SIGNAL(sigNotify(int,LoginFailData,void*)));
    QScopedPointer<QSignalSpy> spy;
    if (!signal.isEmpty())
        spy.reset(new QSignalSpy(m_window, qPrintable(QStringLiteral("2") + signal)));
    Payload data;
    raiseOnWorker(event, data.make(payload));

    // The callback emits at once on the raising thread.
    if (spy) {
        QCOMPARE(spy->count(), 1);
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
    QCOMPARE(notifySpy.count(), notify ? 1 : 0);
    if (notify) {
        QCOMPARE(notifySpy.first().at(0).toInt(), event);
        const LoginFailData record = qvariant_cast<LoginFailData>(notifySpy.first().at(1));
        QCOMPARE(record.accountid, account);
        QCOMPARE(record.errorCode, code);
        QCOMPARE(notifySpy.first().at(2).value<void*>(), static_cast<void*>(m_window));
    }
    // Let the queued receivers (boxes closed by the closer) run before the next row.
    QTest::qWait(60);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestDispatch::readerSteps_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("21 every pane updates its header") << 21 << "none" << QStringList{"updateHeader"};
    QTest::newRow("24 the pane showing the mail reloads") << 24 << "int:42" << QStringList{"reloadText"};
    QTest::newRow("24 another mail") << 24 << "int:43" << QStringList();
    QTest::newRow("24 null") << 24 << "none" << QStringList();
    QTest::newRow("18 shown mail is loaded again") << 18 << "int:42" << QStringList{"setMailID 42"};
    QTest::newRow("18 other mail") << 18 << "int:41" << QStringList();
    QTest::newRow("26 shown mail is refreshed") << 26 << "int:42" << QStringList{"refresh"};
    QTest::newRow("84 reader message") << 84 << "login:42,0,offline" << QStringList{"showMessage 42 offline"};
    QTest::newRow("47 work states") << 47 << "none" << QStringList{"slotWorkStatus 42 1"};
}

void TestDispatch::readerSteps()
{
    QFETCH(int, event);
    QFETCH(QString, payload);
    QFETCH(QStringList, calls);
    ClearWorkInfos();
    if (event == 47) {
        QSharedPointer<WorkInfo> work(new WorkInfo);
        work->mailId = 42;
        work->status = WorkInfo::Working;
        AddWorkInfo(work);
    }
    m_pane->calls.clear();
    m_pane->threads.clear();
    Payload data;
    raiseOnWorker(event, data.make(payload));
    QTest::qWait(100);
    QCOMPARE(m_pane->calls, calls);
    for (QThread* thread : m_pane->threads)
        QCOMPARE(thread, QThread::currentThread());
    ClearWorkInfos();
}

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
    raiseOnWorker(35, data.make(QStringLiteral("login:%1,%2,%3").arg(m_account).arg(code).arg(message)));
    QTRY_COMPARE(m_closer->seen.size(), 1);
    QVERIFY2(m_closer->seen.first().split(QLatin1Char('|')).contains(expected), qPrintable(m_closer->seen.first()));
    QVERIFY2(m_closer->seen.first().startsWith(QLatin1String("Messagebox")), qPrintable(m_closer->seen.first()));
}

void TestDispatch::reloginStoresPassword()
{
    m_closer->seen.clear();
    // Answer the re-entry dialog with a new password; a second report meanwhile opens no second dialog.
    Payload second;
    bool secondRaised = false;
    m_closer->answer = [&](QWidget* modal) {
        if (!modal->inherits("ReloginDialog"))
            return;
        QVERIFY(m_window->isReloginShowing());
        if (!secondRaised) {
            secondRaised = true;
            raiseOnWorker(35, second.make(QStringLiteral("login:%1,5,").arg(m_account)));
            QTest::qWait(50);
        }
        auto* edit = modal->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->setText(QStringLiteral("new secret"));
        QMetaObject::invokeMethod(modal, "done", Q_ARG(int, int(QMessageBox::Ok)));
    };
    Payload data;
    data.login.type = 1;
    raiseOnWorker(35, data.make(QStringLiteral("login:%1,5,").arg(m_account)));
    QTRY_VERIFY(secondRaised);
    QTRY_VERIFY(!m_window->isReloginShowing());
    QTest::qWait(100);
    m_closer->answer = nullptr;
    int dialogs = 0;
    for (const QString& s : m_closer->seen)
        dialogs += s.startsWith(QLatin1String("ReloginDialog")) ? 1 : 0;
    QCOMPARE(dialogs, 1);
    MailAccount stored;
    QVERIFY(AccountMgr::Instance()->Get(m_account, stored));
    QCOMPARE(stored.password, QStringLiteral("new secret"));
}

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
    data.login.type = 1;
    data.login.bWait = true;   // nothing to resume: only the dialog matters here
    raiseOnWorker(35, data.make(QStringLiteral("login:%1,5,%2").arg(m_account).arg(reason)));
    QTRY_VERIFY(!m_closer->seen.isEmpty());
    QTRY_VERIFY(!m_window->isReloginShowing());
    m_closer->answer = nullptr;
    // One dialog, holding the server's words as they came (no markup rendered).
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY2(m_closer->seen.first().startsWith(QLatin1String("ReloginDialog")), qPrintable(m_closer->seen.first()));
    QCOMPARE(shown, reason);
    ReloginDialog fresh;
    QCOMPARE(fresh.findChild<QLabel*>(QStringLiteral("m_reasonLabel"))->textFormat(), Qt::PlainText);
}

void TestDispatch::reloginAsksFirstWithoutPassword()
{
    // A portable copy keeps no passwords: the engine asks before any login, and the dialog says so.
    MailAccount account;
    account.address = QStringLiteral("copy@example.com");
    QString error;
    const int copy = AccountMgr::Instance()->addAccountUnchecked(account, &error);
    QVERIFY2(copy > 0, qPrintable(error));
    m_closer->seen.clear();
    Payload data;
    data.login.type = 1;
    data.login.bWait = true;
    raiseOnWorker(35, data.make(QStringLiteral("login:%1,5,").arg(copy)));
    QTRY_VERIFY(!m_closer->seen.isEmpty());
    QTRY_VERIFY(!m_window->isReloginShowing());
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY2(m_closer->seen.first().contains(QLatin1String("No password is kept for this account. Enter its password to go on.")),
             qPrintable(m_closer->seen.first()));
    QVERIFY(!m_closer->seen.first().contains(QLatin1String("The server refused")));
}

void TestDispatch::capacityBoxOnceReady()
{
    m_closer->seen.clear();
    raiseOnWorker(15, nullptr);
    QTest::qWait(100);
    QVERIFY(m_closer->seen.isEmpty());   // not ready yet: no box
    m_window->markReady();
    raiseOnWorker(15, nullptr);
    QTRY_COMPARE(m_closer->seen.size(), 1);
    QVERIFY(m_closer->seen.first().contains(QStringLiteral("capacity have full, should clear data")));
    raiseOnWorker(15, nullptr);
    QTRY_COMPARE(m_closer->seen.size(), 2);
}

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
