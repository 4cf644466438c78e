// Hostile mail in every view that shows mail content (reading pane, reader window, printing, the
// source views, the composer in each mode that puts the mail into its body, and a paste into a new
// composer): not one connection reaches a loopback listener the mail points at. And remote pictures
// in the reading pane: a notice when they were blocked, "Show pictures" fetching exactly the pictures
// with no cookie and no referrer, "Always for this sender" remembered.
#include "../app/ModalCloser.h"
#include "../shared/EngineTestEnv.h"
#include "MailContentNetwork.h"
#include "MailPrint.h"
#include "MailReader.h"
#include "MailReaderWindow.h"
#include "RemotePicturesBar.h"
#include "SafeMailPage.h"
#include "gantry/QWebViewEdit.h"
#include "marrow/IMailFolder.h"
#include "marrow/SettingsReaders.h"
#include "writer/ComposerRules.h"
#include "writer/MailWriter.h"
#include "writer/MailWriterWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <memory>

namespace {

// A loopback HTTP server that records every request head and answers each with a 1x1 GIF and a
// cookie (which must never come back). It answers with the length of the picture and leaves closing
// to the client: a server that closes right after answering can meet Qt's HTTP thread before that
// thread has marked its request as sent, and Qt then sends the same GET once more on a new connection.
class LoopbackServer : public QTcpServer
{
public:
    // Counts every accepted socket, including one that never sends a complete request.
    int connections = 0;
    QStringList heads;   // request line and headers of each request

    LoopbackServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // The loop drains every connection queued before the slot runs, since one
            // newConnection signal can stand for several.
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                // Each socket gets its own buffer, captured by value, that keeps a partly received
                // request head between readyRead calls.
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    int end;
                    // Several requests in one read are each recorded and answered. A head split
                    // across reads waits until its blank line arrives. For "GET /a
                    // HTTP/1.1\r\nHost: h\r\n\r\nGET /b", the first head is taken, it and the four
                    // separator bytes are removed, and "GET /b" waits.
                    while ((end = buffer->indexOf("\r\n\r\n")) >= 0) {
                        const QString head = QString::fromLatin1(buffer->left(end));
                        buffer->remove(0, end + 4);
                        heads << head;
                        answer(s);
                    }
                });
                // The server never closes a socket itself; it is deleted once the client
                // disconnects.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    // Tests call this after storing their mail and before opening a view, so only requests from
    // the view under test are counted.
    void reset()
    {
        connections = 0;
        heads.clear();
    }

    // The paths asked for, in order ("GET /a.png HTTP/1.1" -> "/a.png").
    QStringList paths() const
    {
        QStringList out;
        for (const QString& head : heads)
            out << head.section(QLatin1Char(' '), 1, 1);
        return out;
    }

private:
    static void answer(QTcpSocket* s)
    {
        static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                                  "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                                  "\x00\x00\x02\x02\x44\x01\x00;";
        // Content-Length is sizeof(gif) - 1, dropping the string literal's closing NUL. The
        // Set-Cookie header gives showPicturesFetchesOnlyThePictures a cookie that must never be
        // sent back.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nSet-Cookie: track=reader42; Path=/\r\n"
                 "Content-Length: " + QByteArray::number(int(sizeof(gif) - 1)) + "\r\nConnection: close\r\n\r\n");
        s->write(gif, sizeof(gif) - 1);
    }
};

// Catches the file URLs the source views hand to the desktop, so no viewer starts.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler calls this slot by its name "open", so the name must stay.
    void open(const QUrl& url) { urls << url; }
};

// Selects which surface a noViewReachesTheNetwork row opens the mail in.
enum class View {
    Pane,
    Window,
    Print,
    SourceView,
    HtmlCodeView,
    Composer,      // opened on the mail in the row's writer mode
    PastedIntoNew  // the mail's raw HTML pasted into a new composer
};

// Builds a ModalCloser answer that ends any dialog with the given button as its result code and
// leaves other modal widgets alone.
std::function<void(QWidget*)> press(QMessageBox::StandardButton button)
{
    return [button](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(button);
    };
}

} // namespace

