// Mail bodies from a real engine store in the safe page: inline parts show, local files and other
// mails' parts do not, and any charset decodes.
#include "../shared/EngineTestEnv.h"
#include "MailBody.h"
#include "MailContentNetwork.h"
#include "MailReader.h"
#include "SafeMailPage.h"
#include "marrow/AccountMgr.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/SettingsReaders.h"
#include "tessel/AppPaths.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QDirIterator>
#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

namespace {

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char c : data) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 v, int bytes = 4)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(v >> (8 * (bytes - 1 - i)));
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG whose header says width x height, with 1 MiB of deflated zero rows as its image data.
QByteArray claimedPng(quint32 width, quint32 height)
{
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray zeros = qCompress(QByteArray(1024 * 1024, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zeros) + pngChunk("IEND", QByteArray());
}

// A GIF whose logical screen and only frame are width x height.
QByteArray claimedGif(quint32 width, quint32 height)
{
    auto le16 = [](quint32 v) { return QByteArray(1, char(v)) + char(v >> 8); };
    return QByteArray("GIF89a") + le16(width) + le16(height) + QByteArray("\x00\x00\x00", 3) + QByteArray(",\0\0\0\0", 5)
        + le16(width) + le16(height) + QByteArray("\x00\x02\x02\x44\x01\x00;", 7);
}

// A baseline JPEG whose frame header says width x height.
QByteArray claimedJpeg(quint32 width, quint32 height)
{
    return QByteArray("\xFF\xD8\xFF\xDB\x00\x43\x00", 7) + QByteArray(64, '\x01') + QByteArray("\xFF\xC0\x00\x11\x08", 5)
        + bigEndian(height, 2) + bigEndian(width, 2) + QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
}

QByteArray encodedPng(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// How a mail carries its picture to the view.
enum class Carrier {
    Part,               // a part of its own, named by cid:
    DataBase64,         // a data: URL in the HTML, base64
    DataBase64Spaced,   // the same, its base64 broken by line ends and spaces as mailers fold it
    DataPercent,        // a data: URL with the bytes percent-encoded
    Remote,             // an http address the person asked to load
};

QByteArray base64Lines(const QByteArray& bytes)
{
    QByteArray out;
    const QByteArray encoded = bytes.toBase64();
    for (int i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

// The address the HTML gives the picture.
QByteArray pictureAddress(const QByteArray& picture, const QByteArray& type, Carrier carrier, const QUrl& remote)
{
    switch (carrier) {
    case Carrier::Part:
        return "cid:picture@example.com";
    case Carrier::DataBase64:
        return "data:" + type + ";base64," + picture.toBase64();
    case Carrier::DataBase64Spaced: {
        QByteArray folded;
        const QByteArray encoded = picture.toBase64();
        for (int i = 0; i < encoded.size(); i += 60)
            folded += encoded.mid(i, 60) + (i % 120 ? "\r\n " : " \t");
        return "data:" + type + ";base64," + folded;
    }
    case Carrier::DataPercent:
        return "data:" + type + "," + picture.toPercentEncoding();
    case Carrier::Remote:
        return remote.toEncoded();
    }
    return QByteArray();
}

// A mail showing one picture: a part of its own, or in its HTML.
QByteArray mailWithPicture(const QByteArray& picture, const QByteArray& type, Carrier carrier = Carrier::Part,
                           const QUrl& remote = QUrl())
{
    const QByteArray html = "<html><body><p id=\"text\">A picture:</p><img id=\"picture\" src=\""
        + pictureAddress(picture, type, carrier, remote) + "\"></body></html>\r\n";
    QByteArray m = "From: a@example.com\r\nTo: me@example.com\r\nSubject: one picture\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
                   "--B\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + base64Lines(html);
    if (carrier == Carrier::Part)
        m += "--B\r\nContent-Type: " + type + "\r\nContent-ID: <picture@example.com>\r\n"
             "Content-Disposition: inline; filename=\"picture\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + base64Lines(picture);
    return m + "--B--\r\n";
}

// The HTML of a mail alone (no parts), base64 so that no line is too long.
QByteArray htmlMail(const QByteArray& html)
{
    return "From: a@example.com\r\nTo: me@example.com\r\nSubject: pictures\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + base64Lines(html);
}

// The size the view read from an <img>'s header (naturalWidth and naturalHeight): 0 x 0 when it was not
// handed the picture. Read through the page's script, allowed for the reading alone.
QSize naturalSize(QWebFrame* frame, const QString& id)
{
    frame->page()->settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    const QVariantList wh = frame->evaluateJavaScript(
        QStringLiteral("(function(p){return [p.naturalWidth, p.naturalHeight];})(document.getElementById('%1'))").arg(id))
        .toList();
    frame->page()->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize(-1, -1);
}

} // namespace

Q_DECLARE_METATYPE(Carrier)

class tst_Body : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void inlinePartsShowAndNothingElse();
    void charsets_data();
    void charsets();
    void decodeChoosesUtf8First();
    void picturesPastThePixelBound_data();
    void picturesPastThePixelBound();
    void dataPicturesInEveryElement_data();
    void dataPicturesInEveryElement();

private:
    int store(const QString& fixture, const QByteArray& local = QByteArray(), const QByteArray& other = QByteArray());
    int storeRaw(const QByteArray& raw);
    // Shows the mail in the view's page (a new SafeMailPage unless the view has one), with the remote
    // pictures the person asked for.
    void show(QWebView& view, int mailId, const QSet<QUrl>& remotePictures = {});
    void startPictureServer();

    std::unique_ptr<EngineTest::Env> m_env;
    int m_inbox = -1;
    // A loopback HTTP server over m_httpDir, for remote pictures.
    QTemporaryDir m_httpDir;
    QProcess m_http;
    int m_httpPort = 0;
    int m_served = 0;
};

int tst_Body::storeRaw(const QByteArray& raw)
{
    QString error;
    return MarrowCore::get()->storeMessage(m_inbox, raw, 0, &error);
}

int tst_Body::store(const QString& fixture, const QByteArray& local, const QByteArray& other)
{
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + fixture);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QByteArray raw = f.readAll();
    raw.replace("@LOCAL@", local);
    raw.replace("@OTHER@", other);
    QString error;
    return MarrowCore::get()->storeMessage(m_inbox, raw, 0, &error);
}

void tst_Body::show(QWebView& view, int mailId, const QSet<QUrl>& remotePictures)
{
    auto* page = qobject_cast<SafeMailPage*>(view.page());
    if (!page) {
        page = new SafeMailPage(false, &view);
        view.setPage(page);
    }
    QString html;
    QCOMPARE(MailBody::html(mailId, html), 0);
    MailBody::admitInlineParts(page, mailId);
    page->contentNetwork()->setAllowedRemotePictures(remotePictures);
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(html);
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    QTest::qWait(100);
}

void tst_Body::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int id = EngineTest::Env::addAccount(account);
    QVERIFY(id > 0);
    m_inbox = AccountMgr::Instance()->mailFolder(id);
    // The remote pictures of the picture mails' sender load without asking, as once the person said so.
    QVERIFY(SettingsReaders::trustRemotePictures(QStringLiteral("a@example.com")));
    startPictureServer();
}

