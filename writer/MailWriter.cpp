/*
 * Composes one mail: a header of sender, recipient bars, a one-line subject, an attachment strip
 * and a read-receipt note above a web-view body. The constructor loads a source mail per mode
 * (new, reply, forward, edit again, open draft) through the Composer helpers and records a
 * snapshot of the fields, which isModify compares against so an untouched composer closes without
 * asking. The mail's record id is created lazily by mailId() from the source id and mode, and
 * saveDraft, slotSendLetter and the signature all go through it. Drafts are saved on request or on
 * a timer, sending runs a fixed chain of checks before handing the record to the engine, and
 * eventFilter turns files dropped or pasted anywhere in the composer into attachments.
 */
#include "MailWriter.h"

#include "AddressBar.h"
#include "AttachmentEdit.h"
#include "CustomTextEdit.h"
#include "MailWriterWindow.h"
#include "RecipientBars.h"
#include "SensitiveWordStep.h"
#include "WriterResources.h"
#include "gantry/BaseFileDialog.h"
#include "gantry/FileHelpers.h"
#include "gantry/MailContentNetwork.h"
#include "gantry/Messagebox.h"
#include "gantry/QWebViewEdit.h"
#include "gantry/TextHelpers.h"
#include "gantry/TitleBar.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IContactInfo.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowCore.h"
#include "marrow/SettingsReaders.h"
#include "pinfold/WSelectContactDialog.h"
#include "tessel/Log.h"
#include "tessel/MailAccount.h"
#include "tessel/Singleton.h"
#include "tessel/TextUtil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

namespace {

// Characters of a refused recipient entry that the box shows.
constexpr int kRefusedEntryShown = 120;

CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

// These three readers give the user's default body font as strings; initContent passes the size
// through toInt and the colour through QColor before handing them to the body editor.
QString fontColour()
{
    return SettingsReaders::fontColor();
}

QString fontSize()
{
    return SettingsReaders::fontSize();
}

QString fontFamily()
{
    return SettingsReaders::fontFamily();
}

// The label carries no text; its look comes from the style sheet rule for its object name, and the
// expanding width with fixed height lets it span its whole header row.
QLabel* lineLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return label;
}

// A composer record lives while the engine holds it: a stored mail, or the composer's own blank
// record, which the store does not count as a mail of any folder until it is saved.
bool recordExists(int id)
{
    // -1 is the composer's mark for no record yet, so no store or engine is asked.
    if (id == -1)
        return false;
    // A mail the folder store knows is enough; otherwise the engine is asked, and a missing engine
    // counts as no record.
    if (Singleton<IMailFolder>::instance()->exists(id, -1))
        return true;
    MarrowCore* core = MarrowCore::get();
    return core && core->hasMail(id);
}
}

// No content is loaded here: initContent is not called, so the body gets neither the default font
// nor a signature from this constructor.
MailWriter::MailWriter(QWidget* parent)
    : QssWidget(parent)
{
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    initData();
    setupUi();
    initLabelsAndSender();
    initConnections();
    initAutoSave();
}

MailWriter::MailWriter(int mailId, int mode, QWidget* parent)
    : QssWidget(parent)
    , m_mailId(mailId)
    , m_sourceMailId(mailId)
    , m_mode(mode)
{
    // The steps run in this order because each needs the one before: setupUi creates the widgets,
    // initLabelsAndSender picks the account that initContent's signature and quote use, and
    // initAutoSave ends with setModify(false) so the loaded content counts as unchanged.
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    initData();
    setupUi();
    initLabelsAndSender();
    initConnections();
    // With no source id the composer stays blank, as with the default constructor.
    if (m_mailId != -1)
        initContent(mode);
    initAutoSave();
}

MailWriter::~MailWriter()
{
    // A new record that never became a mail goes with the composer.
    Singleton<IMail>::instance()->delIfInvalid(m_mailId);
}

void MailWriter::initData()
{
    // Editing a mail again or opening a draft continues that mail itself, so there is no source
    // for mailId() to pass on when it creates a new record.
    if (m_mode == WriterEditAgain || m_mode == WriterOpenDraft)
        m_sourceMailId = -1;
    m_addresserShown = false;
    // The same limit bounds the attachments added (isAttachmentSizeOver) and the whole mail at
    // send time.
    m_maxMailSize = SettingsReaders::maxMailSize();
}

