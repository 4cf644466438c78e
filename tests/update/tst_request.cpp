// The check request: body from defaults, config/update.json and "acclist", header order, target URL.
#include "UpdateTestSupport.h"

#include "update/Update.h"
#include "update/UpdateRequest.h"

#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QSettings>
#include <QTest>

#include <json/json.h>

namespace {
// The path the check is posted to; both the test server route and the expected request path use
// it.
const char* kPath = "/AppClientUpgrade/upgradeCheck.do";

// What jsoncpp's StyledWriter makes of the expected members: the bytes the server must receive.
std::string styled(const QStringList& values, const QStringList& emails)
{
    // The seven member names match the order of values in each QStringList below; StyledWriter
    // writes object members in key order, so this array does not decide the order in the output.
    const char* names[7] = {"OSType", "packageName", "productId", "productName", "channelName", "needCtrlUp",
                            "versionNo"};
    Json::Value root(Json::objectValue);
    for (int i = 0; i < 7; ++i)
        root[names[i]] = values.at(i).toStdString();
    // The emails member appears only when there is at least one address, so an empty list yields
    // no member.
    if (!emails.isEmpty()) {
        Json::Value list(Json::arrayValue);
        for (const QString& e : emails)
            list.append(e.toStdString());
        root["emails"] = list;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // StyledWriter is deprecated in jsoncpp, hence the warning suppression pushed around it; its
    // exact layout is compared byte for byte.
    Json::StyledWriter writer;
    return writer.write(root);
#pragma GCC diagnostic pop
}

// Values sent when update.json is absent or unreadable; versionNo "1" here differs from 34975,
// which is sent when the file is readable but lacks a usable versionNo.
const QStringList kDefaults{"4", "cn.morvane", "QBXNAVELT05", "olMail Update", "olFreight_Release", "false", "1"};
}

class RequestTest : public QObject {
    Q_OBJECT
private slots:
    void bodyWithoutConfigFile();
    void bodySentToServer_data();
    void bodySentToServer();
    void headersInOrder();
    void emptyConfigObjectSendsNothing();
    void unreadableConfigKeepsDefaults_data();
    void unreadableConfigKeepsDefaults();
    void hostOverride();
    void builtInUrlUsesTls();
    void currentVersionNo_data();
    void currentVersionNo();
    void defaultVersionNoRule_data();
    void defaultVersionNoRule();
};

// With no config file, body, URL and config path all come from built-in defaults.
void RequestTest::bodyWithoutConfigFile()
{
    TestDataRoot root;
    const UpdateRequest request;
    QCOMPARE(QString::fromStdString(request.toJson(false)), QString::fromStdString(styled(kDefaults, {})));
    QCOMPARE(request.requestUrl(), UpdateRequest::builtInUrl());
    // Built without an update server (the default): no address, so no check runs; with one, its check URL.
    const QString url = QString::fromStdString(request.requestUrl());
    // The URL is either empty or ends with port 8099 and the check path.
    QVERIFY2(url.isEmpty() || url.endsWith(":8099/AppClientUpgrade/upgradeCheck.do"), qPrintable(url));
    // update_server_configured follows the same rule: true exactly when the request URL is not
    // empty.
    QCOMPARE(update_server_configured(), !url.isEmpty());
    QCOMPARE(request.configPath(), UpdateRequest::defaultConfigPath());
}

void RequestTest::bodySentToServer_data()
{
    QTest::addColumn<QByteArray>("config");   // %URL% stands for the test server's check URL
    QTest::addColumn<QString>("acclist");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("emails");

    // Expected values for ownConfig; most rows below change one member of it.
    const QStringList own{"4", "cn.morvane", "QBXNAVELT05", "olMail Update", "olFreight_Release", "false", "27000"};
    const QByteArray ownConfig = R"({"OSType":"4","packageName":"cn.morvane","productId":"QBXNAVELT05",
        "productName":"olMail Update","channelName":"olFreight_Release","needCtrlUp":"false",
        "versionNo":"27000","url":"%URL%"})";
    // needCtrlUp given as the JSON boolean true is sent as the text "true".
    QTest::newRow("all members overridden")
        << QByteArray(R"({"OSType":"5","packageName":"p.k","productId":"ID9","productName":"Name",
            "channelName":"beta","needCtrlUp":true,"versionNo":"28000","url":"%URL%"})")
        << QString() << QStringList{"5", "p.k", "ID9", "Name", "beta", "true", "28000"} << QStringList();
    // A versionNo of "0" or of text that is not a number is replaced by 34975, the number taken
    // from the built-in version text.
    QTest::newRow("versionNo 0 takes the built-in number")
        << QByteArray(ownConfig).replace("\"27000\"", "\"0\"") << QString()
        << QStringList{own.mid(0, 6) << "34975"} << QStringList();
    QTest::newRow("versionNo abc takes the built-in number")
        << QByteArray(ownConfig).replace("\"27000\"", "\"abc\"") << QString()
        << QStringList{own.mid(0, 6) << "34975"} << QStringList();
    // A numeric versionNo is sent as its decimal text.
    QTest::newRow("versionNo as a number is sent as text")
        << QByteArray(ownConfig).replace("\"27000\"", "27600") << QString()
        << QStringList{own.mid(0, 6) << "27600"} << QStringList();
    // Absent or null members are sent as empty text, except versionNo, which falls back to the
    // built-in number.
    QTest::newRow("missing members are empty, missing versionNo is built-in")
        << QByteArray(R"({"url":"%URL%", "OSType": null})") << QString()
        << QStringList{"", "", "", "", "", "", "34975"} << QStringList();
    QTest::newRow("comments are allowed")
        << QByteArray("// update settings\n").append(ownConfig).append("/* end */") << QString() << own
        << QStringList();
    // acclist is split on commas and empty parts dropped: "a,,b" gives two addresses.
    QTest::newRow("two accounts with an empty part between")
        << ownConfig << QStringLiteral("a@zedo.cn,,b@zedo.cn") << own
        << QStringList{"a@zedo.cn", "b@zedo.cn"};
    // An empty acclist leaves out emails rather than sending an empty array.
    QTest::newRow("empty acclist gives no emails member") << ownConfig << QStringLiteral("") << own << QStringList();
    QTest::newRow("non-ASCII address is sent as UTF-8")
        << ownConfig << QStringLiteral("张三@zedo.cn") << own << QStringList{QStringLiteral("张三@zedo.cn")};
}

