// Check replies: parsing, the acceptance rule, CNewVersion, installer names, and check_version's failures.
#include "UpdateTestSupport.h"

#include "update/CJsonIo.h"
#include "update/Update.h"
#include "update/UpdatePaths.h"

#include <QFile>
#include <QTest>
#include <QThread>

#include <curl/curl.h>

class ReplyTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void acceptance_data();
    void acceptance();
    void newVersionWithoutData();
    void newVersionCopiesOwnRecord();
    void installerName_data();
    void installerName();
    void fixtures_data();
    void fixtures();
    void checkReturnsParsedAnswer();
    void checkRefusesErrorStatus();
    void checkUnreachableServer();
    void updateMailWithoutCallback();
    void lastErrorIsPerCallerCopy();
};

void ReplyTest::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("have");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("keepsRespond");

    // Columns: reply text, then the haveNewVersion flag, version number, name, size and level as
    // CNewVersion reports them, the code as CJsonIo reads it, and whether getRespond keeps the raw
    // text.
    QTest::newRow("recommended") << replyJson(1, 47600, "Zedo-2.7", 1234, 1, "http://h/f") << 1 << 47600
                                 << "Zedo-2.7" << qint64(1234) << 1 << "S_OK" << true;
    QTest::newRow("forced") << replyJson(1, 47600, "Zedo-2.7", 1234, 2, "http://h/f") << 1 << 47600 << "Zedo-2.7"
                            << qint64(1234) << 2 << "S_OK" << true;
    // Every field still parses at level 0, yet getRespond is empty; across all rows the raw reply
    // is kept exactly when the level is 1 or 2.
    QTest::newRow("notice keeps no respond") << replyJson(1, 47600, "Zedo-2.7", 1234, 0, "http://h/f") << 1 << 47600
                                             << "Zedo-2.7" << qint64(1234) << 0 << "S_OK" << false;
    // 5000000000 does not fit in 32 bits, so the size must be carried at full width;
    // getLastVersionSize returns it as a double.
    QTest::newRow("size above 4 GiB") << replyJson(1, 3, "big", 5000000000LL, 1, "http://h/f") << 1 << 3 << "big"
                                      << qint64(5000000000LL) << 1 << "S_OK" << true;
    // A reply without var still parses: the version fields read 0 and the code is kept.
    QTest::newRow("no var member") << QByteArray(R"({"code":"E_FAIL","summary":"no"})") << 0 << 0 << "" << qint64(0)
                                   << 0 << "E_FAIL" << false;
    // Null members read as empty text and 0, while the level given beside them still counts.
    QTest::newRow("null members") << QByteArray(R"({"code":null,"var":{"fileSize":null,"upgradeLevel":1}})") << 0
                                  << 0 << "" << qint64(0) << 1 << "" << true;
    // A numeric code is read as its text form, here "200".
    QTest::newRow("numeric code as text") << QByteArray(R"({"code":200,"var":{}})") << 0 << 0 << "" << qint64(0) << 0
                                          << "200" << false;
    // A comment before the object is accepted.
    QTest::newRow("comments") << QByteArray("/*x*/{\"code\":\"S_OK\",\"var\":{\"haveNewVersion\":1}}") << 1 << 0
                              << "" << qint64(0) << 0 << "S_OK" << false;
    // From here on the whole reply is rejected: every number reads -1 and name and code are empty,
    // so one malformed member discards the reply rather than just that member.
    QTest::newRow("empty text") << QByteArray() << -1 << -1 << "" << qint64(-1) << -1 << "" << false;
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << -1 << -1 << "" << qint64(-1) << -1 << "" << false;
    QTest::newRow("array") << QByteArray("[1,2]") << -1 << -1 << "" << qint64(-1) << -1 << "" << false;
    QTest::newRow("var is a text") << QByteArray(R"({"code":"S_OK","var":"x"})") << -1 << -1 << "" << qint64(-1) << -1
                                   << "" << false;
    // A size given as text rejects the reply, unlike a null size, which reads as 0.
    QTest::newRow("size as text") << QByteArray(R"({"code":"S_OK","var":{"upgradeLevel":2,"fileSize":"12"}})") << -1
                                  << -1 << "" << qint64(-1) << -1 << "" << false;
    // 99999999999 is beyond int range, so the level rejects the whole reply.
    QTest::newRow("level out of range")
        << QByteArray(R"({"code":"S_OK","var":{"upgradeLevel":99999999999}})") << -1 << -1 << "" << qint64(-1) << -1
        << "" << false;
}

