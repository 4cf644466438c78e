// The reading pane over a real engine store: which ids it takes, when a mail becomes read, search-key
// highlighting, the notice row, hostile mail through the whole pane, its menus, printing and the
// reader windows' walk over every pane.
#include "../shared/BusRecord.h"
#include "../shared/EngineTestEnv.h"
#include "MailContentNetwork.h"
#include "MailHeader.h"
#include "MailReader.h"
#include "MailReaderState.h"
#include "MailReaderWindow.h"
#include "MailSubject.h"
#include "ReaderNotice.h"
#include "SafeMailPage.h"
#include "SourceViewFiles.h"
#include "gantry/Action.h"
#include "maillist/MailListModel.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/MailRecord.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

namespace {

// Records every connection; a mail that reaches it has leaked.
class LoopbackServer : public QTcpServer
{
public:
    int connections = 0;
    LoopbackServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                s->disconnectFromHost();
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

// Catches the file URLs the pane hands to the desktop, so no viewer starts during the tests.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// Mail ids whose body a pane announced; the bus may deliver on a thread of the engine.
EngineTest::BusRecord<int> g_contentReady;

void onMailEvent(int event, void* data, void*)
{
    if (event != EV_MAIL_CONTENT_READY)
        return;
    if (const int* id = busPayload<EV_MAIL_CONTENT_READY>(data))
        g_contentReady.add(*id);
}

QImage shot(QWebPage* page)
{
    QImage image(page->viewportSize().isEmpty() ? QSize(600, 300) : page->viewportSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    page->mainFrame()->render(&p);
    return image;
}

QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        texts << (a->menu() ? a->menu()->title() : a->text());
    }
    return texts;
}

} // namespace

class tst_Pane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stepTable_data();
    void stepTable();
    void setMailIdStates();
    void readOnlyWhenTheBodyArrived();
    void bodyThatNeverComesEndsInAnError();
    void keysAreHighlightedAndDropped();
    void readReceiptNotice();
    void massSingleNotice_data();
    void massSingleNotice();
    void keysOnTheBody();
    void wideBodyScrollsInTheStrip();
    void charsetsThroughThePane_data();
    void charsetsThroughThePane();
    void hostileMailThroughThePane();
    void bodyOwnerAnnouncesOnce();
    void menus();
    void decodeAgainAndSourceViews();
    void printToPdfGivesPages();
    void forEachReaderVisitsEveryPane();
    void starShowsItsState();

private:
    int store(const QString& fixture, int folder = -1, quint32 flags = 0);
    QString rawPathOf(int id) const { return MarrowCore::get()->rawPath(id); }

    std::unique_ptr<EngineTest::Env> m_env;
    LoopbackServer m_server;
    UrlCatcher m_catcher;
    int m_account = -1;
    int m_inbox = -1;
    int m_sent = -1;
    int m_drafts = -1;
};

int tst_Pane::store(const QString& fixture, int folder, quint32 flags)
{
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + fixture);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QByteArray raw = f.readAll();
    raw.replace("@PORT@", QByteArray::number(m_server.serverPort()));
    raw.replace("@LOCAL@", (m_env->path() + QStringLiteral("/local.png")).toUtf8());
    QString error;
    const int id = MarrowCore::get()->storeMessage(folder < 0 ? m_inbox : folder, raw, flags, &error);
    if (id <= 0)
        qWarning() << "store failed:" << error;
    return id;
}

void tst_Pane::initTestCase()
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
    m_inbox = AccountMgr::Instance()->mailFolder(m_account);
    m_sent = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_SENT);
    m_drafts = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_DRAFTS);
    QVERIFY(m_inbox > 0 && m_sent > 0 && m_drafts > 0);

    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(m_env->path() + QStringLiteral("/local.png")));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
    AddNotify(NOTIFY_MAIL, &onMailEvent, this);
}

void tst_Pane::cleanupTestCase()
{
    DeleteNotify(&onMailEvent, this);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    MailReaderWindow::closeAll();
    m_env.reset();
}

