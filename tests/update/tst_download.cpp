// Installer downloads: size rules, streaming into place, progress and abort, https, signatures, isDownload.
#include "UpdateTestSupport.h"

#include "update/InstallerSignature.h"
#include "update/Update.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {
// Globals, because the progress callbacks get no context other than userData. init zeroes them
// before every test.
int g_calls = 0;
double g_lastTotal = 0, g_lastNow = 0;
uintptr_t g_seenData = 0;

// Keeps only the latest values, so after a download the last call's totals can be compared with
// the full size. It returns 0 every time.
int recordProgress(uintptr_t data, double dltotal, double dlnow, double, double)
{
    ++g_calls;
    g_seenData = data;
    g_lastTotal = dltotal;
    g_lastNow = dlnow;
    return 0;
}

// Returns 1 on every call. abortFromCallback expects the download to end with -1 and leave nothing
// behind.
int abortAtOnce(uintptr_t, double, double, double, double)
{
    ++g_calls;
    return 1;
}
}

class DownloadTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rightSize();
    void progressReported();
    void wrongAnnouncedSize();
    void notFoundRemovesOldFile();
    void withoutContentLength();
    void abortFromCallback();
    void alreadyComplete();
    void wrongSizeOnDiskIsReplaced();
    void exeNameFormsAreOneFile();
    void codeInLowerCaseRefused();
    void unsafeNames_data();
    void unsafeNames();
    void onlyHttpAddresses_data();
    void onlyHttpAddresses();
    void httpsWithTrustedCa();
    void httpsWithUntrustedCertificate();
    void signature_data();
    void signature();
    void rsaPssSignature();
    void signatureCoversTheVersion();
    void notNewerThanRunningIsRefused();
    void isDownloadStates();

private:
    // Serves an installer of `size` bytes with its signature and announces it with `announced` bytes.
    void publish(qint64 size, qint64 announced, const QString& name = QStringLiteral("Zedo-2.7"),
                 const QString& code = QStringLiteral("S_OK"));
    QByteArray reply() const { return m_reply; }
    QString installerPath(const QString& file = QStringLiteral("Zedo-2.7.exe")) const
    {
        // Everything lands in update/47600, the folder named after the offered version number
        // kOfferedVersion.
        return m_root->file("update/47600/" + file);
    }
    QStringList versionFolderEntries() const
    {
        // Hidden files are listed too, so a dot-named partial or temporary file would also make
        // the list non-empty.
        return QDir(m_root->file("update/47600")).entryList(QDir::Files | QDir::Hidden);
    }
    int installerGets() const;

    // These are recreated in init for every test function and data row, so each one gets its own
    // data root, server and keys.
    std::unique_ptr<TestDataRoot> m_root;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_keys;
    QByteArray m_content;
    QByteArray m_reply;
};

void DownloadTest::init()
{
    // The data root comes first because it clears the singletons. The config is written only after
    // the server has started, because it embeds the server's port.
    m_root.reset(new TestDataRoot);
    m_keys.reset(new QTemporaryDir);
    m_server.reset(new TestServer);
    QVERIFY(m_server->start());
    const QByteArray pub = TestKeys::makeKeyPair(m_keys->path(), "publisher");
    QVERIFY(!pub.isEmpty());
    // Makes the freshly made Ed25519 key the one installers must be signed with for this test.
    InstallerSignature::overridePublisherKey(pub);
    m_root->writeFile("config/update.json",
                      QStringLiteral("{\"url\":\"%1/check\"}").arg(m_server->baseUrl()).toUtf8());
    g_calls = 0;
    g_lastNow = g_lastTotal = 0;
    g_seenData = 0;
}

void DownloadTest::cleanup()
{
    // Clears the key override so no test's key leaks into the next one. SSL_CERT_FILE is unset
    // because the HTTPS test sets it.
    InstallerSignature::overridePublisherKey(QByteArray());
    m_server.reset();
    m_keys.reset();
    m_root.reset();
    qunsetenv("SSL_CERT_FILE");
}

