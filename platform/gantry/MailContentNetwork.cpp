#include "MailContentNetwork.h"

#include "MailPartReply.h"
#include "tessel/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkProxy>
#include <QUrl>

namespace {

// The media type of a data: URL ("data:image/png;base64,..." -> "image/png"), lower case.
QString dataMediaType(const QUrl& url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    const int comma = path.indexOf(QLatin1Char(','));
    const QString head = (comma < 0 ? path : path.left(comma));
    return head.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

bool isHarmlessDataType(const QString& mediaType)
{
    // Pictures, fonts and style sheets cannot navigate or run anything; documents (text/html, xhtml,
    // anything unnamed, which defaults to text/plain for frames) are kept out.
    return mediaType.startsWith(QLatin1String("image/")) || mediaType.startsWith(QLatin1String("font/"))
        || mediaType.startsWith(QLatin1String("application/font-"))
        || mediaType.startsWith(QLatin1String("application/x-font-"))
        || mediaType == QLatin1String("text/css");
}

// Inline parts larger than this are not read into memory for the view.
const qint64 kMaxLocalPart = 64 * 1024 * 1024;
// What is kept of the answers per mail shown; files past it are read afresh for each request.
const int kMaxLocalAnswers = 10000;
const qint64 kMaxLocalAnswerBytes = 256 * 1024 * 1024;

} // namespace

MailContentNetwork::MailContentNetwork(QObject* parent)
    : QNetworkAccessManager(parent)
{
    // Nothing here leaves the machine unasked; no proxy, cache or cookie jar is consulted either.
    setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    setCache(nullptr);
    setCookieJar(nullptr);
}

void MailContentNetwork::setAllowedRemotePictures(const QSet<QUrl>& urls)
{
    m_remotePictures.clear();
    for (const QUrl& url : urls) {
        if (isRemote(url))
            m_remotePictures.insert(url.adjusted(QUrl::RemoveFragment));
    }
    // Pictures the person asked for take the way the program's other connections take.
    setProxy(QNetworkProxy(m_remotePictures.isEmpty() ? QNetworkProxy::NoProxy : QNetworkProxy::DefaultProxy));
}

bool MailContentNetwork::isRemote(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QNetworkRequest MailContentNetwork::strippedRemoteRequest(const QNetworkRequest& request)
{
    QNetworkRequest out(request.url());
    // Only what a picture needs: what it may be and which language; nothing that tells where it is
    // shown or who looks at it.
    for (const QByteArray& name : {QByteArray("Accept"), QByteArray("Accept-Language")}) {
        if (request.hasRawHeader(name))
            out.setRawHeader(name, request.rawHeader(name));
    }
    out.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/5.0 (compatible; Zedo)"));
    out.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    out.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    out.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A picture address that moves on may go to another http or https address, never to another scheme.
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    out.setOriginatingObject(request.originatingObject());
    return out;
}

void MailContentNetwork::setPartResolver(MailPartResolver resolver)
{
    m_resolver = std::move(resolver);
}

void MailContentNetwork::setLocalPartFolder(const QString& folder)
{
    m_localFolder = folder;
    // Each mail shown (or shown again) has its files looked at afresh.
    m_localAnswers.clear();
    m_localAnswerBytes = 0;
}

bool MailContentNetwork::isInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // A path the mail names outside the folder is turned away by its text alone: nothing of it is
    // looked up on the disk (no stat, no link resolved) on the mail's behalf.
    if (!QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/')))
        return false;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(path);
    const QString realFile = file.canonicalFilePath();   // empty when missing; links resolved
    if (realFolder.isEmpty() || realFile.isEmpty() || !QFileInfo(realFile).isFile())
        return false;
    return realFile.startsWith(realFolder + QLatin1Char('/'));
}

MailContentNetwork::LocalAnswer MailContentNetwork::answerLocalPart(const QString& path) const
{
    LocalAnswer answer;
    if (!isInsideFolder(path, m_localFolder)) {
        answer.code = QNetworkReply::ContentAccessDenied;
        answer.reason = QStringLiteral("mail content may not read local files");
        return answer;
    }
    QFile file(path);
    if (file.size() > kMaxLocalPart || !file.open(QIODevice::ReadOnly)) {
        answer.code = QNetworkReply::ContentNotFoundError;
        answer.reason = QStringLiteral("the mail's part cannot be read");
        return answer;
    }
    answer.served = true;
    answer.bytes = file.readAll();
    answer.type = QMimeDatabase().mimeTypeForFileNameAndData(path, answer.bytes.left(512)).name();
    return answer;
}

QNetworkReply* MailContentNetwork::serveLocalPart(Operation op, const QNetworkRequest& request)
{
    const QUrl url = request.url();
    if (!url.host().isEmpty())
        return refuse(op, request, QNetworkReply::ContentAccessDenied,
                      QStringLiteral("mail content may not read local files"));
    // Kept by path: URLs that differ only in a query or fragment read the file once too.
    const QString path = url.toLocalFile();
    LocalAnswer answer;   // copies share the bytes
    const auto known = m_localAnswers.constFind(path);
    if (known != m_localAnswers.cend()) {
        answer = *known;
    } else {
        answer = answerLocalPart(path);
        if (m_localAnswers.size() < kMaxLocalAnswers && m_localAnswerBytes + answer.bytes.size() <= kMaxLocalAnswerBytes) {
            m_localAnswers.insert(path, answer);
            m_localAnswerBytes += answer.bytes.size();
        }
    }
    if (!answer.served)
        return refuse(op, request, answer.code, answer.reason);
    emit requestServed(url);
    return new MailPartReply(request, op, op == HeadOperation ? QByteArray() : answer.bytes, answer.type, this);
}

QString MailContentNetwork::contentIdOf(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) != 0)
        return QString();
    QString id = QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8()).trimmed();
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
        id = id.mid(1, id.size() - 2).trimmed();
    return id;
}