// Python's HTTP server on a port of its choosing, which it names in its first line. It also ends when its
// input closes, so a test program that dies leaves no server behind.
void tst_Body::startPictureServer()
{
    QVERIFY(m_httpDir.isValid());
    static const char script[] =
        "import functools, http.server, os, sys, threading\n"
        "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
        "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
        "print('Serving HTTP on 127.0.0.1 port %d' % server.server_address[1], flush=True)\n"
        "threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()\n"
        "server.serve_forever()\n";
    m_http.setProgram(QStringLiteral("python3"));
    m_http.setArguments({QStringLiteral("-c"), QString::fromLatin1(script), m_httpDir.path()});
    m_http.setProcessChannelMode(QProcess::SeparateChannels);
    m_http.start();
    QVERIFY2(m_http.waitForStarted(30000), "python3 did not start");
    QByteArray said;
    const QRegularExpression portLine(QStringLiteral("Serving HTTP on \\S+ port (\\d+)"));
    QRegularExpressionMatch match;
    while (!(match = portLine.match(QString::fromUtf8(said))).hasMatch()) {
        QVERIFY2(m_http.state() == QProcess::Running, m_http.readAllStandardError().constData());
        if (m_http.waitForReadyRead(60000))
            said += m_http.readAllStandardOutput();
    }
    m_httpPort = match.captured(1).toInt();
}