void MailWriter::setupUi()
{
    InitWriterResources();
    QFile sheet(QStringLiteral(":/rs/mailWriter.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_sendBtn = new QPushButton;
    m_sendBtn->setObjectName(QStringLiteral("m_sendBtn"));
    m_addresserLabel = new QLabel;
    m_addresserLabel->setObjectName(QStringLiteral("m_addresserLabel"));
    m_addresserTextLabel = new QLabel;
    m_addresserTextLabel->setObjectName(QStringLiteral("m_addresserTextLabel"));
    m_addresserTextLabel->setTextFormat(Qt::PlainText);
    m_addresserBtn = new QPushButton(QStringLiteral("\u25BE"));
    m_addresserBtn->setObjectName(QStringLiteral("m_addresserBtn"));
    m_recipients = new RecipientBars(this);
    m_subjectLabel = new QLabel;
    m_subjectLabel->setObjectName(QStringLiteral("m_subjectLabel"));
    m_subjectEdit = new CustomTextEdit;
    m_subjectEdit->setObjectName(QStringLiteral("m_subjectEdit"));
    // The subject is capped at 100 characters and kept to one 26-pixel line without a scroll bar,
    // and rich text is refused so pasted formatting cannot enter it.
    m_subjectEdit->setMaxLength(100);
    m_subjectEdit->setFixedHeight(26);
    m_subjectEdit->setSingleLine(true);
    m_subjectEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_subjectEdit->setAcceptRichText(false);
    // No tab characters in a subject: Shift+Tab leaves it backwards, Tab goes on to the text (eventFilter).
    m_subjectEdit->setTabChangesFocus(true);
    m_enclosureLabel = new QLabel;
    m_enclosureLabel->setObjectName(QStringLiteral("m_enclosureLabel"));
    m_attachmentList = new AttachmentEdit;
    m_attachmentList->setObjectName(QStringLiteral("m_attachmentList"));
    m_readRecLabel = new QLabel;
    m_readRecLabel->setObjectName(QStringLiteral("m_readRecLabel"));
    m_bodyEdit = new QWebViewEdit;

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 0, 14, 0);
    top->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addSpacing(10);
    left->addWidget(m_sendBtn);
    left->setAlignment(Qt::AlignTop);
    top->addLayout(left);
    top->addSpacing(10);
    m_headerLayout = new QVBoxLayout;
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(3);
    m_headerLayout->setAlignment(Qt::AlignTop);
    // This spacing must stay item 0 of the header column: slotHideOrShowAddresser takes item 0 out
    // and inserts a spacing of 8 or 4 in its place, so anything added before it would be removed
    // instead.
    m_headerLayout->addSpacing(4);
    top->addLayout(m_headerLayout, 1);
    main->addLayout(top);

    // Each call appends a new row to the header column, so the rows appear in call order: sender,
    // the recipient rows from addRows, subject, the line under it, attachments, receipt.
    auto row = [this]() {
        auto* r = new QHBoxLayout;
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(0);
        m_headerLayout->addLayout(r);
        return r;
    };
    QHBoxLayout* sender = row();
    m_addresserLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sender->addWidget(m_addresserLabel);
    sender->addSpacing(5);
    sender->addWidget(m_addresserTextLabel);
    sender->addWidget(m_addresserBtn);
    sender->addStretch();
    m_recipients->addRows(m_headerLayout);
    QHBoxLayout* subject = row();
    m_subjectLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    subject->addWidget(m_subjectLabel);
    subject->addSpacing(5);
    subject->addWidget(m_subjectEdit);
    row()->addWidget(lineLabel("m_subjectBottomLabel"));
    QHBoxLayout* attachments = row();
    m_enclosureLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    attachments->addWidget(m_enclosureLabel, 0, Qt::AlignTop);
    attachments->addSpacing(5);
    attachments->addWidget(m_attachmentList);
    QHBoxLayout* receipt = row();
    receipt->setAlignment(Qt::AlignLeft);
    receipt->addSpacing(72);
    receipt->addWidget(m_readRecLabel);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(14, 2, 14, 20);
    body->setSpacing(0);
    m_bodyEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_bodyEdit->setFocusPolicy(Qt::WheelFocus);
    body->addWidget(m_bodyEdit, 1);
    main->addLayout(body, 1);

    // The timer is only created here; initAutoSave starts it when the settings ask for
    // auto-saving.
    m_autoSaveTimer = new QTimer(this);
    // Both calls run before initLabelsAndSender, which shows the receipt note again if the chosen
    // account asks for receipts by default.
    slotBCCBtnClicked(false);
    slotReadRecToolbarBtnClicked(false);
    // The sender row stays hidden until slotHideOrShowAddresser shows it, and the attachment row
    // until the strip emits sigShow.
    m_addresserLabel->hide();
    m_addresserTextLabel->hide();
    m_addresserBtn->hide();
    m_enclosureLabel->hide();
    m_attachmentList->hide();

    // The sender label gets its press-and-release click from eventFilter, since a QLabel has no
    // clicked signal.
    m_addresserTextLabel->installEventFilter(this);
    // Files dropped on the body become attachments instead of a new page (the recipient bars and the
    // subject field hand dropped files on themselves).
    m_bodyEdit->getWebView()->installEventFilter(this);
    m_subjectEdit->installEventFilter(this);
}

void MailWriter::initLabelsAndSender()
{
    m_sendBtn->setText(tr("Send"));
    m_addresserLabel->setText(tr("Addresser :"));
    m_recipients->setCaptions();
    m_subjectLabel->setText(tr("Subject :"));
    m_enclosureLabel->setText(tr("Enclosure :"));
    m_readRecLabel->setText(tr("Has requested to read receipt"));

    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    // With no account at all the sender label stays empty and its accountId property unset, which
    // fields() reports as -1.
    if (!accounts.empty()) {
        // The account shown in the mail list is the default; the account owning the loaded mail
        // overrides it. For example, list account 3 and a draft of account 5 give 5; if 5 is no
        // longer among the accounts, the first account in sequence is used.
        int wanted = Singleton<IMailList>::instance()->currentMailAccountID();
        if (m_mailId != -1) {
            const int owner = Singleton<IMail>::instance()->toAccountID(m_mailId);
            if (owner != -1)
                wanted = owner;
        }
        bool applied = false;
        if (wanted > 0) {
            for (const MailAccount& a : accounts) {
                if (a.id == wanted) {
                    applyAccount(a);
                    applied = true;
                    break;
                }
            }
        }
        if (!applied)
            applyAccount(accounts.front());
    }
    // The receipt state comes from the chosen account's default, so the toolbar and the note are
    // updated only after applyAccount ran.
    tellContactsTheSender();
    emit sigSetReadReceiptState(m_readReceipt);
    slotReadRecToolbarBtnClicked(m_readReceipt);
}

void MailWriter::tellContactsTheSender()
{
    IContactInfo::instance()->setCurWirteMailPageAccountid(m_addresserTextLabel->property("accountId").toInt(),
                                                           m_addresserTextLabel->text());
}

void MailWriter::applyAccount(const MailAccount& account)
{
    // The label's text and its name and accountId properties together are the sender that
    // fields(), the signature and the contacts list read back.
    m_addresserTextLabel->setText(account.address);
    m_addresserTextLabel->setProperty("name", account.senderName);
    m_addresserTextLabel->setProperty("accountId", account.id);
    // The 4 extra pixels keep the address from being cut at the label's fixed width.
    m_addresserTextLabel->setFixedWidth(GetStringWidth(account.address) + 4);
    m_readReceipt = account.readReceiptDefault;
    setSenderDomain(account.address);
}

void MailWriter::initConnections()
{
    connect(m_sendBtn, &QPushButton::clicked, this, &MailWriter::slotSendLetter);
    connect(m_addresserBtn, &QPushButton::clicked, this, &MailWriter::slotAddresserBtnClicked);
    connect(m_subjectEdit, &QTextEdit::textChanged, this, [this]() {
        // Format changes (the word highlight) do not count as an edit.
        const QString text = subjectText();
        if (text == m_lastSubject)
            return;
        m_lastSubject = text;
        m_subjectModified = true;
        emit sigSubjectChanged(text);
    });
    connect(m_subjectEdit, &CustomTextEdit::sigAddAttachmentList, this, &MailWriter::slotAddAttachmentList);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &MailWriter::slotAutoSave);
    connect(m_attachmentList, &AttachmentEdit::sigShow, this, [this]() {
        m_attachmentList->show();
        m_enclosureLabel->show();
    });
    connect(m_attachmentList, &AttachmentEdit::sigHide, this, [this]() {
        m_attachmentList->hide();
        m_enclosureLabel->hide();
    });
    connect(m_recipients, &RecipientBars::sigAddAttachmentList, this, &MailWriter::slotAddAttachmentList);
    connect(m_recipients, &RecipientBars::sigContactsRequested, this, &MailWriter::slotShowSelectContactDlg);
    connect(m_recipients, &RecipientBars::sigTabOut, this, [this]() { m_subjectEdit->setFocus(Qt::TabFocusReason); });
}

