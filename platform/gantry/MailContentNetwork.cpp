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

// The scheme the view is given for the mail's data: pictures: the view decodes data: URLs itself, never
// asking its network, while an address of this scheme comes here and is bounded.
const QString kDataPictureScheme = QStringLiteral("x-mail-data");
// What the bound puts before "data:" to make that scheme (and takes off again).
const QLatin1String kBoundPrefix("x-mail-");

bool isDataScheme(const QString& scheme)
{
    return scheme.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0
        || scheme.compare(kDataPictureScheme, Qt::CaseInsensitive) == 0;
}

// Whether the address of `scheme` (its name and colon, `length` characters) at `at` of HTML is a picture
// address in a tag or a style sheet: after "=" (an attribute), "(" (url()) or "," (the next candidate of a
// srcset), with spaces and a quote between, and of an image/ type.
bool startsPictureAddress(const QString& html, int at, int length)
{
    int i = at - 1;
    while (i >= 0 && html.at(i).isSpace())
        --i;
    if (i >= 0 && (html.at(i) == QLatin1Char('"') || html.at(i) == QLatin1Char('\'')))
        --i;
    while (i >= 0 && html.at(i).isSpace())
        --i;
    if (i < 0)
        return false;
    const QChar c = html.at(i);
    if (c != QLatin1Char('=') && c != QLatin1Char('(') && c != QLatin1Char(','))
        return false;
    int j = at + length;
    while (j < html.size() && html.at(j).isSpace())
        ++j;
    return html.midRef(j, 6).compare(QLatin1String("image/"), Qt::CaseInsensitive) == 0;
}

// The length of the scheme of a data: address at `at` of HTML as the bound writes it: "data:" behind any
// number of the bound's prefixes (`prefixes` of them), in any case; 0 when there is none.
int dataSchemeLength(const QString& html, int at, int* prefixes)
{
    const QLatin1String prefix = kBoundPrefix;
    int i = at;
    *prefixes = 0;
    while (html.midRef(i, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) {
        i += prefix.size();
        ++*prefixes;
    }
    if (html.midRef(i, 5).compare(QLatin1String("data:"), Qt::CaseInsensitive) != 0)
        return 0;
    return i + 5 - at;
}

// HTML with the data: picture addresses of its tags and style elements given one more of the bound's
// prefixes (`bound`), or one fewer: every address keeps the letters it had, and one prefix more and one
// less give the HTML back as it was, whatever prefixes it had. The mail's text and comments stay as they
// are (the mail's text says "data:" as it likes).
QString withPictureSchemesMoved(const QString& html, bool bound)
{
    const QLatin1String prefix = kBoundPrefix;
    QString out;
    out.reserve(html.size() + 256);
    bool inTag = false;
    bool inStyle = false;
    QChar quote;
    int copied = 0;
    for (int i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (inTag) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                inTag = false;
                continue;
            }
        } else if (c == QLatin1Char('<')) {
            if (html.midRef(i, 4) == QLatin1String("<!--")) {
                const int end = html.indexOf(QLatin1String("-->"), i + 4);
                i = (end < 0 ? html.size() : end + 3) - 1;
                continue;
            }
            const QStringRef next = html.midRef(i + 1, 6);
            if (next.startsWith(QLatin1String("style"), Qt::CaseInsensitive)
                && (next.size() == 5 || !next.at(5).isLetterOrNumber()))
                inStyle = true;
            else if (next.startsWith(QLatin1String("/style"), Qt::CaseInsensitive))
                inStyle = false;
            const QChar after = i + 1 < html.size() ? html.at(i + 1) : QChar();
            inTag = after.isLetter() || after == QLatin1Char('/') || after == QLatin1Char('!');
            continue;
        }
        if (!(inTag || inStyle) || (c.toLower() != QLatin1Char('d') && c.toLower() != QLatin1Char('x')))
            continue;
        int prefixes = 0;
        const int length = dataSchemeLength(html, i, &prefixes);
        if (length == 0 || (i > 0 && html.at(i - 1).isLetterOrNumber()) || !startsPictureAddress(html, i, length))
            continue;
        if (bound) {
            out += html.midRef(copied, i - copied);
            out += prefix;
            copied = i;
        } else if (prefixes > 0) {
            out += html.midRef(copied, i - copied);
            copied = i + prefix.size();
        }
        i += length - 1;
    }
    out += html.midRef(copied);
    return out;
}

// What the rewriting did not reach (an address written with character references or escapes, one made by
// script) the view is told not to load: pictures come from these schemes only.
QString pictureSourcePolicy()
{
    return QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"img-src cid: file: qrc:"
                          " http: https: %1:\">").arg(kDataPictureScheme);
}

// Inline parts larger than this are not read into memory for the view; neither are data: URLs longer
// than this, nor remote pictures.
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

