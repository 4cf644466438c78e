// The configured proxy on update requests: an HTTP proxy with login, the system (environment) proxy,
// loopback always direct, and the stored settings.
#include "UpdateTestSupport.h"

#include "update/Update.h"

#include "relayne/CProxyConfig.h"
#include "relayne/CProxyWrapper.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QFile>
#include <QNetworkProxy>
#include <QSettings>
#include <QTest>

namespace {
// Writes the proxy type and an HTTP proxy record through CProxyConfig, saves them, then has the
// CProxyWrapper singleton LoadProxy so the saved record is read back before the next request is
// made.
void storeProxy(int type, const QString& server, int port, const QString& user = QString(),
                const QString& password = QString())
{
    CProxyConfig stored;
    stored.setCurProxy(type);
    Relayne http;
    http.server = server;
    http.port = port;
    http.user = user;
    http.password = password;
    // Only the HTTP slot is filled; the type set above decides whether it is used, which is why
    // the PROXY_SYSTEM caller passes an empty server and port 0.
    stored.setProxy(PROXY_HTTP, http);
    stored.save();
    Singleton<CProxyWrapper>::instance()->LoadProxy();
}
// A full absolute URL: a request sent through an HTTP proxy names the whole URL as its target, so
// the proxy tests compare the seen path with this entire text.
const char* kRemote = "http://update.zedo-mail.net/AppClientUpgrade/upgradeCheck.do";
}

class ProxyTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void httpProxyWithLogin();
    void systemProxyFromEnvironment();
    void loopbackIsDirect();
    void storedType_data();
    void storedType();
    void loopbackHosts_data();
    void loopbackHosts();
};

