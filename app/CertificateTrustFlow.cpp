#include "CertificateTrustFlow.h"

#include "ClientLockState.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "settings/CertificatePrompt.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

CertificateTrustFlow::CertificateTrustFlow(Ask ask, QObject* parent)
    : QObject(parent), m_ask(std::move(ask))
{
    if (!m_ask) {
        m_ask = [](const QString& server, const marrow::net::CertificateInfo& certificate) {
            return CertificatePrompt::confirm(server, certificate, QApplication::activeWindow());
        };
    }
    AddNotify(NOTIFY_ACCOUNT, &CertificateTrustFlow::notifyCallback, this);
}

CertificateTrustFlow::~CertificateTrustFlow()
{
    DeleteNotify(&CertificateTrustFlow::notifyCallback, this);
}

void CertificateTrustFlow::notifyCallback(int event, void* data, void* context)
{
    if (event != EV_CERTIFICATE_REFUSED || !context)
        return;
    const LoginFailData* d = busPayload<EV_CERTIFICATE_REFUSED>(data);
    if (!d)
        return;
    // The question is a modal dialog: it is asked from the event loop, never inside the bus call.
    QMetaObject::invokeMethod(static_cast<CertificateTrustFlow*>(context), "handleRefused", Qt::QueuedConnection,
                              Q_ARG(int, d->accountid), Q_ARG(int, d->type), Q_ARG(int, d->mailId),
                              Q_ARG(QString, d->server));
}

void CertificateTrustFlow::handleRefused(int accountId, int type, int mailId, const QString& server)
{
    QString host;
    int port = 0;
    if (!CertificatePrompt::splitServer(server, &host, &port))
        return;
    // Over a locked client nothing is asked: the question waits for the next unlock.
    QPointer<CertificateTrustFlow> self(this);
    if (ClientLockState::holdWhileLocked(QStringLiteral("certificate ") + server, [self, accountId, type, mailId, server] {
            if (self)
                self->handleRefused(accountId, type, mailId, server);
        }))
        return;
    const marrow::net::CertificateInfo certificate = NetTransport::refusedCertificate(host, port);
    if (certificate.isNull())
        return;   // already trusted meanwhile, or nothing to show
    // One question per certificate and host, whichever port and protocol met it.
    const QString question = host.toLower() + QLatin1Char(' ') + certificate.sha256;
    if (m_declined.contains(question))
        return;
    if (m_asking.contains(question)) {
        // Answered together with the question on the screen.
        m_waiting[question].append({accountId, type, mailId, server});
        return;
    }
    QList<Refusal> waiting;
    bool trusted = NetTransport::trustedCertificates(host, port).contains(certificate.sha256);
    if (!trusted) {
        m_asking.insert(question);
        ++m_asked;
        trusted = m_ask(server, certificate);
        m_asking.remove(question);
        waiting = m_waiting.take(question);   // works that met the same certificate meanwhile
    }
    if (!trusted) {
        m_declined.insert(question);
        LOG_INFO(0, "certificate %s of %s declined: account %d stays without it", qPrintable(certificate.sha256),
                 qPrintable(server), accountId);
        return;
    }
    if (!NetTransport::trustCertificate(host, port, certificate.sha256))
        return;
    ++m_retried;
    if (type == LoginFailData::SendService && mailId > 0)
        Singleton<IMailSender>::instance()->continueSend(accountId, mailId, true);
    else if (type == LoginFailData::ReceiveService)
        Singleton<IMailReceiver>::instance()->syncAccount(accountId, -1);
    // Trusted for the host now: they are pinned for their own ports and run again without a question.
    for (const Refusal& r : waiting)
        handleRefused(r.accountId, r.type, r.mailId, r.server);
}
