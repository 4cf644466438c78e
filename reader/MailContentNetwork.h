#pragma once
// The network of every web view that shows mail content. Mail is hostile input, so this manager never
// touches a network or the file system: it serves only the shown mail's own parts (cid: URLs, through a
// resolver the reading pane wires to the engine), the program's resources (qrc:) and self-contained
// data: URLs of images, fonts and style sheets, and files inside the one folder where the engine keeps
// the shown mail's inline parts. Everything else (http, https, ftp, other files, ...) is refused.
#include "MailPart.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

class MailContentNetwork : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit MailContentNetwork(QObject* parent = nullptr);

    // The lookup for cid: URLs; without one every cid: request is refused.
    void setPartResolver(MailPartResolver resolver);
    // The folder holding copies of the shown mail's inline parts (the engine points cid: references
    // there as file: URLs). Only regular files whose real path lies inside it are served; empty turns
    // every file: URL away.
    void setLocalPartFolder(const QString& folder);
    QString localPartFolder() const { return m_localFolder; }
    // Whether `path` names a regular file inside `folder` once links and ".." are resolved.
    static bool isInsideFolder(const QString& path, const QString& folder);

    // The Content-ID a cid: URL names (RFC 2392: percent-decoded, without angle brackets); empty when
    // the URL is not a cid: URL.
    static QString contentIdOf(const QUrl& url);
    // Whether a request for this URL is served at all (the scheme and, for data:, the media type).
    static bool isServed(const QUrl& url);

signals:
    // A request that was answered from the mail or the resources.
    void requestServed(const QUrl& url);
    // A request that was refused, with the reason (remote content, a local file, an unknown part, ...).
    void requestRefused(const QUrl& url, const QString& reason);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData = nullptr) override;

private:
    QNetworkReply* refuse(Operation op, const QNetworkRequest& request, QNetworkReply::NetworkError code,
                          const QString& reason);

    QNetworkReply* serveLocalPart(Operation op, const QNetworkRequest& request);

    MailPartResolver m_resolver;
    QString m_localFolder;
};
