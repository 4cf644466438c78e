/*
 * A web view showing a mail's header fields as HTML built by MailHeaderHtml, with two buttons laid
 * over it that switch between a full and a compact layout. setMailID loads the fields and builds
 * the full HTML, then emits the visible button's clicked signal so the reading pane does the
 * switch. Both layouts depend on the view width, so resizeEvent rebuilds the current one. Clicks
 * on address chips ask for contact cards, the context menu writes to or copies an entry, and
 * copies carry an address-list format besides HTML and text.
 */
#include "MailHeader.h"

#include "SafeMailPage.h"
#include "marrow/AccountMgr.h"
#include "marrow/SettingsReaders.h"
#include "marrow/IMail.h"
#include "tessel/Singleton.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QWebElement>
#include <QWebFrame>
#include <QWebHitTestResult>

namespace {

// The two styles differ only in the arrow image: up for hiding, down for showing.
const char* const kHideButtonStyle =
    "QPushButton {    border: none;    background-color: #f2f3f7;    background-image: url(\":/rs/mainframe/icon_up.png\");"
    "    background-repeat: no-repeat;    background-position: right;    text-align: left;    min-height: 22px;"
    "    max-height: 22px;}";
const char* const kShowButtonStyle =
    "QPushButton {    border: none;    background-color: #f2f3f7;    background-image: url(\":/rs/mainframe/icon_down.png\");"
    "    background-repeat: no-repeat;    background-position: right;    text-align: left;    min-height: 22px;"
    "    max-height: 22px;}";

// Clipboard format for the address entries in a copied selection, filled by
// MailHeaderHtml::encodeAddressList.
const char* const kAddressListMime = "application/x-addressList";

} // namespace

MailHeader::MailHeader(QWidget* parent)
    : QWebView(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setObjectName(QStringLiteral("m_mailHeader"));
    // Header values come from the mail: the same shield as the body, and never any script.
    setPage(new SafeMailPage(false, this));
    // Links are delegated, so a click on a chip never navigates the page; mousePressEvent handles
    // it.
    page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // Right clicks reach contextMenuEvent below.
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // No scroll bars: the header's height is fitted to its content instead.
    page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);

    m_hideButton = new QPushButton(tr("Hide Infomation"), this);
    m_hideButton->setStyleSheet(QLatin1String(kHideButtonStyle));
    m_hideButton->hide();
    m_showButton = new QPushButton(tr("Show Infomation"), this);
    m_showButton->setStyleSheet(QLatin1String(kShowButtonStyle));
    // Room for the longer of the two translated texts in the font the buttons draw with (their style
    // sheets applied), and the arrow beside it.
    m_hideButton->ensurePolished();
    m_showButton->ensurePolished();
    const int text = std::max(m_showButton->fontMetrics().horizontalAdvance(m_showButton->text()),
                              m_hideButton->fontMetrics().horizontalAdvance(m_hideButton->text()));
    // Both buttons get the same width, so they line up when swapped: texts of 90 and 100 pixels
    // give 130 for each.
    m_hideButton->setFixedWidth(text + 30);
    m_showButton->setFixedWidth(text + 30);
    // The view starts compact, with only the show button visible.
    m_showButton->show();
}

MailHeader::~MailHeader() = default;

MailHeaderHtml::Fields MailHeader::fieldsOf(int mailId)
{
    IMail* mail = Singleton<IMail>::instance();
    MailHeaderHtml::Fields f;
    f.sender = mail->Sender(mailId);
    f.to = mail->Recipients(mailId);
    f.cc = mail->CCRecipients(mailId);
    f.bcc = mail->BccRecipients(mailId);
    f.time = mail->Time(mailId);
    f.size = mail->Size(mailId);
    return f;
}

bool MailHeader::isOperatorAccount(const QString& accountAddress, const QString& operatorDomain)
{
    return !operatorDomain.isEmpty() && accountAddress.indexOf(operatorDomain) > 0;
}

MailHeaderHtml::Layout MailHeader::layout() const
{
    MailHeaderHtml::Layout l;
    l.viewWidth = width();
    // The button as it is laid out with its translated text, the chips as the page draws them.
    l.buttonWidth = qMax(m_showButton->width(), m_showButton->sizeHint().width());
    l.font = MailHeaderHtml::pageFont();
    return l;
}

void MailHeader::setMailID(int mailId)
{
    // Set before anything else: resizeEvent renders nothing while the id is -1.
    m_mailID = mailId;
    m_fields = fieldsOf(mailId);
    m_fullHtml = MailHeaderHtml::fullHtml(m_fields, layout());

    // -1 means no account; then nothing is offered to the address book.
    const int accountId = Singleton<IMail>::instance()->toAccountID(mailId);
    if (accountId != -1) {
        const QString domain = SettingsReaders::operatorMailDomain();
        if (isOperatorAccount(AccountMgr::Instance()->GetAccountName(accountId), domain))
            emit senderForAddressBook(m_fields.sender, accountId);
    }
    // Gathered from the fields just replaced, so the list belongs to this mail.
    m_recipients = MailHeaderHtml::allRecipients(m_fields);

    // The reading pane turns these clicks (queued) into the mode switch, keeping its scroll position.
    if (!m_showButton->isHidden())
        emit m_hideButton->clicked(false);
    else
        emit m_showButton->clicked(false);
}