void tst_Pane::stepTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("step");
    const int nothing = int(MailReaderState::Step::Nothing);
    const int ignore = int(MailReaderState::Step::Ignore);
    const int show = int(MailReaderState::Step::Show);
    QTest::newRow("first mail") << 5 << -1 << 0 << false << show;
    QTest::newRow("same mail, idle") << 5 << 5 << 0 << false << nothing;
    QTest::newRow("same mail, show again") << 5 << 5 << 3 << false << show;
    QTest::newRow("same mail, body still loading") << 5 << 5 << 1 << false << show;
    QTest::newRow("other mail") << 6 << 5 << 0 << false << show;
    QTest::newRow("-1") << -1 << 5 << 1 << false << ignore;
    QTest::newRow("0") << 0 << 5 << 3 << false << ignore;
    QTest::newRow("group id") << kGroupIdBase + 2 << 5 << 0 << true << ignore;
    QTest::newRow("-1 before any mail") << -1 << -1 << 0 << false << nothing;
}

void tst_Pane::stepTable()
{
    QFETCH(int, id);
    QFETCH(int, current);
    QFETCH(int, state);
    QFETCH(bool, group);
    QFETCH(int, step);
    QCOMPARE(int(MailReaderState::stepFor(id, current, state, group)), step);
}

void tst_Pane::setMailIdStates()
{
    const int a = store(QStringLiteral("pane-meeting.eml"));
    const int b = store(QStringLiteral("receipt.eml"));
    QVERIFY(a > 0 && b > 0);
    IMail* mail = Singleton<IMail>::instance();
    MailReader pane;
    pane.resize(700, 600);
    QCOMPARE(pane.mailID(), -1);

    pane.setMailID(a);
    QCOMPARE(pane.mailID(), a);
    QCOMPARE(pane.state(), 0);
    QVERIFY(pane.mailSubject()->text().contains(QStringLiteral("Meeting notes")));
    QVERIFY(pane.mailHeader()->fullHtml().contains(QStringLiteral("alice@example.com")));
    QCOMPARE(pane.bodyView()->page()->mainFrame()->findFirstElement(QStringLiteral("#text")).toPlainText(),
             QStringLiteral("Here are the meeting notes for Thursday."));

    // Ignored ids: the pane keeps what it shows.
    for (int ignored : {-1, 0, kGroupIdBase + 1}) {
        pane.setMailID(ignored);
        QCOMPARE(pane.mailID(), a);
        QCOMPARE(pane.state(), 0);
        QVERIFY(pane.mailSubject()->text().contains(QStringLiteral("Meeting notes")));
    }

    // The same id while idle does nothing: no reload, so the mail is not marked read again.
    QVERIFY(mail->SetReaded(a, false));
    pane.setMailID(a);
    QVERIFY(!mail->isReaded(a));
    // refresh shows it again in full.
    pane.refresh();
    QVERIFY(mail->isReaded(a));

    pane.setMailID(b);
    QCOMPARE(pane.mailID(), b);
    QVERIFY(pane.mailSubject()->text().contains(QStringLiteral("Please confirm")));
}

void tst_Pane::readOnlyWhenTheBodyArrived()
{
    const int id = store(QStringLiteral("pane-meeting.eml"));
    QVERIFY(id > 0);
    IMail* mail = Singleton<IMail>::instance();
    QVERIFY(mail->SetReaded(id, false));
    const QString raw = rawPathOf(id);
    const QString aside = raw + QStringLiteral(".aside");
    QVERIFY(QFile::rename(raw, aside));

    MailReader pane;
    pane.resize(700, 600);
    pane.setMailID(id);
    QVERIFY(pane.state() != 0);
    QVERIFY(pane.isLoadingShown());
    QVERIFY(pane.isMessageShown());
    QVERIFY(!mail->isReaded(id));
    QVERIFY(pane.mailSubject()->text().contains(QStringLiteral("Meeting notes")));   // the header is there
    QVERIFY(!pane.contextMenuAt(QPoint(10, 10)));   // no menu while the body is missing

    // The engine reports the mail changed (the body arrived): the same id loads it now.
    QVERIFY(QFile::rename(aside, raw));
    pane.setMailID(id);
    QCOMPARE(pane.state(), 0);
    QVERIFY(!pane.isLoadingShown());
    QVERIFY(mail->isReaded(id));
}