void RequestTest::bodySentToServer()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, acclist);
    QFETCH(QStringList, values);
    QFETCH(QStringList, emails);

    TestDataRoot root;
    TestServer server;
    QVERIFY(server.start());
    server.setRoute(kPath, 200, replyJson(0, 0, "", 0, 0, ""));
    root.writeFile("config/update.json", config.replace("%URL%", (server.baseUrl() + kPath).toUtf8()));
    // A null acclist leaves the setting untouched; an empty one is still written.
    if (!acclist.isNull())
        Singleton<SettingsSingleton>::instance()->setValue("acclist", acclist);

    std::unique_ptr<CNewVersion> answer(check_version());
    QVERIFY2(answer, getlasterr());
    const QList<SeenRequest> seen = server.requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.at(0).method, QStringLiteral("POST"));
    QCOMPARE(seen.at(0).path, QString::fromLatin1(kPath));
    // The body must equal the styled output and also what a fresh UpdateRequest builds from the
    // same files.
    QCOMPARE(seen.at(0).body, QByteArray::fromStdString(styled(values, emails)));
    QCOMPARE(seen.at(0).body, QByteArray::fromStdString(UpdateRequest().toJson(false)));
    // The url member only chooses the target and never appears in the body.
    QVERIFY(!seen.at(0).body.contains("\"url\""));
}

void RequestTest::headersInOrder()
{
    TestDataRoot root;
    TestServer server;
    QVERIFY(server.start());
    server.setRoute(kPath, 200, replyJson(0, 0, "", 0, 0, ""));
    root.writeFile("config/update.json", QStringLiteral("{\"url\":\"%1%2\"}").arg(server.baseUrl(), kPath).toUtf8());
    std::unique_ptr<CNewVersion> answer(check_version());
    QVERIFY2(answer, getlasterr());
    const SeenRequest r = server.requests().value(0);
    QStringList ours;
    // Only the four headers the request sets are kept, in arrival order; any other headers are
    // ignored, and content-length must equal the body actually received.
    for (const auto& h : r.headers) {
        const QString name = h.first.toLower();
        if (name == "accept" || name == "content-type" || name == "charset" || name == "content-length")
            ours << name + ": " + h.second;
    }
    QCOMPARE(ours, (QStringList{"accept: application/json", "content-type: application/json", "charset: utf-8",
                                QStringLiteral("content-length: %1").arg(r.body.size())}));
}

void RequestTest::emptyConfigObjectSendsNothing()
{
    TestDataRoot root;
    root.writeFile("config/update.json", "{}");
    // An empty object gives an empty URL, so check_version returns null with an empty error text:
    // a missing URL is not reported as an error.
    QCOMPARE(UpdateRequest().url(), std::string());
    QVERIFY(check_version() == nullptr);
    QCOMPARE(QString::fromUtf8(getlasterr()), QString());
}

void RequestTest::unreadableConfigKeepsDefaults_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("versionNo=5");
    QTest::newRow("array") << QByteArray(R"([{"versionNo":"5"}])");
    // A member whose value is an object makes the whole file unreadable, so even the valid OSType
    // "9" is dropped.
    QTest::newRow("member without text form") << QByteArray(R"({"versionNo":{"a":1},"OSType":"9"})");
    // The leading zero byte ends the text, so the object after it is never read.
    QTest::newRow("zero byte ends the text") << QByteArray("\0{\"versionNo\":\"5\"}", 18);
}

