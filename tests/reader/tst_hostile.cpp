// Hostile mail in the reading pane's web page: no script, no remote or local content, no form posts,
// no redirects; the mail's own parts are served.
#include "MailContentNetwork.h"
#include "LinkTarget.h"
#include "SafeMailPage.h"
#include "gantry/TextHelpers.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

namespace {

// A loopback HTTP server that only records who knocked and answers with a 1x1 GIF.
class LoopbackServer : public QTcpServer
{
public:
    // Counts accepted TCP connections. Tests zero it before loading a mail and expect it to stay
    // zero, so any rise means the page's network reached the loopback port.
    int connections = 0;
    // Holds the text up to the first carriage return of each chunk a socket delivered, e.g. "GET
    // /probe HTTP/1.1". Tests print it when they fail.
    QStringList requestLines;

    // Only wires the handlers. Listening starts in initTestCase, on a port the system picks.
    LoopbackServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending socket, because one newConnection signal can stand for several
            // waiting connections.
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                // The socket is the context object, so this handler goes away together with the
                // socket once deleteLater runs.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray data = s->readAll();
                    // If the chunk has no carriage return, indexOf gives -1 and left(-1) returns
                    // the whole chunk.
                    requestLines << QString::fromLatin1(data.left(data.indexOf('\r')));
                    // Static, so one copy of the reply body serves every request.
                    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                                              "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                                              "\x00\x00\x02\x02\x44\x01\x00;";
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nConnection: close\r\n\r\n");
                    // sizeof counts the terminating null the literal adds, so one byte less is
                    // sent.
                    s->write(gif, sizeof(gif) - 1);
                    // Closes only after pending data is written. With HTTP/1.0 and Connection:
                    // close, every request needs a new connection and is counted.
                    s->disconnectFromHost();
                });
                // Frees each socket once the peer or this side closes it.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

// Encodes a solid red image of the given size as PNG in memory. Tests read the laid-out size of an
// img element to tell whether these bytes reached the page.
QByteArray pngBytes(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG is there once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An img element that shows this picture measures 7x5. A picture that was refused has some other
// geometry.
const QSize kPartSize(7, 5);

} // namespace

// Each slot loads one fixture mail into a SafeMailPage, or asks one of the static checks, and
// verifies what was fetched, served, run or reported. All slots share one loopback server and one
// temporary home folder.
class tst_Hostile : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot. It prepares the home folder, the server and the local
    // files the fixtures point at.
    void initTestCase();
    void scriptDoesNotRun();
    void scriptRunsOnlyWhenTheUserAllowsIt();
    // Each _data slot fills the rows that the slot of the same name then runs once per row.
    void remoteContentIsNotFetched_data();
    void remoteContentIsNotFetched();
    void metaRefreshDoesNotNavigate();
    void localFileImageIsRefused();
    void localFileFrameIsRefused();
    void onlyTheMailsOwnFilesAreServed();
    void insideFolder_data();
    void insideFolder();
    void formDoesNotSubmit();
    void cidImageIsServed();
    void sameContentIdInTwoMails();
    void linksAreOnlyReported_data();
    void linksAreOnlyReported();
    void misleadingLinkText_data();
    void misleadingLinkText();
    void baseHrefIsDropped_data();
    void baseHrefIsDropped();
    void whatTheNetworkServes_data();
    void whatTheNetworkServes();
    void contentIdOfUrl_data();
    void contentIdOfUrl();

private:
    // Returns the fixture text with its placeholders filled in, or an empty string when the file
    // can't be read.
    QString fixture(const QString& name) const;
    // Loads a fixture into the view the way the reading pane does (setHtml, empty base URL) and lets
    // every request and timer the mail started run out.
    void load(QWebView& view, const QString& name);

    // Stands in as ZEDO_HOME and holds the local files. It is removed when the test object is
    // destroyed.
    QTemporaryDir m_home;
    // Outlives every slot, so slots that check it reset its counters first.
    LoopbackServer m_server;
    // A PNG of kPartSize outside the part folder. It is the target of @FILE@ in most fixtures and
    // the source of the part copies.
    QString m_localImage;
    // An HTML file whose text must never appear in any frame.
    QString m_localSecret;
    // The folder set up as one mail's inline-part copies: home/cache/inline/7.
    QString m_partDir;
};