void MailHeader::buildFullHtml()
{
    m_fullHtml = MailHeaderHtml::fullHtml(m_fields, layout());
}

void MailHeader::buildCompactHtml()
{
    m_compactHtml = MailHeaderHtml::compactHtml(m_fields, layout());
}

void MailHeader::showDetails()
{
    setHtml(m_fullHtml);
    m_showButton->hide();
    m_hideButton->show();
    m_detailsShown = true;
    // The height is fixed to 70 before the content height is read, and then to that height, but
    // never below the hide button plus 2 pixels.
    setFixedHeight(70);
    const int content = page()->mainFrame()->contentsSize().height();
    setFixedHeight(qMax(m_hideButton->height() + 2, content));
}

void MailHeader::hideDetails()
{
    // The compact HTML is rebuilt on each call, so it always matches the current width.
    buildCompactHtml();
    setHtml(m_compactHtml);
    m_showButton->show();
    m_hideButton->hide();
    m_detailsShown = false;
    // With the 22-pixel buttons of the style sheets this gives 32 pixels.
    setFixedHeight(m_showButton->height() + 10);
}

QString MailHeader::plainText() const
{
    return page()->mainFrame()->toPlainText();
}

void MailHeader::resizeEvent(QResizeEvent* event)
{
    QWebView::resizeEvent(event);
    // Both buttons sit at the top, 28 pixels in from the right edge, whatever the width.
    m_hideButton->move(width() - m_hideButton->width() - 28, 0);
    m_showButton->move(width() - m_showButton->width() - 28, 0);
    if (m_mailID == -1)
        return;
    // The chips are elided to the new width; the height stays.
    if (m_detailsShown) {
        buildFullHtml();
        setHtml(m_fullHtml);
        m_showButton->hide();
        m_hideButton->show();
    } else {
        buildCompactHtml();
        setHtml(m_compactHtml);
        m_showButton->show();
        m_hideButton->hide();
    }
}

QString MailHeader::chipTargetAt(const QPoint& pos) const
{
    const QWebHitTestResult hit = page()->mainFrame()->hitTestContent(pos);
    // The raw attribute, entities decoded by WebKit; the chip's target is not a real URL.
    return hit.linkElement().attribute(QStringLiteral("href"));
}

void MailHeader::mousePressEvent(QMouseEvent* event)
{
    QWebView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Only a left click on a chip whose target parses to an address opens a contact card.
    const MailHeaderHtml::ChipTarget chip = MailHeaderHtml::parseChipTarget(chipTargetAt(event->pos()));
    if (chip.address.isEmpty())
        return;
    m_lastContact = chip.address;
    emit contactCardRequested(m_accountAddress, chip.address, chip.name, m_accountId);
}

void MailHeader::mouseMoveEvent(QMouseEvent* event)
{
    QWebView::mouseMoveEvent(event);
}

void MailHeader::wheelEvent(QWheelEvent* event)
{
    // The reading pane scrolls as one page.
    event->ignore();
}

void MailHeader::keyPressEvent(QKeyEvent* event)
{
    // Copy is taken over so that keyboard copies carry the address list too.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QWebView::keyPressEvent(event);
}

bool MailHeader::focusNextPrevChild(bool next)
{
    // QWebView's own handling is bypassed, so Tab moves between widgets.
    return QWidget::focusNextPrevChild(next);
}

void MailHeader::contextMenuEvent(QContextMenuEvent* event)
{
    const QString target = chipTargetAt(event->pos());
    const QString selection = selectedText();
    // With neither a chip under the pointer nor a selection, no menu opens.
    if (target.isEmpty() && selection.isEmpty())
        return;
    const QString entry = MailHeaderHtml::parseChipTarget(target).entry();
    QMenu menu;
    if (!target.isEmpty())
        connect(menu.addAction(tr("write mail")), &QAction::triggered, this,
                [this, entry] { emit writeMailRequested(entry); });
    // A selection is copied first; without one the chip's entry goes to the clipboard as plain
    // text.
    connect(menu.addAction(tr("copy")), &QAction::triggered, this, [this, selection, entry] {
        if (!selection.isEmpty())
            copySelection();
        else
            QApplication::clipboard()->setText(entry);
    });
    menu.exec(event->globalPos());
}

void MailHeader::copySelection()
{
    const QString html = selectedHtml();
    // With no HTML in the selection only plain text is copied.
    if (html.isEmpty()) {
        QApplication::clipboard()->setText(selectedText());
        return;
    }
    // The clipboard takes ownership of this object once it is passed to setMimeData.
    auto* data = new QMimeData;
    const QStringList entries = MailHeaderHtml::entriesInHtml(html);
    // The address list is added only when the selected HTML contains entries.
    if (!entries.isEmpty())
        data->setData(QLatin1String(kAddressListMime), MailHeaderHtml::encodeAddressList(entries));
    data->setHtml(html);
    data->setText(selectedText());
    QApplication::clipboard()->setMimeData(data);
}