// ---- content -------------------------------------------------------------------------------------

void MailWriter::initContent(int mode)
{
    // The default font is applied before any content, so text typed into the new document uses it.
    const QString colour = fontColour();
    const QString size = fontSize();
    const QString family = fontFamily();
    m_bodyEdit->setDefaultFont(family, size.toInt(), QColor(colour));
    IMail* mail = Singleton<IMail>::instance();

    // A new mail takes only the sender and the body into the snapshot; the subject, recipient and
    // attachment parts of the snapshot are not set here.
    if (mode == WriterNew) {
        m_bodyEdit->setContent(Composer::composedDocument(Composer::newMailParagraphs(colour, size, family),
                                                          signatureHtml(), QString()));
        placeCaretAtStart();
        m_savedSender = m_addresserTextLabel->text().trimmed();
        m_savedBody = m_bodyEdit->getContent();
        return;
    }

    // Here m_mailId still names the source mail, which exists, so mailId() returns it and creates
    // nothing.
    const int id = mailId();
    Composer::SourceMail source;
    source.sender = mail->Sender(id);
    source.to = mail->Recipients(id);
    source.subject = mail->Subject(id);
    source.cc = mail->CCRecipients(id);
    source.bcc = mail->BccRecipients(id);
    source.time = mail->Time(id);
    QByteArray bytes;
    // The engine fills both the raw bytes and their charset; safeSourceBody decodes the bytes with
    // that charset.
    mail->htmlText(id, bytes, source.charset);
    source.body = Composer::safeSourceBody(bytes, source.charset);
    // The quoted body's inline pictures point into the source mail's part folder, which goes with that
    // mail: the composer shows (and sends) copies of its own, kept in its own folder while it is open.
    QString pictureFolder = mail->inlinePartFolder(id);
    // The composer's own folder is used only when the pictures were adopted and the copy has a
    // folder; otherwise the source mail's part folder stays the one the editor reads.
    if (m_pictures.adopt(source.body, pictureFolder) && !m_pictures.folder().isEmpty())
        pictureFolder = m_pictures.folder();
    // The editor reads those files and nothing else of the disk; the same pictures go with the mail,
    // from that folder and from nowhere else the body may name.
    m_bodyEdit->contentNetwork()->setLocalPartFolder(pictureFolder);
    m_pictureSources = QStringList{pictureFolder};
    // An empty charset is taken as utf-8 for the quote header; the body above was already decoded
    // with what the engine gave.
    source.charset = source.charset.isEmpty() ? QStringLiteral("utf-8") : source.charset;
    m_quoteHtml = Composer::quoteHtml(source);
    m_autoQuote = SettingsReaders::switchText(SettingsReaders::autoRefer());

    // The quote setting is read as a string and is on only when it equals "true" exactly.
    const Composer::InitialContent content = Composer::initialContent(
        mode, source, m_addresserTextLabel->text(), m_autoQuote.toString() == QLatin1String("true"),
        SettingsReaders::prefixLanguage());
    toEdit()->appendAddresses(content.to);
    ccEdit()->appendAddresses(content.cc);
    bccEdit()->appendAddresses(content.bcc);
    // A source mail with Bcc entries needs the Bcc row open, and the toolbar button is told so it
    // shows the same state.
    if (!content.bcc.isEmpty()) {
        slotBCCBtnClicked(true);
        emit sigSetBCCBtnState(true);
    }
    setSubjectText(content.subject);
    // The source mail's files go through slotAddAttachmentList, so the size limit applies to them;
    // the subject is already set, so only an empty subject is renamed after the first file.
    if (content.sourceAttachments) {
        QList<QString> paths;
        mail->GetAttachment(id, paths);
        QStringList files(paths);
        if (!files.isEmpty())
            slotAddAttachmentList(files);
    }

    // Replies and forwards get a new record of their own at the next mailId() call, made from
    // m_sourceMailId. A mail edited again from outside Drafts also gets a new record, with no
    // source since initData cleared it; a draft keeps its id and is saved over.
    if (mode >= WriterReply && mode <= WriterForward)
        m_mailId = -1;   // the reply's or forward's own record is created at its first use
    else if (mode == WriterEditAgain && mail->getMailFolderType(m_mailId) != MF_DRAFTS)
        m_mailId = -1;
    if (content.signature) {
        // signatureHtml() creates the composer's own record, whose id the signature block carries.
        m_bodyEdit->setContent(Composer::composedDocument(Composer::replyParagraphs(colour, size, family),
                                                          signatureHtml(), content.quote));
        placeCaretAtStart();
    } else {
        // Without a signature the body is exactly what initialContent built, and the caret is left
        // where setContent puts it.
        m_bodyEdit->setContent(content.body);
    }

    // Saved state: what the composer starts with, in the form the fields hold it, so that an
    // untouched composer closes without asking (isModify).
    m_savedSender = m_addresserTextLabel->text().trimmed();
    m_savedSubject = content.subject;
    m_savedBody = m_bodyEdit->getContent();
    m_savedTo = m_recipients->to();
    m_savedCc = m_recipients->cc();
    m_savedBcc = m_recipients->bcc();
    m_savedAttachments = attachmentPaths();
}

