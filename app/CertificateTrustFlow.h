#pragma once
// Answers the engine when receiving or sending for an existing account met a server certificate that
// is not trusted (a self-signed server, or one whose certificate changed): the person is shown the new
// certificate and asked; when trusted it is pinned for that server and the receive or send runs again.
// A certificate the person declined is not asked about again in this run (receiving polls every few
// minutes); it stays refused. Another certificate of the same server is asked about anew.
#include <QHash>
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
    // One refusal: receive (type 1) or send (type 2, mailId) of accountId on `server`.
    void handleRefused(int accountId, int type, int mailId, const QString& server);

private:
    static void notifyCallback(int event, void* data, void* context);

    Ask m_ask;
    QSet<QString> m_asking;                // servers whose question is on the screen
    QHash<QString, QString> m_declined;    // server -> fingerprint the person declined
    int m_asked = 0;
    int m_retried = 0;
};