void DownloadTest::publish(qint64 size, qint64 announced, const QString& name, const QString& code)
{
    // Fresh random bytes on each call, so a byte comparison proves the served file really was
    // written. The cast limits size to the int range.
    m_content.resize(static_cast<int>(size));
    for (int i = 0; i < m_content.size(); ++i)
        m_content[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    const QString file = m_keys->filePath("installer.bin");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(m_content);
    f.close();
    // Signed with the default version, kOfferedVersion, which matches the 47600 in the reply.
    QVERIFY(TestKeys::sign(m_keys->path(), "publisher", file, file + ".sig"));
    m_server->setFileRoute("/files/Zedo-2.7.bin", file);
    m_server->setFileRoute("/files/Zedo-2.7.bin.sig", file + ".sig");
    // The announced size is independent of the real one, which lets tests make the two disagree.
    // Each call replaces both file routes and /check.
    m_reply = replyJson(1, 47600, name, announced, 1, m_server->baseUrl() + "/files/Zedo-2.7.bin", code);
    m_server->setRoute("/check", 200, m_reply);
}

int DownloadTest::installerGets() const
{
    int n = 0;
    // Counts requests for the installer path only, of any method, so the check and signature
    // requests are left out.
    for (const SeenRequest& r : m_server->requests())
        n += r.path == QLatin1String("/files/Zedo-2.7.bin") ? 1 : 0;
    return n;
}

void DownloadTest::rightSize()
{
    publish(300 * 1024, 300 * 1024);
    // A zero-initialised proc_param carries no callback and no user data.
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), 0);
    QFile f(installerPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), m_content);
    // Only the installer and its signature: no temporary file left behind.
    QCOMPARE(versionFolderEntries(), (QStringList{"Zedo-2.7.exe", "Zedo-2.7.exe.sig"}));
    QVERIFY(isDownload(m_reply.toStdString()));
}

void DownloadTest::progressReported()
{
    publish(200 * 1024, 200 * 1024);
    proc_param p{};
    // 77 has to come back unchanged as the callback's first argument.
    p.userData = 77;
    p.callback = recordProgress;
    QCOMPARE(update_mail(&p, false, true), 0);
    QVERIFY(g_calls > 0);
    QCOMPARE(g_seenData, uintptr_t(77));
    // The last report must show the full 200 KiB, that is 204800 bytes, both received and in
    // total.
    QCOMPARE(g_lastNow, 200.0 * 1024);
    QCOMPARE(g_lastTotal, 200.0 * 1024);
}

void DownloadTest::wrongAnnouncedSize()
{
    // One byte more is announced than is served. The failure leaves no message in getlasterr and
    // no partial file.
    publish(50000, 50001);
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), -1);
    QCOMPARE(QString::fromUtf8(getlasterr()), QString());
    QVERIFY(versionFolderEntries().isEmpty());

    publish(50000, 49999);   // more data than announced is refused as well
    QCOMPARE(update_mail(&zero, false, false), -1);
    QVERIFY(versionFolderEntries().isEmpty());
}

void DownloadTest::notFoundRemovesOldFile()
{
    publish(1000, 1000);
    // A stale file sits under the installer's name. Then every route except /check is dropped, so
    // the installer request finds no route, and the failure must remove the old file too.
    m_root->writeFile("update/47600/Zedo-2.7.exe", "stale");
    m_server->clearRoutes();
    m_server->setRoute("/check", 200, m_reply);
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), -1);
    QCOMPARE(QString::fromUtf8(getlasterr()), QString());
    QVERIFY(!QFile::exists(installerPath()));
    QVERIFY(versionFolderEntries().isEmpty());
}