void MailWriter::placeCaretAtStart()
{
    // The answer is written in the first paragraph, above the signature and the quote.
    QWebView* view = m_bodyEdit->getWebView();
    view->setFocus();
    view->page()->triggerAction(QWebPage::MoveToStartOfDocument);
}

// When signatures are off the last signature built is returned unchanged, so a composer that never
// built one gets whatever m_signHtml held.
QString MailWriter::signatureHtml()
{
    if (!SettingsReaders::useSign())
        return m_signHtml;
    const int accountId = m_addresserTextLabel->property("accountId").toInt();
    const QString userSign = config()->getUserSignFromFile(accountId);
    QString link;
    QString text;
    if (userSign.isEmpty())
        getAutoAppendSignInfo(link, text);
    // mailId() here can create the composer's record, and its id goes into the signature's element
    // ids that changeSignName later looks up.
    m_signHtml = Composer::signatureHtml(mailId(), m_addresserTextLabel->text(), userSign, link, text);
    return m_signHtml;
}

void MailWriter::changeSignName()
{
    // The element ids carry the mail id, so they are only found while mailId() returns the id the
    // signature was built with.
    const QString id = QString::number(mailId());
    QWebFrame* frame = m_bodyEdit->getWebView()->page()->mainFrame();
    frame->findFirstElement(QStringLiteral("div[id=SIGNNAME%1]").arg(id)).removeAllChildren();
    frame->findFirstElement(QStringLiteral("div[id=AUTOSIGNNAME%1]").arg(id)).removeAllChildren();
    QWebElement span = frame->findFirstElement(QStringLiteral("span[id=_TARVIKNAME%1]").arg(id));
    span.removeAllChildren();
    // Without the name span the old names are still cleared but no new signature is inserted.
    if (!span.isNull())
        span.appendInside(MailContentNetwork::withDataPicturesServed(signatureHtml()));   // into the bounded page
}

// ---- identity and simple accessors ----------------------------------------------------------------

int MailWriter::mailId()
{
    // The record is made on first need and again whenever the engine no longer holds it.
    if (recordExists(m_mailId))
        return m_mailId;
    // The reply flag needs a source mail and a mode from WriterReply up to
    // WriterReplyAllWithAttachments; a forward is flagged by mode alone. For example, a reply to
    // mail 42 calls New(42, true, false).
    const bool isReply = m_sourceMailId != -1 && m_mode >= WriterReply && m_mode <= WriterReplyAllWithAttachments;
    const bool isForward = m_mode == WriterForward;
    m_mailId = Singleton<IMailSender>::instance()->New(m_sourceMailId, isReply, isForward);
    return m_mailId;
}

QString MailWriter::subjectText() const
{
    return m_subjectEdit->toPlainText();
}

void MailWriter::setSubjectText(const QString& subject)
{
    // A subject is one line: folded or pasted line breaks become blanks.
    QString line = subject;
    // The pair is replaced first so that "a\r\nb" becomes "a b" with one blank rather than two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_subjectEdit->setPlainText(line);
    // The caret goes to the end, so typing after a programmatic subject continues it.
    m_subjectEdit->moveCursor(QTextCursor::End);
}

void MailWriter::setDefaultFont()
{
    m_bodyEdit->slotSetDefaultFont();
}

void MailWriter::setScroll()
{
    m_bodyEdit->slotSetScroll();
}

QStringList MailWriter::attachmentPaths() const
{
    return m_attachmentList->paths();
}

Composer::Fields MailWriter::fields() const
{
    Composer::Fields f;
    f.senderAddress = m_addresserTextLabel->text();
    f.senderName = m_addresserTextLabel->property("name").toString();
    // An account id that was never set reads as -1, not the 0 that toInt would give.
    f.accountId = m_addresserTextLabel->property("accountId").isValid()
        ? m_addresserTextLabel->property("accountId").toInt() : -1;
    f.to = m_recipients->to();
    f.cc = m_recipients->cc();
    f.bcc = m_recipients->bcc();
    f.massToSingle = m_recipients->isMassToSingle();
    f.subject = subjectText();
    f.body = m_bodyEdit->getContent();
    f.attachments = m_attachmentList->attachments();
    f.readReceipt = m_readReceipt;
    // This is the raw field, -1 when no record exists yet; saveDraft and slotSendLetter put
    // mailId() into the record themselves.
    f.mailId = m_mailId;
    f.pictureSources = m_pictureSources;
    return f;
}

// ---- recipients ---------------------------------------------------------------------------------

AddressBar* MailWriter::toEdit() const
{
    return m_recipients->bar(RecipientBars::ToField);
}

AddressBar* MailWriter::ccEdit() const
{
    return m_recipients->bar(RecipientBars::CcField);
}

AddressBar* MailWriter::bccEdit() const
{
    return m_recipients->bar(RecipientBars::BccField);
}

AddressBar* MailWriter::massSingleEdit() const
{
    return m_recipients->bar(RecipientBars::MassField);
}

bool MailWriter::isMassToSingle() const
{
    return m_recipients->isMassToSingle();
}

bool MailWriter::hasRecipients() const
{
    return m_recipients->hasRecipients();
}

void MailWriter::setAddressee(const QString& address)
{
    // The address is brought into the standard form first, and an entry that is blank afterwards
    // is dropped.
    const QString entry = ChangeEmailToStandardAddress(address, false);
    if (!entry.trimmed().isEmpty())
        toEdit()->appendAddresses({entry});
}