void ReplyTest::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(int, have);
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(int, level);
    QFETCH(QString, code);
    QFETCH(bool, keepsRespond);

    const CNewVersion v{text.toStdString()};
    QCOMPARE(v.getNewVersionNo(), long(have));
    QCOMPARE(v.getLastVersionNo(), long(number));
    QCOMPARE(QString::fromStdString(v.getLastVersionName()), name);
    // Size is compared as a double; 5000000000 is exact in a double, so the equality holds.
    QCOMPARE(v.getLastVersionSize(), double(size));
    QCOMPARE(v.getLastVersionLevel(), level);
    // The code is checked through CJsonIo, which reads the same text independently of CNewVersion.
    QCOMPARE(QString::fromStdString(CJsonIo(text.constData()).code), code);
    QCOMPARE(QString::fromStdString(v.getRespond()), keepsRespond ? QString::fromUtf8(text) : QString());
}

void ReplyTest::acceptance_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    // IsUsableNewVersion needs the code exactly "S_OK" with case kept, the haveNewVersion flag, a
    // version number other than 0 and a positive size; level 0 does not disqualify a reply.
    QTest::newRow("usable") << replyJson(1, 47600, "n", 10, 1, "u") << true;
    QTest::newRow("notice level is usable too") << replyJson(1, 47600, "n", 10, 0, "u") << true;
    QTest::newRow("code in lower case") << replyJson(1, 47600, "n", 10, 1, "u", "s_ok") << false;
    QTest::newRow("other code") << replyJson(1, 47600, "n", 10, 1, "u", "E_BUSY") << false;
    QTest::newRow("no new version") << replyJson(0, 47600, "n", 10, 1, "u") << false;
    QTest::newRow("version number 0") << replyJson(1, 0, "n", 10, 1, "u") << false;
    QTest::newRow("size 0") << replyJson(1, 47600, "n", 0, 1, "u") << false;
    QTest::newRow("negative size") << replyJson(1, 47600, "n", -5, 1, "u") << false;
    // Text that does not parse is refused.
    QTest::newRow("no data") << QByteArray("garbage") << false;
}

void ReplyTest::acceptance()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QCOMPARE(IsUsableNewVersion(CJsonIo(text.constData())), accepted);
}

// A null CJsonIo gives -1 for every number and empty text everywhere, so callers can tell a
// missing reply from one that said 0.
void ReplyTest::newVersionWithoutData()
{
    const CNewVersion none(static_cast<CJsonIo*>(nullptr));
    QCOMPARE(none.getNewVersionNo(), -1L);
    QCOMPARE(none.getLastVersionNo(), -1L);
    QCOMPARE(none.getLastVersionSize(), -1.0);
    QCOMPARE(none.getLastVersionLevel(), -1);
    QVERIFY(none.getLastVersionName().empty() && none.getNewVersionDesc().empty() && none.getUrl().empty()
            && none.getRespond().empty());

    // An empty reply need only look like no update: no new-version flag and no level 1 or 2, with
    // no exact values pinned.
    const CNewVersion empty{std::string()};
    QVERIFY(empty.getNewVersionNo() < 1);
    QVERIFY(empty.getLastVersionLevel() != 1 && empty.getLastVersionLevel() != 2);
    QVERIFY(empty.getRespond().empty());
}

// Copy construction and copy assignment must give each copy its own parsed record: the original is
// deleted before the copies are read, so they may not depend on its storage.
void ReplyTest::newVersionCopiesOwnRecord()
{
    auto* first = new CNewVersion{replyJson(1, 47600, "Zedo-2.7", 99, 2, "http://h/f").toStdString()};
    CNewVersion second{std::string()};
    second = *first;
    CNewVersion third(*first);
    delete first;   // the copies keep records of their own
    QCOMPARE(second.getLastVersionNo(), 47600L);
    QCOMPARE(third.getLastVersionName(), std::string("Zedo-2.7"));
    // Assigning an object to itself must leave its record intact.
    second = second;
    QCOMPARE(second.getLastVersionLevel(), 2);
}

