#include "SafeMailPage.h"

#include "LinkTarget.h"
#include "MailContentNetwork.h"
#include "tessel/Log.h"

#include <QApplication>
#include <QFont>
#include <QNetworkRequest>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>

namespace {

void applySafeSettings(QWebSettings* s, bool javascriptEnabled)
{
    s->setAttribute(QWebSettings::JavascriptEnabled, javascriptEnabled);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanCloseWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    s->setAttribute(QWebSettings::PrivateBrowsingEnabled, true);
    s->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    s->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    s->setAttribute(QWebSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    // WebKit resolves prefetched host names itself, outside the page's network manager.
    s->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebSettings::HyperlinkAuditingEnabled, false);
    // Mail that names no font reads in the interface's own sans font, not WebKit's serif default.
    const QString family = QApplication::font().family();
    s->setFontFamily(QWebSettings::StandardFont, family);
    s->setFontFamily(QWebSettings::SansSerifFont, family);
    s->setAttribute(QWebSettings::WebGLEnabled, false);
    s->setAttribute(QWebSettings::WebAudioEnabled, false);
    s->setAttribute(QWebSettings::MediaEnabled, false);
    s->setAttribute(QWebSettings::MediaSourceEnabled, false);
    s->setAttribute(QWebSettings::NotificationsEnabled, false);
    s->setAttribute(QWebSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebSettings::XSSAuditingEnabled, true);
    s->setAttribute(QWebSettings::WebSecurityEnabled, true);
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
    , m_network(new MailContentNetwork(this))
{
    // Global switches that WebKit only reads process-wide.
    QWebSettings::globalSettings()->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, false);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::JavaEnabled, false);
    // WebKit's memory cache is shared by all pages and keyed by URL alone: two mails with the same
    // Content-ID would show each other's pictures, and a part admitted for one mail would be handed
    // to another without asking this page's network. Every load asks again.
    QWebSettings::setObjectCacheCapacities(0, 0, 0);
    QWebSettings::setMaximumPagesInCache(0);

    setNetworkAccessManager(m_network);
    applySafeSettings(settings(), javascriptEnabled);
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    setForwardUnsupportedContent(false);
    connect(this, &QWebPage::frameCreated, this, &SafeMailPage::guardFrame);
    guardFrame(mainFrame());
    connect(this, &QWebPage::loadFinished, this, &SafeMailPage::inspectLinks);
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