void MailWriter::setMailto(const QUrl& url)
{
    const Composer::Mailto m = Composer::parseMailto(url);
    // To entries go one by one through setAddressee, so each is standardized and blanks are
    // dropped; Cc and Bcc entries are appended as parsed.
    for (const QString& entry : m.to)
        setAddressee(entry);
    ccEdit()->appendAddresses(m.cc);
    if (!m.bcc.isEmpty()) {
        bccEdit()->appendAddresses(m.bcc);
        slotBCCBtnClicked(true);
        emit sigSetBCCBtnState(true);
    }
    if (!m.subject.isEmpty())
        setSubjectText(m.subject);
    // The body is inserted at the caret as HTML made from the plain text, not set in place of the
    // existing document.
    if (!m.body.isEmpty())
        m_bodyEdit->insertHtml(Composer::plainTextHtml(m.body));
}

void MailWriter::addContacts(const QList<int>& contactIds)
{
    m_recipients->addContacts(contactIds);
}

void MailWriter::addContact(int contactId)
{
    m_recipients->addContact(contactId);
}

void MailWriter::slotShowSelectContactDlg()
{
    // Text still being typed becomes an entry first, so the dialog shows it among the chosen
    // addresses.
    commitRecipients();
    WSelectContactDialog dialog(false, nullptr);
    dialog.setCurrentIndexByAccId(m_addresserTextLabel->property("accountId").toInt());
    if (isMassToSingle()) {
        dialog.setMassToSingle(true);
        dialog.setAddressList(massSingleEdit()->entries(), WSelectContactDialog::ToField);
        if (dialog.exec() == QMessageBox::Ok)
            applySelectedContacts(RecipientBars::MassField, dialog.getSelectContactItems(WSelectContactDialog::ToField));
    } else {
        dialog.setquickContacts(true);
        dialog.setAddressList(toEdit()->entries(), WSelectContactDialog::ToField);
        dialog.setAddressList(ccEdit()->entries(), WSelectContactDialog::CcField);
        dialog.setAddressList(bccEdit()->entries(), WSelectContactDialog::BccField);
        if (dialog.exec() == QMessageBox::Ok) {
            // The loop passes the same number to the dialog and to RecipientBars, so the dialog's
            // To, Cc and Bcc numbers are taken as the bars' field numbers.
            for (int field = 0; field < 3; ++field)
                applySelectedContacts(field, dialog.getSelectContactItems(field));
        }
    }
    (isMassToSingle() ? massSingleEdit() : toEdit())->setFocus();
}

void MailWriter::applySelectedContacts(int field, const QList<QListWidgetItem*>& items)
{
    // A true result opens the Bcc row and tells the toolbar to match.
    if (m_recipients->applySelectedContacts(field, items)) {
        slotBCCBtnClicked(true);
        emit sigSetBCCBtnState(true);
    }
}

void MailWriter::slotCanSendEmail(bool hasText)
{
    m_recipients->slotCanSendEmail(hasText);
}

void MailWriter::slotMassToolbarBtnClicked(bool on)
{
    m_recipients->setMassToSingle(on);
    emit sigSetMassToSingle(on);
}

void MailWriter::commitRecipients()
{
    m_recipients->commit();
}

void MailWriter::setSenderDomain(const QString& address)
{
    m_recipients->setSenderDomain(address);
}

void MailWriter::slotBCCBtnClicked(bool show)
{
    m_recipients->showBcc(show);
}

// ---- sender -----------------------------------------------------------------------------------------

void MailWriter::setAddresserAccount(int accountId)
{
    // -1 is ignored without touching the receipt state.
    if (accountId == -1)
        return;
    MailAccount account;
    // An account that cannot be read, or whose id differs, leaves the current sender; the receipt
    // state is still sent out again below.
    if (AccountMgr::Instance()->Get(accountId, account) && account.id == accountId) {
        applyAccount(account);
        changeSignName();
    }
    emit sigSetReadReceiptState(m_readReceipt);
    slotReadRecToolbarBtnClicked(m_readReceipt);
}

void MailWriter::slotAddresserBtnClicked()
{
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    if (accounts.empty())
        return;
    // A fresh menu is built on each click; each action carries its account's name, id and receipt
    // default for slotActionTriggered to read back.
    auto* menu = new QMenu(this);
    for (const MailAccount& a : accounts) {
        QAction* action = menu->addAction(a.address);
        action->setProperty("name", a.senderName);
        action->setProperty("accountId", a.id);
        action->setProperty("isReqReceipt", a.readReceiptDefault);
        connect(action, &QAction::triggered, this, &MailWriter::slotActionTriggered);
    }
    menu->popup(m_addresserTextLabel->mapToGlobal(QPoint(0, m_addresserTextLabel->height())));
    // The menu deletes itself after closing, and its actions, its children, go with it.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater, Qt::QueuedConnection);
}

void MailWriter::slotActionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // These steps copy applyAccount from the action's properties, then also tell the contacts
    // list, update the receipt state and rebuild the signature for the new sender.
    m_addresserTextLabel->setText(action->text());
    m_addresserTextLabel->setProperty("name", action->property("name"));
    m_addresserTextLabel->setProperty("accountId", action->property("accountId"));
    m_readReceipt = action->property("isReqReceipt").toBool();
    m_addresserTextLabel->setFixedWidth(GetStringWidth(action->text()) + 4);
    setSenderDomain(action->text());
    tellContactsTheSender();
    emit sigSetReadReceiptState(m_readReceipt);
    slotReadRecToolbarBtnClicked(m_readReceipt);
    changeSignName();
}

