// One Zedo per program folder: a second start hands its request to the running one and ends;
// a guard left by a killed process does not block the next start.
#include "ZedoProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ZedoProcess;

namespace {
const QByteArray kReady = "log module configure OK";
const QByteArray kShow = "show request received";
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
    void copiesInOtherFoldersDoNotCollide();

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

void TestInstance::copiesInOtherFoldersDoNotCollide()
{
    const QString otherDir = m_tmp->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(otherDir));
    const QString copy = otherDir + QStringLiteral("/Zedo");
    QVERIFY(QFile::copy(binary(), copy));

    auto* first = new QProcess;
    m_processes << first;
    QVERIFY(startFirst(*first));
    auto* second = new QProcess;
    m_processes << second;
    QVERIFY2(startFirst(*second, copy), "a copy in another folder runs beside the first");
    QCOMPARE(guardHolders(m_home).size(), 2);

    // Each copy's second start reaches its own instance only.
    QCOMPARE(runToEnd(m_home, {QStringLiteral("/from/copy.eml")}, copy), 0);
    QTRY_VERIFY_WITH_TIMEOUT(mainLog(m_home).contains("open request received: /from/copy.eml"), 20000);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
