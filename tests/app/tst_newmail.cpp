// New mail end to end: an IMAP account on the real engine against Dovecot on loopback; mail delivered
// into the account's inbox on the server arrives through IMailReceiver::receiveMail, the main window's
// dispatch hands the engine's new-mail record to the GUI thread, and the list pane and the reading pane
// show the mail.
#include "MainWindow.h"
#include "ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"

#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "marrow/NetTransport.h"
#include "net/ImapSession.h"
#include "reader/MailReader.h"
#include "tessel/Notify.h"

#include <QThread>
#include <QtTest>

using namespace marrow::net;

namespace {

struct Arrival {
    NewMailData data;
    QThread* thread = nullptr;
};

} // namespace

class TestNewMail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstReceiveAnnouncesTheInbox();
    void deliveredMailReachesListAndReader();
    void nothingNewAnnouncesNothing();

private:
    bool receiveAndWait(int arrivalsBefore);
    int inboxMailWithSubject(const QString& subject) const;

    TestServers m_servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ModalCloser* m_closer = nullptr;
    int m_account = -1;
    int m_inbox = -1;
    QList<Arrival> m_arrivals;
};

void TestNewMail::initTestCase()
{
    QVERIFY2(m_servers.ready(), "the loopback mail servers are not running");
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    MailAccount a;
    a.address = QStringLiteral("alice@example.com");
    a.password = m_servers.password();
    a.protocol = QStringLiteral("IMAP");
    a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
    a.recvPort = m_servers.port(QStringLiteral("imaps"));
    a.sendPort = m_servers.port(QStringLiteral("smtps"));
    a.recvSSL = a.sendSSL = true;
    QString error;
    m_account = AccountMgr::Instance()->addAccountUnchecked(a, &error);
    QVERIFY2(m_account > 0, qPrintable(error));
    NetTransport::setLoginUser(m_account, QStringLiteral("alice"));
    NetTransport::setExtraCaFile(m_account, m_servers.caFile());
    m_inbox = IMailFolder::Instance()->inboxID(m_account);
    QVERIFY(m_inbox > 0);

    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
    // What a receiver on the GUI side gets: the record and the thread it runs on.
    connect(m_window, &MainWindow::sigNewMail, this,
            [this](NewMailData data) { m_arrivals << Arrival{data, QThread::currentThread()}; }, Qt::QueuedConnection);
    m_window->markReady();
    emit m_window->sigInited();
    m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
}

void TestNewMail::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
}

bool TestNewMail::receiveAndWait(int arrivalsBefore)
{
    if (!Singleton<IMailReceiver>::instance()->receiveMail())
        return false;
    QElapsedTimer t;
    t.start();
    while (m_arrivals.size() == arrivalsBefore && t.elapsed() < 60000)
        QTest::qWait(50);
    return m_arrivals.size() > arrivalsBefore;
}

int TestNewMail::inboxMailWithSubject(const QString& subject) const
{
    for (int id : MarrowCore::get()->viewIds(m_inbox))
        if (Singleton<IMail>::instance()->Subject(id) == subject)
            return id;
    return -1;
}

void TestNewMail::firstReceiveAnnouncesTheInbox()
{
    QVERIFY(receiveAndWait(0));
    QCOMPARE(m_arrivals.size(), 1);
    const Arrival& first = m_arrivals.first();
    QCOMPARE(first.thread, QCoreApplication::instance()->thread());
    QCOMPARE(first.data.accountID, m_account);
    QCOMPARE(first.data.mailCount, 5);   // the seed inbox of the test server
    QCOMPARE(int(first.data.newMailIDs.size()), 5);
    for (int id : first.data.newMailIDs)
        QCOMPARE(Singleton<IMail>::instance()->Folder(id), m_inbox);
}

void TestNewMail::deliveredMailReachesListAndReader()
{
    const QString subject = QStringLiteral("Quarterly figures for the main window");
    ImapSession imap(m_servers.config(QStringLiteral("imaps"), Security::ImplicitTls, QStringLiteral("alice")));
    QVERIFY(imap.connect().ok());
    QByteArray raw = MarrowTest::makeMailWithAttachment(subject, QStringLiteral("figures.csv"), "a,b\r\n1,2\r\n");
    raw.replace("To: b@example.com", "To: alice@example.com");
    QVERIFY(imap.appendMessage({QStringLiteral("INBOX")}, raw, 0).ok());
    imap.disconnect();

    const int before = m_arrivals.size();
    QVERIFY(receiveAndWait(before));
    QCOMPARE(m_arrivals.size(), before + 1);
    const Arrival& arrival = m_arrivals.last();
    QCOMPARE(arrival.thread, QCoreApplication::instance()->thread());
    QCOMPARE(arrival.data.accountID, m_account);
    QCOMPARE(arrival.data.mailCount, 1);
    const int id = inboxMailWithSubject(subject);
    QVERIFY(id > 0);
    QCOMPARE(arrival.data.newMailIDs, std::vector<int>{id});
    QVERIFY(Singleton<IMail>::instance()->hasAttachment(id));

    // The list pane of the inbox lists it, and choosing it shows it in the reading pane.
    QTRY_VERIFY(MailListModel::instance()->indexOfID(id, MailListModel::ColSubject).isValid());
    QCOMPARE(MailListModel::instance()->indexOfID(id, MailListModel::ColSubject).data().toString(), subject);
    m_window->getMailListView()->selectIndex(MailListModel::instance()->indexOfID(id, 0));
    QTRY_COMPARE(m_window->currentMailID(), id);
    auto* reader = qobject_cast<MailReader*>(m_window->getMailReader());
    QVERIFY(reader);
    QTRY_COMPARE(reader->mailID(), id);
}

void TestNewMail::nothingNewAnnouncesNothing()
{
    const int before = m_arrivals.size();
    QVERIFY(Singleton<IMailReceiver>::instance()->receiveMail());
    // Receives of an account run one after another on its thread: once the engine is drained the receive is
    // over and whatever it announced has reached this thread.
    QVERIFY(EngineTest::drainEngine());
    QCOMPARE(m_arrivals.size(), before);
}

QTEST_MAIN(TestNewMail)
#include "tst_newmail.moc"
