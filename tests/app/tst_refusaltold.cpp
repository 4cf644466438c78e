// A store that does not take received mail is told where the person looks: a refusal met under a start-up
// box (before the main window exists) or under another box is shown after that box closed, never counted
// told unseen; a refusal that comes back after the store took mail again is shown again; a disk already
// full at the start is told as a full disk, not as a damaged store. The real engine against the loopback
// Dovecot, the real main window; each case in a process of its own (a start of its own).
#include "FirstAccount.h"
#include "MainWindow.h"
#include "ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "../marrow/StorePages.h"
#include "../marrow_net/TestServers.h"
#include "../shared/FullDisk.h"

#include "gantry/Messagebox.h"
#include "marrow/BusPayload.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailReceiver.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/StoreRefusal.h"
#include "net/ImapSession.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <algorithm>

#include <unistd.h>

using namespace marrow::net;

namespace {

const char kCaseVariable[] = "ZEDO_TOLD_CASE";

enum class Case { UnderStartBox, UnderBoxOverWindow, ComesBack, FullDiskAtStart };

QStringList g_warnings;   // the refusals the engine raised, on the GUI thread

void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* text = busPayload<EV_OPT_RESULT_WARNING>(data)) {
        const QString copy = *text;
        QMetaObject::invokeMethod(qApp, [copy] { g_warnings << copy; }, Qt::QueuedConnection);
    }
}

bool isRefusal(const QString& seen) { return seen.contains(QStringLiteral("cannot be stored")); }

int refusalsIn(const QStringList& seen)
{
    return int(std::count_if(seen.cbegin(), seen.cend(), isRefusal));
}

} // namespace

class TestRefusalTold : public QObject {
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void inThisProcess();

private:
    // The engine on a fresh data root; with a small disk of its own for the store when asked (root only).
    bool startEngine(bool smallDisk);
    QString freshUser();
    bool appendNew(const QString& user, int count);
    // A receive of the account, as the scheduler or Receive Mail starts it, run to its end here.
    bool receive();
    int inboxCount() const { return IMailFolder::Instance()->mailNumber(IMailFolder::Instance()->inboxID(m_account)); }
    MainWindow* windowUp();

    void underStartBox();
    void underBoxOverWindow();
    void comesBack();
    void fullDiskAtStart();

    TestServers m_servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> m_env;
    std::unique_ptr<EngineTest::FullDisk> m_disk;
    ModalCloser* m_closer = nullptr;
    QString m_user;
    int m_account = -1;
};

void TestRefusalTold::cases_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("needsRoot");
    QTest::newRow("damaged store, refusal under the start box") << int(Case::UnderStartBox) << false;
    QTest::newRow("full disk, refusal under a box over the window") << int(Case::UnderBoxOverWindow) << true;
    QTest::newRow("full disk, refusal that comes back after it was mended") << int(Case::ComesBack) << true;
    QTest::newRow("disk full at the start") << int(Case::FullDiskAtStart) << true;
}

void TestRefusalTold::cases()
{
    QFETCH(int, which);
    QFETCH(bool, needsRoot);
    if (qEnvironmentVariableIsSet(kCaseVariable))
        QSKIP("the child process runs one case only");
    if (needsRoot && ::geteuid() != 0)
        QSKIP("a file system of its own needs root");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kCaseVariable), QString::number(which));
    // The servers are found by the test run's process, which the child is not: it gets their folder.
    env.insert(QStringLiteral("MARROW_NET_STATE"), m_servers.state);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("inThisProcess")});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(200000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // What the child found wrong, without its noise (a long message is cut short).
    QStringList verdict;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("FAIL!")) || line.contains(QLatin1String("Loc:"))
            || line.contains(QLatin1String("Actual")) || line.contains(QLatin1String("Expected")))
            verdict << line;
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(verdict.join(QLatin1Char('\n'))));
    QVERIFY2(output.contains(QLatin1String("PASS   : TestRefusalTold::inThisProcess")), qPrintable(output.right(2000)));
}

void TestRefusalTold::inThisProcess()
{
    if (!qEnvironmentVariableIsSet(kCaseVariable))
        QSKIP("runs in the child process of cases");
    QVERIFY2(m_servers.ready(), "the loopback mail servers are not running");
    AddNotify(NOTIFY_RESULT, onResult, this);
    m_closer = new ModalCloser;
    switch (Case(qEnvironmentVariableIntValue(kCaseVariable))) {
    case Case::UnderStartBox: underStartBox(); break;
    case Case::UnderBoxOverWindow: underBoxOverWindow(); break;
    case Case::ComesBack: comesBack(); break;
    case Case::FullDiskAtStart: fullDiskAtStart(); break;
    }
    DeleteAllNotify();
}

