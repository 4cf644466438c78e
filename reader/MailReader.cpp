/*
 * Runs the reading pane for one mail at a time: subject, header, attachment list, a notice row for
 * group single-send and read receipts, a remote-pictures bar and the body in a web view, all
 * stacked in one scroll area that scrolls the whole pane. setMailID picks the mail and reaches
 * loadBody through reloadText. loadBody asks the engine for the body, shows a spinner and retries
 * on a timer while it is missing, then hands the HTML to the view. onBodyLoaded finishes each
 * load: it marks search keys, sizes the layout and checks remote pictures. s_bodyOwners, shared by
 * every pane, makes sure that only one pane raises the content-ready notification per load of a
 * mail. The right-click menu leads to the composer, export, decoding again, source views and
 * printing through MailPrint.
 */
#include "MailReader.h"

#include "BodyHighlight.h"
#include "MailBody.h"
#include "MailContentNetwork.h"
#include "AttachmentList.h"
#include "ContactCard.h"
#include "MailHeader.h"
#include "MailReaderState.h"
#include "MailSubject.h"
#include "ReaderNotice.h"
#include "RemotePicturesBar.h"
#include "SafeMailPage.h"
#include "SourceViewFiles.h"
#include "WriterHandoff.h"
#include "gantry/Action.h"
#include "gantry/BaseFileDialog.h"
#include "gantry/FocusRing.h"
#include "gantry/Messagebox.h"
#include "gantry/TextHelpers.h"
#include "gantry/UiHelpers.h"
#include "maillist/MailListModel.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/IMailSender.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMessageBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebSettings>
#include <QWebView>

namespace {

// Mail id -> the pane that handed that mail's body to its view first and has not yet seen the load
// finish. Only the GUI thread touches it; entries are compared, never dereferenced.
QMap<int, MailReader*> s_bodyOwners;

// Leading spaces put before every menu text so the entries line up past the icon column.
const char* const kMenuIndent = "     ";

QString indented(const QString& text)
{
    return QLatin1String(kMenuIndent) + text;
}

int folderTypeOf(int mailId)
{
    return Singleton<IMail>::instance()->getMailFolderType(mailId);
}

bool isJavascriptEnabled()
{
    CConfigMgr* config = Singleton<CConfigMgr>::instance();
    return config && config->isJavascriptEnabled();
}

// The notification takes a pointer, so the id is copied into a local that lives for the whole
// call.
void raiseContentReady(int mailId)
{
    int id = mailId;
    ExecNotify(NOTIFY_MAIL, EV_MAIL_CONTENT_READY, &id);
}

} // namespace

// nullptr when no pane holds the mail's load, which is also the case once its owner has announced
// it.
MailReader* MailReader::bodyOwner(int mailId)
{
    return s_bodyOwners.value(mailId, nullptr);
}

