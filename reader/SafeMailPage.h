#pragma once
// The web page that shows mail content (the body and the header block). Mail is hostile input: script
// runs only when the user turned it on, plugins, Java, storage, DNS prefetch and local-file access are
// off, and all loading goes through a MailContentNetwork. The page never navigates on the mail's behalf:
// forms do not submit, meta refresh and script redirects go nowhere, and a clicked link is only
// reported (http and https through externalLinkClicked, mailto through mailtoClicked).
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QWebPage>

class MailContentNetwork;

class SafeMailPage : public QWebPage
{
    Q_OBJECT
public:
    // What a click on a link may lead to.
    enum class LinkAction { Ignore, OpenInBrowser, Compose };
    static LinkAction linkAction(const QUrl& url);

    // `javascriptEnabled` is the user's setting (off unless turned on).
    explicit SafeMailPage(bool javascriptEnabled, QObject* parent = nullptr);
    // A load ends while the page goes away: its slots here must not run on what is left of it.
    ~SafeMailPage() override;

    void setJavascriptEnabled(bool enabled);
    MailContentNetwork* contentNetwork() const { return m_network; }

    // The http and https addresses of the pictures the loaded mail shows: <img> (src and srcset),
    // picture inputs, background attributes and the background, list and border pictures of its style
    // sheets and style attributes. Style sheets, fonts, frames and prefetch links are no pictures.
    QSet<QUrl> remotePictures() const;
    // The same over a piece of style sheet text (the url() values of picture properties).
    static QStringList pictureUrlsInCss(const QString& css);

signals:
    // The user clicked an http or https link; the owner opens it in the system browser.
    void externalLinkClicked(const QUrl& url);
    // The user clicked a link whose text shows another address (shownText) than where it leads (url):
    // the owner shows the real target and opens it only when the user agrees.
    void misleadingLinkClicked(const QUrl& url, const QString& shownText);
    // The user clicked a mailto link; the owner opens the composer.
    void mailtoClicked(const QUrl& url);
    // A navigation the page refused (a form, a redirect, a link to another scheme, a new window).
    void navigationRefused(const QUrl& url, int navigationType);

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;
    QWebPage* createWindow(WebWindowType type) override;
    QObject* createPlugin(const QString& classid, const QUrl& url, const QStringList& paramNames,
                          const QStringList& paramValues) override;
    QString userAgentForUrl(const QUrl& url) const override;
    // Script dialogs (alert, confirm, prompt) never reach the user from a mail.
    void javaScriptAlert(QWebFrame* frame, const QString& msg) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& msg) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    // Script, when the user allows it, still may not open sockets of its own (WebKit's WebSocket
    // does not go through the page's network manager).
    void guardFrame(QWebFrame* frame);
    // After each load: drops <base> (relative links must not reach a host the mail chose) and notes
    // the links whose text shows another address than their target.
    void inspectLinks();

    MailContentNetwork* m_network = nullptr;
    QHash<QString, QString> m_misleadingLinks;   // target -> the text its link shows
};