// The declaration lets View be used as a QTest data column type.
Q_DECLARE_METATYPE(View)

class tst_RemoteContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void noViewReachesTheNetwork_data();
    void noViewReachesTheNetwork();
    void composerShowsTheQuotedMailsOwnPictures();
    void picturesNotice_data();
    void picturesNotice();
    void showPicturesFetchesOnlyThePictures();
    void alwaysForThisSender();
    void picturesInStyleSheets_data();
    void picturesInStyleSheets();

private:
    QByteArray fixture(const QString& name) const;
    // A folder of -1 means the inbox; the result is -1 when the fixture cannot be read.
    int store(const QString& name, int folder = -1);
    // Lets every request the view's page started run out: the page's load ends once its
    // subresources are answered or refused.
    void settle(QWebPage* page, QSignalSpy* finished);

    std::unique_ptr<EngineTest::Env> m_env;
    // It must be listening before any fixture is read, because its port is written into the mails.
    LoopbackServer m_server;
    UrlCatcher m_catcher;
    // Created in initTestCase and deleted in cleanupTestCase.
    ModalCloser* m_closer = nullptr;
    int m_account = -1;
    int m_inbox = -1;
    // Used only for the open-draft rows, whose mail must sit in the drafts folder.
    int m_drafts = -1;
};

QByteArray tst_RemoteContent::fixture(const QString& name) const
{
    // A missing fixture gives an empty array, which store turns into -1 and the calling test's id
    // check turns into a failure.
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray raw = f.readAll();
    // Every "@PORT@" in a fixture becomes the listener's port, so every remote URL in the mail
    // points at m_server. "@LOCAL@" becomes the absolute path of local.png, the same picture file
    // on disk.
    raw.replace("@PORT@", QByteArray::number(m_server.serverPort()));
    raw.replace("@LOCAL@", (m_env->dir.path() + QStringLiteral("/local.png")).toUtf8());
    return raw;
}

int tst_RemoteContent::store(const QString& name, int folder)
{
    const QByteArray raw = fixture(name);
    if (raw.isEmpty())
        return -1;
    return EngineTest::Env::store(folder < 0 ? m_inbox : folder, raw);
}

void tst_RemoteContent::settle(QWebPage* page, QSignalSpy* finished)
{
    // Waits up to two seconds for loadFinished only when it has not already arrived; with no page
    // or spy only the fixed wait runs. A timeout is not treated as a failure.
    if (page && finished && finished->isEmpty())
        finished->wait(2000);
    // A request queued behind the load's end (a late picture, a refresh timer) shows up meanwhile.
    QTest::qWait(300);
}

void tst_RemoteContent::initTestCase()
{
    // Port 0 lets the system pick a free port. Listening happens before the engine starts so
    // fixture() can already use serverPort().
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    m_env.reset(new EngineTest::Env);
    QVERIFY(m_env->started);
    m_account = m_env->addAccount(QStringLiteral("me@example.com"));
    QVERIFY(m_account > 0);
    m_inbox = EngineTest::Env::inbox(m_account);
    m_drafts = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_DRAFTS);
    QVERIFY(m_inbox > 0 && m_drafts > 0);
    // The 7x5 size is what composerShowsTheQuotedMailsOwnPictures measures to tell whether a
    // picture was actually loaded.
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(m_env->dir.path() + QStringLiteral("/local.png")));
    // file URLs from the source views go to m_catcher instead of starting a desktop viewer; the
    // handler must be unset before m_catcher is destroyed.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    m_closer = new ModalCloser;
}

void tst_RemoteContent::cleanup()
{
    // Composers being closed may ask whether to keep changes; answering Discard keeps closeAllWin
    // from blocking, and the answer is cleared afterwards.
    m_closer->answer = press(QMessageBox::Discard);
    MailWriterWindow::closeAllWin();
    MailReaderWindow::closeAll();
    m_closer->answer = nullptr;
    // Pending deleteLater calls run now, so the closed windows are really gone before the next
    // test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_RemoteContent::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    delete m_closer;
    m_env.reset();
}