MailReader::MailReader(QWidget* parent)
    : QssWidget(parent)
{
    // Only creates the menus; they are filled near the end of the constructor, once m_page exists,
    // because fillMenus takes the page's own Copy and Select All actions.
    buildMenus();

    m_targetStarButton = new QPushButton();
    m_targetStarButton->setObjectName(QStringLiteral("m_targetStarButton"));
    m_targetStarButton->setCheckable(true);
    m_targetStarButton->setFixedSize(16, 16);
    m_mailSubject = new MailSubject();
    m_mailSubject->setObjectName(QStringLiteral("m_mailSubject"));
    m_mailHeader = new MailHeader();
    m_attachmentList = new AttachmentList();
    m_attachmentList->installEventFilter(this);

    m_textBrowser = new QWebView();
    m_textBrowser->setObjectName(QStringLiteral("m_textBrowser"));
    // The page is built with the JavaScript setting of this moment; loadBody and renderToPrinter
    // apply the current setting again before each use.
    m_page = new SafeMailPage(isJavascriptEnabled(), m_textBrowser);
    m_textBrowser->setPage(m_page);
    m_page->settings()->setUserStyleSheetUrl(QUrl(QStringLiteral("qrc:/rs/webkit-scrollbar.css")));
    // The view shows no menu of its own: eventFilter catches the context-menu event and shows the
    // pane's menu instead.
    m_textBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    m_textBrowser->installEventFilter(this);

    // A child of the body view, so the spinner is drawn over the body area; resizeEvent keeps it
    // 30 pixels narrower than the pane.
    m_loadingLabel = new QLabel(m_textBrowser);
    m_loadingLabel->setFixedHeight(80);
    m_loadingLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_loadingMovie = new QMovie(QStringLiteral(":/rs/mainframe/loading.gif"), QByteArray(), this);
    m_loadingMovie->setCacheMode(QMovie::CacheAll);
    // A loading animation that cannot be read falls back to a plain text label.
    if (m_loadingMovie->isValid())
        m_loadingLabel->setMovie(m_loadingMovie);
    else
        m_loadingLabel->setText(tr("Loading..."));
    m_loadingLabel->hide();

    m_tipsLabel = new QLabel();
    m_tipsLabel->setObjectName(QStringLiteral("m_tipsLabel"));
    m_tipsLabel->setWordWrap(true);
    m_keepSendBtn = new QPushButton(ReaderNotice::keepSendButtonText());
    m_keepSendBtn->setObjectName(QStringLiteral("m_keepSendBtn"));
    m_rightLabel = new QLabel();
    m_rightLabel->setObjectName(QStringLiteral("m_rightLabel"));
    m_picturesBar = new RemotePicturesBar();
    m_picturesBar->hide();

    // The body frame has no scroll bars of its own. This one-pixel-high area carries the
    // horizontal bar instead: adjustLayout sets the inner widget's width from the page width, and
    // the bar's value scrolls the frame.
    m_horizontalScrollBarArea = new QScrollArea();
    m_horizontalScrollBarArea->setObjectName(QStringLiteral("m_horizontalScrollBarArea"));
    m_horizontalScrollBarArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_horizontalScrollBarArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_horizontalScrollInner = new QWidget();
    m_horizontalScrollInner->setFixedHeight(1);
    m_horizontalScrollBarArea->setWidget(m_horizontalScrollInner);
    m_horizontalScrollBar = m_horizontalScrollBarArea->horizontalScrollBar();
    m_horizontalScrollBar->setObjectName(QStringLiteral("m_horizontalScrollBar"));

    setStyleSheet(ReadAllText(QStringLiteral(":/rs/mailreader.qss")));

    m_content = new QssWidget();
    m_content->setObjectName(QStringLiteral("widget"));
    // Ignored, so the content widget's height comes only from adjustLayout's setFixedHeight and
    // not from its children's size hints.
    m_content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_scrollArea = new QScrollArea();
    m_scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
    m_scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setWidget(m_content);

    auto* paneLayout = new QVBoxLayout(this);
    paneLayout->setSpacing(0);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(m_scrollArea);
    paneLayout->addWidget(m_horizontalScrollBarArea);

    m_separateWidget = new QssWidget();
    m_separateWidget->setObjectName(QStringLiteral("m_separateWidget"));
    m_separateWidget->setFixedHeight(1);

    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_mailSubject);
    contentLayout->addWidget(m_mailHeader);
    contentLayout->addWidget(m_separateWidget);
    contentLayout->addWidget(m_attachmentList);
    auto* noticeRow = new QHBoxLayout();
    noticeRow->addWidget(m_tipsLabel, 1);
    noticeRow->addWidget(m_keepSendBtn);
    noticeRow->addWidget(m_rightLabel);
    contentLayout->addLayout(noticeRow);
    contentLayout->addWidget(m_picturesBar);
    auto* bodyLayout = new QVBoxLayout();
    bodyLayout->setContentsMargins(10, 0, 10, 0);
    bodyLayout->setSpacing(0);
    m_textBrowser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    bodyLayout->addWidget(m_textBrowser);
    contentLayout->addLayout(bodyLayout);
    contentLayout->addStretch();
    // The frame never scrolls by itself: adjustLayout makes the view as tall as the document, so
    // the outer scroll area scrolls body and header together.
    m_page->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    m_page->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    // Where Tab stops in the pane, the keys act and a ring says so: the body (its keys scroll the pane
    // and walk the mail's links) with the ring around the whole pane, the attachments, the buttons. The
    // pane's frame and the header take their focus from a click only: as stops of Tab they would do
    // what the body does, or nothing.
    m_scrollArea->setFocusPolicy(Qt::ClickFocus);
    m_mailHeader->setFocusPolicy(Qt::ClickFocus);
    FocusRing::attach(m_scrollArea, {m_textBrowser});
    FocusRing::attach(m_attachmentList);
    // The star button is laid over the subject widget at a fixed spot instead of being placed in a
    // layout.
    m_targetStarButton->setParent(m_mailSubject);
    m_targetStarButton->move(20, 12);

    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(MailReaderState::kBodyRetryMs);
    // Single-shot: loadBody starts it again on each attempt that still finds no body, so retryBody
    // runs once per interval until the body arrives or shouldRetry gives up.
    connect(m_retryTimer, &QTimer::timeout, this, &MailReader::retryBody);

    connect(m_keepSendBtn, &QPushButton::clicked, this, &MailReader::onKeepSendClicked);
    // Links of the mail open only after a click, and only http(s) in the browser / mailto in ours.
    connect(m_page, &SafeMailPage::externalLinkClicked, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    connect(m_page, &SafeMailPage::misleadingLinkClicked, this, &MailReader::confirmMisleadingLink);
    connect(m_page, &SafeMailPage::mailtoClicked, this, &MailReader::writeMailTo);
    connect(m_picturesBar, &RemotePicturesBar::showPicturesClicked, this, &MailReader::showRemotePictures);
    connect(m_picturesBar, &RemotePicturesBar::alwaysForSenderClicked, this, &MailReader::trustSenderPictures);
    // The star is toggled only for a real mail id, but the check state is always read back from
    // the engine afterwards. The button therefore shows the stored state even when the toggle did
    // not happen.
    connect(m_targetStarButton, &QPushButton::clicked, this, [this] {
        IMail* mail = Singleton<IMail>::instance();
        if (m_mailID > 0)
            mail->SetStar(m_mailID, !mail->isStar(m_mailID));
        m_targetStarButton->setChecked(mail->isStar(m_mailID));
    });
    // The movie is started again whenever it stops while the spinner is still on screen.
    connect(m_loadingMovie, &QMovie::stateChanged, this, [this](QMovie::MovieState state) {
        if (m_loadingLabel->isVisible() && state != QMovie::Running && m_loadingMovie->isValid())
            m_loadingMovie->start();
    });
    connect(MailListModel::instance(), &MailListModel::sigKeysChanged, this, &MailReader::updateKeys);
    connect(m_horizontalScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        QWebFrame* frame = m_page->mainFrame();
        frame->setScrollPosition(QPoint(value, frame->scrollPosition().y()));
    });
    connect(m_textBrowser, &QWebView::loadFinished, this, &MailReader::onBodyLoaded);
    // Once the header's page has loaded, the header is fixed to the height of its contents so that
    // it never scrolls within itself.
    connect(m_mailHeader, &QWebView::loadFinished, this, [this](bool ok) {
        if (ok)
            m_mailHeader->setFixedHeight(m_mailHeader->page()->currentFrame()->contentsSize().height());
    });
    // A click on an address: its contact card. Senders of the operator's own domain go to the book.
    connect(m_mailHeader, &MailHeader::contactCardRequested, this, &ContactCard::show);
    connect(m_mailHeader, &MailHeader::senderForAddressBook, this, &ContactCard::offerToAddressBook);
    // "write mail" on an address of the header: a new composer to that address.
    connect(m_mailHeader, &MailHeader::writeMailRequested, this, [](const QString& entry) {
        WriterHandoff::newMailTo(entry);
    });
    // Queued: the details are shown or hidden after the click's own handling has returned, not
    // from inside the button's signal.
    connect(m_mailHeader->hideButton(), &QPushButton::clicked, this, &MailReader::hideHeaderDetails,
            Qt::QueuedConnection);
    connect(m_mailHeader->showButton(), &QPushButton::clicked, this, &MailReader::showHeaderDetails,
            Qt::QueuedConnection);

    fillMenus();
    // Every pane starts with the header details collapsed.
    hideHeaderDetails();
    m_tipsLabel->hide();
    m_keepSendBtn->hide();
    m_rightLabel->hide();
}

