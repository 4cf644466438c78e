#pragma once
// A network reply that hands over bytes already in memory, or fails with a given error at once.
// The reading pane's network uses it for the parts of a mail and for every request it refuses.
#include <QNetworkReply>

class MailPartReply : public QNetworkReply
{
    Q_OBJECT
public:
    // A successful reply carrying `bytes` of the given content type. A picture is bounded first
    // (PictureBytes): its large descriptive chunks left out, or the reply failed when a chunk it needs is
    // too large to read on the window's thread, or when it claims more pixels than the view may decode.
    MailPartReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                  const QByteArray& bytes, const QString& contentType, QObject* parent = nullptr);
    // A reply that fails with `code` and `reason` without touching any network.
    static MailPartReply* failed(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                                 QNetworkReply::NetworkError code, const QString& reason,
                                 QObject* parent = nullptr);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    MailPartReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op, QObject* parent);
    void deliver();
    void fail();

    QByteArray m_bytes;
    qint64 m_offset = 0;
    bool m_aborted = false;
};