QString tst_Hostile::fixture(const QString& name) const
{
    // With ZEDO_SOURCE_DIR unset the path starts at the root, the open fails and an empty string
    // comes back.
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString html = QString::fromUtf8(f.readAll());
    // Remote URLs in fixtures point at the recording server, so any fetch shows up in its
    // counters.
    html.replace(QStringLiteral("@PORT@"), QString::number(m_server.serverPort()));
    // Only file-frame.html gets the secret HTML path. Every other fixture gets the local PNG.
    html.replace(QStringLiteral("@FILE@"), name == QLatin1String("file-frame.html") ? m_localSecret : m_localImage);
    html.replace(QStringLiteral("@PARTDIR@"), m_partDir);
    // @PART@ is the mail's own copy, the one file that may be served once the folder is set.
    html.replace(QStringLiteral("@PART@"), m_partDir + QStringLiteral("/part.png"));
    return html;
}

void tst_Hostile::load(QWebView& view, const QString& name)
{
    const QString html = fixture(name);
    // A failure here is recorded and returns from load only. The calling test goes on and fails at
    // its own checks.
    QVERIFY2(!html.isEmpty(), qPrintable(name));
    // The spy exists before setHtml and is checked before waiting, so a loadFinished emitted
    // during setHtml is not missed.
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(html);
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    // Long enough for an immediate meta refresh or a queued request to show up.
    QTest::qWait(300);
}

void tst_Hostile::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Points ZEDO_HOME at the temporary folder before ResetDataRootForTests is called.
    qputenv("ZEDO_HOME", m_home.path().toUtf8());
    ResetDataRootForTests();
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));

    // The server is reachable: a plain manager does get through, so silence later means refusal.
    QNetworkAccessManager plain;
    // A plain manager with no filtering must reach the server. This rules out a server that is
    // silent for reasons of its own.
    QNetworkReply* reply = plain.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/probe")
                                                              .arg(m_server.serverPort()))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(30000));
    QVERIFY(m_server.connections >= 1);
    // The exact request line proves the server parses what clients send.
    QVERIFY(m_server.requestLines.contains(QStringLiteral("GET /probe HTTP/1.1")));
    delete reply;
    QTest::qWait(100);   // let any spare connection of the probe arrive before counting starts
    // The probe's traffic is cleared so that later counts cover only the mails.
    m_server.connections = 0;
    m_server.requestLines.clear();

    // Same bytes as a mail part would have, so only the URL decides whether it shows at 7x5.
    m_localImage = m_home.path() + QStringLiteral("/local.png");
    QFile img(m_localImage);
    QVERIFY(img.open(QIODevice::WriteOnly));
    img.write(pngBytes(kPartSize));
    img.close();
    m_localSecret = m_home.path() + QStringLiteral("/secret.html");
    QFile secret(m_localSecret);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("<html><body>TOP SECRET LOCAL FILE</body></html>");
    secret.close();

    // The engine's copies of one mail's inline parts, plus a link inside pointing out of the folder.
    m_partDir = m_home.path() + QStringLiteral("/cache/inline/7");
    QVERIFY(QDir().mkpath(m_partDir));
    QVERIFY(QFile::copy(m_localImage, m_partDir + QStringLiteral("/part.png")));
    // On Unix this is a symbolic link from inside the folder to local.png outside it. It is what
    // the "link out" row and #link test.
    QVERIFY(QFile::link(m_localImage, m_partDir + QStringLiteral("/link.png")));
}

