#pragma once
// The network side of the program's web page window: a network manager that fetches only http and
// https, and a page that navigates only to them. file:, data:, javascript:, qrc: and every other scheme
// are refused, for the page itself and for everything it embeds.
#include <QNetworkAccessManager>
#include <QWebPage>

class WebSchemeGuard : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit WebSchemeGuard(QObject* parent = nullptr);
    // How many requests were refused so far.
    int refusedCount() const { return m_refused; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    int m_refused = 0;
};

class WebPageGuard : public QWebPage {
    Q_OBJECT
public:
    explicit WebPageGuard(QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;
};
