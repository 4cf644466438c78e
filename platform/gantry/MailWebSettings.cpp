/*
 * Switches off, on a web page and in WebKit's global settings, the features that would let mail
 * content run code, keep data or reach past the page's network manager. guardPage does it in
 * order: the global switches first, then the MailContentNetwork set as the page's network, then
 * the page switches, then MailClipboard::follow().
 */
#include "MailWebSettings.h"

#include "MailClipboard.h"
#include "MailContentNetwork.h"

#include <QWebPage>
#include <QWebSettings>

namespace MailWebSettings {

void apply(QWebSettings* s, bool javascriptEnabled)
{
    // Script is the only switch the caller chooses; every other switch here is the same for every
    // page.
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
    // Even a file: page may reach neither remote addresses nor other files on its own.
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    // WebKit resolves prefetched host names itself, outside the page's network manager.
    s->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebSettings::WebGLEnabled, false);
    s->setAttribute(QWebSettings::WebAudioEnabled, false);
    // No media element may start a media framework.
    s->setAttribute(QWebSettings::MediaEnabled, false);
    s->setAttribute(QWebSettings::MediaSourceEnabled, false);
    s->setAttribute(QWebSettings::NotificationsEnabled, false);
    s->setAttribute(QWebSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebSettings::XSSAuditingEnabled, true);
    s->setAttribute(QWebSettings::WebSecurityEnabled, true);
}

void applyGlobal()
{
    QWebSettings* global = QWebSettings::globalSettings();
    global->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    global->setAttribute(QWebSettings::PluginsEnabled, false);
    global->setAttribute(QWebSettings::JavaEnabled, false);
    global->setAttribute(QWebSettings::MediaEnabled, false);
    // All three object cache capacities are zero, and no pages are kept for going back.
    QWebSettings::setObjectCacheCapacities(0, 0, 0);
    QWebSettings::setMaximumPagesInCache(0);
}

MailContentNetwork* guardPage(QWebPage* page, bool javascriptEnabled)
{
    // Runs for every guarded page; setting the same global switches again changes nothing.
    applyGlobal();
    // As a child of the page, the network goes away with it; it is in place before anything can
    // load.
    auto* network = new MailContentNetwork(page);
    page->setNetworkAccessManager(network);
    apply(page->settings(), javascriptEnabled);
    // Content the page cannot show is not handed on to the program as unsupported content.
    page->setForwardUnsupportedContent(false);
    // What the page copies names its data: pictures by the network's own scheme.
    MailClipboard::follow();
    return network;
}

} // namespace MailWebSettings
