#include "SafeMailPage.h"

#include "LinkTarget.h"
#include "MailContentNetwork.h"
#include "MailWebSettings.h"
#include "tessel/Log.h"

#include <QApplication>
#include <QFont>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>

namespace {

// Mail that names no font reads in the interface's own sans font, not WebKit's serif default.
void applyInterfaceFont(QWebSettings* s)
{
    const QString family = QApplication::font().family();
    s->setFontFamily(QWebSettings::StandardFont, family);
    s->setFontFamily(QWebSettings::SansSerifFont, family);
}

// One spelling of a link target, whether it came from the page's markup or from WebKit's request.
QString linkKey(const QUrl& url)
{
    QUrl u = url.adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment);
    if (u.path().isEmpty())
        u.setPath(QStringLiteral("/"));
    return u.toString(QUrl::FullyEncoded);
}

bool isBlankDocument(const QUrl& url)
{
    return url.isEmpty() || url.toString() == QLatin1String("about:blank");
}

} // namespace

SafeMailPage::LinkAction SafeMailPage::linkAction(const QUrl& url)
{
    if (!url.isValid())
        return LinkAction::Ignore;
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return LinkAction::OpenInBrowser;
    if (scheme == QLatin1String("mailto"))
        return LinkAction::Compose;
    return LinkAction::Ignore;
}

SafeMailPage::SafeMailPage(bool javascriptEnabled, QObject* parent)
    : QWebPage(parent)
{
    // Two mails with the same Content-ID never show each other's pictures: the shared guard leaves
    // WebKit no memory cache, so every load asks this page's network again.
    m_network = MailWebSettings::guardPage(this, javascriptEnabled);
    applyInterfaceFont(settings());
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(this, &QWebPage::frameCreated, this, &SafeMailPage::guardFrame);
    guardFrame(mainFrame());
    connect(this, &QWebPage::loadFinished, this, &SafeMailPage::inspectLinks);
}

SafeMailPage::~SafeMailPage()
{
    disconnect(this, nullptr, this, nullptr);
}

void SafeMailPage::inspectLinks()
{
    m_misleadingLinks.clear();
    QWebFrame* frame = mainFrame();
    for (QWebElement base : frame->findAllElements(QStringLiteral("base")))
        base.removeFromDocument();
    for (const QWebElement& link : frame->findAllElements(QStringLiteral("a[href]"))) {
        const QUrl target = frame->baseUrl().resolved(QUrl(link.attribute(QStringLiteral("href")).trimmed()));
        const QString text = link.toPlainText().trimmed();
        if (linkAction(target) == LinkAction::OpenInBrowser && LinkTarget::isMisleading(text, target))
            m_misleadingLinks.insert(linkKey(target), text);
    }
}

