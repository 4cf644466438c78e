/*
 * Serves a network reply from bytes held in memory. The public constructor takes its bytes at
 * once, heldUntilWhole gathers a remote answer into m_held before taking it, and failed ends with
 * an error and no bytes. take() is the gate every picture passes: an SVG that may name data
 * pictures, or a picture that PictureBytes refuses or finds with too many pixels, sets an error
 * instead of m_bytes. Each end comes through deliver() or fail(), queued or from the inner
 * answer's signals, never inside the call that made the reply, and both do nothing once abort()
 * has run. readData then hands m_bytes out from m_offset onward.
 */
#include "MailPartReply.h"

#include "PictureBytes.h"
#include "tessel/Log.h"

#include <QTimer>

MailPartReply::MailPartReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                             QObject* parent)
    : QNetworkReply(parent)
{
    // Request, URL and operation are set before open(), so a reader sees them from the start;
    // Unbuffered sends every read straight to readData instead of through a QIODevice buffer.
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

MailPartReply::MailPartReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                             const QByteArray& bytes, const QString& contentType, QObject* parent)
    : MailPartReply(request, op, parent)
{
    // Readers connect after createRequest() returns, so every signal comes from the event loop.
    if (take(bytes, contentType))
        QTimer::singleShot(0, this, [this] { deliver(); });
    else
        QTimer::singleShot(0, this, [this] { fail(); });
}

bool MailPartReply::take(const QByteArray& bytes, const QString& contentType)
{
    // The view draws a picture typed as SVG as a document of its own, which loads the data: pictures it
    // names without asking any network (and so unbounded): such a picture is not shown when it may name one,
    // however written (character references, entities, style escapes).
    if (contentType.section(QLatin1Char(';'), 0, 0).trimmed().compare(QLatin1String("image/svg+xml"), Qt::CaseInsensitive) == 0) {
        // The test runs on a lowercased copy, so "DATA:" or "<!ENTITY" match too; any backslash at
        // all refuses the SVG. The type test above ignores parameters and case, so "image/SVG+XML;
        // charset=utf-8" is checked as well.
        const QByteArray lower = bytes.toLower();
        if (lower.contains("data:") || lower.contains("&#") || lower.contains("<!entity") || lower.contains('\\')) {
            LOG_INFO(0, "MailPartReply: an SVG picture of %lld bytes refused: it may hold pictures of its own",
                     static_cast<long long>(bytes.size()));
            setError(QNetworkReply::ContentAccessDenied, QStringLiteral("the picture holds pictures of its own"));
            return false;
        }
    }
    // The view reads other pictures by what their bytes are, not by the type given: each is bounded so.
    const PictureBytes::Bounded safe = PictureBytes::bounded(bytes);
    // Refused and TooManyPixels both fail with ContentAccessDenied and leave m_bytes empty;
    // Trimmed is only logged, and the trimmed bytes are served.
    if (safe.verdict == PictureBytes::Verdict::Refused) {
        LOG_INFO(0, "MailPartReply: a picture of %lld bytes refused: a chunk it needs is too large",
                 static_cast<long long>(bytes.size()));
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("the picture holds a part too large to read"));
        return false;
    }
    if (safe.verdict == PictureBytes::Verdict::TooManyPixels) {
        LOG_INFO(0, "MailPartReply: a picture of %lld bytes refused: it claims %d x %d pixels",
                 static_cast<long long>(bytes.size()), safe.size.width(), safe.size.height());
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("the picture is too large to show"));
        return false;
    }
    if (safe.verdict == PictureBytes::Verdict::Trimmed)
        LOG_INFO(0, "MailPartReply: a picture of %lld bytes shown without its large descriptive chunks (%lld bytes)",
                 static_cast<long long>(bytes.size()), static_cast<long long>(safe.bytes.size()));
    // The bounded copy is kept, not the input, so Content-Length announces the trimmed size.
    m_bytes = safe.bytes;
    setHeader(QNetworkRequest::ContentTypeHeader,
              contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType);
    setHeader(QNetworkRequest::ContentLengthHeader, QVariant::fromValue<qint64>(m_bytes.size()));
    return true;
}

MailPartReply* MailPartReply::heldUntilWhole(QNetworkReply* inner, qint64 maxBytes, QObject* parent)
{
    // The inner answer becomes this reply's child, so deleting the reply also deletes an answer
    // still being held.
    auto* reply = new MailPartReply(inner->request(), inner->operation(), parent);
    reply->m_inner = inner;
    reply->m_maxHeld = maxBytes;
    inner->setParent(reply);
    // What arrives is taken out of the answer at once (it is held here, not twice).
    connect(inner, &QNetworkReply::readyRead, reply, [reply] {
        // Each chunk is moved into m_held as it comes. With maxBytes 1000, a chunk of 600 followed
        // by one of 600 refuses at 1200, without waiting for the rest.
        reply->m_held += reply->m_inner->readAll();
        if (reply->m_held.size() > reply->m_maxHeld)
            reply->refuseHeld(reply->m_held.size());
    });
    connect(inner, &QNetworkReply::metaDataChanged, reply, [reply] {
        // A Content-Length over the bound refuses before any body arrives; a missing or smaller
        // length is checked again by the sizes that actually come.
        const QVariant length = reply->m_inner->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > reply->m_maxHeld)
            reply->refuseHeld(length.toLongLong());
    });
    connect(inner, &QNetworkReply::finished, reply, &MailPartReply::innerFinished);
    return reply;
}

