// The web API transport: URL joining, header lines, TLS verification, size and time limits,
// error results, the login request builder and the login reply reader.
#include "WebApiServer.h"
#include "rolodan/CHttpBase.h"
#include "rolodan/CHttpRequest.h"
#include "rolodan/CJsonHelper.h"
#include "rolodan/tagLogRes.h"
#include "tessel/AppPaths.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <string>
#include <vector>

// Registers std::string with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(std::string)

namespace {

// Converts to QStringList so QTEST can compare the result against the lines column.
QStringList toList(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const std::string& l : lines)
        out << QString::fromStdString(l);
    return out;
}

// Writes go to the shared SettingsSingleton. The transport is shown below to pick up webApiServer
// and webApiCaFile from it, and init() empties both before each test.
void setSetting(const char* key, const QString& value)
{
    Singleton<SettingsSingleton>::instance()->setValue(QString::fromLatin1(key), value);
}

} // namespace

class TransportTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_server, so the temporary home is created first and destroyed last.
    QTemporaryDir m_home;
    WebApiServer m_server;

private slots:
    void initTestCase()
    {
        // ZEDO_HOME points at the temporary directory before ResetDataRootForTests runs. The
        // server is started once, and every test reuses it.
        qputenv("ZEDO_HOME", m_home.path().toLocal8Bit());
        ResetDataRootForTests();
        QVERIFY(m_server.start());
    }

    // Runs before each test. Clearing recorded requests keeps the request counts per test, and the
    // delay set by slowServerTimesOut is undone. Both settings are emptied so an address or CA
    // file from one test cannot reach the next.
    void init()
    {
        m_server.clearRequests();
        m_server.setDelay(QStringLiteral("other"), 0);
        setSetting("webApiServer", QString());
        setSetting("webApiCaFile", QString());
    }

    // JoinUrl keeps an http or https scheme in any case and adds https when none is given. It
    // trims surrounding blanks and joins with exactly one slash.
    void joinUrl_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("scheme given") << "http://h:8080" << "/a?b=c" << "http://h:8080/a?b=c";
        QTest::newRow("no scheme means https") << "mail.example.com" << "/x" << "https://mail.example.com/x";
        QTest::newRow("trailing slash") << "https://h/" << "/x" << "https://h/x";
        QTest::newRow("path without slash") << "https://h" << "x" << "https://h/x";
        QTest::newRow("upper-case scheme") << "HTTPS://h" << "/x" << "HTTPS://h/x";
        QTest::newRow("blanks around") << "  https://h  " << "/x" << "https://h/x";
        // An empty server, a non-http scheme, a scheme with no host, line breaks and inner blanks
        // all give an empty URL rather than a partly joined one.
        QTest::newRow("empty server") << "" << "/x" << "";
        QTest::newRow("other scheme") << "ftp://h" << "/x" << "";
        QTest::newRow("file scheme") << "file:///etc" << "/passwd" << "";
        QTest::newRow("scheme only") << "https://" << "/x" << "";
        QTest::newRow("line break in server") << "https://h\r\nX: y" << "/x" << "";
        QTest::newRow("blank inside server") << "https://h x" << "/x" << "";
        QTest::newRow("line break in path") << "https://h" << "/x\r\nHost: evil" << "";
    }

    void joinUrl()
    {
        QFETCH(QString, server);
        QFETCH(QString, path);
        QTEST(QString::fromStdString(CHttpBase::JoinUrl(server.toStdString(), path.toStdString())), "url");
    }

    // SplitHeaderLines treats CRLF, LF and a lone CR each as a line end and drops empty lines.
    void headerLines_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("lines");
        // The caller's Content-Length line is dropped, leaving two lines.
        QTest::newRow("mixed line breaks")
            << "Accept: text/javascript\nContent-Type: application/xml; charset=UTF-8\r\nContent-Length: 0"
            << QStringList{"Accept: text/javascript", "Content-Type: application/xml; charset=UTF-8"};
        QTest::newRow("bare CR") << "A: 1\rB: 2" << QStringList{"A: 1", "B: 2"};
        // The blank line and the embedded request line do not end the header. The request line has
        // no valid name and is dropped, while X-B survives.
        QTest::newRow("smuggled request")
            << "X-A: 1\r\n\r\nGET /evil HTTP/1.1\r\nX-B: 2" << QStringList{"X-A: 1", "X-B: 2"};
        // Host, Transfer-Encoding and Content-Length are dropped whatever their case.
        QTest::newRow("transport's own headers dropped")
            << "Host: evil\nTransfer-Encoding: chunked\ncontent-length: 99\nX: y" << QStringList{"X: y"};
        // A name with a blank, an empty name, or a name with parentheses drops its line.
        QTest::newRow("bad names") << "Bad Name: x\n: empty\nX(y): z\nOk-Name: v" << QStringList{"Ok-Name: v"};
        // A control byte in the value drops that line only.
        QTest::newRow("control byte in value") << QStringLiteral("X: a%1b\nY: c").arg(QChar(1)) << QStringList{"Y: c"};
        QTest::newRow("only breaks") << "\r\n\n\r" << QStringList{};
        // Blanks around name and value are trimmed, and the line is rebuilt as name, colon, one
        // space, value.
        QTest::newRow("spaces trimmed") << "  X:   y  " << QStringList{"X: y"};
    }

    void headerLines()
    {
        QFETCH(QString, header);
        QTEST(toList(CHttpBase::SplitHeaderLines(header.toStdString())), "lines");
    }

    void injectedHeaderTextReachesServerAsSeparateLines()
    {
        m_server.setReply(QStringLiteral("other"), "fine");
        CHttpBase http;
        std::string error, reply;
        const std::string header = "X-A: 1\nX-B: 2\r\n\r\nGET /evil HTTP/1.1\r\nContent-Length: 50\r\nX-C: 3";
        // The header text is sent as separate lines. Content-Length is computed from the 3-byte
        // body, so the injected 50 never reaches the server and the request line stays POST
        // /plain.
        QCOMPARE(int(http.RequestData(m_server.address(), "/plain", "abc", header, error, reply)), 100);
        QCOMPARE(reply, std::string("fine"));
        QVERIFY(error.empty());
        const auto all = m_server.requests();
        QCOMPARE(all.size(), 1);
        const RecordedRequest& r = all.first();
        QCOMPARE(r.requestLine, QStringLiteral("POST /plain HTTP/1.1\r\n"));
        QVERIFY(r.hasHeaderLine(QStringLiteral("X-A: 1")));
        QVERIFY(r.hasHeaderLine(QStringLiteral("X-B: 2")));
        QVERIFY(r.hasHeaderLine(QStringLiteral("X-C: 3")));
        QVERIFY(r.hasHeaderLine(QStringLiteral("Content-Length: 3")));
        QVERIFY(!r.hasHeaderLine(QStringLiteral("Content-Length: 50")));
        QCOMPARE(r.body, QStringLiteral("abc"));
        // No recorded header line may carry any part of the injected request.
        for (const QString& line : r.headerLines)
            QVERIFY2(!line.contains(QStringLiteral("evil")), qPrintable(line));
    }

    void serverFromSetting()
    {
        m_server.setReply(QStringLiteral("other"), "from setting");
        CHttpBase http;
        std::string error, reply;
        // An empty server argument falls back to the webApiServer setting. While init() leaves
        // that setting empty, the request fails with SYNC_BAD_REQUEST and an error text.
        QCOMPARE(int(http.RequestData("", "/x", "", "", error, reply)), int(SYNC_BAD_REQUEST));
        QVERIFY(!error.empty());
        setSetting("webApiServer", QString::fromStdString(m_server.address()));
        QCOMPARE(int(http.RequestData("", "/x", "", "", error, reply)), 100);
        QCOMPARE(reply, std::string("from setting"));
    }

    void transportFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        // 404, 500 and 302 each give SYNC_HTTP_ERROR, while 204 with an empty body gives
        // SYNC_SUCCESS.
        QTest::newRow("not found") << 404 << int(SYNC_HTTP_ERROR);
        QTest::newRow("server error") << 500 << int(SYNC_HTTP_ERROR);
        QTest::newRow("redirect is not followed") << 302 << int(SYNC_HTTP_ERROR);
        QTest::newRow("no content") << 204 << int(SYNC_SUCCESS);
    }

    void transportFailures()
    {
        QFETCH(int, status);
        m_server.setReply(QStringLiteral("other"), status == 204 ? QByteArray() : QByteArray("body"), status);
        CHttpBase http;
        std::string error, reply;
        QTEST(int(http.RequestData(m_server.address(), "/x", "", "", error, reply)), "result");
        // error is empty only for 204. The count of exactly one request shows that the 302 was not
        // followed.
        QCOMPARE(error.empty(), status == 204);
        QCOMPARE(m_server.requests().size(), 1);
    }

    void unusableAddresses()
    {
        CHttpBase http;
        std::string error, reply;
        // An ftp address is refused as SYNC_BAD_REQUEST. Port 1 on the loopback address is
        // expected to refuse the connection, giving SYNC_NETWORK_ERROR.
        QCOMPARE(int(http.RequestData("ftp://127.0.0.1", "/x", "", "", error, reply)), int(SYNC_BAD_REQUEST));
        QCOMPARE(int(http.RequestData("http://127.0.0.1:1", "/x", "", "", error, reply)), int(SYNC_NETWORK_ERROR));
        QVERIFY(!error.empty());
    }

    void replySizeIsLimited()
    {
        m_server.setReply(QStringLiteral("other"), QByteArray(5000, 'x'));
        CHttpBase http;
        http.SetMaxReplySize(1000);
        std::string error, reply;
        QCOMPARE(int(http.RequestData(m_server.address(), "/x", "", "", error, reply)), int(SYNC_REPLY_TOO_LARGE));
        // The limit is inclusive: 5000 bytes fail against a limit of 1000 but pass when the limit
        // is exactly 5000.
        http.SetMaxReplySize(5000);
        QCOMPARE(int(http.RequestData(m_server.address(), "/x", "", "", error, reply)), 100);
        QCOMPARE(reply.size(), std::size_t(5000));
    }

    void slowServerTimesOut()
    {
        m_server.setReply(QStringLiteral("other"), "late");
        // The server is told to wait 30 in setDelay's units, while the transport's timeout is set
        // to 1.
        m_server.setDelay(QStringLiteral("other"), 30);
        CHttpBase http;
        http.SetTimeout(1);
        std::string error, reply;
        QCOMPARE(int(http.RequestData(m_server.address(), "/x", "", "", error, reply)), int(SYNC_TIMEOUT));
    }

    void stopWhileIdleDoesNotBlockTheNextRequest()
    {
        m_server.setReply(QStringLiteral("other"), "ok");
        CHttpBase http;
        // Stop() on an idle object must not leave it stopped for the next request.
        http.Stop();
        std::string error, reply;
        QCOMPARE(int(http.RequestData(m_server.address(), "/x", "", "", error, reply)), 100);
    }

    void tlsPeerIsVerified()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);

        WebApiServer tls;
        QVERIFY(tls.start(cert, key));
        tls.setReply(QStringLiteral("other"), "secure");
        CHttpBase http;
        std::string error, reply;
        // A certificate nobody vouches for is refused.
        QCOMPARE(int(http.RequestData(tls.address("https"), "/x", "", "", error, reply)), int(SYNC_SSL_ERROR));
        // The reply stays empty when verification fails.
        QVERIFY(reply.empty());
        // Trusted through the CA setting it is accepted; an address without scheme means https.
        setSetting("webApiCaFile", cert);
        // No scheme is given, so JoinUrl adds https and the TLS server is reached by host and port
        // alone.
        const std::string bare = "127.0.0.1:" + std::to_string(tls.port());
        QCOMPARE(int(http.RequestData(bare, "/x", "", "", error, reply)), 100);
        QCOMPARE(reply, std::string("secure"));
    }

    void urlEncode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("encoded");
        // UrlEncode keeps only letters, digits and -._~. Every other byte becomes % and two
        // upper-case hex digits, blank included, so + never stands for a blank.
        QTest::newRow("unreserved") << QByteArray("aZ09-._~") << "aZ09-._~";
        QTest::newRow("query separators") << QByteArray("a&b=c#d?e") << "a%26b%3Dc%23d%3Fe";
        QTest::newRow("blank plus percent") << QByteArray(" +%") << "%20%2B%25";
        QTest::newRow("utf-8") << QByteArray("\xc3\xa9") << "%C3%A9";
        // The explicit length keeps the NUL, which a plain C string would stop at.
        QTest::newRow("line break and NUL") << QByteArray("\r\n\0", 3) << "%0D%0A%00";
    }

    void urlEncode()
    {
        QFETCH(QByteArray, text);
        QTEST(QString::fromStdString(CHttpRequest::UrlEncode(text.toStdString())), "encoded");
    }

    void loginRequest()
    {
        CHttpRequest request;
        // The quote, backslash and newline must come back unchanged after a JSON parse, which
        // shows they were escaped in body.
        request.m_account = "al\"ice@example.com";
        request.m_password = "p\\w\n";
        std::string path, body;
        QVERIFY(request.StandardGenerateRequest(REQUEST_TYPE_LOGIN, "", path, body));
        QCOMPARE(path, std::string("/webmail/service/mail/data?func=user:login&appType=PC"));
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
        QCOMPARE(o.value(QStringLiteral("account")).toString(), QStringLiteral("al\"ice@example.com"));
        QCOMPARE(o.value(QStringLiteral("password")).toString(), QStringLiteral("p\\w\n"));
        // An unknown request type fails and empties the path and body that the login call just
        // filled.
        QVERIFY(!request.StandardGenerateRequest(REQUEST_TYPE_NONE, "", path, body));
        QVERIFY(path.empty() && body.empty());

        // The default header lines are joined with CRLF and have no trailing line end. true
        // appends Connection: keep-alive.
        QCOMPARE(CHttpRequest::GenerateDefaultHeaderInfo(12, false),
                 std::string("Accept: text/javascript\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: 12"));
        QCOMPARE(CHttpRequest::GenerateDefaultHeaderInfo(0, true),
                 std::string("Accept: text/javascript\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: 0\r\nConnection: keep-alive"));
    }

    void loginReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sid");
        // tolanParseLoginResult takes code as a number or as numeric text. When code is missing or
        // unusable, or code 0 lacks a text sid, it returns false with code 11.
        QTest::newRow("success") << QByteArray("{\"code\":0,\"sid\":\"s\",\"rmkey\":\"r\"}") << true << 0 << "s";
        QTest::newRow("code as text") << QByteArray("{\"code\":\"10\",\"summary\":\"x\"}") << true << 10 << "";
        // A nonzero code is still a readable reply: ok is true and no sid is needed.
        QTest::newRow("refusal") << QByteArray("{\"code\":3}") << true << 3 << "";
        QTest::newRow("no code") << QByteArray("{\"sid\":\"s\"}") << false << 11 << "";
        QTest::newRow("code not a number") << QByteArray("{\"code\":\"S_OK\"}") << false << 11 << "";
        QTest::newRow("code beyond int") << QByteArray("{\"code\":\"99999999999\"}") << false << 11 << "";
        QTest::newRow("code fraction") << QByteArray("{\"code\":0.5}") << false << 11 << "";
        QTest::newRow("success without sid") << QByteArray("{\"code\":0,\"rmkey\":\"r\"}") << false << 11 << "";
        QTest::newRow("sid of wrong type") << QByteArray("{\"code\":0,\"sid\":1,\"rmkey\":\"r\"}") << false << 11 << "";
        QTest::newRow("root array") << QByteArray("[{\"code\":0}]") << false << 11 << "";
        QTest::newRow("truncated") << QByteArray("{\"code\":0,\"sid\":\"s") << false << 11 << "";
        QTest::newRow("empty") << QByteArray() << false << 11 << "";
        // 100000 unclosed brackets must fail like any other unreadable reply.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') << false << 11 << "";
    }

    void loginReply()
    {
        QFETCH(QByteArray, reply);
        tagLogRes res;
        QTEST(CJsonHelper::tolanParseLoginResult(reply.toStdString(), res), "ok");
        QTEST(res.code, "code");
        QTEST(QString::fromStdString(res.sid), "sid");
    }
};

QTEST_GUILESS_MAIN(TransportTest)
#include "tst_transport.moc"