void MailWriter::slotHideOrShowAddresser()
{
    m_addresserShown = !m_addresserShown;
    // Item 0 is the spacing placed first in setupUi: 8 pixels while the sender row shows, 4 while
    // hidden.
    QLayoutItem* first = m_headerLayout->takeAt(0);
    delete first;
    m_headerLayout->insertSpacing(0, m_addresserShown ? 8 : 4);
    m_addresserLabel->setVisible(m_addresserShown);
    m_addresserTextLabel->setVisible(m_addresserShown);
    m_addresserBtn->setVisible(m_addresserShown);
    if (m_addresserShown)
        m_addresserTextLabel->setFixedWidth(GetStringWidth(m_addresserTextLabel->text()) + 4);
}

void MailWriter::slotReadRecToolbarBtnClicked(bool on)
{
    m_readRecLabel->setVisible(on);
    m_readReceipt = on;
}

// ---- attachments ------------------------------------------------------------------------------------

bool MailWriter::isAttachmentSizeOver(const QStringList& fileNames) const
{
    // The total runs over the files in order and stops at the first that crosses the limit. For
    // example, 8 MB already attached with a 10 MB limit and files of 1 and 2 MB gives 9 MB, then
    // 11 MB, and returns true. A path that does not exist adds a size of 0.
    qint64 total = m_attachmentList->totalSize();
    for (const QString& f : fileNames) {
        total += QFileInfo(f).size();
        if (total > m_maxMailSize)
            return true;
    }
    return false;
}

void MailWriter::slotAddAttachment()
{
    QStringList files = BaseFileDialog::getOpenFileNames(this, tr("Add Attachment"));
    // A cancelled dialog gives an empty list, which passes the size check and adds nothing.
    slotAddAttachmentList(files);
}

