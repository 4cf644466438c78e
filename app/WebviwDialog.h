#pragma once
// The program's own browser window: one top-level window with a title bar and a web view, showing the
// pages the engine asks for. Only http and https pages load; the window never opens while the client
// is locked.
#include "gantry/StretchWidget.h"
#include "tessel/Singleton.h"

class QUrl;
class QWebView;
class TitleBar;
class WebSchemeGuard;

class WebviwDialog : public StretchWidget, public Singleton<WebviwDialog> {
    Q_OBJECT
public:
    explicit WebviwDialog(QWidget* parent = nullptr);
    ~WebviwDialog() override;

    // Loads the page into the view; false (and nothing loads) for an address that is not http or https.
    bool load(const QUrl& url);
    QWebView* webView() const { return m_webView; }
    WebSchemeGuard* network() const;

    // The main window's handler of the engine's page request: loads and shows the window in its normal
    // state. False when the address is refused or the client is locked.
    static bool openUrl(const QString& url);

private:
    QWebView* m_webView;
    TitleBar* m_titleBar;
};