MailReader::~MailReader()
{
    // The web views go after this with the other children; a load that ends then must not reach what is
    // left of this pane.
    disconnect(m_textBrowser, nullptr, this, nullptr);
    disconnect(m_mailHeader, nullptr, this, nullptr);
    // The timer and the movie are stopped first, so no timeout or restart reaches the pane while
    // it is being torn down.
    m_retryTimer->stop();
    m_loadingLabel->hide();
    m_loadingMovie->stop();
    disconnect(MailListModel::instance(), &MailListModel::sigKeysChanged, this, &MailReader::updateKeys);
    // An owner that goes away never sees its load finish: let the next pane take the mail over.
    for (auto it = s_bodyOwners.begin(); it != s_bodyOwners.end();) {
        if (it.value() == this)
            it = s_bodyOwners.erase(it);
        else
            ++it;
    }
    // The body menu was created without a parent, so this pane deletes it itself.
    delete m_bodyMenu;
    // A window the user already closed has deleted itself (WA_DeleteOnClose), its QPointer is null
    // then, and deleting null does nothing.
    for (const QPointer<QWidget>& w : m_textWindows)
        delete w.data();
    // The temporary files written for the external text viewer live only as long as the pane.
    for (const QString& path : m_viewFiles)
        SourceViewFiles::remove(path);
}

bool MailReader::isLoadingShown() const
{
    // isHidden reports this label's own hide state, so the answer does not depend on whether the
    // pane itself is on screen.
    return !m_loadingLabel->isHidden();
}

void MailReader::setMailID(int id)
{
    // Without the mail list or the mail engine the pane keeps showing whatever it showed before.
    if (!Singleton<IMailList>::instance() || !Singleton<IMail>::instance()) {
        return;
    }
    // stepFor decides from the new id, the current id, the current state and whether the id is a
    // group row. Ignore only marks the pane as shown, without loading anything; Show goes on
    // below.
    switch (MailReaderState::stepFor(id, m_mailID, m_state, Singleton<IMailList>::instance()->isGroupID(id))) {
    case MailReaderState::Step::Nothing:
        return;
    case MailReaderState::Step::Ignore:
        m_state = MailReaderState::Shown;
        return;
    case MailReaderState::Step::Show:
        break;
    }

    // The account address and id are read again only when the mail changes, and both the header
    // and onKeepSendClicked use them.
    if (MailReaderState::isOtherMail(id, m_mailID)) {
        m_accountAddress.clear();
        MailAccount account;
        AccountMgr::Instance()->currentAccount(account);
        m_accountAddress = account.address;
        m_mailHeader->setAccountAddress(m_accountAddress);
        m_mailHeader->setAccountId(account.id);
        m_accountId = account.id;
    }
    // The pane leaves a mail whose load it claimed but never saw finish. Dropping the claim and
    // raising the notification lets the other panes showing that mail claim and load it
    // themselves.
    if (s_bodyOwners.value(m_mailID, nullptr) == this) {
        // This pane never saw its load of the old mail finish: the others showing it load it again.
        s_bodyOwners.remove(m_mailID);
        raiseContentReady(m_mailID);
    }
    m_contentReadyRaised = false;
    m_state = MailReaderState::ShowAgain;
    // The view-failure count and the remote-picture consent belong to one mail. Showing the same
    // mail again keeps them, and a different mail starts from zero with no pictures allowed.
    if (m_mailID != id) {
        m_bodyAttempts = 0;
        m_viewFailures = 0;
        m_picturesShownFor = -1;   // "Show pictures" holds for the mail it was asked on, while shown
        m_page->contentNetwork()->setAllowedRemotePictures({});
    }
    m_mailID = id;
    // A retry that was pending for the previous mail must not fire for this one.
    m_retryTimer->stop();

    IMail* mail = Singleton<IMail>::instance();
    m_targetStarButton->setChecked(mail->isStar(id));
    m_mailSubject->setMailID(id);
    m_mailHeader->setMailID(id);
    m_attachmentList->setMailID(id);
    // Applied before the body loads, so adjustLayout already counts the notice row's height.
    applyNoticeRow(id);

    reloadText();
    updateKeys();

    // Each mail opens scrolled to the top left.
    m_scrollArea->verticalScrollBar()->setValue(0);
    m_horizontalScrollBar->setValue(0);
}

void MailReader::applyNoticeRow(int id)
{
    IMail* mail = Singleton<IMail>::instance();
    ReaderNotice::MailFacts facts;
    facts.groupSingleSend = mail->isGroupSingleSend(id);
    facts.folderType = folderTypeOf(id);
    mail->GroupSingleSentList(id, facts.sentList);
    facts.recipients = mail->Recipients(id);
    facts.readReceipt = mail->isReadReceipt(id);
    // A mail counts as having a receipt being sent while any receipt work started by this pane
    // still maps to it.
    facts.receiptBeingSent = m_receiptWorks.values().contains(id);
    const ReaderNotice::Row row = ReaderNotice::forMail(facts);
    // An unchanged row leaves the labels and the button exactly as they are.
    if (row.unchanged)
        return;
    // The row may also ask to clear the mail's group single-send mark in the engine, which is a
    // side effect of simply showing the mail.
    if (row.clearGroupSingleSend)
        Singleton<IMailSender>::instance()->setGroupSingleSend(id, false);
    m_tipsLabel->setText(row.text);
    m_tipsLabel->setVisible(row.labelVisible);
    // An empty button text from the row falls back to the default keep-sending label.
    m_keepSendBtn->setText(row.buttonText.isEmpty() ? ReaderNotice::keepSendButtonText() : row.buttonText);
    m_keepSendBtn->setEnabled(row.buttonEnabled);
    m_keepSendBtn->setVisible(row.buttonVisible);
    m_rightLabel->setVisible(row.fillerVisible);
}

