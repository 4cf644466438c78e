#include "QWebViewEdit.h"

#include "MailContentNetwork.h"
#include "MailWebSettings.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

QWebViewEdit::QWebViewEdit(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QWebViewEdit"));
    m_view = new QWebView(this);
    m_view->setObjectName(QStringLiteral("m_webView"));
    // Focusing the editor focuses its page, where the keys are typed.
    setFocusProxy(m_view);
    m_view->installEventFilter(this);
    // Quoted and pasted mail is as hostile here as in the reader: the same guard, before any load.
    m_network = MailWebSettings::guardPage(m_view->page(), false);
    m_view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(m_view->page(), &QWebPage::contentsChanged, this, [this]() {
        if (m_loading)
            return;
        servePastedPictures();
        m_modified = true;
        emit sigContentChanged();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    load(QString());
    slotSetScroll();
}

bool QWebViewEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The web view types the text of a key it has no editing command for, and Escape's text is the
    // control character ESC: it would land in the mail unseen and make an untouched mail "changed".
    if (watched == m_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    // A signature is a field of a form: Tab and Shift+Tab go to the next and the previous control, as
    // from any other field, where the page would take them as typing (a tab in the text).
    if (m_signMode && watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            // QWidget's own step through the window's chain (the view's would first walk the page).
            focusNextPrevChild(forward);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QWebViewEdit::load(const QString& html)
{
    m_loading = true;
    // The view decodes data: pictures itself, unbounded: they are given to the network's own scheme, and
    // turned back when the HTML leaves (getContent).
    m_view->setHtml(MailContentNetwork::withDataPicturesBounded(html.isEmpty() ? QStringLiteral("<html><body></body></html>")
                                                                               : html));
    m_view->page()->setContentEditable(true);
    m_loading = false;
}

void QWebViewEdit::servePastedPictures()
{
    // A paste or a drop from another program may bring data: pictures, which the page's policy keeps from
    // loading: given to the network instead, they show, bounded. getContent turns them back.
    const QWebElementCollection pictures = m_view->page()->mainFrame()->findAllElements(QStringLiteral("img[src]"));
    for (QWebElement picture : pictures) {
        const QString address = picture.attribute(QStringLiteral("src"));
        const QString served = MailContentNetwork::withDataPictureServed(address);
        if (served != address)
            picture.setAttribute(QStringLiteral("src"), served);
    }
}

QVariant QWebViewEdit::runEditingScript(const QString& script)
{
    // The page's own scripts stay off: scripting is on only while this call runs.
    QWebSettings* settings = m_view->settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    const QVariant result = m_view->page()->mainFrame()->evaluateJavaScript(script);
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    return result;
}

void QWebViewEdit::setContent(const QString& html)
{
    load(html);
    m_modified = false;
}

void QWebViewEdit::setHtml(const QString& html)
{
    load(html);
    m_modified = true;
    emit sigContentChanged();
}

QString QWebViewEdit::getContent() const
{
    QWebFrame* frame = m_view->page()->mainFrame();
    const bool hasText = !frame->toPlainText().trimmed().isEmpty();
    const bool hasPicture = !frame->findFirstElement(QStringLiteral("img")).isNull();
    if (!hasText && !hasPicture)
        return QString();
    // As it would be without the bound, pictures pasted from a mail view included.
    return MailContentNetwork::withDataPicturesRestored(frame->toHtml());
}

QString QWebViewEdit::getPlainText() const
{
    return m_view->page()->mainFrame()->toPlainText();
}

void QWebViewEdit::insertHtml(const QString& html)
{
    const QString served = MailContentNetwork::withDataPicturesServed(html);
    const QString quoted = QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{served}).toJson(QJsonDocument::Compact));
    // quoted is a one-element JSON array: a safe JavaScript literal of the text.
    runEditingScript(QStringLiteral(
                         "(function(h){var b=document.body;if(!b)return;var s=window.getSelection();"
                         "var inside=s.rangeCount>0&&b.contains(s.getRangeAt(0).commonAncestorContainer);"
                         "if(!inside){var r=document.createRange();r.selectNodeContents(b);r.collapse(false);"
                         "s.removeAllRanges();s.addRange(r);}"
                         "document.execCommand('insertHTML',false,h);})(%1[0]);")
                         .arg(quoted));
}

bool QWebViewEdit::findText(const QString& text, QWebPage::FindFlags flags)
{
    return m_view->page()->findText(text, flags);
}

void QWebViewEdit::setSignEdit()
{
    m_signMode = true;
    setMinimumHeight(80);
}

void QWebViewEdit::setSignHtml()
{
    setContent(QString());
}

void QWebViewEdit::clear()
{
    setContent(QString());
}

void QWebViewEdit::setDefaultFont(const QString& family, int pointSize, const QColor& colour)
{
    m_fontFamily = family;
    m_fontSize = pointSize > 0 ? pointSize : 10;
    m_fontColour = colour.isValid() ? colour : QColor(0, 0, 0);
}

void QWebViewEdit::slotSetScroll()
{
    QWebFrame* frame = m_view->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAsNeeded);
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
}

void QWebViewEdit::slotSetDefaultFont()
{
    QWebElement body = m_view->page()->mainFrame()->findFirstElement(QStringLiteral("body"));
    if (body.isNull())
        return;
    const bool wasLoading = m_loading;
    m_loading = true; // the default look is no edit of the user's
    if (!m_fontFamily.isEmpty())
        body.setStyleProperty(QStringLiteral("font-family"), m_fontFamily);
    body.setStyleProperty(QStringLiteral("font-size"), QStringLiteral("%1pt").arg(m_fontSize));
    body.setStyleProperty(QStringLiteral("color"), m_fontColour.name());
    body.setStyleProperty(QStringLiteral("word-wrap"), QStringLiteral("break-word"));
    m_loading = wasLoading;
}