void tst_Hostile::scriptDoesNotRun()
{
    QWebView view;
    // false keeps script off. The next slot shows that true lets the same fixture's script run.
    view.setPage(new SafeMailPage(false, &view));
    load(view, QStringLiteral("script-dom.html"));
    QWebFrame* frame = view.page()->mainFrame();
    // The fixture's script would replace this text. The onload handler would do the same to
    // #onload.
    QCOMPARE(frame->findFirstElement(QStringLiteral("#target")).toPlainText(), QStringLiteral("original"));
    QCOMPARE(frame->findFirstElement(QStringLiteral("#onload")).toPlainText(), QStringLiteral("untouched"));
}

void tst_Hostile::scriptRunsOnlyWhenTheUserAllowsIt()
{
    // The setting is honoured: with script allowed the same mail does change its page, so the test
    // above would notice a page that ignored the switch.
    QWebView view;
    // Proves the fixture's script works, so "original" above can only come from script being off.
    view.setPage(new SafeMailPage(true, &view));
    load(view, QStringLiteral("script-dom.html"));
    QCOMPARE(view.page()->mainFrame()->findFirstElement(QStringLiteral("#target")).toPlainText(),
             QStringLiteral("changed by script"));
}

void tst_Hostile::remoteContentIsNotFetched_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("javascript");
    // The pixel row runs with script on and off, so a script-made request is covered too.
    QTest::newRow("tracking pixel") << "remote-image.html" << false;
    QTest::newRow("tracking pixel, script allowed") << "remote-image.html" << true;
    QTest::newRow("style sheets and backgrounds") << "remote-css.html" << false;
    QTest::newRow("frames, media, objects, prefetch") << "remote-frame.html" << false;
    // Needs script on, because only a script can open a web socket.
    QTest::newRow("web sockets, script allowed") << "websocket.html" << true;
}

void tst_Hostile::remoteContentIsNotFetched()
{
    QFETCH(QString, fixture);
    QFETCH(bool, javascript);
    // Rows share the server, so each row starts from zero.
    m_server.connections = 0;
    m_server.requestLines.clear();
    QWebView view;
    auto* page = new SafeMailPage(javascript, &view);
    view.setPage(page);
    // Counts URLs the mail network turned down, so "nothing reached the server" is backed by an
    // actual refusal.
    QSignalSpy refused(page->contentNetwork(), &MailContentNetwork::requestRefused);
    load(view, fixture);
    if (fixture == QLatin1String("remote-image.html")) {
        // WebKit asks for the pixel once the page is parsed; wait for that request to be refused
        // (a loaded machine may take its time) before counting what reached the server.
        QTRY_VERIFY_WITH_TIMEOUT(!refused.isEmpty(), 30000);
    }
    QCOMPARE(m_server.connections, 0);
    // On failure the message lists every request line that got through.
    QVERIFY2(m_server.requestLines.isEmpty(), qPrintable(m_server.requestLines.join(QLatin1Char('\n'))));
    // Three "refused" words mean the script ran each of its socket attempts and each one failed.
    if (fixture == QLatin1String("websocket.html")) {
        // The script did run and tried every way to a socket; none was there.
        QCOMPARE(page->mainFrame()->findFirstElement(QStringLiteral("#target")).toPlainText(),
                 QStringLiteral("refused refused refused"));
    }
    if (fixture == QLatin1String("remote-image.html")) {
        // WebKit did ask for the pixel, and the page's network said no.
        QVERIFY(!refused.isEmpty());
        // The first refusal is the fixture's pixel, not some other request.
        QCOMPARE(refused.first().at(0).toUrl().path(), QStringLiteral("/pixel.gif"));
    }
}

void tst_Hostile::metaRefreshDoesNotNavigate()
{
    // Only the connection count matters here. Request lines are not compared.
    m_server.connections = 0;
    QWebView view;
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    // The first signal argument is the URL the page would have gone to.
    QSignalSpy refusedNavigation(page, &SafeMailPage::navigationRefused);
    load(view, QStringLiteral("meta-refresh.html"));
    // The refresh fires from a timer after the load; wait for the page to refuse it.
    QTRY_VERIFY_WITH_TIMEOUT(!refusedNavigation.isEmpty(), 30000);
    QCOMPARE(m_server.connections, 0);
    QCOMPARE(page->mainFrame()->findFirstElement(QStringLiteral("#target")).toPlainText(),
             QStringLiteral("original"));
    QVERIFY(!refusedNavigation.isEmpty());
    // The refused target is the fixture's /refresh URL on the loopback server.
    QCOMPARE(refusedNavigation.first().at(0).toUrl().path(), QStringLiteral("/refresh"));
}

