#include "MailPartReply.h"

#include "PictureBytes.h"
#include "tessel/Log.h"

#include <QTimer>

MailPartReply::MailPartReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                             QObject* parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

MailPartReply::MailPartReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                             const QByteArray& bytes, const QString& contentType, QObject* parent)
    : MailPartReply(request, op, parent)
{
    // The view reads a picture by what its bytes are, not by the type given: each is bounded so.
    const PictureBytes::Bounded safe = PictureBytes::bounded(bytes);
    if (safe.verdict == PictureBytes::Verdict::Refused) {
        LOG_INFO(0, "MailPartReply: a picture of %lld bytes refused: a chunk it needs is too large",
                 static_cast<long long>(bytes.size()));
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("the picture holds a part too large to read"));
        QTimer::singleShot(0, this, [this] { fail(); });
        return;
    }
    if (safe.verdict == PictureBytes::Verdict::TooManyPixels) {
        LOG_INFO(0, "MailPartReply: a picture of %lld bytes refused: it claims %d x %d pixels",
                 static_cast<long long>(bytes.size()), safe.size.width(), safe.size.height());
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("the picture is too large to show"));
        QTimer::singleShot(0, this, [this] { fail(); });
        return;
    }
    if (safe.verdict == PictureBytes::Verdict::Trimmed)
        LOG_INFO(0, "MailPartReply: a picture of %lld bytes shown without its large descriptive chunks (%lld bytes)",
                 static_cast<long long>(bytes.size()), static_cast<long long>(safe.bytes.size()));
    m_bytes = safe.bytes;
    setHeader(QNetworkRequest::ContentTypeHeader,
              contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType);
    setHeader(QNetworkRequest::ContentLengthHeader, QVariant::fromValue<qint64>(m_bytes.size()));
    // Readers connect after createRequest() returns, so every signal comes from the event loop.
    QTimer::singleShot(0, this, [this] { deliver(); });
}

MailPartReply* MailPartReply::failed(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                                     QNetworkReply::NetworkError code, const QString& reason,
                                     QObject* parent)
{
    auto* reply = new MailPartReply(request, op, parent);
    reply->setError(code, reason);
    QTimer::singleShot(0, reply, [reply] { reply->fail(); });
    return reply;
}

void MailPartReply::deliver()
{
    if (m_aborted)
        return;
    emit metaDataChanged();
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
    if (m_aborted || isFinished())
        return;
    m_aborted = true;
    setError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    close();
    setFinished(true);
    emit errorOccurred(error());
    emit finished();
}

qint64 MailPartReply::bytesAvailable() const
{
    return (m_bytes.size() - m_offset) + QIODevice::bytesAvailable();
}

qint64 MailPartReply::readData(char* data, qint64 maxSize)
{
    const qint64 left = m_bytes.size() - m_offset;
    if (left <= 0)
        return isFinished() ? -1 : 0;
    const qint64 n = qMin(left, maxSize);
    memcpy(data, m_bytes.constData() + m_offset, size_t(n));
    m_offset += n;
    return n;
}