// Runs after every test function: clears the environment proxy and resets Qt's application proxy
// so one test's proxy cannot route the next test's requests.
void ProxyTest::cleanup()
{
    qunsetenv("http_proxy");
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void ProxyTest::httpProxyWithLogin()
{
    TestDataRoot root;
    TestServer proxy;
    QVERIFY(proxy.start());
    proxy.setRoute(kRemote, 200, replyJson(0, 0, "", 0, 0, ""), false, true);
    // The password holds a colon, a space and a non-ASCII character; the expected header below is
    // Basic plus Base64 of user, colon and password taken as UTF-8.
    storeProxy(PROXY_HTTP, "127.0.0.1", proxy.port(), "zedo", QStringLiteral("p:w 密"));
    root.writeFile("config/update.json", QStringLiteral("{\"url\":\"%1\"}").arg(kRemote).toUtf8());

    // check_version hands ownership of its CNewVersion to the caller; a null result means the
    // check failed and getlasterr holds the reason.
    std::unique_ptr<CNewVersion> answer(check_version());
    QVERIFY2(answer, getlasterr());
    const QList<SeenRequest> seen = proxy.requests();
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last().path, QString::fromLatin1(kRemote));
    QCOMPARE(seen.last().header("Proxy-Authorization"),
             "Basic " + QStringLiteral("zedo:p:w 密").toUtf8().toBase64());

    // The password stays out of settings.ini (which crash reports carry) and away from other users.
    QFile settings(root.file("config/settings.ini"));
    // Passes if settings.ini was never written, or if it exists without the password text.
    QVERIFY(!settings.exists() || (settings.open(QIODevice::ReadOnly) && !settings.readAll().contains("p:w")));
    QFile stored(root.file("config/proxy.ini"));
    QVERIFY(stored.open(QIODevice::ReadOnly) && stored.readAll().contains("zedo"));
    // Masking with the group and other read bits must leave no permissions, so proxy.ini is
    // readable by its owner alone.
    QCOMPARE(QFile(root.file("config/proxy.ini")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    // A fresh CProxyConfig reads proxy.ini again, so the password must survive however it is
    // stored on disk.
    CProxyConfig reread;
    QCOMPARE(reread.getProxy(PROXY_HTTP).password, QStringLiteral("p:w 密"));

    // The Qt side of the program uses the same proxy.
    const QNetworkProxy app = QNetworkProxy::applicationProxy();
    QCOMPARE(app.type(), QNetworkProxy::HttpProxy);
    // The Qt application proxy carries the same port as the test proxy the stored record names.
    QCOMPARE(int(app.port()), proxy.port());
    QCOMPARE(app.user(), QStringLiteral("zedo"));
}

// The stored type is PROXY_SYSTEM, so the proxy must come from http_proxy; no_proxy and NO_PROXY
// are cleared so an inherited exclusion cannot send the request direct.
void ProxyTest::systemProxyFromEnvironment()
{
    TestDataRoot root;
    TestServer proxy;
    QVERIFY(proxy.start());
    proxy.setRoute(kRemote, 200, replyJson(0, 0, "", 0, 0, ""));
    qputenv("http_proxy", proxy.baseUrl().toLatin1());
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    storeProxy(PROXY_SYSTEM, QString(), 0);
    root.writeFile("config/update.json", QStringLiteral("{\"url\":\"%1\"}").arg(kRemote).toUtf8());

    std::unique_ptr<CNewVersion> answer(check_version());
    QVERIFY2(answer, getlasterr());
    QCOMPARE(proxy.requests().value(0).path, QString::fromLatin1(kRemote));
    // The environment URL carries no login, so no proxy credentials may be sent.
    QVERIFY(proxy.requests().value(0).header("Proxy-Authorization").isEmpty());
}

// The check URL points at the local test server while an HTTP proxy with login is stored; the
// request still arriving shows loopback hosts bypass the configured proxy.
void ProxyTest::loopbackIsDirect()
{
    TestDataRoot root;
    TestServer server;
    QVERIFY(server.start());
    server.setRoute("/check", 200, replyJson(0, 0, "", 0, 0, ""));
    // A proxy that does not exist: only a direct connection can succeed.
    storeProxy(PROXY_HTTP, "127.0.0.1", 1, "zedo", "secret");
    root.writeFile("config/update.json", QStringLiteral("{\"url\":\"%1/check\"}").arg(server.baseUrl()).toUtf8());
    std::unique_ptr<CNewVersion> answer(check_version());
    QVERIFY2(answer, getlasterr());
    QCOMPARE(server.requests().value(0).path, QStringLiteral("/check"));
}

void ProxyTest::storedType_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    // A missing proxy/type key, an unknown number and text that is not a number all fall back to
    // PROXY_SYSTEM.
    QTest::newRow("never set") << QString() << int(PROXY_SYSTEM);
    QTest::newRow("none") << "0" << int(PROXY_NONE);
    QTest::newRow("system") << "1" << int(PROXY_SYSTEM);
    QTest::newRow("http") << "2" << int(PROXY_HTTP);
    QTest::newRow("unknown number") << "7" << int(PROXY_SYSTEM);
    QTest::newRow("not a number") << "socks" << int(PROXY_SYSTEM);
}

void ProxyTest::storedType()
{
    QFETCH(QString, stored);
    QFETCH(int, type);
    TestDataRoot root;
    // The null row writes nothing, leaving no proxy/type key at all.
    if (!stored.isNull())
        QSettings(root.file("config/proxy.ini"), QSettings::IniFormat).setValue("proxy/type", stored);
    // Read through the CProxyConfig singleton after the file is written, so the type comes from
    // proxy.ini's proxy/type key.
    QCOMPARE(Singleton<CProxyConfig>::instance()->getCurProxy(), type);
}

void ProxyTest::loopbackHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("loopback");
    QTest::newRow("localhost") << "localhost" << true;
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("127.8.9.10") << "127.8.9.10" << true;
    // IPv6 loopback is given in the bracketed form it takes as a URL host.
    QTest::newRow("::1") << "[::1]" << true;
    QTest::newRow("name") << "update.zedo-mail.net" << false;
    // Begins like a loopback address but is a domain name, so the whole host, not a prefix, must
    // be an address.
    QTest::newRow("lookalike") << "127.0.0.1.example.com" << false;
    QTest::newRow("lan") << "192.168.1.5" << false;
    // An empty host counts as not loopback.
    QTest::newRow("empty") << "" << false;
}

void ProxyTest::loopbackHosts()
{
    QFETCH(QString, host);
    QFETCH(bool, loopback);
    QCOMPARE(IsLoopbackHost(host.toStdString()), loopback);
}

QTEST_GUILESS_MAIN(ProxyTest)
#include "tst_proxy.moc"