void ReplyTest::installerName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");   // empty: refused
    // A name containing ".exe" is used as given, even with the ".exe" in the middle; a name
    // without it gains the suffix.
    QTest::newRow("plain") << "Zedo-2.7" << "Zedo-2.7.exe";
    QTest::newRow("with .exe") << "Zedo-2.7.exe" << "Zedo-2.7.exe";
    QTest::newRow(".exe inside") << "Zedo.exe-setup" << "Zedo.exe-setup";
    // Every refused name, whether it has a path separator, "..", a leading dot, a control
    // character, 300 characters or nothing, yields an empty path rather than a cleaned-up name.
    QTest::newRow("parent folder") << "../../evil" << "";
    QTest::newRow("dots inside") << "a..b" << "";
    QTest::newRow("slash") << "sub/evil" << "";
    QTest::newRow("backslash") << "..\\evil" << "";
    QTest::newRow("absolute") << "/tmp/evil" << "";
    QTest::newRow("leading dot") << ".hidden" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("control character") << "a\nb" << "";
    QTest::newRow("too long") << QString(300, 'a') << "";
}

void ReplyTest::installerName()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    TestDataRoot root;
    CJsonIo io;
    io.latestVersionNo = 47600;
    io.latestVersionName = name.toStdString();
    // installerPath places the file under update/<version number>/ in the test data root, here
    // update/47600/.
    const QString path = UpdatePaths::installerPath(io);
    if (file.isEmpty()) {
        QVERIFY(path.isEmpty());
    } else {
        QCOMPARE(path, root.file("update/47600/" + file));
    }
}

void ReplyTest::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("hasInstallerPath");
    QTest::addColumn<double>("size");
    // A reply can be accepted yet give no installer path because its name is refused, so callers
    // need both checks before downloading.
    QTest::newRow("name climbing out of the update folder") << "reply-traversal-name.json" << true << false << 1024.0;
    QTest::newRow("NUL inside the name") << "reply-nul-in-name.json" << true << false << 1024.0;
    // 4294967396 is 2^32 + 100, so a size cut to 32 bits would read as 100.
    QTest::newRow("size above 4 GiB") << "reply-size-above-4gib.json" << true << true << 4294967396.0;
    QTest::newRow("code in lower case") << "reply-lowercase-code.json" << false << true << 1024.0;
    // Size as text rejects the whole reply, so the size reads -1 as for any unparsed reply.
    QTest::newRow("size as text") << "reply-size-as-text.json" << false << false << -1.0;
}