void DownloadTest::withoutContentLength()
{
    publish(70000, 70000);
    // Served without a Content-Length. It is accepted because the 70000 bytes received match the
    // announced 70000.
    m_server->setFileRoute("/files/Zedo-2.7.bin", m_keys->filePath("installer.bin"), 200, true);
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), 0);
    QCOMPARE(QFileInfo(installerPath()).size(), qint64(70000));

    // Without a length a short body is still caught by the announced size.
    QFile::remove(installerPath());
    QFile::remove(installerPath() + ".sig");
    // publish resets the file route to one with a length, so the no-length route is set again.
    // This time 80000 bytes are announced against 70000 served.
    publish(70000, 80000);
    m_server->setFileRoute("/files/Zedo-2.7.bin", m_keys->filePath("installer.bin"), 200, true);
    QCOMPARE(update_mail(&zero, false, false), -1);
    QVERIFY(versionFolderEntries().isEmpty());
}

void DownloadTest::abortFromCallback()
{
    // 2 MiB, large enough for progress to be reported before the transfer ends.
    publish(2 * 1024 * 1024, 2 * 1024 * 1024);
    proc_param p{};
    p.callback = abortAtOnce;
    QCOMPARE(update_mail(&p, false, true), -1);
    QVERIFY(g_calls >= 1);
    QCOMPARE(QString::fromUtf8(getlasterr()), QString());
    QVERIFY(versionFolderEntries().isEmpty());
}

void DownloadTest::alreadyComplete()
{
    publish(4096, 4096);
    proc_param zero{};
    // The second call finds the complete file already on disk and must not fetch it again, so
    // installerGets stays at 1.
    QCOMPARE(update_mail(&zero, false, false), 0);
    QCOMPARE(installerGets(), 1);
    QCOMPARE(update_mail(&zero, false, false), 0);
    QCOMPARE(installerGets(), 1);   // nothing downloaded the second time
}

void DownloadTest::wrongSizeOnDiskIsReplaced()
{
    publish(4096, 4096);
    // A 100-byte file of the wrong size under the installer's name must be replaced by the real
    // 4096 bytes.
    m_root->writeFile("update/47600/Zedo-2.7.exe", QByteArray(100, 'x'));
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), 0);
    QFile f(installerPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), m_content);
}

void DownloadTest::exeNameFormsAreOneFile()
{
    // A reply name ending in .exe must end up as the same Zedo-2.7.exe. A reply without the
    // suffix, whose URL is never fetched, must be recognised as that same file.
    publish(4096, 4096, "Zedo-2.7.exe");
    const QByteArray withExe = m_reply;
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), 0);
    QVERIFY(QFile::exists(installerPath()));
    const QByteArray without = replyJson(1, 47600, "Zedo-2.7", 4096, 1, "http://unused/");
    QVERIFY(isDownload(withExe.toStdString()));
    QVERIFY(isDownload(without.toStdString()));
}

void DownloadTest::codeInLowerCaseRefused()
{
    // The code is matched case-sensitively. The reply is refused before any download, and its
    // summary becomes the last error.
    publish(4096, 4096, "Zedo-2.7", "s_ok");
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), -1);
    QCOMPARE(QString::fromUtf8(getlasterr()), QStringLiteral("summary text"));
    QCOMPARE(installerGets(), 0);
}

void DownloadTest::unsafeNames_data()
{
    // Each name tries to leave update/47600 in its own way: parent steps, an absolute path,
    // backslash separators, or a leading dot.
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folders") << "../../../escaped";
    QTest::newRow("absolute") << "/tmp/escaped";
    QTest::newRow("backslashes") << "..\\..\\escaped";
    QTest::newRow("hidden") << ".escaped";
}

void DownloadTest::unsafeNames()
{
    QFETCH(QString, name);
    publish(4096, 4096, name);
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), -1);
    QVERIFY(!QString::fromUtf8(getlasterr()).isEmpty());
    QCOMPARE(installerGets(), 0);
    // The three places where the names would land with the .exe suffix added must all stay empty.
    QVERIFY(!QFile::exists(m_root->file("escaped.exe")));
    QVERIFY(!QFile::exists(m_root->file("update/escaped.exe")));
    QVERIFY(!QFile::exists("/tmp/escaped.exe"));
    QVERIFY(!isDownload(m_reply.toStdString()));
}

void DownloadTest::onlyHttpAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("ftp") << "ftp://127.0.0.1/Zedo-2.7.bin";
    QTest::newRow("http inside another scheme") << "ftp://127.0.0.1/http://x";
}