void tst_RemoteContent::noViewReachesTheNetwork_data()
{
    QTest::addColumn<QString>("mail");
    QTest::addColumn<View>("view");
    QTest::addColumn<int>("mode");
    // Each of the two mails is crossed with 13 view rows, giving 26 rows in all.
    const QStringList mails = {QStringLiteral("hostile-remote.eml"), QStringLiteral("hostile-pane.eml")};
    for (const QString& mail : mails) {
        // The row name uses the file name up to its first dot, e.g. "hostile-remote, print".
        const QByteArray m = mail.section(QLatin1Char('.'), 0, 0).toUtf8();
        QTest::newRow(m + ", reading pane") << mail << View::Pane << 0;
        QTest::newRow(m + ", reader window") << mail << View::Window << 0;
        QTest::newRow(m + ", print") << mail << View::Print << 0;
        QTest::newRow(m + ", source view") << mail << View::SourceView << 0;
        QTest::newRow(m + ", html code view") << mail << View::HtmlCodeView << 0;
        // Composer rows carry a writer mode; the other rows leave mode at 0.
        QTest::newRow(m + ", reply") << mail << View::Composer << int(WriterReply);
        QTest::newRow(m + ", reply with attachments") << mail << View::Composer << int(WriterReplyWithAttachments);
        QTest::newRow(m + ", reply all") << mail << View::Composer << int(WriterReplyAll);
        QTest::newRow(m + ", reply all with attachments") << mail << View::Composer << int(WriterReplyAllWithAttachments);
        QTest::newRow(m + ", forward") << mail << View::Composer << int(WriterForward);
        QTest::newRow(m + ", edit again") << mail << View::Composer << int(WriterEditAgain);
        QTest::newRow(m + ", open draft") << mail << View::Composer << int(WriterOpenDraft);
        QTest::newRow(m + ", pasted into a new mail") << mail << View::PastedIntoNew << 0;
    }
}