bool TestRefusalTold::startEngine(bool smallDisk)
{
    m_env = std::make_unique<MarrowTest::Env>();
    if (!m_env->started || !smallDisk)
        return m_env->started;
    ShutdownMarrowEnv();
    const QString store = m_env->path() + QStringLiteral("/marrow");
    if (!QDir(store).removeRecursively() || !QDir().mkpath(store))
        return false;
    m_disk = std::make_unique<EngineTest::FullDisk>(store);
    if (!m_disk->mount())
        return false;
    m_env->restart();
    return m_env->started;
}

QString TestRefusalTold::freshUser()
{
    const QString name = QStringLiteral("told%1").arg(QCoreApplication::applicationPid());
    return m_servers.run(QStringLiteral("add-user"), name) ? name : QString();
}

bool TestRefusalTold::appendNew(const QString& user, int count)
{
    ImapSession imap(m_servers.config("imaps", Security::ImplicitTls, user));
    if (!imap.connect().ok())
        return false;
    for (int i = 0; i < count; ++i) {
        const QByteArray raw = MarrowTest::makeMail(QStringLiteral("New %1 at %2").arg(i).arg(QDateTime::currentMSecsSinceEpoch()),
                                                    QStringLiteral("x@example.org"), user + QStringLiteral("@example.com"),
                                                    QDateTime::currentDateTime(), QStringLiteral("Hallo"));
        if (!imap.appendMessage({"INBOX"}, raw, 0).ok())
            return false;
    }
    imap.disconnect();
    return true;
}

bool TestRefusalTold::receive()
{
    return Singleton<IMailReceiver>::instance()->syncAccount(m_account) && EngineTest::drainEngine();
}

MainWindow* TestRefusalTold::windowUp()
{
    // As the program brings it up once the start-up boxes are done.
    MainWindow* window = Singleton<MainWindow>::instance();
    window->markReady();
    emit window->sigInited();
    return window;
}

// The damaged-store box of the start is read for a while; the first receive (the scheduler's, a few seconds
// after the start) meets the refusal under it, before the main window exists.
void TestRefusalTold::underStartBox()
{
    m_user = freshUser();
    QVERIFY(!m_user.isEmpty());
    QVERIFY(startEngine(false));
    m_account = EngineTest::addServerAccount(
        m_servers, EngineTest::serverAccount(m_servers, m_user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                             m_servers.port(QStringLiteral("imaps"))),
        m_user);
    QVERIFY(m_account > 0);
    QVERIFY(receive());
    QCOMPARE(inboxCount(), 5);
    // Enough mail for the table of mails to have leaves below its root; then the root damaged, as a bad
    // sector leaves it, and two new mails on the server.
    QList<QByteArray> raws;
    for (int i = 0; i < 400; ++i)
        raws << MarrowTest::makeMail(QStringLiteral("Kept %1").arg(i), QStringLiteral("a@example.com"), m_user,
                                     QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addSecs(i),
                                     QString(200, QLatin1Char('x')));
    QCOMPARE(MarrowCore::get()->storeMessages(IMailFolder::Instance()->inboxID(m_account), raws, 0, nullptr).size(),
             raws.size());
    QVERIFY(appendNew(m_user, 2));
    ShutdownMarrowEnv();
    const QString storeFile = m_env->path() + QStringLiteral("/marrow/store.db");
    StorePages::TablePages pages;
    QVERIFY(StorePages::checkpointAndList(storeFile, &pages));
    QVERIFY(StorePages::zeroSector(storeFile, pages.root, pages.pageSize, 0));
    m_env->restart();
    QVERIFY(m_env->started);
    const StoreDamage damage = MarrowCore::get()->storeDamage();
    QVERIFY(damage.damaged());

    // The box stays on the screen until the refusal was met under it (at most a minute).
    QElapsedTimer reading;
    reading.start();
    m_closer->hold = [&reading](QWidget*) { return g_warnings.isEmpty() && reading.elapsed() < 60000; };
    QTimer::singleShot(100, this, [this] { Singleton<IMailReceiver>::instance()->syncAccount(m_account); });
    Startup::reportDamagedStore(damage, QDir::toNativeSeparators(m_env->path()),
                                QDir::toNativeSeparators(MarrowCore::get()->mailRoot()));
    m_closer->hold = nullptr;
    QCOMPARE(g_warnings.size(), 1);
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY2(m_closer->seen.first().contains(QStringLiteral("damaged")), qPrintable(m_closer->seen.first()));

    // The window shows it once it is up, after the start box.
    windowUp();
    QTRY_COMPARE_WITH_TIMEOUT(m_closer->seen.size(), 2, 30000);
    QVERIFY2(isRefusal(m_closer->seen.at(1)), qPrintable(m_closer->seen.at(1)));
    QVERIFY2(m_closer->seen.at(1).contains(m_user + QStringLiteral("@example.com")), qPrintable(m_closer->seen.at(1)));
    // Told now: a later receive (Receive Mail) shows no second box of the same cause.
    QVERIFY(receive());
    QCOMPARE(refusalsIn(m_closer->seen), 1);
    QVERIFY(StoreRefusal::untoldTexts().isEmpty());
}