void tst_Pane::bodyThatNeverComesEndsInAnError()
{
    const int id = store(QStringLiteral("receipt.eml"));
    QVERIFY(id > 0);
    IMail* mail = Singleton<IMail>::instance();
    QVERIFY(mail->SetReaded(id, false));
    const QString raw = rawPathOf(id);
    QVERIFY(QFile::rename(raw, raw + QStringLiteral(".aside")));

    MailReader pane;
    pane.setMailID(id);
    QVERIFY(pane.isLoadingShown());
    // A few tries, then a clear message instead of an endless animation; the mail stays unread.
    QTRY_VERIFY_WITH_TIMEOUT(pane.bodyView()->page()->mainFrame()->toPlainText().contains(
                                 QStringLiteral("could not be loaded")),
                             60000);
    QVERIFY(!pane.isLoadingShown());
    QVERIFY(!mail->isReaded(id));
    QVERIFY(pane.state() != 0);

    // It shows once it is there and the engine says so.
    QVERIFY(QFile::rename(raw + QStringLiteral(".aside"), raw));
    pane.setMailID(id);
    QCOMPARE(pane.state(), 0);
    QVERIFY(pane.bodyView()->page()->mainFrame()->toPlainText().contains(QStringLiteral("you read this")));
    QVERIFY(mail->isReaded(id));
}

void tst_Pane::keysAreHighlightedAndDropped()
{
    const int id = store(QStringLiteral("pane-meeting.eml"));
    QVERIFY(id > 0);
    MailListModel::instance()->clear();
    MailReader pane;
    pane.resize(700, 600);
    pane.setMailID(id);
    QWebPage* page = pane.bodyView()->page();
    page->setViewportSize(QSize(600, 300));
    const QImage plain = shot(page);

    MailListModel::instance()->search({{QStringLiteral("notes"), SEARCH_TEXT}});
    QCOMPARE(pane.highlightedKeys(), QStringList{QStringLiteral("notes")});
    page->setViewportSize(QSize(600, 300));
    const QImage marked = shot(page);
    QVERIFY(marked != plain);
    // The subject line marks the text keys as well.
    QVERIFY(pane.mailSubject()->text().contains(
        QStringLiteral("Meeting <span style='background-color:#FFFF00;'>notes</span>")));

    // The keys go: a fresh body, with no mark left.
    MailListModel::instance()->clear();
    QVERIFY(pane.highlightedKeys().isEmpty());
    page->setViewportSize(QSize(600, 300));
    QCOMPARE(shot(page), plain);
    QVERIFY(!pane.mailSubject()->text().contains(QStringLiteral("background-color")));
}

// Status of the engine's work for a mail as the work list reports it; Working while there is none yet.
static int receiptWorkStatus(int mailId)
{
    for (int i = 0; i < WorkInfoCount(); ++i)
        if (const auto w = WorkInfoAt(i))
            if (w->mailId == mailId)
                return w->status.load();
    return WorkInfo::Working;
}

