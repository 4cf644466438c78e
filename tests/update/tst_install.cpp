// Installations: the direct one (start the installer, ask the program to quit) and the updater-side one
// (end the running program, then start the installer); unsigned installers are never started.
#include "UpdateTestSupport.h"

#include "update/CHttpWrapper.h"
#include "update/InstallerSignature.h"
#include "update/ProcessControl.h"
#include "update/Update.h"

#include "plinth/QueryConfigure.h"
#include "tessel/AppPaths.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

namespace {
// Records its arguments next to itself, one per line.
const QByteArray kFakeInstaller = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt.part\"\n"
                                  "mv \"$(dirname \"$0\")/args.txt.part\" \"$(dirname \"$0\")/args.txt\"\n";
}

class InstallTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void directInstallStartsInstaller();
    void directInstallMissingInstaller();
    void directInstallUnsigned_data();
    void directInstallUnsigned();
    void directInstallNotStartable();
    void updaterInstallEndsRunningProgram();
    void updaterInstallUnsignedEndsNothing();
    void updaterInstallNotStartable();
    void updaterInstallWithoutRecord();
    void updaterInstallMissingInstaller();
    void installFromUpdaterProgram();
    void updateMailWithInstall();

private:
    // Puts a signed (or otherwise signed) installer in place and returns the reply text naming it.
    QByteArray placeInstaller(const QByteArray& content, const QString& signer = QStringLiteral("publisher"));
    QString installerPath() const { return m_root->file("update/47600/Zedo-2.7.exe"); }
    QString argsPath() const { return m_root->file("update/47600/args.txt"); }
    QStringList waitForArgs() const;
    void setProduct(const QString& programName, const QString& updaterName = QStringLiteral("UpdateApp"));
    bool installFlag() const
    {
        // bInstall is read from the settings singleton of the current data root.
        return Singleton<SettingsSingleton>::instance()->getValue("bInstall").toBool();
    }
    // A running process whose executable has a name of its own, to be ended by the updater.
    bool startVictim(QProcess& victim, QString& name);

    // m_quits counts quit requests that the handler catches, in place of the test program
    // quitting.
    std::unique_ptr<TestDataRoot> m_root;
    std::unique_ptr<QTemporaryDir> m_keys;
    int m_quits = 0;
};

void InstallTest::init()
{
    m_root.reset(new TestDataRoot);
    m_keys.reset(new QTemporaryDir);
    const QByteArray pub = TestKeys::makeKeyPair(m_keys->path(), "publisher");
    QVERIFY(!pub.isEmpty());
    InstallerSignature::overridePublisherKey(pub);
    m_quits = 0;
    // Quit requests only bump a counter, so the test program keeps running.
    ProcessControl::setQuitHandler([this] { ++m_quits; });
    // A product name containing this pid, so no running process carries it and nothing gets ended
    // by default.
    setProduct(QStringLiteral("zedo-not-running-%1").arg(QCoreApplication::applicationPid()));
}

void InstallTest::cleanup()
{
    ProcessControl::setQuitHandler(nullptr);
    InstallerSignature::overridePublisherKey(QByteArray());
    m_keys.reset();
    m_root.reset();
}

QByteArray InstallTest::placeInstaller(const QByteArray& content, const QString& signer)
{
    m_root->writeFile("update/47600/Zedo-2.7.exe", content);
    // A signer other than the publisher gets a key pair made on the spot. Neither this result nor
    // sign's is checked.
    if (signer != QLatin1String("publisher"))
        TestKeys::makeKeyPair(m_keys->path(), signer);
    TestKeys::sign(m_keys->path(), signer, installerPath(), installerPath() + ".sig");
    // The announced size equals the content size, so the size rule passes. Port 1 is never
    // contacted because the installer is already in place.
    return replyJson(1, 47600, "Zedo-2.7", content.size(), 2, "http://127.0.0.1:1/unused");
}