void tst_Body::cleanupTestCase()
{
    if (m_http.state() != QProcess::NotRunning) {
        m_http.terminate();   // its own pid
        if (!m_http.waitForFinished(30000))
            m_http.kill();
        m_http.waitForFinished(30000);
    }
    m_env.reset();
}

void tst_Body::inlinePartsShowAndNothingElse()
{
    const QSize logo(7, 5);
    // A private picture outside the store.
    const QString secret = m_env->path() + QStringLiteral("/private.png");

    // Mail A: its own logo shows.
    const int a = store(QStringLiteral("inline-cid.eml"), "/nonexistent.png", "/nonexistent.png");
    QVERIFY(a > 0);
    QWebView viewA;
    show(viewA, a);
    QWebFrame* frameA = viewA.page()->mainFrame();
    QCOMPARE(frameA->findFirstElement(QStringLiteral("#logo")).geometry().size(), logo);

    // The logo of A as a file, and a private picture: mail B may show neither.
    // Each part is kept in a folder of its own (named by its place in the message).
    QStringList files;
    QDirIterator it(MailBody::inlinePartFolder(a), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    QCOMPARE(files.size(), 1);
    QVERIFY(QFile::copy(files.first(), secret));
    const int b = store(QStringLiteral("inline-cid.eml"), secret.toUtf8(), files.first().toUtf8());
    QVERIFY(b > 0);
    QWebView viewB;
    show(viewB, b);
    QWebFrame* frameB = viewB.page()->mainFrame();
    QCOMPARE(frameB->findFirstElement(QStringLiteral("#logo")).geometry().size(), logo);
    QVERIFY(frameB->findFirstElement(QStringLiteral("#local")).geometry().size() != logo);
    QVERIFY(frameB->findFirstElement(QStringLiteral("#other")).geometry().size() != logo);
}

void tst_Body::charsets_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK body") << "gbk-body.eml" << QString::fromUtf8("中文邮件正文");
    QTest::newRow("unknown charset") << "unknown-charset.eml" << QString::fromUtf8("café");
}

void tst_Body::charsets()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    const int id = store(fixture);
    QVERIFY(id > 0);
    QWebView view;
    show(view, id);
    QCOMPARE(view.page()->mainFrame()->findFirstElement(QStringLiteral("#text")).toPlainText(), text);
}

void tst_Body::decodeChoosesUtf8First()
{
    const QString zh = QString::fromUtf8("中文");
    QCOMPARE(MailBody::decode(zh.toUtf8(), QStringLiteral("gbk")), zh);
    QCOMPARE(MailBody::decode(QTextCodec::codecForName("GBK")->fromUnicode(zh), QStringLiteral("gbk")), zh);
    QCOMPARE(MailBody::decode(QByteArray("caf\xe9"), QStringLiteral("nonsense")), QString::fromUtf8("café"));
    QString html;
    QVERIFY(MailBody::html(987654, html) != 0);   // no such mail: not available, nothing shown
    QVERIFY(html.isEmpty());
}