void tst_Pane::readReceiptNotice()
{
    const int inInbox = store(QStringLiteral("receipt.eml"));
    const int inSent = store(QStringLiteral("receipt.eml"), m_sent);
    const int plain = store(QStringLiteral("pane-meeting.eml"));
    QVERIFY(inInbox > 0 && inSent > 0 && plain > 0);
    QVERIFY(Singleton<IMail>::instance()->isReadReceipt(inInbox));

    MailReader pane;
    pane.setMailID(inInbox);
    QCOMPARE(pane.tipsLabel()->text(), ReaderNotice::receiptPromptText());
    QCOMPARE(pane.tipsLabel()->text(), QStringLiteral("The sender hope to receive your read receipt, send the receipt?"));
    QVERIFY(!pane.tipsLabel()->isHidden());
    QVERIFY(!pane.keepSendButton()->isHidden());
    QVERIFY(pane.keepSendButton()->isEnabled());
    QCOMPARE(pane.keepSendButton()->text(), QStringLiteral("Send"));

    // The receipt goes out on the engine's thread through the account's server; this account has none, so
    // the work fails. As the work list reports that, the prompt stays without a usable button and the
    // request is cleared.
    QTest::mouseClick(pane.keepSendButton(), Qt::LeftButton);
    QCOMPARE(pane.tipsLabel()->text(), ReaderNotice::receiptPromptText());
    int status = WorkInfo::Working;
    QTRY_VERIFY_WITH_TIMEOUT((status = receiptWorkStatus(inInbox)) != WorkInfo::Working, 30000);
    QCOMPARE(status, int(WorkInfo::Fail));
    pane.slotWorkStatus(inInbox, status);
    QCOMPARE(pane.tipsLabel()->text(), ReaderNotice::receiptPromptText());
    QVERIFY(!pane.keepSendButton()->isEnabled());
    QVERIFY(!Singleton<IMail>::instance()->isReadReceipt(inInbox));
    QVERIFY(!Singleton<IMail>::instance()->isHadReadReceipt(inInbox));

    // A receipt the engine refuses at once (one went out already): the refusal is said, and the request
    // stays.
    const int answered = store(QStringLiteral("receipt.eml"), -1, MAIL_RECEIPT_SENT);
    pane.setMailID(answered);
    QCOMPARE(pane.tipsLabel()->text(), ReaderNotice::receiptPromptText());
    QTest::mouseClick(pane.keepSendButton(), Qt::LeftButton);
    QCOMPARE(pane.tipsLabel()->text(), ReaderNotice::receiptNotSentText());
    QVERIFY(pane.keepSendButton()->isEnabled());
    QVERIFY(Singleton<IMail>::instance()->isReadReceipt(answered));

    // Junk asks for nothing.
    pane.setMailID(store(QStringLiteral("receipt.eml"), IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_JUNK)));
    QVERIFY(pane.tipsLabel()->isHidden());
    QVERIFY(pane.keepSendButton()->isHidden());

    // The same mail in the sent folder asks nothing; neither does a mail without a request.
    pane.setMailID(inSent);
    QVERIFY(pane.tipsLabel()->isHidden());
    QVERIFY(pane.keepSendButton()->isHidden());
    pane.setMailID(plain);
    QVERIFY(pane.tipsLabel()->isHidden());
}

void tst_Pane::massSingleNotice_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("flagLeft");
    QTest::newRow("all served") << "one@example.com;two@example.com;three@example.com"
                                << "The email has been sent via mass single show separately to each recipient" << false
                                << false;
    QTest::newRow("two missing") << "one@example.com;"
                                 << "This is a single show a mass E-mail, there are 2 recipient undelivered" << true
                                 << true;
}

void tst_Pane::massSingleNotice()
{
    QFETCH(QString, sent);
    QFETCH(QString, text);
    QFETCH(bool, button);
    QFETCH(bool, flagLeft);
    const int id = store(QStringLiteral("mass-single.eml"), m_sent, MAIL_GROUP_SINGLE);
    QVERIFY(id > 0);
    QVERIFY(MarrowCore::get()->setGroupSent(id, sent));
    QVERIFY(Singleton<IMail>::instance()->isGroupSingleSend(id));
    MailReader pane;
    pane.setMailID(id);
    QCOMPARE(pane.tipsLabel()->text(), text);
    QVERIFY(!pane.tipsLabel()->isHidden());
    QCOMPARE(!pane.keepSendButton()->isHidden(), button);
    if (button)
        QCOMPARE(pane.keepSendButton()->text(), QStringLiteral("keepSend"));
    QCOMPARE(Singleton<IMail>::instance()->isGroupSingleSend(id), flagLeft);
    if (!button)
        return;

    // The progress of the continued send: running locks the button, a failure frees it again.
    pane.slotWorkStatus(id, ReaderNotice::WorkRunning);
    QVERIFY(!pane.keepSendButton()->isEnabled());
    pane.slotWorkStatus(id, ReaderNotice::WorkFailed);
    QVERIFY(pane.keepSendButton()->isEnabled());
    QCOMPARE(pane.tipsLabel()->text(), text);
    // Another work's status leaves the row alone.
    pane.slotWorkStatus(id + 1000, ReaderNotice::WorkRunning);
    QVERIFY(pane.keepSendButton()->isEnabled());
}