bool MailContentNetwork::isServed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("cid") || scheme == QLatin1String("qrc"))
        return true;
    if (scheme == QLatin1String("data"))
        return isHarmlessDataType(dataMediaType(url));
    return false;
}

QNetworkReply* MailContentNetwork::refuse(Operation op, const QNetworkRequest& request,
                                          QNetworkReply::NetworkError code, const QString& reason)
{
    const QUrl url = request.url();
    // The URL comes from the mail; log only its scheme and host, never a full tracking link.
    LOG_DEBUG(0, "MailContentNetwork: refused %s request for %s:%s (%s)",
              url.scheme().toUtf8().constData(), url.scheme().toUtf8().constData(),
              url.host().toUtf8().constData(), reason.toUtf8().constData());
    emit requestRefused(url, reason);
    return MailPartReply::failed(request, op, code, reason, this);
}

QNetworkReply* MailContentNetwork::createRequest(Operation op, const QNetworkRequest& request,
                                                 QIODevice* outgoingData)
{
    const QUrl url = request.url();
    if (op != GetOperation && op != HeadOperation)
        return refuse(op, request, QNetworkReply::ContentOperationNotPermittedError,
                      QStringLiteral("only reading is allowed in mail content"));
    if (url.isLocalFile() && op == GetOperation && !m_localFolder.isEmpty())
        return serveLocalPart(op, request);
    if (op == GetOperation && isRemote(url) && m_remotePictures.contains(url.adjusted(QUrl::RemoveFragment))) {
        LOG_DEBUG(0, "MailContentNetwork: fetching a remote picture the person asked for from %s:%s",
                  url.scheme().toUtf8().constData(), url.host().toUtf8().constData());
        return QNetworkAccessManager::createRequest(op, strippedRemoteRequest(request), nullptr);
    }
    if (!isServed(url))
        return refuse(op, request, QNetworkReply::ContentAccessDenied,
                      QStringLiteral("mail content may not load this address"));

    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("cid")) {
        const QString id = contentIdOf(url);
        MailPart part;
        if (id.isEmpty() || !m_resolver || !m_resolver(id, part))
            return refuse(op, request, QNetworkReply::ContentNotFoundError,
                          QStringLiteral("the mail has no such part"));
        emit requestServed(url);
        return new MailPartReply(request, op, op == HeadOperation ? QByteArray() : part.bytes,
                                 part.contentType, this);
    }

    // qrc: and harmless data: URLs are read by Qt's own handlers, which never go to a network.
    emit requestServed(url);
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}