QStringList SafeMailPage::pictureUrlsInCss(const QString& css)
{
    // A picture property's value up to the end of its declaration, then each url() inside it.
    static const QRegularExpression declaration(
        QStringLiteral("(?:^|[;{\\s])(?:background(?:-image)?|list-style(?:-image)?|border-image(?:-source)?|content)\\s*:([^;}]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression url(QStringLiteral("url\\(\\s*(['\"]?)([^'\")]*)\\1\\s*\\)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QRegularExpressionMatchIterator d = declaration.globalMatch(css);
    while (d.hasNext()) {
        const QString value = d.next().captured(1);
        QRegularExpressionMatchIterator u = url.globalMatch(value);
        while (u.hasNext()) {
            const QString target = u.next().captured(2).trimmed();
            if (!target.isEmpty())
                out << target;
        }
    }
    return out;
}

QSet<QUrl> SafeMailPage::remotePictures() const
{
    QWebFrame* frame = mainFrame();
    const QUrl base = frame->baseUrl();
    QSet<QUrl> out;
    auto add = [&](const QString& text) {
        const QUrl url = base.resolved(QUrl(text.trimmed()));
        if (MailContentNetwork::isRemote(url))
            out.insert(url.adjusted(QUrl::RemoveFragment));
    };
    for (const QWebElement& e : frame->findAllElements(QStringLiteral("img[src], input[src]")))
        add(e.attribute(QStringLiteral("src")));
    for (const QWebElement& e : frame->findAllElements(QStringLiteral("img[srcset]"))) {
        for (const QString& candidate : e.attribute(QStringLiteral("srcset")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            add(candidate.trimmed().section(QLatin1Char(' '), 0, 0));
    }
    for (const QWebElement& e : frame->findAllElements(QStringLiteral("[background]")))
        add(e.attribute(QStringLiteral("background")));
    for (const QWebElement& e : frame->findAllElements(QStringLiteral("[style]"))) {
        for (const QString& target : pictureUrlsInCss(QLatin1Char(';') + e.attribute(QStringLiteral("style"))))
            add(target);
    }
    for (const QWebElement& e : frame->findAllElements(QStringLiteral("style"))) {
        for (const QString& target : pictureUrlsInCss(e.toPlainText()))
            add(target);
    }
    return out;
}

void SafeMailPage::guardFrame(QWebFrame* frame)
{
    // Runs each time a frame gets a fresh script environment, before any of the mail's script.
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, [this, frame] {
        if (!settings()->testAttribute(QWebSettings::JavascriptEnabled))
            return;
        frame->evaluateJavaScript(QStringLiteral(
            "(function(){var names=['WebSocket','MozWebSocket','RTCPeerConnection','webkitRTCPeerConnection'];"
            "for(var i=0;i<names.length;++i){try{Object.defineProperty(window,names[i],"
            "{value:undefined,writable:false,configurable:false});}catch(e){}}})();"));
    });
}

void SafeMailPage::setJavascriptEnabled(bool enabled)
{
    settings()->setAttribute(QWebSettings::JavascriptEnabled, enabled);
}

bool SafeMailPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                           NavigationType type)
{
    const QUrl url = request.url();
    if (type == NavigationTypeLinkClicked) {
        // Only a user's click gets here (with script off nothing else can click); the page itself
        // never goes anywhere, the owner decides what to open.
        switch (linkAction(url)) {
        case LinkAction::OpenInBrowser:
            if (m_misleadingLinks.contains(linkKey(url)))
                emit misleadingLinkClicked(url, m_misleadingLinks.value(linkKey(url)));
            else
                emit externalLinkClicked(url);
            break;
        case LinkAction::Compose:
            emit mailtoClicked(url);
            break;
        case LinkAction::Ignore:
            // An in-page anchor ("#part2") scrolls without a load; everything else goes nowhere.
            if (frame && url.hasFragment()) {
                const QUrl target = url.adjusted(QUrl::RemoveFragment);
                if (isBlankDocument(target) || target == frame->url().adjusted(QUrl::RemoveFragment))
                    return true;
            }
            emit navigationRefused(url, int(type));
            break;
        }
        return false;
    }

    // The owner loads content with setHtml()/setContent() and an empty base URL, which WebKit admits
    // without asking. Whatever asks here comes from the mail itself: a form, a meta refresh, a frame.
    // A sub-frame may show one of the mail's own parts or stay empty; nothing else loads.
    const bool subFrame = frame && frame != mainFrame();
    if (subFrame && type == NavigationTypeOther
        && (isBlankDocument(url) || url.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) == 0))
        return true;

    LOG_DEBUG(0, "SafeMailPage: refused navigation of type %d to a %s: address", int(type),
              url.scheme().toUtf8().constData());
    emit navigationRefused(url, int(type));
    return false;
}

QWebPage* SafeMailPage::createWindow(WebWindowType)
{
    return nullptr;
}

QObject* SafeMailPage::createPlugin(const QString&, const QUrl&, const QStringList&, const QStringList&)
{
    return nullptr;
}

QString SafeMailPage::userAgentForUrl(const QUrl&) const
{
    // Nothing is fetched from outside, but keep the platform details out of any request regardless.
    return QStringLiteral("Mozilla/5.0 (compatible; Zedo)");
}

void SafeMailPage::javaScriptAlert(QWebFrame*, const QString&) {}

bool SafeMailPage::javaScriptConfirm(QWebFrame*, const QString&)
{
    return false;
}

bool SafeMailPage::javaScriptPrompt(QWebFrame*, const QString&, const QString&, QString*)
{
    return false;
}