// A picture whose header claims more pixels than the view may decode is not shown (the view would hold
// the window's thread for minutes and take gigabytes painting it), however the mail carries it: a part,
// a data: URL in its HTML (base64, folded base64, percent-encoded) or a remote picture the person asked
// for. The mail's text shows and the window paints it at once. A picture of an ordinary size shows at the
// size its header gives.
void tst_Body::picturesPastThePixelBound_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<Carrier>("carrier");
    QTest::addColumn<QSize>("claimed");   // the size its header claims
    QTest::addColumn<bool>("shown");
    const QByteArray huge = claimedPng(16384, 16384);
    const QByteArray small = encodedPng(QSize(640, 480));
    QTest::newRow("PNG 16384 x 16384") << huge << QByteArray("image/png") << Carrier::Part << QSize(16384, 16384) << false;
    QTest::newRow("GIF 65535 x 65535") << claimedGif(65535, 65535) << QByteArray("image/gif") << Carrier::Part
                                       << QSize(65535, 65535) << false;
    QTest::newRow("JPEG 60000 x 60000 typed as a PNG") << claimedJpeg(60000, 60000) << QByteArray("image/png")
                                                       << Carrier::Part << QSize(60000, 60000) << false;
    QTest::newRow("PNG 640 x 480") << small << QByteArray("image/png") << Carrier::Part << QSize(640, 480) << true;
    QTest::newRow("data: PNG 16384 x 16384") << huge << QByteArray("image/png") << Carrier::DataBase64
                                             << QSize(16384, 16384) << false;
    QTest::newRow("data: PNG 640 x 480") << small << QByteArray("image/png") << Carrier::DataBase64 << QSize(640, 480)
                                         << true;
    QTest::newRow("data: PNG 16384 x 16384, folded base64") << huge << QByteArray("image/png")
                                                            << Carrier::DataBase64Spaced << QSize(16384, 16384) << false;
    QTest::newRow("data: PNG 640 x 480, folded base64") << small << QByteArray("image/png") << Carrier::DataBase64Spaced
                                                        << QSize(640, 480) << true;
    QTest::newRow("data: PNG 16384 x 16384, percent-encoded") << huge << QByteArray("image/png")
                                                              << Carrier::DataPercent << QSize(16384, 16384) << false;
    QTest::newRow("data: PNG 640 x 480, percent-encoded") << small << QByteArray("image/png") << Carrier::DataPercent
                                                          << QSize(640, 480) << true;
    // An SVG picture is a document that loads the pictures it names itself.
    const QByteArray svgStart = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                                " width=\"300\" height=\"200\">";
    QTest::newRow("data: SVG 300 x 200") << svgStart + "<rect width=\"300\" height=\"200\" fill=\"green\"/></svg>"
                                         << QByteArray("image/svg+xml") << Carrier::DataBase64 << QSize(300, 200) << true;
    QTest::newRow("data: SVG holding a PNG 16384 x 16384")
        << svgStart + "<image xlink:href=\"data:image/png;base64," + huge.toBase64() + "\" width=\"300\" height=\"200\"/></svg>"
        << QByteArray("image/svg+xml") << Carrier::DataBase64 << QSize(300, 200) << false;
    QTest::newRow("SVG part holding a PNG 16384 x 16384, in character references")
        << svgStart + "<image xlink:href=\"&#100;ata:image/png;base64," + huge.toBase64() + "\" width=\"300\" height=\"200\"/></svg>"
        << QByteArray("image/svg+xml") << Carrier::Part << QSize(300, 200) << false;
    QTest::newRow("remote PNG 16384 x 16384") << huge << QByteArray("image/png") << Carrier::Remote
                                              << QSize(16384, 16384) << false;
    QTest::newRow("remote PNG 640 x 480") << small << QByteArray("image/png") << Carrier::Remote << QSize(640, 480)
                                          << true;
}

void tst_Body::picturesPastThePixelBound()
{
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, type);
    QFETCH(Carrier, carrier);
    QFETCH(QSize, claimed);
    QFETCH(bool, shown);
    QUrl remote;
    if (carrier == Carrier::Remote) {
        QVERIFY2(m_httpPort > 0, "the picture server did not start");
        const QString name = QStringLiteral("picture-%1.png").arg(++m_served);
        QFile file(m_httpDir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
        file.close();
        remote = QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_httpPort).arg(name));
    }
    const int id = storeRaw(mailWithPicture(picture, type, carrier, remote));
    QVERIFY(id > 0);
    MailReader pane;
    pane.resize(800, 600);
    pane.show();
    QSignalSpy finished(pane.bodyView(), &QWebView::loadFinished);
    pane.setMailID(id);
    // The sender's remote pictures are trusted: its mail is loaded once more with them.
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= (remote.isValid() ? 2 : 1), 60000);
    if (remote.isValid())
        QVERIFY(pane.bodyPage()->contentNetwork()->allowedRemotePictures().contains(remote));
    QWebFrame* frame = pane.bodyPage()->mainFrame();
    QCOMPARE(frame->findFirstElement(QStringLiteral("#text")).toPlainText(), QStringLiteral("A picture:"));
    // The size the view read from the picture's header: none when it was not handed the picture.
    QTRY_COMPARE_WITH_TIMEOUT(naturalSize(frame, QStringLiteral("picture")), shown ? claimed : QSize(0, 0), 10000);
    // The window paints the whole page, the picture's place included.
    pane.bodyPage()->setViewportSize(frame->contentsSize());
    QVERIFY(!pane.bodyView()->grab().isNull());
    const QSize laidOut = frame->findFirstElement(QStringLiteral("#picture")).geometry().size();
    if (shown)
        QCOMPARE(laidOut, claimed);
    else
        QVERIFY2(laidOut.width() < claimed.width() && laidOut.height() < claimed.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(laidOut.width()).arg(laidOut.height())));
}