void MailWriter::slotAddAttachmentList(QStringList& fileNames)
{
    // The whole batch is refused when it would cross the limit; none of its files are added.
    if (isAttachmentSizeOver(fileNames)) {
        Messagebox::information(tr("tips"), tr("The size of attachments is voer %1,please use other way to upload.")
                                                .arg(GetHumanSize(m_maxMailSize, 1)),
                                QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const int before = m_attachmentList->count();
    // A non-empty result is reported below as a folder that could not be attached; the other files
    // of the batch stay added.
    const QString folder = m_attachmentList->addFiles(fileNames);
    // The first file named gives an empty subject its name.
    if (m_attachmentList->count() > before && subjectText().isEmpty())
        setSubjectText(QFileInfo(m_attachmentList->item(before)->data(AttachmentEdit::PathRole).toString()).completeBaseName());
    updateAttachmentStrip();
    if (!folder.isEmpty()) {
        Messagebox::information(tr("tips"), tr("%1 is folder,can't as enclosure.").arg(folder), QMessageBox::Ok,
                                QMessageBox::Ok);
    }
}

void MailWriter::slotRemoveSelectedAttachments()
{
    m_attachmentList->slotDelete();
}

void MailWriter::updateAttachmentStrip()
{
    m_attachmentList->adjustHeight();
}

// ---- changes and drafts --------------------------------------------------------------------------

void MailWriter::setModify(bool modified)
{
    // All four parts and the subject flag are set together, since isModify reads them together
    // while no record exists.
    m_bodyEdit->setModify(modified);
    m_attachmentList->setModify(modified);
    m_recipients->setModify(modified);
    m_subjectEdit->setModify(modified);
    m_subjectModified = modified;
}

bool MailWriter::isModify() const
{
    // Without a record there is no saved snapshot to compare, so only the parts' change flags
    // count.
    if (m_mailId == -1) {
        return m_bodyEdit->isModify() || m_attachmentList->isModify() || m_recipients->isModify() || m_subjectModified;
    }
    // Senders are compared in standard form, so a different spelling of the same address is not a
    // change.
    if (ChangeEmailToStandardAddress(m_savedSender, true) != ChangeEmailToStandardAddress(m_addresserTextLabel->text(), true))
        return true;
    if (m_recipients->to() != m_savedTo)
        return true;
    if (subjectText() != m_savedSubject)
        return true;
    if (m_recipients->cc() != m_savedCc)
        return true;
    if (m_recipients->bcc() != m_savedBcc)
        return true;
    // The body counts only when its text differs and its editor also reports an edit.
    if (m_bodyEdit->getContent().trimmed() != m_savedBody.trimmed() && m_bodyEdit->isModify())
        return true;
    // Switching to one copy per recipient (or back) changes the draft even where the list is the same.
    if (m_savedMassToSingle != isMassToSingle())
        return true;
    if (attachmentPaths() != m_savedAttachments)
        return true;
    // A reply, forward or mail edited again that nobody touched is made again from its source at any
    // time: closing it loses nothing and asks nothing, and the auto-save leaves Drafts alone.
    return m_attachmentList->isModify();
}

void MailWriter::initAutoSave()
{
    if (m_autoSaveTimer->isActive())
        m_autoSaveTimer->stop();
    if (SettingsReaders::autoSaveDraft())
        m_autoSaveTimer->start(SettingsReaders::autoSaveMinutes() * 60000);
    // Starting the timer clears the change flags, so what the composer was loaded with is not a
    // change to save.
    setModify(false);
}

void MailWriter::stopAutoSave()
{
    if (m_autoSaveTimer->isActive())
        m_autoSaveTimer->stop();
}

void MailWriter::slotAddSaveMail()
{
    saveAndTell(true);
}

void MailWriter::slotAutoSave()
{
    saveAndTell(false);
}

void MailWriter::saveAndTell(bool asked)
{
    // A failure is said in the title bar, where an auto-save would otherwise fail unseen.
    QString why;
    if (!saveDraft(&why, asked)) {
        // A long reason (the store's folder, its free space) is cut to the title's room; the whole of it is
        // the tool tip's, and the box's when the window is closed or the mail sent.
        if (auto* window = qobject_cast<MailWriterWindow*>(writerWindow())) {
            const QString text = tr("The draft was not saved: %1").arg(why);
            // The same text goes to the title and its tool tip; the window cuts the title to its
            // room.
            window->setTitleNotice(text, text);
        }
    }
}

bool MailWriter::saveDraft(QString* why, bool asked)
{
    // Typed recipients are committed first so that isModify and fields() see them.
    commitRecipients();
    // Asked by the person, a mail made from another is kept as it stands; otherwise only a change is.
    const bool keep = isModify()
        || (asked && ((m_mode >= WriterReply && m_mode <= WriterEditAgain) || !recordExists(m_mailId)));
    const int idBefore = m_mailId;
    // mailId() creates the record if none exists, so a record is made here even when nothing is
    // then saved.
    m_mailId = mailId();
    if (idBefore != m_mailId)
        LOG_ERROR(0, "slotAddSaveMail oldmailid: %d, mailid: %d", idBefore, m_mailId);
    // The new record (or the one the person asked to keep) receives everything.
    if (keep && (idBefore != m_mailId || !isModify()))
        setModify(true);
    if (isModify()) {
        const Composer::Fields f = fields();
        // The engine builds the draft with its attachments: a file gone from disk stops the save.
        for (const auto& a : f.attachments) {
            // The files are checked before anything in the engine changes, so a missing file
            // leaves the stored draft as it was.
            if (!QFileInfo(a.first).isFile()) {
                if (why)
                    *why = tr("%1 is no exists").arg(a.first);
                LOG_ERROR(0, "draft not saved: attachment %s is missing", qPrintable(a.first));
                return false;
            }
        }
        IMailSender* mailSender = Singleton<IMailSender>::instance();
        // The record's attachments are cleared so the engine attaches exactly the files of this
        // record.
        mailSender->deleteAllAttachment(mailId());
        MAIL_INFO record = Composer::toMailInfo(f, false, QDateTime::currentDateTime());
        const int id0 = mailId();
        record.mailId = id0;
        QString refused;
        if (!mailSender->saveDraft(record, &refused, &m_picturesTold)) {
            // The flags stay set, so closing still asks. The engine says why (the account gone, the store
            // refusing it); a reason it does not give is not guessed.
            if (why)
                *why = refused.isEmpty() ? tr("the mail engine did not take it") : refused;
            return false;
        }
        // The engine may give the draft another id; the composer takes that id from here on.
        if (record.mailId != id0)
            LOG_ERROR(0, "slotAddSaveMail after saveDraft, oldmailid: %d, mailid: %d", id0, record.mailId);
        m_mailId = record.mailId;
        // The snapshot now equals what was stored, so isModify compares later edits against the
        // saved draft.
        m_savedSender = f.senderAddress;
        m_savedTo = f.to;
        m_savedCc = f.cc;
        m_savedBcc = f.bcc;
        m_savedSubject = f.subject;
        m_savedBody = f.body;
        m_savedMassToSingle = f.massToSingle;
        m_savedAttachments.clear();
        for (const auto& a : f.attachments)
            m_savedAttachments << a.first;
    }
    // The body flag, the window's mode and the title notice are updated even when nothing needed
    // saving.
    m_bodyEdit->setModify(false);
    if (auto* window = qobject_cast<MailWriterWindow*>(writerWindow())) {
        window->setMailId(mailId());
        window->setMode(WriterOpenDraft);
        window->setTitleNotice(tr("at %1 save draft").arg(QTime::currentTime().toString()));
    }
    setModify(false);
    // From now on the composer is a draft: mailId() creates no reply or forward record, and a
    // later save on request only keeps a change or a missing record.
    m_mode = WriterOpenDraft;
    return true;
}

QWidget* MailWriter::writerWindow() const
{
    // A composer that is its own top-level window has no writer window to tell.
    return window() != this ? window() : nullptr;
}

// ---- sending ----------------------------------------------------------------------------------------

bool MailWriter::checkAddresses(AddressBar* field, QStringList& out)
{
    const QStringList entries = field->entries();
    // The entries are appended before the check, so the caller's list holds them even when one is
    // refused.
    out << entries;
    const int invalid = Composer::firstInvalidEntry(entries);
    if (invalid >= 0) {
        // The box names the entry, so the person finds it among many; a very long one is cut.
        QString entry = entries.at(invalid).trimmed();
        // For example, a 200-character entry shows its first 119 characters and an ellipsis, 120
        // in all.
        if (entry.size() > kRefusedEntryShown)
            entry = entry.left(kRefusedEntryShown - 1) + QChar(0x2026);
        Messagebox::information(tr("tips"), tr("The mail address %1 is not valid.").arg(entry),
                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        // Ok and Cancel both stop the send; the answer only closes the box.
        return false;
    }
    return true;
}

bool MailWriter::checkAttachmentFiles(int mailId)
{
    // The engine's attachments for the record are cleared before the files are checked.
    Singleton<IMailSender>::instance()->deleteAllAttachment(mailId);
    for (const QString& path : attachmentPaths()) {
        QFile file(path);
        if (file.exists()) {
            // A file that cannot be opened now would fail the hand-over later.
            if (!file.open(QIODevice::ReadOnly)) {
                Messagebox::information(tr("tips"), tr("%1 has opened,please close it make sure send mail success!").arg(path),
                                        QMessageBox::Ok, QMessageBox::Ok);
                return false;
            }
            file.close();
        } else if (Messagebox::information(tr("tips"), tr("%1 is no exists,would you continue to send Email?").arg(path),
                                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                   != QMessageBox::Ok) {
            // Ok on a missing file goes on with the next one, and the send continues without it.
            return false;
        }
    }
    return true;
}

void MailWriter::slotSendLetter()
{
    // A recipient still being typed (Ctrl+Return, the Send button) counts like a finished chip.
    commitRecipients();
    if (!m_recipients->hasRecipients()) {
        Messagebox::critical(tr("tips"), tr("The email address is Empty"), QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Ok);
        return;
    }
    LOG_INFO(0, "start slotSendLetter.");
    // The record must exist before the checks, since checkAttachmentFiles and the sensitive-word
    // step work on its id.
    m_mailId = mailId();
    QStringList to;
    QStringList cc;
    QStringList bcc;
    if (isMassToSingle()) {
        // In one-copy-per-recipient mode only the mass bar is checked, into the To list; Cc and
        // Bcc stay empty.
        if (!checkAddresses(massSingleEdit(), to))
            return;
    } else if (!checkAddresses(toEdit(), to) || !checkAddresses(ccEdit(), cc) || !checkAddresses(bccEdit(), bcc)) {
        return;
    }
    const QString subject = subjectText();
    if (!checkAttachmentFiles(mailId()))
        return;
    const QString body = m_bodyEdit->getContent();
    const QString text = Html2Text(body);
    // The attachment question comes only when the text or subject mentions an attachment, with the
    // translated word Enclosure among those looked for, and the strip is empty.
    if (Composer::mentionsAttachment(text, subject, tr("Enclosure")) && m_attachmentList->count() == 0
        && Messagebox::information(tr("tips"),
                                   tr("Your mail mentioned in the attachment,\n but you didn't add attachments. \n Would you continue to send ? "),
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
            != QMessageBox::Ok) {
        return;
    }
    if (subject.isEmpty()
        && Messagebox::information(tr("tips"), tr("Subject is empty,would you continue to send ? "),
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
            != QMessageBox::Ok) {
        return;
    }
    // The user's sensitive words: masked on request, and the user looks at the mail once more.
    QStringList names;
    for (int i = 0; i < m_attachmentList->count(); ++i)
        names << m_attachmentList->item(i)->data(AttachmentEdit::NameRole).toString();
    QString password;
    // The attachment names are checked as one text, one name per line.
    if (!checkSensitiveWords(subject, names.join(QLatin1Char('\n')), password))
        return;
    Composer::Fields f = fields();
    // The checked lists replace the bars' own, so in mass mode the mass entries are sent as To.
    f.to = to;
    f.cc = cc;
    f.bcc = bcc;
    f.body = body;
    IMailSender* mailSender = Singleton<IMailSender>::instance();
    mailSender->deleteAllAttachment(mailId());
    f.mailId = mailId();
    MAIL_INFO record = Composer::toMailInfo(f, true, QDateTime::currentDateTime());
    // The engine estimates the whole mail's size from the record; over the limit the person is
    // asked, and Cancel stops the send.
    const qint64 size = qint64(mailSender->preCalcMailSize(record));
    if (size > m_maxMailSize
        && Messagebox::question(tr("tips"), tr("The mail is voer %1,would you send continue?").arg(GetHumanSize(m_maxMailSize, 1)),
                                QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok) {
        return;
    }
    const int id = record.mailId;
    LOG_INFO(0, "before IMailSender::instance()->send: %d", id);
    QString refused;
    const bool sent = mailSender->send(record, &refused);
    LOG_INFO(0, "after IMailSender::instance()->send: %d", id);
    if (!sent) {
        // Refused (its account gone, a file unreadable, the store refusing it): the window stays open with
        // the mail, which is also kept as a draft where the store takes it. The box says why and which of
        // the two is true; the window's title stays the mail's.
        setModify(true);
        QString why;
        const bool kept = saveDraft(&why);
        const QString first = refused.isEmpty() ? tr("send mail failed, please contact supporter.")
                                                : tr("The mail was not sent: %1.").arg(refused);
        const QString where = kept ? tr("The mail is kept in Drafts.")
                                   : tr("It could not be kept in Drafts either: %1. It is only in this window.").arg(why);
        // One reason for both (the store refusing it) is said once.
        const QString text = !kept && why == refused
            ? tr("The mail was neither sent nor kept in Drafts: %1. It is only in this window.").arg(refused)
            : first + QLatin1Char('\n') + where;
        Messagebox::critical(tr("tips"), text, QMessageBox::Ok);
        return;
    }
    // The window closes only after a successful send.
    m_mailId = record.mailId;   // the queued mail; the composer's blank record is gone
    emit sigClose();
}

// ---- sensitive words ------------------------------------------------------------------------------

bool MailWriter::checkSensitiveWords(const QString& subject, const QString& attachmentText, QString& password)
{
    // The step works on the body, the subject field and the attachment strip, so masking can
    // change what is sent.
    SensitiveWordStep step(m_bodyEdit, m_subjectEdit, m_attachmentList);
    step.setWords(SettingsReaders::sensitiveWords());
    // The engine sends no encrypted mail: the question offers masking only, and no password is chosen.
    password.clear();
    // The callback gives the record id only when the step asks for it.
    return step.run(subject, attachmentText, [this]() { return mailId(); });
}

// ---- events ------------------------------------------------------------------------------------------

bool MailWriter::eventFilter(QObject* watched, QEvent* event)
{
    // The address book ranks the composing account's contacts first while this composer is active.
    if (event->type() == QEvent::WindowActivate)
        tellContactsTheSender();
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // Drags carrying URLs are accepted on the sender label, the body view and the subject;
        // only the drop itself adds the files, and the event is consumed so the view does not load
        // them.
        if (drop->mimeData() && drop->mimeData()->hasUrls()) {
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop) {
                QStringList files = Composer::copiedFiles(drop->mimeData());
                slotAddAttachmentList(files);
            }
            return true;
        }
    }
    // Files copied in a file manager and pasted into the text become attachments, as on the window
    // and the other fields; the text does not get their "file://" names.
    if (watched == m_bodyEdit->getWebView() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        QStringList files = Composer::copiedFiles(QApplication::clipboard()->mimeData());
        // With no files on the clipboard the key goes on to the view, which pastes text as usual.
        if (!files.isEmpty()) {
            slotAddAttachmentList(files);
            return true;
        }
    }
    // Tab from the subject always goes on to the text of the mail.
    if (watched == m_subjectEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        m_bodyEdit->getWebView()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_addresserTextLabel) {
        // A press and a release on the sender label, with nothing in between, open the sender menu.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_addresserPressed = true;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && m_addresserPressed) {
            m_addresserPressed = false;
            slotAddresserBtnClicked();
            return true;
        }
        // Any other event reaching the label between the press and the release clears the flag, so
        // the release alone then opens nothing.
        m_addresserPressed = false;
    }
    return QssWidget::eventFilter(watched, event);
}