void tst_Pane::wideBodyScrollsInTheStrip()
{
    const int wide = store(QStringLiteral("wide-body.eml"));
    const int narrow = store(QStringLiteral("receipt.eml"));
    QVERIFY(wide > 0 && narrow > 0);
    MailReader pane;
    pane.resize(700, 500);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane, 30000));
    pane.setMailID(wide);
    QTRY_VERIFY_WITH_TIMEOUT(!pane.horizontalStrip()->isHidden(), 30000);
    // The body's own scroll bars never show; the strip scrolls it sideways.
    QWebFrame* frame = pane.bodyPage()->mainFrame();
    QCOMPARE(frame->scrollBarPolicy(Qt::Horizontal), Qt::ScrollBarAlwaysOff);
    QCOMPARE(frame->scrollBarPolicy(Qt::Vertical), Qt::ScrollBarAlwaysOff);
    pane.horizontalStrip()->horizontalScrollBar()->setValue(300);
    QCOMPARE(frame->scrollPosition().x(), 300);

    pane.setMailID(narrow);
    QTRY_VERIFY_WITH_TIMEOUT(pane.horizontalStrip()->isHidden(), 30000);
}

void tst_Pane::charsetsThroughThePane_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK body") << "gbk-body.eml" << QString::fromUtf8("中文邮件正文");
    QTest::newRow("unknown charset") << "unknown-charset.eml" << QString::fromUtf8("café");
}

void tst_Pane::charsetsThroughThePane()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    const int id = store(fixture);
    QVERIFY(id > 0);
    MailReader pane;
    pane.setMailID(id);
    QCOMPARE(pane.state(), 0);
    QVERIFY2(pane.bodyPage()->mainFrame()->toPlainText().contains(text),
             qPrintable(pane.bodyPage()->mainFrame()->toPlainText()));
}