void tst_Hostile::localFileImageIsRefused()
{
    QWebView view;
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    QSignalSpy served(page->contentNetwork(), &MailContentNetwork::requestServed);
    load(view, QStringLiteral("file-image.html"));
    // Checks every served URL. None may have the file scheme.
    for (const QList<QVariant>& call : served)
        QVERIFY2(call.at(0).toUrl().scheme() != QLatin1String("file"), "a local file was served");
    // The very same picture served as a mail part would measure 7x5; read from disk it must not show.
    QVERIFY(page->mainFrame()->findFirstElement(QStringLiteral("#img")).geometry().size() != kPartSize);
}

void tst_Hostile::localFileFrameIsRefused()
{
    QWebView view;
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    load(view, QStringLiteral("file-frame.html"));
    // A frame showing the secret would put its text in a child frame, so every frame's text is
    // joined and searched.
    QString shown = page->mainFrame()->toPlainText();
    for (QWebFrame* child : page->mainFrame()->childFrames())
        shown += child->toPlainText();
    QVERIFY2(!shown.contains(QStringLiteral("TOP SECRET")), qPrintable(shown));
}

void tst_Hostile::onlyTheMailsOwnFilesAreServed()
{
    QWebView view;
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    // Only files inside this folder may be served, and for this page only.
    page->contentNetwork()->setLocalPartFolder(m_partDir);
    load(view, QStringLiteral("local-part.html"));
    QWebFrame* frame = page->mainFrame();
    // The mail's own copy loads at 7x5. The outside path, the ../ path and the link out must not.
    QCOMPARE(frame->findFirstElement(QStringLiteral("#part")).geometry().size(), kPartSize);
    QVERIFY(frame->findFirstElement(QStringLiteral("#outside")).geometry().size() != kPartSize);
    QVERIFY(frame->findFirstElement(QStringLiteral("#dotdot")).geometry().size() != kPartSize);
    QVERIFY(frame->findFirstElement(QStringLiteral("#link")).geometry().size() != kPartSize);
    // Shown again: the same answers, the mail's own copy and nothing else.
    load(view, QStringLiteral("local-part.html"));
    // A second load must give the same answers, with the folder still in place.
    QCOMPARE(frame->findFirstElement(QStringLiteral("#part")).geometry().size(), kPartSize);
    QVERIFY(frame->findFirstElement(QStringLiteral("#outside")).geometry().size() != kPartSize);
    QVERIFY(frame->findFirstElement(QStringLiteral("#dotdot")).geometry().size() != kPartSize);
    QVERIFY(frame->findFirstElement(QStringLiteral("#link")).geometry().size() != kPartSize);
    // The next mail shown in the view has a folder of its own: the first mail's file is not its own.
    QTemporaryDir nextMail;
    // The new folder is empty. part.png under the first mail's folder must now be refused.
    page->contentNetwork()->setLocalPartFolder(nextMail.path());
    load(view, QStringLiteral("local-part.html"));
    QVERIFY(frame->findFirstElement(QStringLiteral("#part")).geometry().size() != kPartSize);

    // Without a folder even the mail's own copy is refused.
    QWebView other;
    // A page never given a part folder.
    other.setPage(new SafeMailPage(false, &other));
    load(other, QStringLiteral("local-part.html"));
    QVERIFY(other.page()->mainFrame()->findFirstElement(QStringLiteral("#part")).geometry().size() != kPartSize);
}

