// The active-push client against a loopback web API: login results, the exact icon and bubble
// requests, the picture files, hostile input and stopping a slow request.
#include "ActiveHttpWrapper.h"
#include "WebApiServer.h"
#include "skyletBack.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest/QTest>

#include <atomic>
#include <thread>

namespace {

// Encodes a 4 x 3 picture filled with one colour as Base64 PNG text, the form the replies carry;
// tests later check the size and colour of the file the client writes.
QByteArray pngBase64(const QColor& color)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

// A well-formed PNG that claims to be 60000 x 60000 pixels: decoding it would need gigabytes.
QByteArray hugePngBase64()
{
    // Starts from a valid small PNG and rewrites only the size fields of its header chunk.
    QByteArray png = QByteArray::fromBase64(pngBase64(Qt::red));
    // Stores a 32-bit value most significant byte first, the byte order PNG uses.
    auto put32 = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put32(16, 60000);  // IHDR width
    put32(20, 60000);  // IHDR height
    // The header chunk's CRC must be recomputed or a decoder rejects the file before reading its
    // size; bytes 12 to 28 are the chunk type and its 13 data bytes, and the CRC follows at 29.
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {  // chunk type and data
        crc ^= quint8(png[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // The running value is inverted at the end, as CRC-32 finishes.
    put32(29, ~crc);
    return png.toBase64();
}

// A successful login reply with code 0 and both session fields; the session values can be replaced
// to test their encoding.
QByteArray loginOk(const QByteArray& sid = "SID-1", const QByteArray& rmkey = "RM-1")
{
    return "{\"code\":0,\"sid\":\"" + sid + "\",\"rmkey\":\"" + rmkey + "\"}";
}

// An icon reply in the nested var form with a picture, an activity id and a subject.
QByteArray iconReply(const QByteArray& picture, int activityId = 17)
{
    return "{\"code\":\"S_OK\",\"var\":{\"activityId\":" + QByteArray::number(activityId) + ",\"picIcon\":\"" + picture
        + "\",\"picIconUrl\":\"http://notice.example/i\",\"subject\":\"Notice\"}}";
}

tagLoginInfo loginInfo(const std::string& server, const std::string& account)
{
    tagLoginInfo info;
    info.server = server;
    info.account = account;
    // The password mixes a space, &, = and quotes, so the body test checks it arrives intact in
    // the JSON and the log tests can search for part of it.
    info.password = "pa ss&word=\"1\"";
    return info;
}

QString readLog()
{
    // Reads the whole log under the data root; if the file cannot be opened the result is empty.
    QFile f(GetDataRoot() + QStringLiteral("/log/mail_log.log"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Each test builds its own ActiveHttpWrapper, so any session it uses comes only from a login
// within that test.
class ClientTest : public QObject {
    Q_OBJECT
private:
    // Private home for the data root, so logs, settings and pictures written by the tests land in
    // a temporary folder.
    QTemporaryDir m_home;
    // One TLS server for the whole test case; init resets its request log and icon delay before
    // each test.
    WebApiServer m_server;

    // The web API as the client meets it: https, trusted through the "webApiCaFile" setting.
    std::string apiServer() const { return m_server.address("https"); }
    QString configDir() const { return GetDataRoot() + QStringLiteral("/config"); }
    // The last request the server logged, or an empty one when there is none.
    RecordedRequest lastRequest() const
    {
        const auto all = m_server.requests();
        return all.isEmpty() ? RecordedRequest() : all.last();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The home is set before the data root is reset and before the log starts, so the log file
        // readLog reads lies under it.
        qputenv("ZEDO_HOME", m_home.path().toLocal8Bit());
        ResetDataRootForTests();
        std::string error;
        QCOMPARE(LogInit::InitLog(error), 0);
        QVERIFY(m_server.startTls());
    }

    void init()
    {
        // Each test starts with no logged requests, no icon delay and no config folder, so a slow
        // icon or pictures from an earlier test cannot carry over.
        m_server.clearRequests();
        m_server.setDelay(QStringLiteral("icon"), 0);
        QDir(configDir()).removeRecursively();
        // The settings file went with the folder: the test certificate is trusted again.
        Singleton<SettingsSingleton>::instance()->setValue(QStringLiteral("webApiCaFile"), m_server.certificatePath());
    }

    void loginResults_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("code");

        // Columns: the reply and status the server gives, then the result tolanLogin must return
        // and the code it must leave in res.
        QTest::newRow("success") << loginOk() << 200 << 100 << 0;
        QTest::newRow("service code 10") << QByteArray("{\"code\":10,\"summary\":\"locked\"}") << 200 << 108 << 10;
        // A code sent as text is read as the same number.
        QTest::newRow("service code 10 as text") << QByteArray("{\"code\":\"10\"}") << 200 << 108 << 10;
        QTest::newRow("service code 3") << QByteArray("{\"code\":3,\"summary\":\"wrong password\"}") << 200 << 107 << 3;
        // From here on a reply the client cannot use gives result 107 with code 11, the result of
        // a refused password but a different code.
        QTest::newRow("no code") << QByteArray("{\"summary\":\"?\"}") << 200 << 107 << 11;
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 200 << 107 << 11;
        QTest::newRow("code of wrong type") << QByteArray("{\"code\":[0]}") << 200 << 107 << 11;
        QTest::newRow("success without session") << QByteArray("{\"code\":0}") << 200 << 107 << 11;
        // A 500 status gives result 103 even though the body is a valid success.
        QTest::newRow("HTTP error") << loginOk() << 500 << 103 << 11;
    }

    void loginResults()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(int, code);
        m_server.setReply(QStringLiteral("login"), reply, status);
        ActiveHttpWrapper client;
        tagLogRes res;
        QCOMPARE(int(client.tolanLogin(loginInfo(apiServer(), "alice@example.com"), res)), result);
        QCOMPARE(res.code, code);
        if (result == 100) {
            QCOMPARE(res.sid, std::string("SID-1"));
            QCOMPARE(res.rmkey, std::string("RM-1"));
            QCOMPARE(res.userName, std::string("alice"));
        } else if (result == 103) {
            QCOMPARE(QString::fromStdString(res.errorText), QStringLiteral("登录时网络请求失败"));
        }
    }

    void loginRequestCarriesCredentialsInBody()
    {
        m_server.setReply(QStringLiteral("login"), loginOk());
        ActiveHttpWrapper client;
        tagLogRes res;
        const tagLoginInfo info = loginInfo(apiServer(), "alice@example.com");
        QCOMPARE(int(client.tolanLogin(info, res)), 100);
        const RecordedRequest r = lastRequest();
        // The credentials travel only in the JSON body; the query carries just func and appType.
        QCOMPARE(r.requestLine, QStringLiteral("POST /webmail/service/mail/data?func=user:login&appType=PC HTTP/1.1\r\n"));
        QVERIFY(r.hasHeaderLine(QStringLiteral("Accept: text/javascript")));
        QVERIFY(r.hasHeaderLine(QStringLiteral("Content-Type: application/json; charset=UTF-8")));
        // Content-Length must equal the UTF-8 byte size of the body as received.
        QVERIFY(r.hasHeaderLine(QStringLiteral("Content-Length: %1").arg(r.body.toUtf8().size())));
        const QJsonObject body = QJsonDocument::fromJson(r.body.toUtf8()).object();
        QCOMPARE(body.value(QStringLiteral("account")).toString(), QStringLiteral("alice@example.com"));
        QCOMPARE(body.value(QStringLiteral("password")).toString(), QString::fromStdString(info.password));
        QCOMPARE(body.value(QStringLiteral("loginType")).toString(), QStringLiteral("2"));
        QCOMPARE(body.value(QStringLiteral("appType")).toString(), QStringLiteral("1"));
    }

    // The login carries the password: a plain http server gets nothing at all, whether it is named
    // by the caller or by the "webApiServer" setting; https goes ahead.
    void plainHttpLoginIsRefused_data()
    {
        QTest::addColumn<bool>("fromSetting");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("result");
        QTest::newRow("http named") << false << "http" << 106;
        QTest::newRow("HTTP in capitals") << false << "HTTP" << 106;
        QTest::newRow("http from the setting") << true << "http" << 106;
        QTest::newRow("https named") << false << "https" << 100;
    }
    void plainHttpLoginIsRefused()
    {
        QFETCH(bool, fromSetting);
        QFETCH(QString, scheme);
        QFETCH(int, result);
        WebApiServer plain;
        QVERIFY(plain.start());
        plain.setReply(QStringLiteral("login"), loginOk());
        m_server.setReply(QStringLiteral("login"), loginOk());
        // Only https goes to the TLS server; http and HTTP point at a second plain server, whose
        // log must stay empty.
        const int port = scheme == QLatin1String("https") ? m_server.port() : plain.port();
        const std::string address = scheme.toStdString() + "://127.0.0.1:" + std::to_string(port);
        SettingsSingleton* settings = Singleton<SettingsSingleton>::instance();
        // An empty server in the login info makes the client take the setting; the setting is
        // cleared right after the call so later tests use the named server.
        settings->setValue(QStringLiteral("webApiServer"), fromSetting ? QString::fromStdString(address) : QString());
        ActiveHttpWrapper client;
        tagLogRes res;
        // Only log text written after this point is examined.
        const int before = readLog().size();
        QCOMPARE(int(client.tolanLogin(loginInfo(fromSetting ? std::string() : address, "alice@example.com"), res)),
                 result);
        settings->setValue(QStringLiteral("webApiServer"), QString());
        QVERIFY(plain.requests().isEmpty());
        if (result == 100) {
            QCOMPARE(res.sid, std::string("SID-1"));
            return;
        }
        QVERIFY(res.sid.empty());
        const QString log = readLog().mid(before);
        QVERIFY2(log.contains(QStringLiteral("plain http")), qPrintable(log));
        // The refusal is logged without the password.
        QVERIFY(!log.contains(QStringLiteral("pa ss&word")));
        // Nothing of the refused login was kept: a notice request after it carries no session.
        std::string notices = apiServer();
        skyletBack back;
        m_server.setReply(QStringLiteral("icon"), iconReply(pngBase64(Qt::red)));
        m_server.clearRequests();
        QCOMPARE(int(client.getIconInfo(notices, back)), 100);
        QVERIFY(lastRequest().target().contains(QStringLiteral("sid=&rmkey=")));
    }

    void userNameWithoutAtSign()
    {
        m_server.setReply(QStringLiteral("login"), loginOk());
        ActiveHttpWrapper client;
        tagLogRes res;
        QCOMPARE(int(client.tolanLogin(loginInfo(apiServer(), "postmaster"), res)), 100);
        QCOMPARE(res.userName, std::string("postmaster"));
    }

    void iconBeforeLoginSendsEmptySession()
    {
        m_server.setReply(QStringLiteral("icon"), iconReply(pngBase64(Qt::red)));
        ActiveHttpWrapper client;
        skyletBack back;
        std::string server = apiServer();
        QCOMPARE(int(client.getIconInfo(server, back)), 100);
        const RecordedRequest r = lastRequest();
        // Before any login the session parameters are present but empty.
        QCOMPARE(r.requestLine,
                 QStringLiteral("POST /webmail/service/mail/data?func=mail:getIconInfo&appType=PC&sid=&rmkey= HTTP/1.1\r\n"));
        // The "\n" inside the header text became separate, well-formed header lines.
        QVERIFY(r.hasHeaderLine(QStringLiteral("Accept: text/javascript")));
        QVERIFY(r.hasHeaderLine(QStringLiteral("Content-Type: application/xml; charset=UTF-8")));
        QVERIFY(r.hasHeaderLine(QStringLiteral("Content-Length: 0")));
        for (const QString& line : r.headerLines) {
            QVERIFY2(line.endsWith(QStringLiteral("\r\n")) && line.count('\n') == 1 && line.count('\r') == 1, qPrintable(line));
        }
        QCOMPARE(r.body, QString());
        QCOMPARE(back.code, 0);
        QVERIFY(back.saved);
        // With no account logged in, the folder is just _activite under config.
        QCOMPARE(back.iconPath, configDir() + QStringLiteral("/_activite/picIcon.png"));
    }

    void iconAfterLoginEncodesSessionAndWritesPicture()
    {
        const QByteArray sid = "a b&c=d/\\u00e9+%";
        const QByteArray rmkey = "k#1?x";
        m_server.setReply(QStringLiteral("login"), loginOk(sid, rmkey));
        m_server.setReply(QStringLiteral("icon"), iconReply(pngBase64(Qt::blue), 23));
        ActiveHttpWrapper client;
        tagLogRes res;
        QCOMPARE(int(client.tolanLogin(loginInfo(apiServer(), "alice@example.com"), res)), 100);
        skyletBack back;
        std::string server = apiServer();
        QCOMPARE(int(client.getIconInfo(server, back)), 100);

        const RecordedRequest r = lastRequest();
        // Reading the query fully encoded and decoding per item makes an unescaped & or = split
        // the value and fail the comparison.
        const QUrlQuery query(QUrl(r.target()).query(QUrl::FullyEncoded));
        QCOMPARE(query.queryItemValue(QStringLiteral("sid"), QUrl::FullyDecoded), QString::fromUtf8("a b&c=d/\xc3\xa9+%"));
        QCOMPARE(query.queryItemValue(QStringLiteral("rmkey"), QUrl::FullyDecoded), QStringLiteral("k#1?x"));
        QCOMPARE(query.queryItemValue(QStringLiteral("func")), QStringLiteral("mail:getIconInfo"));

        QCOMPARE(back.activityId, 23);
        QCOMPARE(back.subject, std::string("Notice"));
        QVERIFY(back.saved);
        // The picture goes in a folder named after the account with _activite appended.
        const QString expected = configDir() + QStringLiteral("/alice@example.com_activite/picIcon.png");
        QCOMPARE(back.iconPath, expected);
        const QImage written(expected);
        QCOMPARE(written.size(), QSize(4, 3));
        QCOMPARE(written.pixelColor(0, 0), QColor(Qt::blue));

        const QString log = readLog();
        QVERIFY(log.contains(QStringLiteral("start getIconInfo")));
        QVERIFY(log.contains(QStringLiteral("start Parse getIconInfo")));
        // Neither session value, raw or percent-encoded, nor the password may reach the log.
        QVERIFY(!log.contains(QStringLiteral("k#1?x")));
        QVERIFY(!log.contains(QStringLiteral("a b&c")));
        QVERIFY(!log.contains(QStringLiteral("a%20b")));
        QVERIFY(!log.contains(QStringLiteral("pa ss&word")));
    }

    void failedIconRequestLogsNoSession()
    {
        m_server.setReply(QStringLiteral("login"), loginOk("SECRET-SID", "SECRET-RM"));
        // The icon endpoint fails with 503 after a good login, so a session is held when the error
        // is logged.
        m_server.setReply(QStringLiteral("icon"), "{}", 503);
        ActiveHttpWrapper client;
        tagLogRes res;
        QCOMPARE(int(client.tolanLogin(loginInfo(apiServer(), "alice@example.com"), res)), 100);
        skyletBack back;
        back.subject = "untouched";
        std::string server = apiServer();
        QCOMPARE(int(client.getIconInfo(server, back)), 103);
        // On a failed request the caller's record is left as it was.
        QCOMPARE(back.subject, std::string("untouched"));
        QCOMPARE(back.code, 0);
        QVERIFY(!back.saved);
        const QString log = readLog();
        // The logged request path has its session parameters empty, though the client holds a
        // session.
        QVERIFY(log.contains(QStringLiteral("getIconInfo error, server:%1, strObject:/webmail/service/mail/data?func=mail:getIconInfo&appType=PC&sid=&rmkey=")
                                 .arg(QString::fromStdString(server))));
        QVERIFY(!log.contains(QStringLiteral("SECRET-SID")));
        QVERIFY(!log.contains(QStringLiteral("SECRET-RM")));
    }

    void iconRefusalsWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("codeIn");
        QTest::addColumn<int>("codeOut");
        QTest::addColumn<int>("activityId");

        // Columns: the reply, the code the caller sets, the code expected afterwards and the
        // expected activity id; every row still returns 100 and writes no file.
        QTest::newRow("invalid_request") << QByteArray("{\"code\":\"invalid_request\",\"summary\":\"s\"}") << 0 << 8 << 0;
        QTest::newRow("other status") << QByteArray("{\"code\":\"FA_DOWN\"}") << 0 << 9 << 0;
        // Truncated JSON and a var that is not an object both give code 2.
        QTest::newRow("broken reply") << QByteArray("{\"code\":\"S_OK\",\"var\":{\"activityId\":\"x\"") << 0 << 2 << 0;
        QTest::newRow("wrong types") << QByteArray("{\"code\":\"S_OK\",\"var\":[1]}") << 0 << 2 << 0;
        // With the caller's code already nonzero the reply still supplies the activity id, but the
        // code stays 4 and no picture is written.
        QTest::newRow("caller's code not 0") << iconReply(pngBase64(Qt::green), 5) << 4 << 4 << 5;
    }

    void iconRefusalsWriteNothing()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, codeIn);
        m_server.setReply(QStringLiteral("icon"), reply);
        ActiveHttpWrapper client;
        skyletBack back;
        back.code = codeIn;
        std::string server = apiServer();
        QCOMPARE(int(client.getIconInfo(server, back)), 100);
        QTEST(back.code, "codeOut");
        QTEST(back.activityId, "activityId");
        QVERIFY(!back.saved);
        QVERIFY(back.iconPath.isEmpty());
        // Not even the folder for a session-less account is created.
        QVERIFY(!QFileInfo::exists(configDir() + QStringLiteral("/_activite")));
    }

    void bubblePicturesAtTheirPlaces()
    {
        // Pictures sit under keys 1 and 3 of one list entry; the client's five slots count from 0,
        // so they land in slots 0 and 2 and their files carry those numbers.
        const QByteArray reply = "{\"code\":\"S_OK\",\"var\":[{\"activityId\":9,\"bubbleShowTimes\":2,\"picBubble1\":\""
            + pngBase64(Qt::red) + "\",\"picBubble3\":\"" + pngBase64(Qt::green) + "\",\"subject\":\"B\"}]}";
        m_server.setReply(QStringLiteral("login"), loginOk());
        m_server.setReply(QStringLiteral("bubble"), reply);
        ActiveHttpWrapper client;
        tagLogRes res;
        QCOMPARE(int(client.tolanLogin(loginInfo(apiServer(), "bob@example.com"), res)), 100);
        skyletBack back;
        std::string server = apiServer();
        QCOMPARE(int(client.getBubbleInfo(server, back)), 100);

        const RecordedRequest r = lastRequest();
        QCOMPARE(r.target(), QStringLiteral("/webmail/service/mail/data?func=mail:getBubbleInfo&appType=PC&sid=SID-1&rmkey=RM-1"));
        QVERIFY(r.hasHeaderLine(QStringLiteral("Content-Type: application/xml; charset=UTF-8")));

        const QString folder = configDir() + QStringLiteral("/bob@example.com_activite/");
        // All five slots exist whether filled or not, while only the two present pictures get
        // paths and files.
        QCOMPARE(back.bubblePictures.size(), std::size_t(5));
        QVERIFY(back.saved);
        QCOMPARE(back.bubblePaths, (QList<QString>{folder + "picBubble0Str.png", folder + "picBubble2Str.png"}));
        QCOMPARE(QImage(folder + "picBubble2Str.png").pixelColor(1, 1), QColor(Qt::green));
        // Exactly two files: empty slots write nothing.
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"picBubble0Str.png", "picBubble2Str.png"}));
        QCOMPARE(back.bubbleShowTimes, 2);
    }

    void nonImagePictureLeavesNoFolder()
    {
        m_server.setReply(QStringLiteral("login"), loginOk());
        // Valid Base64 that decodes to no image.
        m_server.setReply(QStringLiteral("icon"), iconReply(QByteArray("this is no picture").toBase64()));
        ActiveHttpWrapper client;
        tagLogRes res;
        QCOMPARE(int(client.tolanLogin(loginInfo(apiServer(), "carol@example.com"), res)), 100);
        skyletBack back;
        std::string server = apiServer();
        QCOMPARE(int(client.getIconInfo(server, back)), 100);
        QCOMPARE(back.code, 0);
        QVERIFY(!back.saved);
        QVERIFY(back.iconPath.isEmpty());
        // A picture that does not decode leaves no account folder behind.
        QVERIFY(!QFileInfo::exists(configDir() + QStringLiteral("/carol@example.com_activite")));
    }

    void hostileAccountStaysInConfig_data()
    {
        QTest::addColumn<QByteArray>("account");
        // Accounts that would lead out of the config folder if used as a path as they stand.
        QTest::newRow("parent folders") << QByteArray("../../../escaped");
        QTest::newRow("absolute path") << QByteArray("/tmp/zedo-escaped");
        // The explicit length keeps the bytes after the NUL, and toStdString keeps them too, so
        // the client gets the whole string.
        QTest::newRow("NUL byte") << QByteArray("a\0/../../escaped", 16);
        QTest::newRow("dots only") << QByteArray("..");
        QTest::newRow("backslashes") << QByteArray("..\\..\\escaped");
    }

    void hostileAccountStaysInConfig()
    {
        QFETCH(QByteArray, account);
        m_server.setReply(QStringLiteral("login"), loginOk());
        m_server.setReply(QStringLiteral("icon"), iconReply(pngBase64(Qt::red)));
        ActiveHttpWrapper client;
        tagLogRes res;
        QCOMPARE(int(client.tolanLogin(loginInfo(apiServer(), account.toStdString()), res)), 100);
        skyletBack back;
        std::string server = apiServer();
        QCOMPARE(int(client.getIconInfo(server, back)), 100);
        QVERIFY(back.saved);
        const QFileInfo written(back.iconPath);
        QVERIFY(written.exists());
        // The picture's folder must sit directly in config: the parent of that folder is configDir
        // itself.
        QCOMPARE(QFileInfo(written.absolutePath()).absolutePath(), configDir());
        QVERIFY(written.absolutePath().endsWith(QStringLiteral("_activite")));
        QVERIFY(!QFileInfo(written.absolutePath()).fileName().startsWith('.'));
        QVERIFY(!QFileInfo::exists(GetDataRoot() + QStringLiteral("/escaped_activite")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/zedo-escaped_activite")));
        // init removed config, so exactly one folder here means nothing else was created beside
        // it.
        QCOMPARE(QDir(configDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    }

    void base64ToImage_data()
    {
        QTest::addColumn<QByteArray>("base64");
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("ok");

        // Columns: the Base64 text, a path under a temporary folder, and whether Base64_To_Image
        // must succeed.
        QTest::newRow("png") << pngBase64(Qt::red) << "pics/a/b.png" << true;
        // PNG data saved under a .jpg name must still give a readable file.
        QTest::newRow("jpg from png data") << pngBase64(Qt::red) << "pics/c/d.jpg" << true;
        QTest::newRow("empty text") << QByteArray() << "pics/e/f.png" << false;
        // An empty relative path becomes three blanks below, a path that must be refused.
        QTest::newRow("blank path") << pngBase64(Qt::red) << "" << false;
        QTest::newRow("not an image") << QByteArray("plain text").toBase64() << "pics/g/h.png" << false;
        QTest::newRow("not Base64 at all") << QByteArray("%%%***") << "pics/i/j.png" << false;
        // The size check must refuse this before decoding; the log line checked below names the
        // claimed size.
        QTest::newRow("claims a huge picture") << hugePngBase64() << "pics/m/n.png" << false;
        // A suffix no image writer knows is refused and leaves nothing behind.
        QTest::newRow("unknown suffix") << pngBase64(Qt::red) << "pics/k/l.unknownformat" << false;
    }

    void base64ToImage()
    {
        QFETCH(QByteArray, base64);
        QFETCH(QString, relativePath);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        std::string text = base64.toStdString();
        QString path = relativePath.isEmpty() ? QStringLiteral("   ") : dir.filePath(relativePath);
        ActiveHttpWrapper client;
        QCOMPARE(client.Base64_To_Image(text, path), ok);
        if (ok) {
            QVERIFY(!QImage(path).isNull());
        } else {
            // Nothing of its own is left behind: no file and no folder.
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        }
        // Only the huge-picture row also checks the log message.
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("claims a huge picture"))
            QVERIFY(readLog().contains(QStringLiteral("picture too large (60000x60000)")));
    }

    void stopEndsSlowRequest()
    {
        m_server.setReply(QStringLiteral("icon"), iconReply(pngBase64(Qt::red)));
        // A 60 second delay keeps the request open far longer than the test waits.
        m_server.setDelay(QStringLiteral("icon"), 60);
        ActiveHttpWrapper client;
        skyletBack back;
        // -1 marks a call that has not returned; it is atomic because the worker writes it while
        // this thread polls.
        std::atomic<int> result{-1};
        std::thread worker([&] {
            std::string server = apiServer();
            result = client.getIconInfo(server, back);
        });
        // Wait until the server holds the request, then stop it from this thread.
        while (m_server.requests().isEmpty())
            QTest::qWait(20);
        // Stop is repeated until the call returns, so a Stop that lands before the client starts
        // waiting is not lost.
        while (result == -1) {
            client.Stop();
            QTest::qWait(20);
        }
        worker.join();
        // A stopped request gives 105 and leaves the record untouched.
        QCOMPARE(int(result), 105);
        QCOMPARE(back.code, 0);
        QCOMPARE(back.activityId, 0);
        QVERIFY(!back.saved);
    }
};

// Runs with a QCoreApplication, since nothing here shows a window.
QTEST_GUILESS_MAIN(ClientTest)
#include "tst_client.moc"