void tst_RemoteContent::noViewReachesTheNetwork()
{
    QFETCH(QString, mail);
    QFETCH(View, view);
    QFETCH(int, mode);
    // Open-draft mode needs its mail in the drafts folder; every other row stores into the inbox.
    const int id = store(mail, mode == WriterOpenDraft ? m_drafts : -1);
    QVERIFY(id > 0);
    // The reset comes after storing and before any view opens, so every counted request comes from
    // the view under test.
    m_server.reset();

    std::unique_ptr<MailReader> pane;
    QWebPage* page = nullptr;
    std::unique_ptr<QSignalSpy> finished;
    switch (view) {
    case View::Pane:
    case View::Print:
    case View::SourceView:
    case View::HtmlCodeView: {
        // A standalone pane owned by the unique_ptr is destroyed when the test function returns,
        // after the final checks.
        pane.reset(new MailReader);
        pane->resize(700, 600);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get(), 30000));
        page = pane->bodyPage();
        // The spy is attached before setMailID so the mail's load end cannot be missed.
        finished.reset(new QSignalSpy(page, &QWebPage::loadFinished));
        pane->setMailID(id);
        settle(page, finished.get());
        if (view == View::Print) {
            QPrinter printer(QPrinter::HighResolution);
            QString error;
            // The PDF is written with the same header block the reader would add, so the header's
            // own content is also shown to stay offline.
            QVERIFY2(MailPrint::writePdf(page->mainFrame(), printer, m_env->dir.path() + QStringLiteral("/print.pdf"),
                                         &error, MailPrint::headerBlockHtml(MailReader::printHeaderFields(id))),
                     qPrintable(error));
            // A second settle catches requests that printing triggers after the page had already
            // settled.
            settle(nullptr, nullptr);
        } else if (view == View::SourceView) {
            // The source view hands a file URL to the desktop, which m_catcher swallows.
            pane->viewSource();
            settle(nullptr, nullptr);
        } else if (view == View::HtmlCodeView) {
            pane->viewHtmlCode();
            settle(nullptr, nullptr);
        }
        break;
    }
    case View::Window: {
        MailReaderWindow* window = MailReaderWindow::openMail(id);
        QVERIFY(window);
        page = window->mailReader()->bodyPage();
        finished.reset(new QSignalSpy(page, &QWebPage::loadFinished));
        settle(page, finished.get());
        break;
    }
    case View::Composer: {
        MailWriterWindow* window = MailWriterWindow::openWin(id, mode);
        QVERIFY(window);
        window->show();
        page = window->mailWriter()->bodyEdit()->getWebView()->page();
        finished.reset(new QSignalSpy(page, &QWebPage::loadFinished));
        // The mail is in the body (autoquote is on by default; edit again and drafts carry it).
        QVERIFY2(page->mainFrame()->toPlainText().contains(mail == QLatin1String("hostile-pane.eml")
                                                               ? QStringLiteral("original")
                                                               : QStringLiteral("Every way a mail reaches out")),
                 qPrintable(page->mainFrame()->toPlainText()));
        settle(page, finished.get());
        break;
    }
    case View::PastedIntoNew: {
        MailWriterWindow* window = MailWriterWindow::openWin(-1, WriterNew);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 30000));
        QWebView* body = window->mailWriter()->bodyEdit()->getWebView();
        page = body->page();
        QByteArray raw = fixture(mail);
        auto* data = new QMimeData;
        // Only the part after the first blank line, the HTML body without the mail headers, goes
        // on the clipboard.
        data->setHtml(QString::fromUtf8(raw.mid(raw.indexOf("\n\n") + 2)));
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(data);
        body->setFocus();
        finished.reset(new QSignalSpy(page, &QWebPage::loadFinished));
        // The paste goes through the page's own action, the same path a user's paste takes.
        page->triggerAction(QWebPage::Paste);
        QVERIFY2(page->mainFrame()->toPlainText().contains(mail == QLatin1String("hostile-pane.eml")
                                                               ? QStringLiteral("original")
                                                               : QStringLiteral("Every way a mail reaches out")),
                 qPrintable(page->mainFrame()->toPlainText()));
        settle(nullptr, nullptr);
        break;
    }
    }

    // Both counts must be zero: a connection that sent no complete request still fails. The
    // message lists any paths that were asked for.
    QVERIFY2(m_server.connections == 0 && m_server.heads.isEmpty(),
             qPrintable(QStringLiteral("%1 connection(s): %2").arg(m_server.connections).arg(m_server.paths().join(QLatin1Char(' ')))));
    // Every web view that shows the mail loads through the one guard.
    if (page)
        QVERIFY(qobject_cast<MailContentNetwork*>(page->networkAccessManager()));
}

void tst_RemoteContent::composerShowsTheQuotedMailsOwnPictures()
{
    // The guard keeps the mail's own inline pictures: a forward shows the picture the mail carries.
    const int id = store(QStringLiteral("inline-cid.eml"));
    QVERIFY(id > 0);
    MailWriterWindow* window = MailWriterWindow::openWin(id, WriterForward);
    QVERIFY(window);
    window->show();
    QWebPage* page = window->mailWriter()->bodyEdit()->getWebView()->page();
    QSignalSpy finished(page, &QWebPage::loadFinished);
    settle(page, &finished);
    QWebFrame* frame = page->mainFrame();
    // The inline picture's src is rewritten to a file: URL instead of the mail's own reference.
    QVERIFY(frame->findFirstElement(QStringLiteral("#logo")).attribute(QStringLiteral("src")).startsWith(QLatin1String("file:")));
    // Waiting for the 7x5 size proves the picture was decoded, since a broken picture would not
    // have those dimensions.
    QTRY_COMPARE_WITH_TIMEOUT(frame->findFirstElement(QStringLiteral("#logo")).geometry().size(), QSize(7, 5), 10000);
    // The same picture elsewhere on the disk stays out.
    QVERIFY(frame->findFirstElement(QStringLiteral("#local")).geometry().size() != QSize(7, 5));
}