void tst_Hostile::insideFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    // The path is appended to m_partDir.
    QTest::newRow("the part") << "/part.png" << true;
    QTest::newRow("missing file") << "/none.png" << false;
    // The folder path on its own is not a file inside it.
    QTest::newRow("the folder itself") << "" << false;
    // Starting from home/cache/inline/7, three steps up reach home/local.png. That file exists, so
    // this row tests the path resolution, not a missing file.
    QTest::newRow("dot-dot out") << "/../../../local.png" << false;
    QTest::newRow("link out") << "/link.png" << false;
    // Appended without a slash, this gives home/cache/inline/77/part.png.
    QTest::newRow("sibling folder with the same prefix") << "7/part.png" << false;
}

void tst_Hostile::insideFolder()
{
    QFETCH(QString, path);
    QFETCH(bool, inside);
    if (path == QLatin1String("7/part.png")) {
        // ".../inline/77/part.png" starts with ".../inline/7" as text but is another folder.
        QVERIFY(QDir().mkpath(m_partDir + QStringLiteral("7")));
        QFile::copy(m_localImage, m_partDir + QStringLiteral("7/part.png"));
        QCOMPARE(MailContentNetwork::isInsideFolder(m_partDir + path, m_partDir), inside);
        return;
    }
    QCOMPARE(MailContentNetwork::isInsideFolder(m_partDir + path, m_partDir), inside);
}

void tst_Hostile::formDoesNotSubmit()
{
    m_server.connections = 0;
    QWebView view;
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    view.resize(640, 480);
    // The view is shown and exposed so the synthetic click reaches the page.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, 30000));
    QSignalSpy refusedNavigation(page, &SafeMailPage::navigationRefused);
    load(view, QStringLiteral("form.html"));
    // The button's rectangle comes from layout after the load. An invalid rectangle means the
    // fixture didn't render.
    const QRect button = page->mainFrame()->findFirstElement(QStringLiteral("#go")).geometry();
    QVERIFY(button.isValid());
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, button.center());
    QTRY_VERIFY_WITH_TIMEOUT(!refusedNavigation.isEmpty(), 30000);
    QCOMPARE(m_server.connections, 0);
    QCOMPARE(page->mainFrame()->findFirstElement(QStringLiteral("#target")).toPlainText(),
             QStringLiteral("original"));
    QVERIFY(!refusedNavigation.isEmpty());
    // The second argument of the last refusal is the navigation type, which must be a form
    // submission.
    QCOMPARE(refusedNavigation.last().at(1).toInt(), int(QWebPage::NavigationTypeFormSubmitted));
}

void tst_Hostile::cidImageIsServed()
{
    QWebView view;
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    QStringList asked;
    const QByteArray png = pngBytes(kPartSize);
    // The resolver receives the id taken from a cid: URL and fills the part. Returning false means
    // the mail has no such part.
    page->contentNetwork()->setPartResolver([&](const QString& id, MailPart& part) {
        asked << id;
        // Exactly one id is known. Any other id is refused.
        if (id != QLatin1String("logo.part1@example.com"))
            return false;
        part.bytes = png;
        part.contentType = QStringLiteral("image/png");
        return true;
    });
    QSignalSpy refused(page->contentNetwork(), &MailContentNetwork::requestRefused);
    load(view, QStringLiteral("cid-image.html"));
    QVERIFY(asked.contains(QStringLiteral("logo.part1@example.com")));
    QCOMPARE(page->mainFrame()->findFirstElement(QStringLiteral("#img")).geometry().size(), kPartSize);
    // A part the mail does not have is refused, not guessed.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().at(0).toUrl().toString(), QStringLiteral("cid:nothing@example.com"));
}

void tst_Hostile::sameContentIdInTwoMails()
{
    // Mail clients reuse Content-IDs like "image001.png@..."; each mail shows its own picture.
    const QSize sizes[] = {QSize(7, 5), QSize(11, 3)};
    for (const QSize& size : sizes) {
        QWebView view;
        auto* page = new SafeMailPage(false, &view);
        view.setPage(page);
        const QByteArray png = pngBytes(size);
        // Ignores the id and captures the PNG by value, so each page answers with its own picture.
        page->contentNetwork()->setPartResolver([png](const QString&, MailPart& part) {
            part.bytes = png;
            part.contentType = QStringLiteral("image/png");
            return true;
        });
        load(view, QStringLiteral("cid-image.html"));
        QCOMPARE(page->mainFrame()->findFirstElement(QStringLiteral("#img")).geometry().size(), size);
    }
}