void tst_Pane::keysOnTheBody()
{
    const int id = store(QStringLiteral("pane-meeting.eml"));
    QVERIFY(id > 0);
    MailReader pane;
    pane.resize(700, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane, 30000));
    pane.setMailID(id);
    QVERIFY(pane.bodyPage()->selectedText().isEmpty());
    QTest::keyClick(pane.bodyView(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(pane.bodyPage()->selectedText().contains(QStringLiteral("meeting notes for Thursday")));
}

void tst_Pane::hostileMailThroughThePane()
{
    const int id = store(QStringLiteral("hostile-pane.eml"));
    QVERIFY(id > 0);
    m_server.connections = 0;
    MailReader pane;
    pane.resize(700, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane, 30000));
    QSignalSpy refused(pane.bodyPage()->contentNetwork(), &MailContentNetwork::requestRefused);
    QSignalSpy served(pane.bodyPage()->contentNetwork(), &MailContentNetwork::requestServed);
    QSignalSpy navigation(pane.bodyPage(), &SafeMailPage::navigationRefused);
    pane.setMailID(id);
    QCOMPARE(pane.state(), 0);
    QWebFrame* frame = pane.bodyPage()->mainFrame();

    // The tracking pixel was asked for and refused by the pane's own network.
    auto refusedPath = [&refused](const QString& path) {
        for (const QList<QVariant>& call : refused)
            if (call.at(0).toUrl().path() == path)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(refusedPath(QStringLiteral("/pixel.gif")), 20000);
    for (const QList<QVariant>& call : served)
        QVERIFY2(call.at(0).toUrl().scheme() != QLatin1String("file"), "a local file was served");
    // No script ran (neither the block nor the onload handler), no local picture shows.
    QCOMPARE(frame->findFirstElement(QStringLiteral("#target")).toPlainText(), QStringLiteral("original"));
    QCOMPARE(frame->findFirstElement(QStringLiteral("#onload")).toPlainText(), QStringLiteral("untouched"));
    QVERIFY(frame->findFirstElement(QStringLiteral("#local")).geometry().size() != QSize(7, 5));

    // The form goes nowhere when clicked.
    const QRect go = frame->findFirstElement(QStringLiteral("#go")).geometry();
    QVERIFY(go.isValid());
    const int before = navigation.size();
    QTest::mouseClick(pane.bodyView(), Qt::LeftButton, Qt::NoModifier,
                      go.center() - frame->scrollPosition());
    QTRY_VERIFY_WITH_TIMEOUT(navigation.size() > before, 20000);
    QCOMPARE(navigation.last().at(1).toInt(), int(QWebPage::NavigationTypeFormSubmitted));
    QCOMPARE(frame->findFirstElement(QStringLiteral("#target")).toPlainText(), QStringLiteral("original"));
    // Nothing reached the server at any point.
    QCOMPARE(m_server.connections, 0);
    // The header shows the hostile names as text.
    QVERIFY(!pane.mailHeader()->fullHtml().contains(QStringLiteral("<evil>")));
    QVERIFY(!pane.mailSubject()->text().contains(QStringLiteral("<script>")));
}

void tst_Pane::bodyOwnerAnnouncesOnce()
{
    const int id = store(QStringLiteral("receipt.eml"));
    QVERIFY(id > 0);
    g_contentReady.clear();
    MailReader first;
    first.setMailID(id);
    QTRY_VERIFY_WITH_TIMEOUT(g_contentReady.contains(id), 20000);
    QCOMPARE(g_contentReady.count(id), 1);
    QVERIFY(!MailReader::bodyOwner(id));
    // The announcing pane skips the reload it caused.
    first.reloadText();
    QCOMPARE(g_contentReady.count(id), 1);

    // A second pane loading the same mail becomes the next owner and announces in its turn.
    MailReader second;
    second.setMailID(id);
    QTRY_COMPARE_WITH_TIMEOUT(g_contentReady.count(id), 2, 20000);
}

void tst_Pane::menus()
{
    const int id = store(QStringLiteral("pane-meeting.eml"));
    const int draft = store(QStringLiteral("pane-meeting.eml"), m_drafts);
    QVERIFY(id > 0 && draft > 0);
    MailReader pane;
    pane.resize(700, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane, 30000));
    pane.setMailID(id);
    QWebFrame* frame = pane.bodyPage()->mainFrame();
    const QPoint origin = -frame->scrollPosition();

    // Empty space: the body menu, every entry with its five blanks.
    const QRect space = frame->findFirstElement(QStringLiteral("#space")).geometry();
    QMenu* menu = pane.contextMenuAt(space.center() + origin);
    QCOMPARE(menu, pane.bodyMenu());
    QCOMPARE(actionTexts(menu),
             QStringList({"     reply", "     reply all", "     forward", "     edit again", "     Copy",
                          "     Select All", "     Export mail", "     Print", "     decode again",
                          "     View mail source code", "     View mail html code"}));
    QCOMPARE(Action(ACTION_VIEW_CONTACT_MAILS)->data().toInt(), id);
    QVERIFY(Action(ACTION_VIEW_CONTACT_MAILS)->isEnabled());
    QSignalSpy writer(&pane, &MailReader::sigOpenWriter);
    menu->actions().at(2)->trigger();
    QCOMPARE(writer.size(), 1);
    QCOMPARE(writer.first().at(0).toInt(), id);
    QCOMPARE(writer.first().at(1).toInt(), int(MailReader::WriterForward));

    // An image, a link, a selection.
    const QRect logo = frame->findFirstElement(QStringLiteral("#logo")).geometry();
    QScopedPointer<QMenu> imageMenu(pane.contextMenuAt(logo.center() + origin));
    QVERIFY(imageMenu);
    QCOMPARE(actionTexts(imageMenu.data()), QStringList({"Copy", "Save As"}));
    const QRect link = frame->findFirstElement(QStringLiteral("#link")).geometry();
    QScopedPointer<QMenu> linkMenu(pane.contextMenuAt(QPoint(link.left() + 3, link.center().y()) + origin));
    QVERIFY(linkMenu);
    QCOMPARE(actionTexts(linkMenu.data()).mid(0, 2), QStringList({"Open Link", "Copy Link"}));
    m_catcher.urls.clear();
    linkMenu->actions().at(0)->trigger();
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/agenda"))});
    pane.bodyPage()->triggerAction(QWebPage::SelectAll);
    const QRect text = frame->findFirstElement(QStringLiteral("#text")).geometry();
    QScopedPointer<QMenu> selectionMenu(pane.contextMenuAt(text.center() + origin));
    QVERIFY(selectionMenu);
    QCOMPARE(actionTexts(selectionMenu.data()), QStringList({"     Copy", "     Select All"}));

    // A mail in the drafts folder: the shared view-contact-mails action is off.
    pane.setMailID(draft);
    QCOMPARE(pane.contextMenuAt(space.center() + origin), pane.bodyMenu());
    QVERIFY(!Action(ACTION_VIEW_CONTACT_MAILS)->isEnabled());
}