void tst_RemoteContent::picturesNotice_data()
{
    QTest::addColumn<QString>("mail");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<int>("pictureRequests");
    // Columns: the fixture, whether its sender is trusted first, whether the pictures bar must
    // show, and how many requests must reach the server.
    QTest::newRow("remote pictures") << "remote-pictures.eml" << false << true << 0;
    // For a trusted sender the bar stays hidden and both pictures are fetched at once.
    QTest::newRow("remote pictures of a trusted sender") << "remote-pictures-trusted.eml" << true << false << 2;
    QTest::newRow("no remote content") << "pane-meeting.eml" << false << false << 0;
    QTest::newRow("only the mail's own pictures") << "inline-cid.eml" << false << false << 0;
}

void tst_RemoteContent::picturesNotice()
{
    QFETCH(QString, mail);
    QFETCH(bool, trusted);
    QFETCH(bool, notice);
    QFETCH(int, pictureRequests);
    // Trust is recorded before the mail is shown, so the pane must consult it on the first load.
    if (trusted)
        QVERIFY(SettingsReaders::trustRemotePictures(QStringLiteral("friend@pictures.example")));
    const int id = store(mail);
    QVERIFY(id > 0);
    m_server.reset();
    MailReader pane;
    pane.resize(700, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane, 30000));
    QSignalSpy finished(pane.bodyPage(), &QWebPage::loadFinished);
    pane.setMailID(id);
    if (notice)
        QTRY_VERIFY_WITH_TIMEOUT(!pane.remotePicturesBar()->isHidden(), 20000);
    if (pictureRequests)
        QTRY_COMPARE_WITH_TIMEOUT(m_server.heads.size(), pictureRequests, 20000);
    settle(pane.bodyPage(), &finished);
    QCOMPARE(!pane.remotePicturesBar()->isHidden(), notice);
    QCOMPARE(m_server.heads.size(), pictureRequests);
    if (notice) {
        QVERIFY(!pane.remotePicturesBar()->showButton()->isHidden());
        QVERIFY(!pane.remotePicturesBar()->alwaysButton()->isHidden());
    }
}

void tst_RemoteContent::showPicturesFetchesOnlyThePictures()
{
    const int id = store(QStringLiteral("remote-pictures.eml"));
    QVERIFY(id > 0);
    m_server.reset();
    MailReader pane;
    pane.resize(700, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane, 30000));
    pane.setMailID(id);
    QTRY_VERIFY_WITH_TIMEOUT(!pane.remotePicturesBar()->isHidden(), 20000);
    // The bar shows while no connection has been made, so pictures are blocked before any request
    // leaves.
    QCOMPARE(m_server.connections, 0);

    QTest::mouseClick(pane.remotePicturesBar()->showButton(), Qt::LeftButton);
    // After the click exactly two requests arrive; the short wait gives any further request time
    // to show up.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.heads.size(), 2, 20000);
    QTest::qWait(300);
    QStringList paths = m_server.paths();
    // Sorted because the two pictures may be requested in either order.
    paths.sort();
    // The query string survives, and no request for the mail's style sheet or font appears.
    QCOMPARE(paths, (QStringList{QStringLiteral("/a.png?u=42"), QStringLiteral("/b.gif")}));
    QVERIFY(pane.remotePicturesBar()->isHidden());
    // The pictures show; the style sheet and the font of the mail stay out.
    QCOMPARE(pane.bodyPage()->mainFrame()->findFirstElement(QStringLiteral("#a")).geometry().size(), QSize(1, 1));

    // Shown again (the server set a cookie on the way): still no cookie, no referrer, no origin.
    pane.refresh();
    // Reloading the same mail fetches both pictures again, giving four heads in all, and each must
    // lack the cookie the server set.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.heads.size(), 4, 20000);
    for (const QString& head : m_server.heads) {
        const QString lower = head.toLower();
        // The leading newline anchors each header name to the start of a line, so text in the
        // request line cannot match.
        QVERIFY2(!lower.contains(QLatin1String("\ncookie:")), qPrintable(head));
        QVERIFY2(!lower.contains(QLatin1String("\nreferer:")), qPrintable(head));
        QVERIFY2(!lower.contains(QLatin1String("\norigin:")), qPrintable(head));
    }

    // Another mail of the same sender asks again.
    const int other = store(QStringLiteral("remote-pictures-2.eml"));
    QVERIFY(other > 0);
    m_server.reset();
    pane.setMailID(other);
    QTRY_VERIFY_WITH_TIMEOUT(!pane.remotePicturesBar()->isHidden(), 20000);
    QCOMPARE(m_server.connections, 0);
}