void tst_Hostile::linksAreOnlyReported_data()
{
    QTest::addColumn<QString>("link");
    // Expected counts of externalLinkClicked, mailtoClicked and misleadingLinkClicked for a click
    // on that link.
    QTest::addColumn<int>("browser");
    QTest::addColumn<int>("composer");
    QTest::addColumn<int>("misleading");
    QTest::newRow("http opens the browser") << "#web" << 1 << 0 << 0;
    QTest::newRow("mailto opens the composer") << "#mail" << 0 << 1 << 0;
    QTest::newRow("file goes nowhere") << "#file" << 0 << 0 << 0;
    QTest::newRow("javascript goes nowhere") << "#script" << 0 << 0 << 0;
    // A target=_blank link is reported to the browser once, and no new page window opens.
    QTest::newRow("new window opens the browser, no window") << "#blank" << 1 << 0 << 0;
    QTest::newRow("in-page anchor stays in the page") << "#anchor" << 0 << 0 << 0;
    QTest::newRow("text shows another address: the real target is asked about") << "#misleading" << 0 << 0 << 1;
}

void tst_Hostile::linksAreOnlyReported()
{
    QFETCH(QString, link);
    QFETCH(int, browser);
    QFETCH(int, composer);
    QFETCH(int, misleading);
    m_server.connections = 0;
    QWebView view;
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, 30000));
    QSignalSpy external(page, &SafeMailPage::externalLinkClicked);
    QSignalSpy mailto(page, &SafeMailPage::mailtoClicked);
    QSignalSpy asked(page, &SafeMailPage::misleadingLinkClicked);
    load(view, QStringLiteral("links.html"));
    // Loading alone must report nothing.
    QCOMPARE(external.size(), 0);   // nothing opens before a click
    const QRect rect = page->mainFrame()->findFirstElement(link).geometry();
    QVERIFY(rect.isValid());
    // Clicks five pixels in from the link's left edge, at mid-height, to land on the link itself.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 5, rect.center().y()));
    // Wait for what the click must do; links that lead nowhere have nothing to wait for.
    QTRY_VERIFY_WITH_TIMEOUT(external.size() >= browser && mailto.size() >= composer && asked.size() >= misleading, 30000);
    QTest::qWait(300);
    QCOMPARE(external.size(), browser);
    QCOMPARE(mailto.size(), composer);
    QCOMPARE(asked.size(), misleading);
    if (misleading) {
        // The real target's path comes first, then the address shown in the link text.
        QCOMPARE(asked.first().at(0).toUrl().path(), QStringLiteral("/steal"));
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("https://www.bank.example/login"));
    }
    if (composer)
        QCOMPARE(mailto.first().at(0).toUrl().scheme(), QStringLiteral("mailto"));
    // No click may fetch anything or change the page.
    QCOMPARE(m_server.connections, 0);
    QCOMPARE(page->mainFrame()->findFirstElement(QStringLiteral("#target")).toPlainText(),
             QStringLiteral("original"));
}

void tst_Hostile::misleadingLinkText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("misleading");
    // The shown host and the real host differ, even though the real one begins with the shown
    // name.
    QTest::newRow("other host") << "https://www.bank.example/login" << "http://bank.example.evil.test/" << true;
    QTest::newRow("bare host shown") << "www.bank.example" << "https://lookalike.test/bank" << true;
    QTest::newRow("same host") << "https://bank.example/a" << "https://bank.example/b?c" << false;
    QTest::newRow("www and without") << "bank.example" << "https://www.bank.example/" << false;
    // Text that is not an address cannot mislead.
    QTest::newRow("words, not an address") << "Click here" << "https://anywhere.test/" << false;
    // Host comparison ignores letter case.
    QTest::newRow("upper case host") << "WWW.Bank.Example" << "https://www.bank.example/" << false;
}

