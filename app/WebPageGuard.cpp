/*
 * Keeps a web page to http and https at two levels. WebSchemeGuard filters every network request
 * the page makes, for the page and for what it embeds, and WebPageGuard refuses navigation to any
 * other scheme before it starts. Both ask NoticeRules::isWebUrl, so the two checks agree on what
 * counts as a web address.
 */
#include "WebPageGuard.h"

#include "NoticeRules.h"

#include "tessel/Log.h"

#include <QNetworkRequest>
#include <QWebSettings>

WebSchemeGuard::WebSchemeGuard(QObject* parent)
    : QNetworkAccessManager(parent)
{
}

QNetworkReply* WebSchemeGuard::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    if (NoticeRules::isWebUrl(request.url()))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // Each refused request adds one, which refusedCount() reports.
    ++m_refused;
    LOG_INFO(0, "web page window: request with scheme \"%s\" refused", qPrintable(request.url().scheme()));
    // An empty address gives a reply that fails at once with "protocol unknown".
    QNetworkRequest refused(request);
    refused.setUrl(QUrl());
    // The outgoing body is dropped as well, so nothing the page meant to send reaches the base
    // manager.
    return QNetworkAccessManager::createRequest(op, refused, nullptr);
}

WebPageGuard::WebPageGuard(QObject* parent)
    : QWebPage(parent)
{
    // The manager is parented to the page, so it lives as long as the page, and every request of
    // this page passes createRequest above.
    setNetworkAccessManager(new WebSchemeGuard(this));
    QWebSettings* s = settings();
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::LocalStorageEnabled, false);
}

bool WebPageGuard::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type)
{
    if (!NoticeRules::isWebUrl(request.url())) {
        LOG_INFO(0, "web page window: navigation to scheme \"%s\" refused", qPrintable(request.url().scheme()));
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