void MailReader::reloadText()
{
    // Once this pane has announced the current body, reloadText does nothing until setMailID or
    // refresh clears the flag.
    if (m_contentReadyRaised)
        return;
    loadBody();
}

void MailReader::showLoading(bool on)
{
    m_loadingLabel->setVisible(on);
    if (on && m_loadingMovie->isValid())
        m_loadingMovie->start();
    else
        m_loadingMovie->stop();
}

void MailReader::loadBody()
{
    m_picturesBar->hide();
    QString html;
    // The engine's answer sets the state: anything but Shown means the body is not available yet.
    m_state = MailBody::html(m_mailID, html);
    if (m_state != MailReaderState::Shown) {
        showLoading(true);
        m_messageShown = true;
        // The view is emptied and m_messageShown is set, so onBodyLoaded ignores the finish of
        // this empty load.
        m_textBrowser->setContent(QByteArray(), QString(), QUrl());
        // The engine may never get this body (its file is gone, the server refuses it): try a few
        // times, then say so instead of spinning for ever.
        if (!m_retryTimer->isActive())
            m_retryTimer->start();
        return;
    }
    m_retryTimer->stop();
    m_bodyAttempts = 0;
    showLoading(false);
    m_messageShown = false;
    // A reload after this pane already announced the body (new search keys) announces nothing again.
    if (!m_contentReadyRaised && !s_bodyOwners.contains(m_mailID))
        s_bodyOwners.insert(m_mailID, this);
    m_page->setJavascriptEnabled(isJavascriptEnabled());
    MailBody::admitInlineParts(m_page, m_mailID);
    // Without consent, pictures allowed by an earlier load are withdrawn before the new document
    // loads.
    if (!remotePicturesAllowed())
        m_page->contentNetwork()->setAllowedRemotePictures({});
    // The engine hands over UTF-8 (labelled with the mail's own charset); the sanitiser gets the text
    // as what it is, so it never decodes twice.
    m_textBrowser->setHtml(MailContentNetwork::withDataPicturesBounded(CompatHtml(html.toUtf8(), QStringLiteral("UTF-8"))),
                           QUrl());
    // A mail counts as read once its body was handed to the view, never while it is still loading.
    Singleton<IMail>::instance()->SetReaded(m_mailID, true);
}

namespace {
QString senderAddress(int mailId)
{
    return MailAddress(Singleton<IMail>::instance()->Sender(mailId));
}
}

// Pictures are allowed when the user asked for them on this very mail, or when the sender's
// address is stored as trusted.
bool MailReader::remotePicturesAllowed() const
{
    return m_mailID > 0
        && (m_picturesShownFor == m_mailID || SettingsReaders::remotePicturesTrusted(senderAddress(m_mailID)));
}

void MailReader::checkRemotePictures()
{
    // A body that names no remote pictures needs neither the bar nor a reload.
    const QSet<QUrl> pictures = m_page->remotePictures();
    if (pictures.isEmpty())
        return;
    MailContentNetwork* network = m_page->contentNetwork();
    if (!remotePicturesAllowed()) {
        const QString address = senderAddress(m_mailID);
        // The bar offers the "always for this sender" choice only when the settings' sender list
        // built with this address is not empty.
        m_picturesBar->setSenderOffered(!SettingsReaders::senderListWith(QString(), address).isEmpty());
        m_picturesBar->show();
        // The bar's height changes the total height of the pane.
        adjustLayout();
        return;
    }
    // Allowed, and the mail names pictures the network does not let through yet: load it again
    // with exactly these.
    if (!network->allowedRemotePictures().contains(pictures)) {
        network->setAllowedRemotePictures(network->allowedRemotePictures() + pictures);
        loadBody();
    }
}

void MailReader::showRemotePictures()
{
    if (m_mailID <= 0)
        return;
    m_picturesShownFor = m_mailID;
    // The allowed set is replaced by the pictures the page names right now, not added to.
    m_page->contentNetwork()->setAllowedRemotePictures(m_page->remotePictures());
    loadBody();
}

void MailReader::trustSenderPictures()
{
    if (m_mailID <= 0)
        return;
    // A failure to store the trust is reported, but the pictures are still shown for this mail.
    if (!SettingsReaders::trustRemotePictures(senderAddress(m_mailID))) {
        LOG_ERROR(0, "MailReader: the sender of mail %d could not be stored as trusted for pictures", m_mailID);
        Messagebox::warning(tr("tip"), tr("The sender could not be remembered; the pictures are shown this time."),
                            QMessageBox::Ok, QMessageBox::Ok, this);
    }
    showRemotePictures();
}

void MailReader::retryBody()
{
    // A late timeout after the body arrived, or with no mail, does nothing.
    if (m_state == MailReaderState::Shown || m_mailID <= 0)
        return;
    ++m_bodyAttempts;
    // After the last allowed try the counter is reset and the message replaces the spinner;
    // showMessage also stops the timer, so the tries end here.
    if (!MailReaderState::shouldRetry(m_bodyAttempts)) {
        LOG_ERROR(0, "MailReader: the body of mail %d could not be loaded after %d tries", m_mailID,
                  m_bodyAttempts);
        m_bodyAttempts = 0;
        showMessage(m_mailID, tr("The mail body could not be loaded. It is shown as soon as it arrives."));
        return;
    }
    loadBody();
}