// A box the person reads over the main window; the refusal met meanwhile comes after it, not over it.
void TestRefusalTold::underBoxOverWindow()
{
    m_user = freshUser();
    QVERIFY(!m_user.isEmpty());
    QVERIFY(startEngine(true));
    m_account = EngineTest::addServerAccount(
        m_servers, EngineTest::serverAccount(m_servers, m_user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                             m_servers.port(QStringLiteral("imaps"))),
        m_user);
    QVERIFY(m_account > 0);
    windowUp();
    QVERIFY(receive());
    QCOMPARE(inboxCount(), 5);
    QVERIFY(appendNew(m_user, 2));
    QVERIFY(m_disk->fill());

    QElapsedTimer reading;
    reading.start();
    const QString read = QStringLiteral("A box the person reads.");
    m_closer->hold = [&](QWidget*) { return g_warnings.isEmpty() && reading.elapsed() < 60000; };
    QTimer::singleShot(100, this, [this] { Singleton<IMailReceiver>::instance()->syncAccount(m_account); });
    Messagebox::information(QString(), read);
    m_closer->hold = nullptr;
    QCOMPARE(g_warnings.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_closer->seen.size(), 2, 30000);
    QVERIFY2(m_closer->seen.first().contains(read), qPrintable(m_closer->seen.join(QLatin1Char('\n'))));
    QVERIFY2(isRefusal(m_closer->seen.at(1)), qPrintable(m_closer->seen.at(1)));
    QVERIFY2(m_closer->seen.at(1).contains(QStringLiteral("full")), qPrintable(m_closer->seen.at(1)));
    QCOMPARE(inboxCount(), 5);
}

// Full, space freed and mail stored, full again: the second refusal is a cause of its own, shown again.
void TestRefusalTold::comesBack()
{
    m_user = freshUser();
    QVERIFY(!m_user.isEmpty());
    QVERIFY(startEngine(true));
    m_account = EngineTest::addServerAccount(
        m_servers, EngineTest::serverAccount(m_servers, m_user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                             m_servers.port(QStringLiteral("imaps"))),
        m_user);
    QVERIFY(m_account > 0);
    windowUp();
    QVERIFY(receive());
    QCOMPARE(inboxCount(), 5);

    QVERIFY(appendNew(m_user, 1));
    QVERIFY(m_disk->fill());
    QVERIFY(receive());
    QTRY_COMPARE_WITH_TIMEOUT(refusalsIn(m_closer->seen), 1, 30000);
    // Told once while it lasts.
    QVERIFY(receive());
    QCOMPARE(refusalsIn(m_closer->seen), 1);

    QVERIFY(m_disk->empty());
    QVERIFY(receive());
    QCOMPARE(inboxCount(), 6);

    QVERIFY(appendNew(m_user, 1));
    QVERIFY(m_disk->fill());
    QVERIFY(receive());
    QTRY_COMPARE_WITH_TIMEOUT(refusalsIn(m_closer->seen), 2, 30000);
    QCOMPARE(m_closer->seen.size(), 2);
    QCOMPARE(inboxCount(), 6);
}

// The disk that holds the store is full before the program starts: the start says so, with the folder and
// the space left, and does not send the person to a backup.
void TestRefusalTold::fullDiskAtStart()
{
    QVERIFY(startEngine(true));
    QVERIFY(MarrowTest::Env::addAccount(QStringLiteral("dora@example.com")) > 0);
    ShutdownMarrowEnv();
    QVERIFY(m_disk->fill());
    // The start as the program runs it: the engine, then what the person is told of the store.
    const bool started = StartupMarrowEnv();
    Startup::reportStoreAtStart(started, QDir::toNativeSeparators(m_env->path()));
    const QString folder = QDir::toNativeSeparators(m_env->path() + QStringLiteral("/marrow"));
    QTRY_COMPARE_WITH_TIMEOUT(m_closer->seen.size(), 1, 10000);
    const QString told = m_closer->seen.first();
    QVERIFY2(told.contains(QStringLiteral("is full")), qPrintable(told));
    QVERIFY2(told.contains(folder), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("free")), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("backup")), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("damaged")), qPrintable(told));
    ShutdownMarrowEnv();
    // Space again: the store opens as it was.
    QVERIFY(m_disk->empty());
    QVERIFY(StartupMarrowEnv());
    QVERIFY(!MarrowCore::get()->storeDamage().damaged());
    QCOMPARE(MarrowCore::get()->accounts().size(), 1);
}

QTEST_MAIN(TestRefusalTold)
#include "tst_refusaltold.moc"