void tst_Pane::decodeAgainAndSourceViews()
{
    const int id = store(QStringLiteral("pane-meeting.eml"));
    QVERIFY(id > 0);
    auto* pane = new MailReader;
    pane->setMailID(id);
    QVERIFY(pane->decodeAgain());
    QCOMPARE(pane->state(), 0);
    QCOMPARE(pane->mailID(), id);

    m_catcher.urls.clear();
    const QString source = pane->viewSource();
    QVERIFY(source.endsWith(QStringLiteral(".txt")));
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(source)});
    QFile s(source);
    QVERIFY(s.open(QIODevice::ReadOnly));
    QVERIFY(s.readAll().contains("Message-ID: <pane-meeting-1@example.com>"));

    const QString html = pane->viewHtmlCode();
    QVERIFY(html.endsWith(QStringLiteral(".txt")));
    QVERIFY(html != source);
    QFile h(html);
    QVERIFY(h.open(QIODevice::ReadOnly));
    QVERIFY(h.readAll().contains("<p id=\"text\">Here are the meeting notes"));

    // Both files sit in the program's own folder below the data root, which only the user may enter,
    // and only the user may read them.
    const QString folder = m_env->path() + QStringLiteral("/tmp/source");
    const auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser;
    QCOMPARE(QFileInfo(folder).permissions(), ownerOnlyFolder);
    for (const QString& path : {source, html}) {
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QCOMPARE(QFileInfo(path).permissions(), ownerOnlyFile);
    }
    // A folder someone widened is made private again before the next file goes in.
    QVERIFY(QFile::setPermissions(folder, ownerOnlyFolder | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString again = pane->viewSource();
    QVERIFY(!again.isEmpty());
    QCOMPARE(QFileInfo(folder).permissions(), ownerOnlyFolder);

    // The files go with the reader that made them; other files of the folder are not its business.
    QFile other(folder + QStringLiteral("/mail-other.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    delete pane;
    QVERIFY(!QFileInfo::exists(source));
    QVERIFY(!QFileInfo::exists(html));
    QVERIFY(!QFileInfo::exists(again));
    QVERIFY(other.exists());
    // What is left (a reader that never closed, a killed run) goes at the next start.
    QCOMPARE(SourceViewFiles::removeLeftovers(), 1);
    QVERIFY(!other.exists());
    // Only the folder's own files can be removed through it.
    const QString outside = m_env->path() + QStringLiteral("/keep.txt");
    QFile keep(outside);
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    QVERIFY(!SourceViewFiles::remove(outside));
    QVERIFY(!SourceViewFiles::remove(folder + QStringLiteral("/../../keep.txt")));
    QVERIFY(keep.exists());
}

void tst_Pane::printToPdfGivesPages()
{
    const int id = store(QStringLiteral("pane-meeting.eml"));
    QVERIFY(id > 0);
    MailReader pane;
    pane.setMailID(id);
    // Screen resolution keeps mutool's page images small; the pipeline is the same.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = m_env->path() + QStringLiteral("/printed.pdf");
    printer.setOutputFileName(out);
    QSignalSpy failed(&pane, &MailReader::sigPrintFailed);
    const MailPrint::Result result = pane.renderToPrinter(&printer);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.pages >= 1);
    QVERIFY(failed.isEmpty());
    QFile pdf(out);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // One page object per painted page ("/Type /Page", not the "/Type /Pages" tree).
    QCOMPARE(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), result.pages);
}

void tst_Pane::forEachReaderVisitsEveryPane()
{
    const int a = store(QStringLiteral("pane-meeting.eml"));
    const int b = store(QStringLiteral("receipt.eml"));
    QVERIFY(a > 0 && b > 0);
    MailReader mainPane;
    MailReaderWindow::setMainReader(&mainPane);
    MailReaderWindow* wa = MailReaderWindow::openMail(a);
    MailReaderWindow* wb = MailReaderWindow::openMail(b);
    QVERIFY(wa && wb && wa != wb);
    QCOMPARE(MailReaderWindow::openMail(a), wa);   // one window per mail
    QCOMPARE(MailReaderWindow::findWindow(b), wb);
    QCOMPARE(wa->mailID(), a);
    QCOMPARE(wa->windowTitle(), QStringLiteral("Meeting notes"));

    QList<MailReader*> visited;
    MailReaderWindow::forEachReader([&visited](MailReader* r) { visited << r; });
    QCOMPARE(visited, (QList<MailReader*>{wa->mailReader(), wb->mailReader(), &mainPane}));

    // The main window's queued calls reach every pane by name.
    for (MailReader* r : visited) {
        QVERIFY(QMetaObject::invokeMethod(r, "updateHeader", Qt::QueuedConnection));
        QVERIFY(QMetaObject::invokeMethod(r, "reloadText", Qt::QueuedConnection));
        QVERIFY(QMetaObject::invokeMethod(r, "slotWorkStatus", Qt::QueuedConnection, Q_ARG(int, a), Q_ARG(int, 1)));
    }
    QCoreApplication::processEvents();

    wa->close();
    QVERIFY(!MailReaderWindow::findWindow(a));
    visited.clear();
    MailReaderWindow::forEachReader([&visited](MailReader* r) { visited << r; });
    QCOMPARE(visited, (QList<MailReader*>{wb->mailReader(), &mainPane}));
    MailReaderWindow::setMainReader(nullptr);
    MailReaderWindow::closeAll();
}

// The star left of the subject shows whether the mail is starred, under the program's own style sheet
// (its buttons have a padding that leaves a 16-pixel button no room for its picture otherwise), and a
// click on it turns the star.
void tst_Pane::starShowsItsState()
{
    qApp->setStyleSheet(ReadAllText(QStringLiteral(":/qss/common.qss")));
    const int id = store(QStringLiteral("pane-meeting.eml"));
    QVERIFY(id > 0);
    IMail* mail = Singleton<IMail>::instance();
    MailReader pane;
    pane.resize(700, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setMailID(id);
    QPushButton* star = pane.starButton();
    QVERIFY(star->isVisible());
    auto inkOf = [star]() {
        const QImage image = star->grab().toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixel(x, y) != image.pixel(0, 0);
        return ink;
    };
    const QImage unstarred = star->grab().toImage();
    QVERIFY2(inkOf() > 10, "the star is not drawn");
    QTest::mouseClick(star, Qt::LeftButton);
    QVERIFY(mail->isStar(id));
    QVERIFY(star->isChecked());
    QVERIFY2(inkOf() > 10, "the star is not drawn");
    QVERIFY(star->grab().toImage() != unstarred);
    QTest::mouseClick(star, Qt::LeftButton);
    QVERIFY(!mail->isStar(id));
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(tst_Pane)
#include "tst_pane.moc"
