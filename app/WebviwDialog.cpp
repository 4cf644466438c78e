/*
 * Shows web pages in a single window reached through Singleton<WebviwDialog>. openUrl checks the
 * lock state and the address, then loads the page and raises the window. The page is a
 * WebPageGuard, so load() refuses non-web addresses up front, and the page's own network manager
 * refuses them for anything the page requests later.
 */
#include "WebviwDialog.h"

#include "ClientLockState.h"
#include "marrow/SettingsReaders.h"
#include "NoticeRules.h"
#include "WebPageGuard.h"

#include "gantry/TitleBar.h"
#include "tessel/Log.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebView>

WebviwDialog::WebviwDialog(QWidget* parent)
    : StretchWidget(parent)
    , m_webView(new QWebView(nullptr))
    , m_titleBar(new TitleBar(this, TitleBarLeftTitle | TitleBarMinimize | TitleBarMaximize | TitleBarMove | TitleBarClose, 10))
{
    // The page is owned by the view; network() relies on this page having installed a
    // WebSchemeGuard as its manager.
    m_webView->setPage(new WebPageGuard(m_webView));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_webView);
    resize(1000, 720);
}

WebviwDialog::~WebviwDialog() = default;

WebSchemeGuard* WebviwDialog::network() const
{
    return static_cast<WebSchemeGuard*>(m_webView->page()->networkAccessManager());
}

bool WebviwDialog::load(const QUrl& url)
{
    if (!NoticeRules::isWebUrl(url)) {
        LOG_INFO(0, "web page window: address with scheme \"%s\" refused", qPrintable(url.scheme()));
        return false;
    }
    m_webView->load(url);
    return true;
}

bool WebviwDialog::openUrl(const QString& url)
{
    if (SettingsReaders::clientLocked()) {
        LOG_INFO(0, "web page window: the client is locked, the page is not shown");
        return false;
    }
    // TolerantMode accepts addresses with small errors, such as unescaped spaces, before the
    // scheme is checked.
    const QUrl target(url, QUrl::TolerantMode);
    if (!NoticeRules::isWebUrl(target)) {
        LOG_INFO(0, "web page window: address with scheme \"%s\" refused", qPrintable(target.scheme()));
        return false;
    }
    WebviwDialog* window = Singleton<WebviwDialog>::instance();
    window->load(target);
    window->showNormal();
    window->activateWindow();
    return true;
}