QString MailContentNetwork::withDataPicturesBounded(const QString& html)
{
    QString out = withDataPicturesServed(html);
    const QString policy = pictureSourcePolicy();
    // Where the page is read as it would be without it: first in a head element that nothing but a
    // doctype, comments and the html element come before; else after a doctype, which must stay first
    // (it decides how the page is laid out).
    int at = 0;
    int afterDoctype = 0;
    const auto skipSpace = [&out, &at]() {
        while (at < out.size() && (out.at(at).isSpace() || out.at(at) == QChar(0xFEFF)))
            ++at;
    };
    const auto startsTag = [&out, &at](const QLatin1String& name) {
        if (out.midRef(at, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            return false;
        const QChar after = at + name.size() < out.size() ? out.at(at + name.size()) : QChar();
        return after == QLatin1Char('>') || after.isSpace();
    };
    const auto skipTo = [&out, &at](const QString& end) {
        const int found = out.indexOf(end, at);
        at = found < 0 ? out.size() : found + end.size();
    };
    skipSpace();
    if (startsTag(QLatin1String("<!doctype"))) {
        skipTo(QStringLiteral(">"));
        afterDoctype = at;
    }
    for (skipSpace(); out.midRef(at, 4) == QLatin1String("<!--"); skipSpace())
        skipTo(QStringLiteral("-->"));
    // The end of a start tag, a '>' in a quoted value being none.
    const auto skipTag = [&out, &at]() {
        QChar quote;
        for (; at < out.size(); ++at) {
            const QChar c = out.at(at);
            if (!quote.isNull())
                quote = c == quote ? QChar() : quote;
            else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                quote = c;
            else if (c == QLatin1Char('>'))
                break;
        }
        ++at;
    };
    if (startsTag(QLatin1String("<html")))
        skipTag();
    for (skipSpace(); out.midRef(at, 4) == QLatin1String("<!--"); skipSpace())
        skipTo(QStringLiteral("-->"));
    if (startsTag(QLatin1String("<head"))) {
        skipTag();
        if (at <= out.size())
            return out.insert(at, policy);
    }
    return out.insert(afterDoctype, policy);
}

QString MailContentNetwork::withDataPicturesServed(const QString& html)
{
    return withPictureSchemesMoved(html, true);
}

QString MailContentNetwork::withDataPictureServed(const QString& address)
{
    int at = 0;
    while (at < address.size() && address.at(at).isSpace())
        ++at;
    int prefixes = 0;
    const int length = dataSchemeLength(address, at, &prefixes);
    if (length == 0 || prefixes > 0
        || address.midRef(at + length, 6).compare(QLatin1String("image/"), Qt::CaseInsensitive) != 0)
        return address;
    return QString(address).insert(at, kBoundPrefix);
}

QString MailContentNetwork::withDataPicturesRestored(const QString& html)
{
    QString out = html;
    // The policy as the view writes the element back (its attributes as given, in their order), and only
    // where the view puts it: in the head, before the body starts.
    const int policy = out.indexOf(pictureSourcePolicy());
    if (policy >= 0 && !out.leftRef(policy).contains(QLatin1String("<body"), Qt::CaseInsensitive))
        out.remove(policy, pictureSourcePolicy().size());
    return withPictureSchemesMoved(out, false);
}

bool MailContentNetwork::dataUrlContent(const QUrl& url, QByteArray* bytes, QString* mediaType)
{
    if (!isDataScheme(url.scheme()) || !url.host().isEmpty())
        return false;
    // Read the way Qt's own data: handler reads it, so that what is checked is what the view gets: the
    // whole address after the scheme percent-decoded (mail puts '?' and '#' into data: URLs too), the
    // head up to the first comma, base64 where the head ends so (characters outside the alphabet, such as
    // the line ends of folded base64, left out).
    const QByteArray text = QByteArray::fromPercentEncoding(url.toEncoded(QUrl::RemoveScheme));
    const int comma = text.indexOf(',');
    if (comma < 0)
        return false;
    QByteArray head = text.left(comma).trimmed();
    QByteArray payload = text.mid(comma + 1);
    if (head.toLower().endsWith(";base64")) {
        payload = QByteArray::fromBase64(payload);
        head.chop(7);
    }
    if (head.toLower().startsWith("charset"))
        head.prepend("text/plain;");
    *mediaType = head.isEmpty() ? QStringLiteral("text/plain;charset=US-ASCII") : QString::fromLatin1(head.trimmed());
    *bytes = payload;
    return true;
}

bool MailContentNetwork::isServed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("cid") || scheme == QLatin1String("qrc"))
        return true;
    if (isDataScheme(scheme))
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
        // Held until it is whole, so that it is bounded as the mail's own pictures are before the view
        // decodes it.
        QNetworkReply* inner = QNetworkAccessManager::createRequest(op, strippedRemoteRequest(request), nullptr);
        return MailPartReply::heldUntilWhole(inner, kMaxLocalPart, this);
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

    if (isDataScheme(scheme)) {
        // Decoded here and handed over as a part of the mail is: a picture is bounded the same way.
        QByteArray bytes;
        QString type;
        if (url.toEncoded().size() > kMaxLocalPart || !dataUrlContent(url, &bytes, &type))
            return refuse(op, request, QNetworkReply::ContentAccessDenied,
                          QStringLiteral("the data: address is too long or unreadable"));
        emit requestServed(url);
        return new MailPartReply(request, op, op == HeadOperation ? QByteArray() : bytes, type, this);
    }

    // qrc: is read by Qt's own handler, which never goes to a network.
    emit requestServed(url);
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}
