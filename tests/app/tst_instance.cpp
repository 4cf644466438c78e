// One Zedo per program folder: a second start hands its request to the running one and ends;
// a guard left by a killed process does not block the next start. One Zedo per data root: a copy from
// another folder on the same data root is refused, told, and touches nothing.
#include "ZedoProcess.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/MailAccount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

using namespace ZedoProcess;

namespace {
const QByteArray kReady = "log module configure OK";
const QByteArray kShow = "show request received";

// The engine on home, in this process (no Zedo runs on it yet), its running as `fn` runs.
bool withEngineOn(const QString& home, const std::function<bool()>& fn)
{
    const QByteArray previous = qgetenv("ZEDO_HOME");
    const bool hadPrevious = qEnvironmentVariableIsSet("ZEDO_HOME");
    qputenv("ZEDO_HOME", QFile::encodeName(home));
    ResetDataRootForTests();
    bool ok = StartupMarrowEnv();
    if (ok)
        ok = fn();
    ShutdownMarrowEnv();
    if (hadPrevious)
        qputenv("ZEDO_HOME", previous);
    else
        qunsetenv("ZEDO_HOME");
    ResetDataRootForTests();
    return ok;
}

// An account (seedAccount) with `count` mails in its inbox.
bool seedMails(const QString& home, int count)
{
    if (!seedAccount(home))
        return false;
    return withEngineOn(home, [count] {
        std::vector<MailAccount> accounts;
        AccountMgr::Instance()->GetAllBySeq(accounts);
        if (accounts.empty())
            return false;
        for (int i = 0; i < count; ++i) {
            const QByteArray raw = "From: a@example.com\r\nTo: seed@example.com\r\nSubject: Mail "
                + QByteArray::number(i) + "\r\nMessage-ID: <seed" + QByteArray::number(i)
                + "@example.com>\r\n\r\nBody " + QByteArray::number(i) + "\r\n";
            if (MarrowCore::get()->storeMessage(IMailFolder::Instance()->inboxID(accounts.front().id), raw, 0, nullptr) < 0)
                return false;
        }
        return true;
    });
}

int storedMails(const QString& home)
{
    int n = -1;
    withEngineOn(home, [&n] {
        std::vector<MailAccount> accounts;
        AccountMgr::Instance()->GetAllBySeq(accounts);
        n = accounts.empty() ? -1 : int(MarrowCore::get()->viewIds(IMailFolder::Instance()->inboxID(accounts.front().id)).size());
        return true;
    });
    return n;
}

// Each message file below home's mail folder, by its path there, with its bytes.
QHash<QString, QByteArray> messageFiles(const QString& home)
{
    QHash<QString, QByteArray> out;
    const QString root = home + QStringLiteral("/marrow/mails");
    QDirIterator it(root, {QStringLiteral("*.eml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.insert(path.mid(root.size()), f.readAll());
    }
    return out;
}
}

class TestInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartRaisesFirst();
    void pathHandedOver_data();
    void pathHandedOver();
    void tooLongPathRefused();
    void killedHolderDoesNotBlock();
    void copyInOtherFolderOnSameRootIsRefused();

private:
    // Starts the first instance and waits until it answers requests.
    bool startFirst(QProcess& p, const QString& program = binary());

    QTemporaryDir* m_tmp = nullptr;
    QString m_home;
    QList<QProcess*> m_processes;
};

void TestInstance::init()
{
    m_tmp = new QTemporaryDir;
    QVERIFY(m_tmp->isValid());
    m_home = m_tmp->filePath(QStringLiteral("home"));
}

void TestInstance::cleanup()
{
    for (QProcess* p : m_processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
    for (qint64 pid : guardHolders(m_home))
        killPid(pid);
    delete m_tmp;
    m_tmp = nullptr;
}

bool TestInstance::startFirst(QProcess& p, const QString& program)
{
    const int ready = countInLog(m_home, kReady);
    start(p, m_home, {}, {}, program);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        if (countInLog(m_home, kReady) > ready && guardHolders(m_home).contains(p.processId()))
            return true;
        if (p.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

void TestInstance::secondStartRaisesFirst()
{
    auto* first = new QProcess;
    m_processes << first;
    QVERIFY(startFirst(*first));
    // The crash reporter's set-up wrote settings.ini with an empty account list.
    QFile settings(m_home + QStringLiteral("/config/settings.ini"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("acclist="));

    // Qt's warnings are in the main log with their place in the source; its debug lines are not.
    const QByteArray log = mainLog(m_home);
    QVERIFY2(log.contains("WARN mainlog: main Thread ID: 0x"), log.constData());
    QVERIFY(log.contains("main.cpp:"));
    QVERIFY(log.contains(", int main(int, char**))\n"));
    QVERIFY(!log.contains("libraryPaths:"));

    QCOMPARE(runToEnd(m_home), 0);
    QTRY_COMPARE_WITH_TIMEOUT(countInLog(m_home, kShow), 1, 20000);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(guardHolders(m_home), QList<qint64>{first->processId()});
    // The second start did not get as far as the crash reporter.
    QCOMPARE(countInLog(m_home, "before InstallCrashRpt."), 1);
}

void TestInstance::pathHandedOver_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("mail file") << QStringLiteral("/home/u/a b.eml");
    QTest::newRow("-autoRun is handed over as a path") << QStringLiteral("-autoRun");
    // 519 UTF-8 bytes: "/" + 172 three-byte characters + 2 ASCII bytes.
    QTest::newRow("519 bytes") << (QStringLiteral("/") + QString(172, QChar(0x90AE)) + QStringLiteral("ab"));
}

void TestInstance::pathHandedOver()
{
    QFETCH(QString, path);
    auto* first = new QProcess;
    m_processes << first;
    QVERIFY(startFirst(*first));
    QCOMPARE(runToEnd(m_home, {path}), 0);
    const QByteArray line = "open request received: " + path.toUtf8() + '\n';
    QTRY_VERIFY_WITH_TIMEOUT(mainLog(m_home).contains(line), 20000);
    QCOMPARE(countInLog(m_home, kShow), 0);   // a path does not raise the window
}

void TestInstance::tooLongPathRefused()
{
    auto* first = new QProcess;
    m_processes << first;
    QVERIFY(startFirst(*first));
    const QString path = QStringLiteral("/") + QString(172, QChar(0x90AE)) + QStringLiteral("abc");   // 520 bytes
    QCOMPARE(path.toUtf8().size(), 520);
    QCOMPARE(runToEnd(m_home, {path}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(mainLog(m_home).contains("MainWindow::triggerShow emlPath too long!"), 20000);
    // Whatever the second start wrote is in the log by now; nothing reached the first instance.
    QVERIFY(!mainLog(m_home).contains("open request received: /"));
    QCOMPARE(first->state(), QProcess::Running);
}

void TestInstance::killedHolderDoesNotBlock()
{
    auto* first = new QProcess;
    m_processes << first;
    QVERIFY(startFirst(*first));
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(10000));

    auto* next = new QProcess;
    m_processes << next;
    QVERIFY2(startFirst(*next), "a guard left by a killed process must not block the next start");
    QCOMPARE(runToEnd(m_home), 0);
    QTRY_COMPARE_WITH_TIMEOUT(countInLog(m_home, kShow), 1, 20000);
    QCOMPARE(next->state(), QProcess::Running);
}

// A copy in another folder (another install, a newer version unpacked elsewhere) passes the guard of the
// program folder, but not the lock of the data root: two engines on one store would take the same mail ids,
// and the second's start and failed inserts would remove the first's message files. So the second is refused
// and told, and touches nothing: the first's mail, its message files and its source view stay.
void TestInstance::copyInOtherFolderOnSameRootIsRefused()
{
    const QString otherDir = m_tmp->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(otherDir));
    const QString copy = otherDir + QStringLiteral("/Zedo");
    QVERIFY(QFile::copy(binary(), copy));
    QVERIFY(seedMails(m_home, 3));
    const QHash<QString, QByteArray> files = messageFiles(m_home);
    QCOMPARE(files.size(), 3);

    auto* first = new QProcess;
    m_processes << first;
    QVERIFY(startFirst(*first));
    // A source view the first has open: a second start would remove it as left over.
    const QString sourceView = m_home + QStringLiteral("/tmp/source/mail-open.txt");
    QVERIFY(QDir().mkpath(QFileInfo(sourceView).absolutePath()));
    {
        QFile f(sourceView);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Subject: in view\r\n\r\nshown\r\n");
    }
    const int engineStarts = countInLog(m_home, "StartupMarrowEnv begin.");

    auto* second = new QProcess;
    m_processes << second;
    start(*second, m_home, {}, {}, copy);
    const QByteArray told = "another copy of the program uses the data folder; the user is told: ";
    QTRY_VERIFY_WITH_TIMEOUT(countInLog(m_home, told) == 1 || second->state() == QProcess::NotRunning, 30000);
    const QByteArray log = mainLog(m_home);
    const int at = log.indexOf(told);
    QVERIFY2(at >= 0, log.constData());
    const QByteArray line = log.mid(at, log.indexOf('\n', at) - at);
    // The box names the data folder and the copy that holds it.
    QVERIFY2(line.contains(QDir::toNativeSeparators(m_home).toUtf8()), line.constData());
    QVERIFY2(line.contains("process " + QByteArray::number(first->processId())), line.constData());
    // The box waits for its Ok; the copy opened nothing meanwhile.
    QCOMPARE(second->state(), QProcess::Running);
    second->kill();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(countInLog(m_home, "StartupMarrowEnv begin."), engineStarts);
    QCOMPARE(countInLog(m_home, "removed 1 source-view files left by an earlier run"), 0);
    QVERIFY(QFile::exists(sourceView));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(messageFiles(m_home), files);
    QVERIFY(QFile::remove(sourceView));

    // The first ends; its store holds its mail as before.
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(storedMails(m_home), 3);
    QCOMPARE(messageFiles(m_home), files);
}

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