void MailReader::onBodyLoaded(bool ok)
{
    // Loads of the empty placeholder or of a message page are not mail bodies, so they are not
    // counted or announced.
    if (m_messageShown)
        return;
    if (!ok) {
        ++m_viewFailures;
        // A failed load is reloaded while shouldRetry allows it; the count is reset only by a
        // successful load or by a change of mail.
        if (MailReaderState::shouldRetry(m_viewFailures)) {
            m_textBrowser->reload();
        } else {
            LOG_ERROR(0, "MailReader: the body of mail %d failed to show %d times", m_mailID, m_viewFailures);
            showMessage(m_mailID, tr("The mail body could not be shown."));
        }
        return;
    }
    m_viewFailures = 0;
    if (!m_keys.isEmpty())
        highlightKeys();
    adjustLayout();
    // Only the pane that claimed the load hides its spinner, stops later reloadText calls and
    // tells the other panes that the content is ready.
    if (s_bodyOwners.value(m_mailID, nullptr) == this) {
        showLoading(false);
        m_contentReadyRaised = true;
        s_bodyOwners.remove(m_mailID);
        raiseContentReady(m_mailID);
    }
    // Run after every successful load: a reload with more pictures can reveal further pictures,
    // which checkRemotePictures handles in turn.
    checkRemotePictures();
}

void MailReader::highlightKeys()
{
    highlightBodyKeys(m_page, m_keys);
}

void MailReader::updateKeys()
{
    MailListModel* model = MailListModel::instance();
    // The subject marks follow the keys even while the body is still loading.
    m_mailSubject->setSearchKeys(model->subjectKeys(), model->textKeys());
    if (m_state != MailReaderState::Shown)
        return;
    // A fresh document drops the marks of the earlier keys.
    if (!m_keys.isEmpty())
        loadBody();
    m_keys = model->textKeys();
    highlightKeys();
}

void MailReader::updateHeader()
{
    m_targetStarButton->setChecked(Singleton<IMail>::instance()->isStar(m_mailID));
    m_mailSubject->setMailID(m_mailID);
}

// The mail id is not used. The text is HTML-escaped, and m_messageShown makes onBodyLoaded ignore
// this page.
void MailReader::showMessage(int, const QString& text)
{
    m_retryTimer->stop();
    showLoading(false);
    m_messageShown = true;
    m_textBrowser->setHtml(QStringLiteral("<html><table border='0'><tr height=20><td></td></tr><tr height=20>"
                                          "<td align='center'>%1</td></tr></table></html>")
                               .arg(text.toHtmlEscaped()),
                           QUrl());
}

void MailReader::refresh()
{
    // ShowAgain and the cleared flag make setMailID load the current mail again, although the id
    // is unchanged.
    m_state = MailReaderState::ShowAgain;
    m_contentReadyRaised = false;
    setMailID(m_mailID);
}

void MailReader::onKeepSendClicked()
{
    IMail* mail = Singleton<IMail>::instance();
    // A group single-send mail is resent to the recipients it has not reached; a refused request
    // only changes the tip text.
    if (mail->isGroupSingleSend(m_mailID)) {
        if (!Singleton<IMailSender>::instance()->continueSend(m_accountId, m_mailID, false)) {
            LOG_ERROR(0, "MailReader: mail %d not queued again for its remaining recipients", m_mailID);
            m_tipsLabel->setText(ReaderNotice::continueSendRefusedText());
        }
        return;
    }
    if (!mail->isReadReceipt(m_mailID))
        return;
    const int work = Singleton<IMailSender>::instance()->sendReadReceipt(m_accountId, m_mailID);
    // A negative work id means the engine refused the receipt straight away.
    if (work < 0) {
        // Refused at once: no work will ever report, so the request stays and the user may retry.
        LOG_ERROR(0, "MailReader: read receipt for mail %d refused by the engine", m_mailID);
        m_tipsLabel->setText(ReaderNotice::receiptNotSentText());
        m_keepSendBtn->setEnabled(true);
        return;
    }
    // The work id is mapped to the mail so that slotWorkStatus can match the engine's progress
    // reports to it.
    m_receiptWorks.insert(work, m_mailID);
}

void MailReader::slotWorkStatus(int id, int status)
{
    IMail* mail = Singleton<IMail>::instance();
    // Only the running status leaves the work open; any other status ends it.
    const bool running = status == ReaderNotice::WorkRunning;
    const int folderType = folderTypeOf(m_mailID);
    // Group single-send progress counts only for the mail on screen, in the drafts or sent folder.
    // Done shows the mail again from scratch; any other end re-enables the button and shows the
    // mail again.
    if (id == m_mailID && mail->isGroupSingleSend(id)
        && (folderTypeOf(id) == ReaderNotice::DraftsFolder || folderTypeOf(id) == ReaderNotice::SentFolder)) {
        if (running) {
            m_keepSendBtn->setEnabled(false);
        } else if (status == ReaderNotice::WorkDone) {
            refresh();
        } else {
            m_keepSendBtn->setEnabled(true);
            setMailID(m_mailID);
        }
    } else if (m_receiptWorks.contains(id) && m_receiptWorks.value(id) == m_mailID && mail->isReadReceipt(m_mailID)
               && folderType != ReaderNotice::DraftsFolder) {
        const ReaderNotice::ReceiptProgress progress = ReaderNotice::forReceiptStatus(status);
        m_tipsLabel->setText(progress.text);
        m_keepSendBtn->setEnabled(progress.buttonEnabled);
        m_keepSendBtn->setVisible(progress.buttonVisible);
        m_rightLabel->setVisible(progress.buttonVisible);
        if (progress.showAgain)
            setMailID(m_mailID);
    }
    // Every status but running ends a receipt work: its entry is taken out, and a mail still
    // marked as asking for a receipt has that mark cleared.
    if (m_receiptWorks.contains(id) && !running) {
        const int receiptMail = m_receiptWorks.take(id);
        if (mail->isReadReceipt(receiptMail))
            Singleton<IMailSender>::instance()->setRequestReadReceipt(receiptMail, false);
    }
}

