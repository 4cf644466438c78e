#pragma once
// The network of every web view that shows mail content (reading pane, reader windows, printing, the
// composer's body). Mail is hostile input, so by default this manager never touches a network or the
// file system: it serves only the shown mail's own parts (cid: URLs, through a resolver), the program's
// resources (qrc:) and self-contained data: URLs of images, fonts and style sheets, and files inside the
// one folder where the engine keeps the shown mail's inline parts. Everything else (http, https, ftp,
// other files, ...) is refused. Once the person asks for the remote pictures of a mail, the addresses
// of those pictures (nothing else) are fetched over http or https, without cookies and without a Referer.
// Whatever the way, a picture reaches the view only through MailPartReply, which bounds it (PictureBytes)
// before the view decodes it: a data: URL is decoded here (the HTML is first given to
// withDataPicturesBounded), a remote picture held until it is whole.
#include "MailPart.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QUrl>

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
    // The mail's HTML as the view is to be given it: the view decodes data: URLs itself, never asking its
    // network, so the data: pictures of tags and style sheets are given a scheme this network serves
    // (and bounds), and a policy lets the view load pictures from no other data: address.
    static QString withDataPicturesBounded(const QString& html);
    // The same rewriting without the policy, for HTML put into a page that has it already (an insertion).
    static QString withDataPicturesServed(const QString& html);
    // A picture's address as withDataPicturesServed gives it, for a picture put into such a page afterwards
    // (a paste): a data: picture under the network's scheme, anything else as it is.
    static QString withDataPictureServed(const QString& address);
    // The HTML a view given withDataPicturesBounded writes back, as it would be without the bound: the
    // policy element taken out and the data: pictures under their own scheme again. An editor's HTML leaves
    // it this way, pasted pictures of a mail view included.
    static QString withDataPicturesRestored(const QString& html);
    // What a data: URL holds, decoded (base64 or percent-encoding) as Qt's own data: handler decodes it,
    // and its media type with its parameters; false when it is no data: URL or has no comma.
    static bool dataUrlContent(const QUrl& url, QByteArray* bytes, QString* mediaType);
    // Whether a request for this URL is served at all (the scheme and, for data:, the media type).
    static bool isServed(const QUrl& url);

    // Remote pictures the person asked to see in the shown mail: exactly these http and https addresses
    // are fetched (following redirects to http or https only), nothing else remote. Empty (the
    // default) fetches nothing remote.
    void setAllowedRemotePictures(const QSet<QUrl>& urls);
    QSet<QUrl> allowedRemotePictures() const { return m_remotePictures; }
    // An http or https address with a host.
    static bool isRemote(const QUrl& url);
    // The request as it leaves for a remote picture: no Referer, Cookie or Origin header, cookies
    // neither sent nor kept, no cache.
    static QNetworkRequest strippedRemoteRequest(const QNetworkRequest& request);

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

    // What a file: URL of the shown mail was answered: its bytes and type, or why it was refused.
    struct LocalAnswer {
        bool served = false;
        QNetworkReply::NetworkError code = QNetworkReply::NoError;
        QString reason;
        QByteArray bytes;
        QString type;
    };
    LocalAnswer answerLocalPart(const QString& path) const;

    MailPartResolver m_resolver;
    QString m_localFolder;
    // A mail may name one picture thousands of times: each file is looked up, read and typed once per
    // folder set (per mail shown), up to a bound on what is kept.
    QHash<QString, LocalAnswer> m_localAnswers;
    qint64 m_localAnswerBytes = 0;
    QSet<QUrl> m_remotePictures;
};
