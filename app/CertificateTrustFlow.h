#pragma once
// Answers the engine when receiving or sending for an existing account met a server certificate that
// is not trusted (a self-signed server, or one whose certificate changed): the person is shown the new
// certificate and asked; when trusted it is pinned for that server and the receive or send runs again.
// A certificate the person declined is not asked about again in this run (receiving polls every few
// minutes); it stays refused. Another certificate of the same server is asked about anew. A certificate
// is asked about once per host: the same one met on another port (sending, another protocol) is taken
// as trusted or declined with the first answer.
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

namespace marrow::net { struct CertificateInfo; }

class CertificateTrustFlow : public QObject {
    Q_OBJECT
public:
    // Shows the certificate of "host:port" and returns whether the person trusts it.
    using Ask = std::function<bool(const QString& server, const marrow::net::CertificateInfo& certificate)>;

    // Listens on the engine's account channel from now on; `ask` defaults to the trust dialog.
    explicit CertificateTrustFlow(Ask ask = Ask(), QObject* parent = nullptr);
    ~CertificateTrustFlow() override;

    // Times the person was asked, and retries started after a trust (for the window and for tests).
    int asked() const { return m_asked; }
    int retried() const { return m_retried; }

public slots:
    // One refusal: receive (type LoginFailData::ReceiveService) or send (SendService, mailId) of accountId
    // on `server`.
    void handleRefused(int accountId, int type, int mailId, const QString& server);

private:
    static void notifyCallback(int event, void* data, void* context);

    Ask m_ask;
    QSet<QString> m_asking;                // "host fingerprint" of the question on the screen
    QSet<QString> m_declined;              // "host fingerprint" the person declined
    struct Refusal {
        int accountId;
        int type;
        int mailId;
        QString server;
    };
    QHash<QString, QList<Refusal>> m_waiting;   // refusals of the certificate whose question is on the screen
    int m_asked = 0;
    int m_retried = 0;
};