void MailReader::adjustLayout()
{
    // The view is shrunk first, so the frame measures its contents against a small viewport rather
    // than against the height it was given last time.
    m_textBrowser->setFixedHeight(100);
    const QSize contents = m_page->mainFrame()->contentsSize();
    // Example: subject 40, header 60, body 500 and separator 1 make 601. In a 400-pixel pane the
    // content is fixed at 601 and the view at 500; with a 200-pixel body the total is 301, so the
    // content fills 400 and the view gets 200 + 99 = 299.
    int total = m_mailSubject->height() + m_mailHeader->height() + contents.height() + m_separateWidget->height();
    // The notice row adds the button's height when the button is shown, otherwise the tip label's
    // height.
    if (!m_keepSendBtn->isHidden())
        total += m_keepSendBtn->height();
    else if (!m_tipsLabel->isHidden())
        total += m_tipsLabel->height();
    if (!m_picturesBar->isHidden())
        total += m_picturesBar->sizeHint().height();
    if (!m_attachmentList->isHidden())
        total += m_attachmentList->height();
    const int visible = m_scrollArea->height();
    if (visible < total) {
        m_content->setFixedHeight(total);
        m_textBrowser->setFixedHeight(contents.height());
    } else {
        m_content->setFixedHeight(visible);
        m_textBrowser->setFixedHeight(contents.height() + (visible - total));
    }
    // The bar appears only when the page is wider than the pane; the inner widget is made 40
    // pixels wider than the page.
    if (width() < contents.width()) {
        m_horizontalScrollBarArea->show();
        m_horizontalScrollBarArea->setFixedHeight(m_horizontalScrollBar->sizeHint().height());
        m_horizontalScrollInner->setFixedWidth(contents.width() + 40);
    } else {
        m_horizontalScrollBarArea->hide();
    }
}

void MailReader::showHeaderDetails()
{
    // Showing the details changes the layout, so both scroll positions are saved first and put
    // back after it.
    const int v = m_scrollArea->verticalScrollBar()->value();
    const int h = m_horizontalScrollBar->value();
    m_mailHeader->showDetails();
    adjustLayout();
    m_scrollArea->verticalScrollBar()->setValue(v);
    m_horizontalScrollBar->setValue(h);
}

void MailReader::hideHeaderDetails()
{
    const int v = m_scrollArea->verticalScrollBar()->value();
    const int h = m_horizontalScrollBar->value();
    m_mailHeader->hideDetails();
    adjustLayout();
    m_scrollArea->verticalScrollBar()->setValue(v);
    m_horizontalScrollBar->setValue(h);
}

void MailReader::resizeEvent(QResizeEvent* event)
{
    QssWidget::resizeEvent(event);
    m_loadingLabel->resize(width() - 30, m_loadingLabel->height());
    adjustLayout();
    // Runs the details step again for the current state, which lays out the pane once more and
    // keeps the scroll positions.
    if (m_mailHeader->isDetailsShown())
        showHeaderDetails();
    else
        hideHeaderDetails();
}

bool MailReader::eventFilter(QObject* obj, QEvent* event)
{
    // The attachment list can change its height after the mail is set, so the pane total is
    // computed again.
    if (obj == m_attachmentList && event->type() == QEvent::Resize)
        adjustLayout();
    if (obj == m_textBrowser) {
        switch (event->type()) {
        case QEvent::ContextMenu:
            showBodyMenu(static_cast<QContextMenuEvent*>(event));
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl+A selects the body's content instead of leaving the key to the view.
            if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_A) {
                m_page->triggerAction(QWebPage::SelectAll);
                return true;
            }
            break;
        }
        case QEvent::Wheel:
            // The body never scrolls by itself: the ignored event goes on to the page scroll area.
            event->ignore();
            return true;
        default:
            break;
        }
    }
    return QssWidget::eventFilter(obj, event);
}

// ---- Menus, export, decode again, source views -------------------------------------------------

void MailReader::buildMenus()
{
    // Both submenus are children of the pane; only m_printMenu is reached from the body menu.
    m_codingMenu = new QMenu(indented(tr("Mail Coding")), this);
    m_printMenu = new QMenu(indented(tr("Print")), this);
    m_bodyMenu = new QMenu();
}

void MailReader::fillMenus()
{
    // The charset menu is kept for its translations; no menu shows it.
    m_codingMenu->addAction(tr("utf-8"));
    m_codingMenu->addAction(tr("cp936"));

    QAction* reply = m_bodyMenu->addAction(QIcon(QStringLiteral(":/rs/mainframe/dropdown list_icon_reply.png")),
                                           indented(tr("reply")));
    QAction* replyAll = m_bodyMenu->addAction(
        QIcon(QStringLiteral(":/rs/mainframe/dropdown list_icon_reply-all.png")), indented(tr("reply all")));
    QAction* forward = m_bodyMenu->addAction(
        QIcon(QStringLiteral(":/rs/mainframe/dropdown list_icon_forward.png")), indented(tr("forward")));
    QAction* editAgain = m_bodyMenu->addAction(indented(tr("edit again")));
    connect(reply, &QAction::triggered, this, [this] { openWriter(WriterReply); });
    connect(replyAll, &QAction::triggered, this, [this] { openWriter(WriterReplyAll); });
    connect(forward, &QAction::triggered, this, [this] { openWriter(WriterForward); });
    connect(editAgain, &QAction::triggered, this, [this] { openWriter(WriterEditAgain); });
    m_bodyMenu->addSeparator();
    // The page's own Copy and Select All actions are renamed and put in the menu, so they keep
    // working on the current selection; contextMenuAt reuses them in its other menus.
    QAction* copy = m_page->action(QWebPage::Copy);
    copy->setText(indented(tr("Copy")));
    QAction* selectAll = m_page->action(QWebPage::SelectAll);
    selectAll->setText(indented(tr("Select All")));
    m_bodyMenu->addAction(copy);
    m_bodyMenu->addAction(selectAll);
    m_bodyMenu->addSeparator();
    connect(m_bodyMenu->addAction(indented(tr("Export mail"))), &QAction::triggered, this, &MailReader::exportMail);
    connect(m_printMenu->addAction(indented(tr("Print Preview"))), &QAction::triggered, this,
            &MailReader::previewPrint);
    m_bodyMenu->addMenu(m_printMenu);
    m_bodyMenu->addSeparator();
    connect(m_bodyMenu->addAction(indented(tr("decode again"))), &QAction::triggered, this, &MailReader::decodeAgain);
    connect(m_bodyMenu->addAction(indented(tr("View mail source code"))), &QAction::triggered, this,
            &MailReader::viewSource);
    connect(m_bodyMenu->addAction(indented(tr("View mail html code"))), &QAction::triggered, this,
            &MailReader::viewHtmlCode);
}