void ReplyTest::fixtures()
{
    QFETCH(QString, file);
    QFETCH(bool, accepted);
    QFETCH(bool, hasInstallerPath);
    QFETCH(double, size);
    TestDataRoot root;
    // Fixtures are read from the source tree named by ZEDO_SOURCE_DIR; the open fails if that
    // variable is unset or points elsewhere.
    QFile f(QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR")) + "/tests/data/update/" + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const CJsonIo io(text.constData());
    QCOMPARE(IsUsableNewVersion(io), accepted);
    QCOMPARE(!UpdatePaths::installerPath(io).isEmpty(), hasInstallerPath);
    QCOMPARE(CNewVersion(text.toStdString()).getLastVersionSize(), size);
    // isDownload must be false for every fixture reply.
    QVERIFY(!isDownload(text.toStdString()));
}

void ReplyTest::checkReturnsParsedAnswer()
{
    TestDataRoot root;
    TestServer server;
    QVERIFY(server.start());
    // The description holds non-ASCII text, checked below to come back intact through
    // getNewVersionDesc.
    const QByteArray reply = replyJson(1, 47600, "Zedo-2.7", 4096, 1, "http://h/f", "S_OK", "修复若干问题");
    server.setRoute("/check", 200, reply);
    root.writeFile("config/update.json", QStringLiteral("{\"url\":\"%1/check\"}").arg(server.baseUrl()).toUtf8());
    std::unique_ptr<CNewVersion> v(check_version());
    QVERIFY2(v, getlasterr());
    QCOMPARE(v->getNewVersionNo(), 1L);
    QCOMPARE(v->getLastVersionSize(), 4096.0);
    QCOMPARE(QString::fromStdString(v->getNewVersionDesc()), QStringLiteral("修复若干问题"));
    // getRespond returns the body byte for byte.
    QCOMPARE(QByteArray::fromStdString(v->getRespond()), reply);
}

void ReplyTest::checkRefusesErrorStatus()
{
    TestDataRoot root;
    TestServer server;
    QVERIFY(server.start());
    // A proxy's error page may even look like an answer: the status decides.
    server.setRoute("/check", 500, replyJson(1, 47600, "Zedo-2.7", 4096, 1, "http://h/f"));
    root.writeFile("config/update.json", QStringLiteral("{\"url\":\"%1/check\"}").arg(server.baseUrl()).toUtf8());
    // A 500 status gives null even though the body would be usable; the error text contains the
    // status, and exactly one request shows no retry.
    QVERIFY(check_version() == nullptr);
    QVERIFY(QString::fromUtf8(getlasterr()).contains("500"));
    QCOMPARE(server.requests().size(), 1);
}

void ReplyTest::checkUnreachableServer()
{
    TestDataRoot root;
    root.writeFile("config/update.json", "{\"url\":\"http://127.0.0.1:1/check\"}");
    QVERIFY(check_version() == nullptr);
    // Connecting to port 1 is expected to fail, and the error text is curl's own message for
    // CURLE_COULDNT_CONNECT.
    QCOMPARE(QString::fromUtf8(getlasterr()), QString::fromUtf8(curl_easy_strerror(CURLE_COULDNT_CONNECT)));
}

void ReplyTest::updateMailWithoutCallback()
{
    TestDataRoot root;
    TestServer server;
    QVERIFY(server.start());
    root.writeFile("config/update.json", QStringLiteral("{\"url\":\"%1/check\"}").arg(server.baseUrl()).toUtf8());
    // A null progress callback is refused with -1 before any request reaches the server.
    QCOMPARE(update_mail(nullptr, false, true), -1);
    QCOMPARE(QString::fromUtf8(getlasterr()), QStringLiteral("进度回调接口无效"));
    QCOMPARE(server.requests().size(), 0);
    // A later failure without a text of its own clears the old text.
    server.setRoute("/check", 200, QByteArray());
    // The empty 200 reply makes this call fail too, and getlasterr is then empty.
    QCOMPARE(update_mail(nullptr, false, false), -1);
    QCOMPARE(QString::fromUtf8(getlasterr()), QString());
}

void ReplyTest::lastErrorIsPerCallerCopy()
{
    TestDataRoot root;
    // getlasterr returns a pointer that must keep its text while other threads fail later.
    QCOMPARE(update_mail(nullptr, false, true), -1);
    const char* mine = getlasterr();
    QCOMPARE(QString::fromUtf8(mine), QStringLiteral("进度回调接口无效"));

    // The update thread fails with another text while the GUI thread still holds its pointer.
    root.writeFile("config/update.json", "{\"url\":\"http://127.0.0.1:1/check\"}");
    QString seenThere;
    // The worker checks against a closed port and records the text getlasterr gives on that
    // thread.
    std::unique_ptr<QThread> worker(QThread::create([&seenThere] {
        check_version();
        seenThere = QString::fromUtf8(getlasterr());
    }));
    worker->start();
    // Waits up to 60 seconds for the connection attempt to fail.
    QVERIFY(worker->wait(60000));
    QCOMPARE(seenThere, QString::fromUtf8(curl_easy_strerror(CURLE_COULDNT_CONNECT)));
    QCOMPARE(QString::fromUtf8(mine), QStringLiteral("进度回调接口无效"));
    // The last error is shared across threads: after the worker ends, the calling thread reads the
    // worker's text, while the pointer taken earlier still holds the old one.
    QCOMPARE(QString::fromUtf8(getlasterr()), seenThere);
}

QTEST_GUILESS_MAIN(ReplyTest)
#include "tst_reply.moc"