void MailPartReply::refuseHeld(qint64 bytes)
{
    LOG_INFO(0, "MailPartReply: a remote picture refused: it brings %lld bytes or more",
             static_cast<long long>(bytes));
    // m_inner is cleared and the inner disconnected before abort(), so a finished signal from
    // abort() never reaches innerFinished; deleteLater because this may run inside the inner's own
    // signal.
    QNetworkReply* inner = m_inner;
    m_inner = nullptr;
    inner->disconnect(this);
    inner->abort();
    inner->deleteLater();
    m_held.clear();
    setError(QNetworkReply::ContentAccessDenied, QStringLiteral("the picture is too large to show"));
    // Called from the answer's own signals: the view hears of it from the event loop, as of every end.
    QTimer::singleShot(0, this, [this] { fail(); });
}

void MailPartReply::innerFinished()
{
    QNetworkReply* inner = m_inner;
    // Null once refuseHeld or abort has already let the answer go.
    if (!inner)
        return;
    m_inner = nullptr;
    inner->disconnect(this);
    inner->deleteLater();
    // Redirects were followed by the answer itself: the view learns where the picture came from.
    setUrl(inner->url());
    // Only an HTTP answer carries a status; its code and phrase are copied so that the view sees
    // them.
    const QVariant status = inner->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                     inner->attribute(QNetworkRequest::HttpReasonPhraseAttribute));
    }
    // m_held is swapped out and left empty, so the bytes are held once while take() bounds them.
    QByteArray held;
    held.swap(m_held);
    // On a network error the reply fails with the inner answer's own code and text, and what came
    // is dropped.
    if (inner->error() != QNetworkReply::NoError) {
        setError(inner->error(), inner->errorString());
        fail();
        return;
    }
    // The last bytes read here may not have passed through readyRead, so the bound is checked once
    // more.
    held += inner->readAll();
    if (held.size() > m_maxHeld) {
        m_inner = inner;   // refuseHeld() lets it go
        refuseHeld(held.size());
        return;
    }
    // The type is the remote answer's own Content-Type, so the SVG test applies to what the server
    // claims.
    if (take(held, inner->header(QNetworkRequest::ContentTypeHeader).toString()))
        deliver();
    else
        fail();
}

MailPartReply* MailPartReply::failed(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                                     QNetworkReply::NetworkError code, const QString& reason,
                                     QObject* parent)
{
    auto* reply = new MailPartReply(request, op, parent);
    reply->setError(code, reason);
    // Queued like every other end, so a reader that connects after createRequest returns still
    // hears errorOccurred and finished.
    QTimer::singleShot(0, reply, [reply] { reply->fail(); });
    return reply;
}

void MailPartReply::deliver()
{
    // An aborted reply has already sent finished; an end queued before the abort says nothing.
    if (m_aborted)
        return;
    emit metaDataChanged();
    // An empty answer sends no readyRead, only metaDataChanged and finished.
    if (!m_bytes.isEmpty()) {
        emit downloadProgress(m_bytes.size(), m_bytes.size());
        emit readyRead();
    }
    setFinished(true);
    emit finished();
}

void MailPartReply::fail()
{
    if (m_aborted)
        return;
    emit errorOccurred(error());
    setFinished(true);
    emit finished();
}

void MailPartReply::abort()
{
    // A finished reply is not aborted, and a second abort is ignored.
    if (m_aborted || isFinished())
        return;
    m_aborted = true;
    if (QNetworkReply* inner = m_inner) {
        m_inner = nullptr;
        inner->disconnect(this);
        inner->abort();
        inner->deleteLater();
    }
    setError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    // Closed and marked finished before the signals, so a reader that reacts to finished sees the
    // reply already closed.
    close();
    setFinished(true);
    emit errorOccurred(error());
    emit finished();
}

qint64 MailPartReply::bytesAvailable() const
{
    // What readData has not handed out yet, plus whatever QIODevice itself holds.
    return (m_bytes.size() - m_offset) + QIODevice::bytesAvailable();
}

qint64 MailPartReply::readData(char* data, qint64 maxSize)
{
    const qint64 left = m_bytes.size() - m_offset;
    // End (-1) only once the reply is finished and every byte is read; before that an empty read
    // gives 0. For example, 10 bytes read 4 at a time give 4, 4, 2, then -1.
    if (left <= 0)
        return isFinished() ? -1 : 0;
    const qint64 n = qMin(left, maxSize);
    memcpy(data, m_bytes.constData() + m_offset, size_t(n));
    m_offset += n;
    return n;
}