void MailReader::openWriter(int mode)
{
    if (m_mailID <= 0)
        return;
    // Both the signal and the handoff run for every request with a valid mail.
    emit sigOpenWriter(m_mailID, mode);
    WriterHandoff::open(m_mailID, mode);
}

void MailReader::writeMailTo(const QUrl& url)
{
    emit sigWriteMailTo(url);
    WriterHandoff::newMailFor(url);
}

void MailReader::confirmMisleadingLink(const QUrl& url, const QString& shownText)
{
    // At most 200 characters of the shown text go into the question.
    QMessageBox box(QMessageBox::Warning, tr("Open link"),
                    tr("This link shows \"%1\" but leads somewhere else:").arg(shownText.left(200)),
                    QMessageBox::NoButton, this);
    box.setInformativeText(url.toDisplayString());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* open = box.addButton(tr("Open the real target"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Cancel is the default button, so Enter or Escape opens nothing; only the open button follows
    // the link.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == open)
        QDesktopServices::openUrl(url);
}

void MailReader::openLink(const QUrl& url)
{
    // The same rule as a click: only web links go to the browser, mailto to our composer; a file:,
    // javascript: or custom-scheme link in a mail opens nothing.
    switch (SafeMailPage::linkAction(url)) {
    case SafeMailPage::LinkAction::OpenInBrowser:
        QDesktopServices::openUrl(url);
        break;
    case SafeMailPage::LinkAction::Compose:
        writeMailTo(url);
        break;
    case SafeMailPage::LinkAction::Ignore:
        LOG_INFO(0, "MailReader: link of scheme %s not opened", url.scheme().toUtf8().constData());
        break;
    }
}

QMenu* MailReader::contextMenuAt(const QPoint& pos)
{
    // No menu while the body is not shown, with no mail, or while a message page stands in for the
    // body.
    if (m_state != MailReaderState::Shown || m_mailID == -1 || m_messageShown)
        return nullptr;
    // The frame under the cursor is tested when there is one, otherwise the main frame.
    const QWebHitTestResult hit = m_page->currentFrame() ? m_page->currentFrame()->hitTestContent(pos)
                                                         : m_page->mainFrame()->hitTestContent(pos);
    const QUrl imageUrl = hit.imageUrl();
    const QUrl linkUrl = hit.linkUrl();
    const bool selected = !m_page->selectedText().isEmpty() || hit.isContentSelected();

    // A click on plain body text gets the shared body menu. The contact-mails action is disabled
    // for drafts and otherwise carries the mail id.
    if (!selected && imageUrl.isEmpty() && linkUrl.isEmpty()) {
        QAction* viewContactMails = Action(ACTION_VIEW_CONTACT_MAILS);
        const int folder = Singleton<IMail>::instance()->Folder(m_mailID);
        if (IMailFolder::Instance()->GetType(folder) == ReaderNotice::DraftsFolder) {
            viewContactMails->setEnabled(false);
        } else {
            viewContactMails->setData(QVariant(m_mailID));
            viewContactMails->setEnabled(true);
        }
        return m_bodyMenu;
    }

    // The menus for an image, a link or a selection are built for this one click and delete
    // themselves when they close.
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!imageUrl.isEmpty()) {
        const QPixmap pixmap = hit.pixmap();
        const QString partFolder = m_page->contentNetwork()->localPartFolder();
        const QString localFile = imageUrl.isLocalFile() ? imageUrl.toLocalFile() : QString();
        connect(menu->addAction(tr("Copy")), &QAction::triggered, this, [pixmap] {
            QApplication::clipboard()->setImage(pixmap.toImage(), QClipboard::Clipboard);
        });
        connect(menu->addAction(tr("Save As")), &QAction::triggered, this, [this, pixmap, partFolder, localFile] {
            // Only the mail's own part file is copied as it is; anything else the mail names is
            // saved from the picture the page shows, so a mail can never copy a file of the user's.
            const bool ownPart = !localFile.isEmpty() && MailContentNetwork::isInsideFolder(localFile, partFolder);
            const QString suffix = ownPart && !QFileInfo(localFile).suffix().isEmpty() ? QFileInfo(localFile).suffix()
                                                                                    : QStringLiteral("png");
            const QString target = BaseFileDialog::getSaveFileName(this, tr("Save Image"), QString(),
                                                                   tr("Images") + QStringLiteral(" (*.") + suffix
                                                                       + QLatin1Char(')'));
            if (target.isEmpty())
                return;
            bool saved = false;
            if (ownPart) {
                // QFile::copy does not overwrite an existing file, so the chosen target is removed
                // first.
                QFile::remove(target);
                saved = QFile::copy(localFile, target);
            } else {
                // Any other picture is saved from the shown pixmap, as PNG by default, and only
                // when the pixmap is not empty.
                saved = !pixmap.isNull() && pixmap.save(target);
            }
            if (!saved)
                Messagebox::warning(tr("tip"), tr("The image could not be saved."), QMessageBox::Ok, QMessageBox::Ok, this);
        });
        return menu;
    }
    if (!linkUrl.isEmpty()) {
        // Opening goes through openLink, so the menu follows the same scheme rules as a click on
        // the link.
        connect(menu->addAction(tr("Open Link")), &QAction::triggered, this, [this, linkUrl] { openLink(linkUrl); });
        connect(menu->addAction(tr("Copy Link")), &QAction::triggered, this, [linkUrl] {
            const QString text = linkUrl.toString();
            if (!text.isEmpty())
                QApplication::clipboard()->setText(text);
        });
        // A link menu offers Select All but not Copy.
        menu->addAction(m_page->action(QWebPage::SelectAll));
        return menu;
    }
    menu->addAction(m_page->action(QWebPage::Copy));
    menu->addAction(m_page->action(QWebPage::SelectAll));
    return menu;
}

void MailReader::showBodyMenu(QContextMenuEvent* event)
{
    QMenu* menu = contextMenuAt(event->pos());
    if (menu)
        menu->popup(event->globalPos());
}

void MailReader::exportMail()
{
    const QString dir = BaseFileDialog::getExistingDirectory(this, tr("Open Directory"), QString(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty())
        return;
    // A result below 1 counts as a failed export.
    if (MailListModel::instance()->exportTo(m_mailID, dir) < 1) {
        LOG_ERROR(0, "MailReader: export of mail %d to the chosen folder failed", m_mailID);
        Messagebox::warning(tr("tip"), tr("The mail could not be exported."), QMessageBox::Ok, QMessageBox::Ok, this);
    }
}

bool MailReader::decodeAgain()
{
    // Nothing is shown again unless the engine decoded the mail's MIME again successfully.
    if (m_mailID <= 0 || !Singleton<IMail>::instance()->ReparseMime(m_mailID))
        return false;
    m_state = MailReaderState::ShowAgain;
    setMailID(m_mailID);
    return true;
}

void MailReader::showTextWindow(const QString& text, const QString& title)
{
    // A fallback window that deletes itself when closed; it is tracked by a QPointer, so the
    // destructor skips windows already gone.
    auto* browser = new QTextBrowser();
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->installEventFilter(this);
    browser->setPlainText(text);
    browser->setWindowTitle(title);
    browser->resize(800, 600);
    browser->show();
    m_textWindows.append(browser);
}

QString MailReader::openInTextViewer(const QString& text, const QString& fallbackTitle)
{
    QString error;
    const QString path = SourceViewFiles::write(text, &error);
    // When no private file can be written, the text is shown in a window of the pane, and the
    // empty path tells the caller so.
    if (path.isEmpty()) {
        LOG_ERROR(0, "MailReader: no private file for the text of mail %d: %s", m_mailID, error.toUtf8().constData());
        showTextWindow(text, fallbackTitle);
        return QString();
    }
    // The file lives as long as this reader: it goes when the reader closes.
    m_viewFiles.append(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

QString MailReader::viewSource()
{
    return openInTextViewer(Singleton<IMail>::instance()->message(m_mailID), tr("View mail source code"));
}

QString MailReader::viewHtmlCode()
{
    QByteArray bytes;
    QString charset;
    // A non-zero result means the HTML is not available yet, and the user is asked to wait.
    if (Singleton<IMail>::instance()->htmlText(m_mailID, bytes, charset) != 0) {
        Messagebox::information(tr("tip"), tr("Please wait for downloading"), QMessageBox::Ok, QMessageBox::Ok,
                                nullptr);
        return QString();
    }
    // Any charset name decodes (an unknown one falls back); the bytes are never lost to a null codec.
    return openInTextViewer(MailBody::decode(bytes, charset), charset);
}

// ---- Printing -----------------------------------------------------------------------------------

void MailReader::printMail()
{
    // Prints straight to a high-resolution printer with its defaults, without a print dialog.
    QPrinter printer(QPrinter::HighResolution);
    renderToPrinter(&printer);
}

void MailReader::previewPrint()
{
    QPrintPreviewDialog dialog(nullptr, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The preview may ask for the pages more than once, and every request runs the whole pipeline
    // again.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { renderToPrinter(printer); });
    dialog.exec();
}

MailPrint::HeaderFields MailReader::printHeaderFields(int mailId)
{
    // The printed header takes From, To, Cc and the date from the header widget's fields, and the
    // subject from the engine.
    const MailHeaderHtml::Fields shown = MailHeader::fieldsOf(mailId);
    MailPrint::HeaderFields fields;
    fields.subject = Singleton<IMail>::instance()->Subject(mailId);
    fields.from = shown.sender;
    fields.to = shown.to;
    fields.cc = shown.cc;
    fields.date = shown.time;
    return fields;
}

MailPrint::Result MailReader::renderToPrinter(QPrinter* printer)
{
    // The current JavaScript setting is applied before the frame is printed.
    m_page->setJavascriptEnabled(isJavascriptEnabled());
    // The renderer runs with the event loop turning: the pane may be closed meanwhile.
    QPointer<MailReader> self(this);
    const MailPrint::Result result = MailPrint::renderToPrinter(m_page->mainFrame(), printer, MailPrint::mutoolProgram(),
                                                                MailPrint::headerBlockHtml(printHeaderFields(m_mailID)));
    // If the pane was closed while the renderer ran, the result is returned without logging or
    // showing anything.
    if (!self)
        return result;
    if (!result.ok) {
        LOG_ERROR(0, "MailReader: printing mail %d failed: %s", m_mailID, result.error.toUtf8().constData());
        // A failure is both signalled and shown to the user with the renderer's reason.
        emit sigPrintFailed(result.error);
        Messagebox::warning(tr("tip"), result.error, QMessageBox::Ok, QMessageBox::Ok, this);
    }
    return result;
}

void MailReader::insertHeaderScript(QWebView* view)
{
    // The texts go in as JSON strings, so nothing in a subject or an address can end the script.
    auto quoted = [](QString text, bool plain) {
        // For plain text the HTML is escaped first; in either case new lines become line breaks.
        if (plain)
            text = text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        QString out = QStringLiteral("\"");
        for (const QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029))
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
        return out + QLatin1Char('"');
    };
    QWebFrame* frame = view->page()->mainFrame();
    frame->evaluateJavaScript(QStringLiteral("var div = document.createElement(\"div\");div.innerHTML = \"<br>\" + %1 "
                                             "+ \"</br></br>\";document.body.insertBefore(div, document.body.firstChild);")
                                  .arg(quoted(m_mailHeader->plainText(), true)));
    // Both blocks are put in as the body's first child, so the subject, inserted second, ends up
    // above the header text.
    frame->evaluateJavaScript(QStringLiteral("var div = document.createElement(\"div\");div.innerHTML = \"<br>\" + %1 "
                                             "+ \"</br>\";document.body.insertBefore(div, document.body.firstChild);")
                                  .arg(quoted(m_mailSubject->text(), false)));
}