QStringList InstallTest::waitForArgs() const
{
    // Waits up to 400 × 50 ms, 20 seconds. The fake installer writes args.txt.part and then moves
    // it, so once args.txt exists it is complete.
    for (int i = 0; i < 400 && !QFile::exists(argsPath()); ++i)
        QTest::qWait(50);
    QFile f(argsPath());
    if (!f.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

void InstallTest::setProduct(const QString& programName, const QString& updaterName)
{
    // Both names go under group type6 of config/plinth.ini in the current data root.
    QSettings ini(m_root->file("config/plinth.ini"), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup("type6");
    ini.setValue(QString::fromUtf8(PLINTH_KEY_PROGRAM_NAME), programName);
    ini.setValue(QString::fromUtf8(PLINTH_KEY_UPDATER_NAME), updaterName);
    ini.endGroup();
    // Flushes the file before the code under test reads it.
    ini.sync();
}

bool InstallTest::startVictim(QProcess& victim, QString& name)
{
    // A copy of /bin/sleep under a name unique to this pid, so ending processes by that name
    // touches no other sleep.
    name = QStringLiteral("zedo-victim-%1").arg(QCoreApplication::applicationPid());
    const QString exe = m_keys->filePath(name);
    if (!QFile::copy("/bin/sleep", exe))
        return false;
    // Owner-only permissions, with the execute bit so the copy can be started.
    QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    victim.start(exe, {"600"});
    return victim.waitForStarted(10000);
}

void InstallTest::directInstallStartsInstaller()
{
    const QByteArray respond = placeInstaller(kFakeInstaller);
    QVERIFY(install(respond.toStdString()));
    // The installer gets exactly one argument, "/D=" plus the application path. The direct way
    // also sets bInstall and asks to quit once.
    QCOMPARE(waitForArgs(), QStringList{"/D=" + GetAppPath()});
    QVERIFY(installFlag());
    QCOMPARE(m_quits, 1);
}

void InstallTest::directInstallMissingInstaller()
{
    const QByteArray respond = placeInstaller(kFakeInstaller);
    QFile::remove(installerPath());
    // With the installer gone, nothing is started, the flag stays unset and no quit is asked for.
    QVERIFY(!install(respond.toStdString()));
    QVERIFY(!installFlag());
    QCOMPARE(m_quits, 0);
}

void InstallTest::directInstallUnsigned_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no signature") << "none";
    QTest::newRow("signed by another key") << "intruder";
    QTest::newRow("replaced after signing") << "replaced";
}

void InstallTest::directInstallUnsigned()
{
    QFETCH(QString, how);
    // Only the "intruder" row signs with a foreign key; the others sign as the publisher and are
    // then altered.
    const QByteArray respond = placeInstaller(kFakeInstaller, how == "intruder" ? how : QStringLiteral("publisher"));
    if (how == "none")
        QFile::remove(installerPath() + ".sig");
    if (how == "replaced") {
        QByteArray evil = kFakeInstaller;
        // "echo  " with two spaces has the same six characters as "printf", so the size still
        // matches and only the signature tells the files apart.
        evil.replace("printf", "echo  ");   // same size, other content
        m_root->writeFile("update/47600/Zedo-2.7.exe", evil);
    }
    QVERIFY(!install(respond.toStdString()));
    QVERIFY(!QFile::exists(argsPath()));
    QVERIFY(!installFlag());
    QCOMPARE(m_quits, 0);
}

void InstallTest::directInstallNotStartable()
{
    // Signed, but no program the system can start.
    const QByteArray respond = placeInstaller(QByteArray(2048, 'z'));
    QVERIFY(!install(respond.toStdString()));
    QVERIFY(!installFlag());
    QCOMPARE(m_quits, 0);
}

void InstallTest::updaterInstallEndsRunningProgram()
{
    QProcess victim;
    QString name;
    QVERIFY(startVictim(victim, name));
    setProduct(name);
    const QByteArray respond = placeInstaller(kFakeInstaller);

    CHttpWrapper client;
    // The updater way ends the process with the product's name before starting the installer.
    QVERIFY(client.install(respond.toStdString()));
    QVERIFY(victim.waitForFinished(20000));
    QCOMPARE(victim.exitStatus(), QProcess::CrashExit);   // ended by a signal
    QCOMPARE(waitForArgs(), QStringList{"/D=" + GetAppPath()});
    QVERIFY(installFlag());
    // The existing comment stands: the updater way never asks to quit.
    QCOMPARE(m_quits, 0);   // the updater itself keeps running
}

void InstallTest::updaterInstallUnsignedEndsNothing()
{
    QProcess victim;
    QString name;
    QVERIFY(startVictim(victim, name));
    setProduct(name);
    const QByteArray respond = placeInstaller(kFakeInstaller, QStringLiteral("intruder"));

    CHttpWrapper client;
    // The victim still running afterwards shows the signature is checked before any process is
    // ended.
    QVERIFY(!client.install(respond.toStdString()));
    QCOMPARE(victim.state(), QProcess::Running);
    QVERIFY(!QFile::exists(argsPath()));
    QVERIFY(!installFlag());
    // The victim is killed here because nothing in the test ended it.
    victim.kill();
    victim.waitForFinished(10000);
}

void InstallTest::updaterInstallNotStartable()
{
    // Same as the direct case, now on the updater path: signed and of the right size, but not
    // startable.
    const QByteArray respond = placeInstaller(QByteArray(2048, 'z'));
    CHttpWrapper client;
    QVERIFY(!client.install(respond.toStdString()));
    QVERIFY(!installFlag());
}

void InstallTest::updaterInstallWithoutRecord()
{
    // With an empty reply text the check URL on port 1 is used, and the expected error text is
    // compared exactly.
    m_root->writeFile("config/update.json", "{\"url\":\"http://127.0.0.1:1/check\"}");
    CHttpWrapper client;
    QVERIFY(!client.install(std::string()));
    QCOMPARE(QString::fromStdString(client.errorText()),
             QStringLiteral("获取服务端更新程序URL地址失败，请检查网络连接状态获取网络管理员联系"));
}

void InstallTest::updaterInstallMissingInstaller()
{
    const QByteArray respond = placeInstaller(kFakeInstaller);
    QFile::remove(installerPath());
    CHttpWrapper client;
    QVERIFY(!client.install(respond.toStdString()));
    // The expected error text embeds the full installer path.
    QCOMPARE(QString::fromStdString(client.errorText()), "路径[" + installerPath() + "]文件不存在");
}

void InstallTest::installFromUpdaterProgram()
{
    // This test program plays the updater: install() takes the updater's way and does not quit.
    setProduct(QStringLiteral("zedo-not-running-%1").arg(QCoreApplication::applicationPid()),
               QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const QByteArray respond = placeInstaller(kFakeInstaller);
    QVERIFY(install(respond.toStdString()));
    QCOMPARE(waitForArgs(), QStringList{"/D=" + GetAppPath()});
    QCOMPARE(m_quits, 0);
}

void InstallTest::updateMailWithInstall()
{
    TestServer server;
    QVERIFY(server.start());
    const QString file = m_keys->filePath("installer.sh");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kFakeInstaller);
    }
    QVERIFY(TestKeys::sign(m_keys->path(), "publisher", file, file + ".sig"));
    // The URL has no .exe. The signature is served at the installer URL plus ".sig".
    server.setFileRoute("/Zedo-2.7", file);
    server.setFileRoute("/Zedo-2.7.sig", file + ".sig");
    server.setRoute("/check", 200,
                    replyJson(1, 47600, "Zedo-2.7", kFakeInstaller.size(), 2, server.baseUrl() + "/Zedo-2.7"));
    m_root->writeFile("config/update.json", QStringLiteral("{\"url\":\"%1/check\"}").arg(server.baseUrl()).toUtf8());

    proc_param zero{};
    // Passing true as the second argument makes the check, the download and the install run in one
    // call. The fake installer's arguments then prove it was started.
    QCOMPARE(update_mail(&zero, true, false), 0);
    QCOMPARE(waitForArgs(), QStringList{"/D=" + GetAppPath()});
    QVERIFY(installFlag());
}

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
