#pragma once
// A network reply that hands over bytes already in memory, or fails with a given error at once.
// The reading pane's network uses it for the parts of a mail and for every request it refuses, and to
// hold a remote picture's answer until it is whole and bounded.
#include <QNetworkReply>
#include <QPointer>

class MailPartReply : public QNetworkReply
{
    Q_OBJECT
public:
    // A successful reply carrying `bytes` of the given content type. A picture is bounded first
    // (PictureBytes): its large descriptive chunks left out, or the reply failed when a chunk it needs is
    // too large to read on the window's thread, or when it claims more pixels than the view may decode, or
    // when it is typed as SVG and may name pictures of its own (the view would load those unbounded).
    MailPartReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                  const QByteArray& bytes, const QString& contentType, QObject* parent = nullptr);
    // A reply that fails with `code` and `reason` without touching any network.
    static MailPartReply* failed(const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                                 QNetworkReply::NetworkError code, const QString& reason,
                                 QObject* parent = nullptr);
    // A reply that holds what `inner` (a remote picture's answer, taken over) brings until it is whole,
    // then hands it over bounded as above. An answer that says or brings more than `maxBytes` is refused
    // at once. Everything happens as `inner`'s signals come: the window's thread never waits.
    static MailPartReply* heldUntilWhole(QNetworkReply* inner, qint64 maxBytes, QObject* parent = nullptr);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    MailPartReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op, QObject* parent);
    // Takes `bytes` as the answer when the picture in them may be shown; otherwise sets the error why not.
    bool take(const QByteArray& bytes, const QString& contentType);
    void deliver();
    void fail();
    // The held answer said or brought more than its bound: the rest is not waited for.
    void refuseHeld(qint64 bytes);
    void innerFinished();

    QByteArray m_bytes;
    qint64 m_offset = 0;
    bool m_aborted = false;
    QPointer<QNetworkReply> m_inner;   // the remote answer held, until it ends
    QByteArray m_held;                 // what it brought so far
    qint64 m_maxHeld = 0;
};