void RequestTest::unreadableConfigKeepsDefaults()
{
    QFETCH(QByteArray, config);
    TestDataRoot root;
    root.writeFile("config/update.json", config);
    const UpdateRequest request;
    QCOMPARE(QString::fromStdString(request.toJson(false)), QString::fromStdString(styled(kDefaults, {})));
    QCOMPARE(request.url(), UpdateRequest::builtInUrl());
    // An unreadable file gives version "1", the same as no file at all.
    QCOMPARE(GetCurrentVersionNo(), std::string("1"));
}

void RequestTest::builtInUrlUsesTls()
{
    // The check's reply decides what is downloaded: never in clear by default.
    QVERIFY(QString::fromStdString(UpdateRequest::urlForServer("updates.example.com")).startsWith(QStringLiteral("https://")));
    // An empty server name yields an empty URL rather than a URL without a host.
    QVERIFY(UpdateRequest::urlForServer(std::string()).empty());
    const QString builtIn = QString::fromStdString(UpdateRequest::builtInUrl());
    // The built-in URL is empty when no server is built in; otherwise it must use https.
    QVERIFY(builtIn.isEmpty() || builtIn.startsWith(QStringLiteral("https://")));
}

// The set/Server value in hostOverridePath replaces the host only when the configured URL names
// standardHost; the built-in URL is left as it is.
void RequestTest::hostOverride()
{
    TestDataRoot root;
    TestServer server;
    QVERIFY(server.start());
    server.setRoute("/check", 200, replyJson(0, 0, "", 0, 0, ""));
    {
        // Scoped so QSettings is destroyed and writes the file before any UpdateRequest reads it.
        QSettings ini(QString::fromStdString(UpdateRequest::hostOverridePath()), QSettings::IniFormat);
        ini.setValue("set/Server", "127.0.0.1");
    }
    // The built-in URL names its server by address: the override leaves it alone.
    QCOMPARE(UpdateRequest().requestUrl(), UpdateRequest::builtInUrl());

    const QString standard = QString::fromStdString(UpdateRequest::standardHost());
    root.writeFile("config/update.json",
                   QStringLiteral("{\"url\":\"http://%1:%2/check\"}").arg(standard).arg(server.port()).toUtf8());
    QCOMPARE(QString::fromStdString(UpdateRequest().requestUrl()), server.baseUrl() + "/check");
    std::unique_ptr<CNewVersion> answer(check_version());
    QVERIFY2(answer, getlasterr());
    // The request reaching the test server shows check_version uses the overridden host as well.
    QCOMPARE(server.requests().size(), 1);
}

void RequestTest::currentVersionNo_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("expected");
    // No file or unreadable text gives "1"; a readable file with a zero, negative, non-numeric or
    // missing versionNo gives 34975.
    QTest::newRow("no file") << QByteArray() << "1";
    QTest::newRow("not JSON") << QByteArray("nonsense") << "1";
    QTest::newRow("text number") << QByteArray(R"({"versionNo":"27600"})") << "27600";
    QTest::newRow("number") << QByteArray(R"({"versionNo":27601})") << "27601";
    QTest::newRow("zero") << QByteArray(R"({"versionNo":"0"})") << "34975";
    QTest::newRow("negative") << QByteArray(R"({"versionNo":"-3"})") << "34975";
    QTest::newRow("letters") << QByteArray(R"({"versionNo":"abc"})") << "34975";
    QTest::newRow("missing") << QByteArray("{}") << "34975";
}

void RequestTest::currentVersionNo()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, expected);
    TestDataRoot root;
    if (!config.isNull())
        root.writeFile("config/update.json", config);
    QCOMPARE(QString::fromStdString(GetCurrentVersionNo()), expected);
}

void RequestTest::defaultVersionNoRule_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    // The number after a separator is used, with a dash taking precedence over dots; text without
    // a separator is used whole, while a lone leading dot or a non-numeric tail gives the fixed
    // 27551.
    QTest::newRow("built-in form") << "2.6.4.34975" << "34975";
    QTest::newRow("dash wins") << "2.6.4-40001" << "40001";
    QTest::newRow("no separator") << "31000" << "31000";
    QTest::newRow("leading dot only") << ".5" << "27551";
    QTest::newRow("no number after dot") << "2.6.x" << "27551";
}

void RequestTest::defaultVersionNoRule()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    // versionNoFromText is static and needs no config file or TestDataRoot.
    QCOMPARE(QString::fromStdString(UpdateRequest::versionNoFromText(version.toStdString())), expected);
}

QTEST_GUILESS_MAIN(RequestTest)
#include "tst_request.moc"