void DownloadTest::onlyHttpAddresses()
{
    QFETCH(QString, url);
    publish(4096, 4096);
    // Replaces only the /check reply; the file routes from publish stay in place.
    m_server->setRoute("/check", 200, replyJson(1, 47600, "Zedo-2.7", 4096, 1, url));
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), -1);
    QCOMPARE(QString::fromUtf8(getlasterr()), QString());
    QVERIFY(versionFolderEntries().isEmpty());
}

void DownloadTest::httpsWithTrustedCa()
{
    // A second, TLS server. init's plain server stays up but is not used, because the config is
    // rewritten to point at the TLS server.
    QTemporaryDir tls;
    QVERIFY(TestKeys::makeTlsFiles(tls.path()));
    TestServer secure;
    QVERIFY(secure.start(tls.filePath("server.pem"), tls.filePath("server.key")));
    publish(8192, 8192);
    secure.setFileRoute("/files/Zedo-2.7.bin", m_keys->filePath("installer.bin"));
    secure.setFileRoute("/files/Zedo-2.7.bin.sig", m_keys->filePath("installer.bin.sig"));
    m_reply = replyJson(1, 47600, "Zedo-2.7", 8192, 1, secure.baseUrl() + "/files/Zedo-2.7.bin");
    secure.setRoute("/check", 200, m_reply);
    m_root->writeFile("config/update.json", QStringLiteral("{\"url\":\"%1/check\"}").arg(secure.baseUrl()).toUtf8());
    // SSL_CERT_FILE names the test CA, and cleanup unsets it again.
    qputenv("SSL_CERT_FILE", tls.filePath("ca.pem").toLocal8Bit());

    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), 0);
    QVERIFY(isDownload(m_reply.toStdString()));
    // Exactly three requests reach the TLS server.
    QCOMPARE(secure.requests().size(), 3);   // check, installer, signature
}

void DownloadTest::httpsWithUntrustedCertificate()
{
    QTemporaryDir tls;
    QVERIFY(TestKeys::makeTlsFiles(tls.path()));
    TestServer secure;
    QVERIFY(secure.start(tls.filePath("server.pem"), tls.filePath("server.key")));
    secure.setRoute("/check", 200, replyJson(0, 0, "", 0, 0, ""));
    m_root->writeFile("config/update.json", QStringLiteral("{\"url\":\"%1/check\"}").arg(secure.baseUrl()).toUtf8());
    // Without SSL_CERT_FILE the certificate's CA is unknown. The server logs zero requests, so the
    // connection fails before any request is made.
    qunsetenv("SSL_CERT_FILE");
    QVERIFY(check_version() == nullptr);
    QVERIFY(!QString::fromUtf8(getlasterr()).isEmpty());
    QCOMPARE(secure.requests().size(), 0);
}

void DownloadTest::signature_data()
{
    // Each row breaks the signature of an already published installer in one way.
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("other key") << "other key";
    QTest::newRow("tampered installer") << "tampered";
    QTest::newRow("garbage signature") << "garbage";
    QTest::newRow("empty signature") << "empty";
}

void DownloadTest::signature()
{
    QFETCH(QString, kind);
    publish(16384, 16384);
    const QString file = m_keys->filePath("installer.bin");
    const QString sig = file + ".sig";
    if (kind == "missing") {
        QFile::remove(sig);
    } else if (kind == "other key") {
        QVERIFY(!TestKeys::makeKeyPair(m_keys->path(), "intruder").isEmpty());
        // Re-signs with a key that was never registered as the publisher key.
        QVERIFY(TestKeys::sign(m_keys->path(), "intruder", file, sig));
    } else if (kind == "tampered") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Changes the byte at offset 100 of the served file after it was signed, so the size still
        // matches.
        f.seek(100);
        f.write("X");
    } else {
        QFile f(sig);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Both "garbage" and "empty" truncate the signature; only "garbage" then writes 64 bytes
        // of 'g'.
        if (kind == "garbage")
            f.write(QByteArray(64, 'g'));
    }
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), -1);
    QVERIFY(!QString::fromUtf8(getlasterr()).isEmpty());
    // Nothing unsigned stays where an installation would pick it up.
    QVERIFY(versionFolderEntries().isEmpty());
    QVERIFY(!isDownload(m_reply.toStdString()));
}

