// "File Mail" end to end over the main window and the real engine against Dovecot on loopback: the
// archive-time dialog's delete-from-server choice, clicked with the mouse, removes the archived mail
// from the server; "File Mail" on a paused archive of an account whose older mail is not all collected
// collects it first and then lets the archive go on.
#include "MainWindow.h"
#include "ModalCloser.h"
#include "SelArchiveTimeDlg.h"
#include "../marrow/MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/EngineTestEnv.h"

#include "gantry/Action.h"
#include "gantry/ComboBox.h"
#include "marrow/CImapAchiveWrapper.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IWork.h"
#include "marrow/MarrowCore.h"
#include "net/ImapSession.h"
#include "tessel/Notify.h"
#include "tessel/WorkInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace marrow::net;

// Each slot makes its own server user and account, so the two tests share only the engine
// environment, the main window and the modal closer set up in initTestCase.
class TestArchiveNet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void deleteFromServerChoiceRemovesTheServerCopies();
    void pausedArchiveWaitsForTheHistoryThenGoesOn();

private:
    QString freshUser();
    int addAccount(const QString& user);
    int serverCount(const QString& user, const QStringList& folder);
    static int count(int folder) { return MarrowCore::get()->viewIds(folder).size(); }
    // The account id is put on the shared File Mail action as its "ID" property before the
    // trigger, so it is already there when the action fires.
    static void triggerFileMail(int account)
    {
        Action(ACTION_FILE_MAIL)->setProperty("ID", account);
        Action(ACTION_FILE_MAIL)->trigger();
    }

    TestServers m_servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ModalCloser* m_closer = nullptr;
    int m_users = 0;
};

QString TestArchiveNet::freshUser()
{
    // Names join the process id and a per-run counter, e.g. pid 4321 gives arch4321x1, then
    // arch4321x2. A failed add-user gives an empty string, which each test checks.
    const QString name = QStringLiteral("arch%1x%2").arg(QCoreApplication::applicationPid()).arg(++m_users);
    return m_servers.run(QStringLiteral("add-user"), name) ? name : QString();
}

int TestArchiveNet::addAccount(const QString& user)
{
    MailAccount a = EngineTest::serverAccount(m_servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                              m_servers.port("imaps"));
    a.recvInterval = 0;
    const int id = EngineTest::addServerAccount(m_servers, a, user);
    // The account is synced once and the engine drained before the id is returned, so folder
    // counts read afterwards are settled. A failed sync or drain gives -1, and an id of 0 or less
    // from the add is passed on as it is.
    if (id > 0 && !(Singleton<IMailReceiver>::instance()->syncAccount(id) && EngineTest::drainEngine()))
        return -1;
    return id;
}

int TestArchiveNet::serverCount(const QString& user, const QStringList& folder)
{
    // Counts straight on the server, as that user over implicit TLS, apart from the local store.
    // It gives -1 if connecting or listing fails.
    ImapSession imap(m_servers.config("imaps", Security::ImplicitTls, user));
    QList<MessageState> states;
    if (!imap.connect().ok() || !imap.listMessages(folder, &states).ok())
        return -1;
    return states.size();
}

void TestArchiveNet::initTestCase()
{
    QVERIFY2(m_servers.ready(), "the loopback mail servers are not running");
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
    m_window->markReady();
    emit m_window->sigInited();
}

void TestArchiveNet::cleanupTestCase()
{
    delete m_closer;
    DeleteAllNotify();
    m_env.reset();
}

void TestArchiveNet::deleteFromServerChoiceRemovesTheServerCopies()
{
    const QString user = freshUser();
    QVERIFY(!user.isEmpty());
    const int account = addAccount(user);
    QVERIFY(account > 0);
    const int inbox = IMailFolder::Instance()->inboxID(account);
    // Five mails both locally and on the server at the start, so the zeros at the end show that
    // the archive removed them in both places.
    QCOMPARE(count(inbox), 5);
    QCOMPARE(serverCount(user, {"INBOX"}), 5);
    bool offered = false;
    // Runs on the modal dialog while triggerFileMail is still inside the action, and skips any
    // other widget. It records whether the delete-from-server box is visible and picks the range
    // whose data is 0. It ticks the box with a real click 8 px in at half height, then presses OK.
    m_closer->answer = [&offered](QWidget* w) {
        auto* dialog = qobject_cast<SelArchiveTimeDlg*>(w);
        if (!dialog)
            return;
        QCheckBox* box = dialog->deleteFromServerBox();
        offered = box->isVisible();
        dialog->timeRangeCombox()->setCurrentIndex(dialog->timeRangeCombox()->findData(0));
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
        QTest::mouseClick(dialog->button(QMessageBox::Ok), Qt::LeftButton);
    };
    triggerFileMail(account);
    // Cleared at once, since the lambda holds a reference to a local that goes out of scope when
    // the test returns.
    m_closer->answer = nullptr;
    QVERIFY(offered);
    CImapAchiveWrapper* archive = Singleton<CImapAchiveWrapper>::instance();
    QTRY_VERIFY_WITH_TIMEOUT(archive->IsAchiveFinishedOrUnExist(account), 60000);
    QVERIFY(EngineTest::drainEngine());
    QCOMPARE(count(inbox), 0);
    QCOMPARE(serverCount(user, {"INBOX"}), 0);
    // The Work folder on the server holds nothing either.
    QCOMPARE(serverCount(user, {"Work"}), 0);
}

void TestArchiveNet::pausedArchiveWaitsForTheHistoryThenGoesOn()
{
    const QString user = freshUser();
    QVERIFY(!user.isEmpty());
    // With this setting at 1, the first sync leaves only one mail local, as the count of 1 below
    // confirms. It is cleared right after adding the account, so later accounts get the default.
    MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QStringLiteral("1"));
    const int account = addAccount(user);
    MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QString());
    QVERIFY(account > 0);
    const int inbox = IMailFolder::Instance()->inboxID(account);
    QCOMPARE(count(inbox), 1);
    // An archive of the account that the person paused.
    QSharedPointer<WorkInfo> paused(new WorkInfo());
    paused->type = IWork::WorkArchive;
    paused->accountID = account;
    paused->paused = true;
    // Registering a paused archive work directly is enough to make the wrapper report an
    // unfinished archive for the account.
    AddWorkInfo(paused);
    CImapAchiveWrapper* archive = Singleton<CImapAchiveWrapper>::instance();
    QVERIFY(!archive->IsAchiveFinishedOrUnExist(account));
    // Cleared so that only dialogs opened by this trigger count in the final check.
    m_closer->seen.clear();
    triggerFileMail(account);
    // The older mail comes first; once the history is complete the archive continues by itself.
    QVERIFY(EngineTest::drainEngine());
    QTRY_COMPARE_WITH_TIMEOUT(count(inbox), 5, 60000);
    // The engine resumes the hand-made work by itself, and its paused flag goes back to false.
    QTRY_VERIFY_WITH_TIMEOUT(!paused->paused.load(), 30000);
    QVERIFY2(m_closer->seen.isEmpty(), qPrintable(m_closer->seen.join(QLatin1Char('\n'))));   // no dialog
    paused->status = WorkInfo::Cancel;
}

QTEST_MAIN(TestArchiveNet)
#include "tst_archive_net.moc"