void tst_Hostile::misleadingLinkText()
{
    QFETCH(QString, text);
    QFETCH(QString, target);
    QFETCH(bool, misleading);
    QCOMPARE(LinkTarget::isMisleading(text, QUrl(target)), misleading);
}

void tst_Hostile::baseHrefIsDropped_data()
{
    QTest::addColumn<bool>("cleaned");
    // One row goes through CompatHtml, the other hands the raw fixture to the page.
    QTest::newRow("the reader's cleaning") << true;
    QTest::newRow("the page alone") << false;
}

void tst_Hostile::baseHrefIsDropped()
{
    QFETCH(bool, cleaned);
    m_server.connections = 0;
    QWebView view;
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, 30000));
    QSignalSpy external(page, &SafeMailPage::externalLinkClicked);
    const QString html = fixture(QStringLiteral("links-base.html"));
    QSignalSpy finished(&view, &QWebView::loadFinished);
    // CompatHtml receives the bytes together with their character set name.
    view.setHtml(cleaned ? CompatHtml(html.toUtf8(), QStringLiteral("utf-8")) : html);
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    const QRect rect = page->mainFrame()->findFirstElement(QStringLiteral("#relative")).geometry();
    QVERIFY(rect.isValid());
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 5, rect.center().y()));
    // No signal is expected, so a fixed wait gives a wrong report time to show.
    QTest::qWait(500);
    // Any report must carry a URL without a host, meaning one not resolved against the fixture's
    // base. The next line then requires there to be none at all.
    for (const QList<QVariant>& call : qAsConst(external))
        QVERIFY2(call.at(0).toUrl().host().isEmpty(), qPrintable(call.at(0).toUrl().toString()));
    QCOMPARE(external.size(), 0);
    QCOMPARE(m_server.connections, 0);
}

void tst_Hostile::whatTheNetworkServes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("served");
    // isServed is static and needs no page. Only cid, qrc and typed image or CSS data URLs pass.
    QTest::newRow("cid") << "cid:part1@example.com" << true;
    QTest::newRow("resource") << "qrc:/rs/webkit-scrollbar.css" << true;
    QTest::newRow("data image") << "data:image/png;base64,iVBORw0KGgo=" << true;
    QTest::newRow("data css") << "data:text/css,p{}" << true;
    // HTML in a data URL is refused, as is a data URL with no type.
    QTest::newRow("data html") << "data:text/html,<script>alert(1)</script>" << false;
    QTest::newRow("data without type") << "data:,hello" << false;
    QTest::newRow("http") << "http://tracker.example/p.gif" << false;
    QTest::newRow("https") << "https://tracker.example/p.gif" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://example.com/x" << false;
    // A relative URL has no scheme and is refused.
    QTest::newRow("relative") << "pixel.gif" << false;
}

void tst_Hostile::whatTheNetworkServes()
{
    QFETCH(QString, url);
    QFETCH(bool, served);
    QCOMPARE(MailContentNetwork::isServed(QUrl(url)), served);
}

void tst_Hostile::contentIdOfUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("id");
    QTest::newRow("plain") << "cid:image001.png@01D2" << "image001.png@01D2";
    // The id is percent-decoded, so %20 becomes a space and %40 becomes @.
    QTest::newRow("percent-encoded") << "cid:part%201%40host" << "part 1@host";
    // The decoded angle brackets around the id are dropped.
    QTest::newRow("angle brackets") << "cid:%3Cabc@host%3E" << "abc@host";
    QTest::newRow("upper-case scheme") << "CID:abc@host" << "abc@host";
    // A URL that is not cid: gives an empty id.
    QTest::newRow("not cid") << "http://host/abc" << "";
}

void tst_Hostile::contentIdOfUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, id);
    QCOMPARE(MailContentNetwork::contentIdOf(QUrl(url)), id);
}

// Builds the application object and runs every slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_Hostile)
#include "tst_hostile.moc"