// The view decodes data: URLs itself, never asking its network. Every kind of element that shows a picture
// from a data: URL has the network asked for it instead, so the same bound holds: a picture claiming
// 16384 x 16384 pixels is refused there and the window paints the page at once (decoding it would take
// minutes and gigabytes). An address the reader cannot see as data: (written in character references or
// escapes) is not loaded at all.
void tst_Body::dataPicturesInEveryElement_data()
{
    QTest::addColumn<QByteArray>("html");   // @URL@ stands for the picture's data: URL, @REST@ for it after "data:"
    QTest::addColumn<bool>("asked");        // whether the network is asked for it (else the view may not load it)
    QTest::newRow("img") << QByteArray("<img id=\"p\" src=\"@URL@\">") << true;
    QTest::newRow("style attribute background-image")
        << QByteArray("<div style=\"width:300px;height:300px;background-image:url('@URL@')\">x</div>") << true;
    QTest::newRow("style sheet background")
        << QByteArray("<style>div{width:300px;height:300px;background:url(@URL@)}</style><div>x</div>") << true;
    QTest::newRow("list-style-image") << QByteArray("<style>li{list-style-image:url(@URL@)}</style><ul><li>x</li></ul>")
                                      << true;
    QTest::newRow("border-image") << QByteArray("<div style=\"border:30px solid;border-image:url(@URL@) 30\">x</div>")
                                  << true;
    QTest::newRow("background attribute")
        << QByteArray("<table background=\"@URL@\" width=300 height=300><tr><td>x</td></tr></table>") << true;
    QTest::newRow("input type=image") << QByteArray("<form><input type=\"image\" src=\"@URL@\"></form>") << true;
    QTest::newRow("svg image") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                                            " width=\"300\" height=\"300\"><image xlink:href=\"@URL@\" width=\"300\""
                                            " height=\"300\"/></svg>")
                               << true;
    QTest::newRow("img, address in character references") << QByteArray("<img id=\"p\" src=\"&#100;&#x61;ta:@REST@\">")
                                                           << false;
    QTest::newRow("style sheet, address with an escape")
        << QByteArray("<style>div{width:300px;height:300px;background:url(d\\61 ta:@REST@)}</style><div>x</div>") << false;
}

void tst_Body::dataPicturesInEveryElement()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, asked);
    const QByteArray url = "data:image/png;base64," + claimedPng(16384, 16384).toBase64();
    html.replace("@URL@", url);
    html.replace("@REST@", url.mid(5));
    const int id = storeRaw(htmlMail("<html><body><p id=\"text\">Pictures:</p>" + html + "</body></html>"));
    QVERIFY(id > 0);
    MailReader pane;
    pane.resize(800, 600);
    pane.show();
    // The PNG pictures the network was asked for (it bounds each one it is asked for).
    QList<QUrl> requested;
    connect(pane.bodyPage()->contentNetwork(), &MailContentNetwork::requestServed, &pane, [&requested](const QUrl& url) {
        if (url.path().startsWith(QLatin1String("image/png")))
            requested << url;
    });
    QSignalSpy finished(pane.bodyView(), &QWebView::loadFinished);
    pane.setMailID(id);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
    if (asked)
        QTRY_VERIFY_WITH_TIMEOUT(!requested.isEmpty(), 10000);
    else
        QVERIFY(requested.isEmpty());
    QWebFrame* frame = pane.bodyPage()->mainFrame();
    if (!frame->findFirstElement(QStringLiteral("img#p")).isNull())
        QCOMPARE(naturalSize(frame, QStringLiteral("p")), QSize(0, 0));
    // The window paints the page at once (decoding the picture would take minutes and gigabytes).
    pane.bodyPage()->setViewportSize(frame->contentsSize());
    QVERIFY(!pane.bodyView()->grab().isNull());
    QCOMPARE(frame->findFirstElement(QStringLiteral("#text")).toPlainText(), QStringLiteral("Pictures:"));
}

QTEST_MAIN(tst_Body)
#include "tst_body.moc"