// A forged reply that offers an older signed installer under a newer number: the signature names the
// version it was made for, so the installer is refused and nothing stays.
void DownloadTest::signatureCoversTheVersion()
{
    publish(16384, 16384);
    const QString file = m_keys->filePath("installer.bin");
    // Signs the same bytes for version 30000 while the reply still offers 47600.
    QVERIFY(TestKeys::sign(m_keys->path(), "publisher", file, file + ".sig", false, 30000));
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), -1);
    QVERIFY(versionFolderEntries().isEmpty());
    QVERIFY(!isDownload(m_reply.toStdString()));
}

// An offer of a build older than (or as old as) the running one is never downloaded, signed or not.
void DownloadTest::notNewerThanRunningIsRefused()
{
    const qint64 running = QString::fromStdString(GetCurrentVersionNo()).toLongLong();
    // Must be above 1 so that running - 1 is still a positive version number.
    QVERIFY(running > 1);
    publish(4096, 4096);
    const QString file = m_keys->filePath("installer.bin");
    QVERIFY(TestKeys::sign(m_keys->path(), "publisher", file, file + ".sig", false, running - 1));
    // The reply and the signature both name running - 1, so only the rule about newer versions can
    // refuse it. installerGets of 0 shows the refusal happens before any download.
    m_reply = replyJson(1, int(running - 1), "Zedo-2.7", 4096, 1, m_server->baseUrl() + "/files/Zedo-2.7.bin");
    m_server->setRoute("/check", 200, m_reply);
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), -1);
    QCOMPARE(installerGets(), 0);
    QVERIFY(!isDownload(m_reply.toStdString()));
}

void DownloadTest::rsaPssSignature()
{
    const QByteArray pub = TestKeys::makeKeyPair(m_keys->path(), "rsa", true);
    QVERIFY(!pub.isEmpty());
    // Replaces the Ed25519 key from init, so only RSA signatures made with this key are accepted.
    InstallerSignature::overridePublisherKey(pub);
    publish(16384, 16384);
    const QString file = m_keys->filePath("installer.bin");
    // Overwrites the Ed25519 signature that publish made with an RSA-PSS signature over the same
    // statement.
    QVERIFY(TestKeys::sign(m_keys->path(), "rsa", file, file + ".sig", true));
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), 0);
    QVERIFY(isDownload(m_reply.toStdString()));

    // A PKCS#1 v1.5 signature of the same key is not accepted.
    QVERIFY(TestKeys::run("openssl", {"dgst", "-sha256", "-sign", m_keys->filePath("rsa.key"), "-out",
                                      installerPath() + ".sig", installerPath()}));
    QVERIFY(!isDownload(m_reply.toStdString()));
}

void DownloadTest::isDownloadStates()
{
    publish(4096, 4096);
    const std::string respond = m_reply.toStdString();
    QVERIFY(!isDownload(respond));                       // nothing there
    // 4095 bytes, one short of the announced 4096.
    m_root->writeFile("update/47600/Zedo-2.7.exe", QByteArray(4095, 'x'));
    QVERIFY(!isDownload(respond));                       // wrong size
    QFile::remove(installerPath());
    proc_param zero{};
    QCOMPARE(update_mail(&zero, false, false), 0);
    QVERIFY(isDownload(respond));
    QVERIFY(isDownload(std::string()));                  // a fresh check names the same installer
    // Text that is not JSON names no installer.
    QVERIFY(!isDownload("not json"));
    QFile::remove(installerPath() + ".sig");
    QVERIFY(!isDownload(respond));                       // unsigned is not ready
}

QTEST_GUILESS_MAIN(DownloadTest)
#include "tst_download.moc"