void tst_RemoteContent::alwaysForThisSender()
{
    const int first = store(QStringLiteral("remote-pictures.eml"));
    const int second = store(QStringLiteral("remote-pictures-2.eml"));
    QVERIFY(first > 0 && second > 0);
    // The sender is not trusted before the click, so the later check proves the click itself
    // stored the trust.
    QVERIFY(!SettingsReaders::remotePicturesTrusted(QStringLiteral("shop@pictures.example")));
    m_server.reset();
    MailReader pane;
    pane.resize(700, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane, 30000));
    pane.setMailID(first);
    QTRY_VERIFY_WITH_TIMEOUT(!pane.remotePicturesBar()->isHidden(), 20000);
    QTest::mouseClick(pane.remotePicturesBar()->alwaysButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.heads.size(), 2, 20000);
    // The lookup with different letter case still succeeds, so sender addresses are compared
    // without regard to case.
    QVERIFY(SettingsReaders::remotePicturesTrusted(QStringLiteral("Shop@Pictures.example")));

    // The sender's next mail, in a reader window (its pane is the same), loads without asking.
    m_server.reset();
    MailReaderWindow* window = MailReaderWindow::openMail(second);
    // Exactly one request arrives, for the second mail's only picture, and the short wait catches
    // any extra one.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.heads.size(), 1, 20000);
    QTest::qWait(300);
    QVERIFY(window->mailReader()->remotePicturesBar()->isHidden());
    QCOMPARE(m_server.paths(), QStringList{QStringLiteral("/c.png")});
}

void tst_RemoteContent::picturesInStyleSheets_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<QStringList>("pictures");
    // pictureUrlsInCss returns picture URLs in source order with their quotes removed; relative
    // URLs come back as written.
    QTest::newRow("background") << "p { background: #fff url(http://h.example/bg.png) no-repeat; }"
                                << QStringList{"http://h.example/bg.png"};
    QTest::newRow("background-image, quoted") << "div{background-image:url('http://h.example/a b.png')}"
                                              << QStringList{"http://h.example/a b.png"};
    QTest::newRow("list and border pictures") << "li{list-style-image:url(\"l.png\")} b{border-image:url(x.png) 30}"
                                              << QStringList{"l.png", "x.png"};
    // A bare declaration fragment, as found in a style attribute, is parsed the same way as a full
    // rule.
    QTest::newRow("style attribute") << ";background-image:url(http://h.example/s.png)" << QStringList{"http://h.example/s.png"};
    // This row and the next two show that @import sheets, font sources and cursors are not
    // reported as pictures.
    QTest::newRow("imported sheet is no picture") << "@import url(\"http://h.example/i.css\");" << QStringList{};
    QTest::newRow("font is no picture") << "@font-face { font-family: X; src: url(http://h.example/f.woff); }"
                                        << QStringList{};
    QTest::newRow("cursor is no picture") << "a { cursor: url(http://h.example/c.cur), auto; }" << QStringList{};
}

void tst_RemoteContent::picturesInStyleSheets()
{
    QFETCH(QString, css);
    QFETCH(QStringList, pictures);
    // The whole list is compared, so order, count and exact URL text all matter.
    QCOMPARE(SafeMailPage::pictureUrlsInCss(css), pictures);
}

QTEST_MAIN(tst_RemoteContent)
#include "tst_remotecontent.moc"
