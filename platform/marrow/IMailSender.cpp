#include "IMailSender.h"

#include "EngineEvents.h"
#include "IMailList.h"
#include "ImapSync.h"
#include "MailParsing.h"
#include "MailTransport.h"
#include "NetworkState.h"
#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/TextUtil.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QWriteLocker>

namespace MailTransportRegistry {
static QMutex g_mutex;
static std::shared_ptr<MailTransport> g_transport;
void install(std::shared_ptr<MailTransport> transport)
{
    QMutexLocker lock(&g_mutex);
    g_transport = std::move(transport);
}
std::shared_ptr<MailTransport> current()
{
    QMutexLocker lock(&g_mutex);
    return g_transport;
}
}

namespace {
QString bccKey(int mailId)
{
    return QStringLiteral("outbox/bcc/%1").arg(mailId);
}
QString errorKey(int mailId)
{
    return QStringLiteral("outbox/error/%1").arg(mailId);
}
}

int IMailSender::New(int sourceMailId, bool isReply, bool isForward)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    // An empty record in memory only: nothing reaches the store until the composer saves or sends.
    int account = -1;
    if (sourceMailId > 0)
        account = core->mail(sourceMailId).account;
    if (account < 0 && Singleton<IMailList>::exists())
        account = Singleton<IMailList>::instance()->currentMailAccountID();
    const int id = core->addBlankRecord(account);
    if (id >= 0) {
        QMutexLocker lock(&m_mutex);
        if (sourceMailId > 0 && (isReply || isForward))
            m_sources.insert(id, qMakePair(sourceMailId, isReply ? 1 : 2));
    }
    return id;
}

int IMailSender::accountFor(const MAIL_INFO& info) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    if (core->account(info.accountId).id > 0)
        return info.accountId;
    const QString addr = EMailAddress(info.sender).toLower();
    for (const MailAccount& a : core->accounts())
        if (a.address.toLower() == addr)
            return a.id;
    return -1;
}

QByteArray IMailSender::buildRaw(const MAIL_INFO& info, QString* error) const
{
    MarrowCore* core = MarrowCore::get();
    const MailAccount a = core ? core->account(accountFor(info)) : MailAccount();
    QString from = info.sender;
    if (!from.contains(QLatin1Char('<')) && a.id > 0) {
        const QString name = a.senderName.isEmpty() ? a.displayName : a.senderName;
        from = name.isEmpty() ? a.address : QStringLiteral("%1 <%2>").arg(name, a.address);
    }
    for (const auto& att : info.attachments) {
        const QFileInfo fi(att.first);
        if (!fi.isFile() || !fi.isReadable()) {
            if (error)
                *error = QStringLiteral("The attachment %1 cannot be read.").arg(att.first);
            return {};
        }
    }
    return MailParsing::build(info, from, error);
}

bool IMailSender::saveDraft(MAIL_INFO& info)
{
    MarrowCore* core = MarrowCore::get();
    const int account = accountFor(info);
    const int drafts = core ? core->systemFolder(account, MF_DRAFTS) : -1;
    if (drafts < 0) {
        LOG_ERROR(1, "draft not saved: no account for it");
        return false;
    }
    QString error;
    const QByteArray raw = buildRaw(info, &error);
    if (raw.isEmpty()) {
        LOG_ERROR(1, "draft not saved: %s", qPrintable(error));
        return false;
    }
    const MailRecord old = core->mail(info.mailId);
    const bool replace = old.id > 0 && !old.has(MAIL_TEMP) && old.folder == drafts;
    const quint32 flags = MAIL_READ | (info.massToSingle ? MAIL_GROUP_SINGLE : 0u);
    const int id = core->storeMessage(drafts, raw, flags, &error, true, replace ? old.id : -1);
    if (id < 0) {
        LOG_ERROR(1, "draft not saved: %s", qPrintable(error));
        return false;
    }
    if (!replace && old.id > 0 && old.has(MAIL_TEMP))
        core->removeMails({old.id});   // the composer's empty record is replaced by the stored draft
    {
        QMutexLocker lock(&m_mutex);
        if (m_sources.contains(info.mailId))
            m_sources.insert(id, m_sources.take(info.mailId));
    }
    info.mailId = id;
    ImapSync::draftSaved(id);   // an IMAP account keeps its drafts on the server too
    return true;
}

bool IMailSender::send(MAIL_INFO& info)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    if (info.to.isEmpty() && info.cc.isEmpty() && info.bcc.isEmpty()) {
        LOG_ERROR(1, "send refused: no recipient");
        return false;
    }
    const int account = accountFor(info);
    const int drafts = core->systemFolder(account, MF_DRAFTS);
    if (drafts < 0) {
        LOG_ERROR(1, "send refused: unknown sending account");
        return false;
    }
    QString error;
    const QByteArray raw = buildRaw(info, &error);
    if (raw.isEmpty()) {
        LOG_ERROR(1, "send refused: %s", qPrintable(error));
        return false;
    }
    const MailRecord old = core->mail(info.mailId);
    const bool replace = old.id > 0 && !old.has(MAIL_TEMP) && old.folder == drafts;
    const quint32 flags = MAIL_READ | MAIL_QUEUED | (info.massToSingle ? MAIL_GROUP_SINGLE : 0u)
        | (info.encrypted ? MAIL_ENCRYPTED : 0u);
    // The queued mail waits in the drafts folder until the transport has sent it into the sent folder.
    const int id = core->storeMessage(drafts, raw, flags, &error, true, replace ? old.id : -1);
    if (id < 0 || !core->store().enqueue(id, account)) {
        LOG_ERROR(1, "send refused: %s", qPrintable(error));
        return false;
    }
    // Bcc recipients are not in the message: they are kept beside it for the envelope.
    core->store().setSetting(bccKey(id), info.bcc.join(QLatin1Char('\n')));
    core->store().setSetting(errorKey(id), QString());
    if (replace)
        core->setFlags({id}, MAIL_QUEUED, true);
    if (!replace && old.id > 0 && old.has(MAIL_TEMP))
        core->removeMails({old.id});
    QPair<int, int> source(-1, 0);
    {
        QMutexLocker lock(&m_mutex);
        source = m_sources.take(info.mailId);
    }
    if (source.first > 0)
        core->setFlags({source.first}, source.second == 1 ? MAIL_REPLIED : MAIL_FORWARDED, true);
    info.mailId = id;
    LOG_INFO(1, "mail %d queued for sending from account %d", id, account);
    int v = id;
    ExecNotify(NOTIFY_SEND, EV_MAIL_QUEUED, &v);
    sendQueued(id);
    return true;
}

void IMailSender::sendQueued(int mailId)
{
    MarrowCore* core = MarrowCore::get();
    std::shared_ptr<MailTransport> transport = MailTransportRegistry::current();
    if (!core || !transport)
        return;   // stays in the outbox until a transport sends it
    core->post([core, transport, mailId]() {
        const MailRecord r = core->mail(mailId);
        const MailAccount a = core->account(r.account);
        QString error;
        if (r.id < 0 || a.id < 0 || !r.has(MAIL_QUEUED))
            return;   // gone, or already sent by an earlier request
        QStringList recipients = r.to + r.cc;
        const QString bcc = core->store().setting(bccKey(mailId));
        if (!bcc.isEmpty())
            recipients += bcc.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        bool loginFailed = false;
        int errorCode = 0;
        const bool sentOk = transport->send(a, core->rawMessage(mailId), recipients, &error, &loginFailed, &errorCode);
        NetworkState::report(sentOk, errorCode);
        if (!sentOk) {
            // The mail stays queued with its error; continueSend tries again.
            LOG_ERROR(1, "sending mail %d failed: %s", mailId, qPrintable(error));
            core->store().setSetting(errorKey(mailId), error.isEmpty() ? QStringLiteral("Sending failed.") : error);
            const int accountId = a.id;
            MarrowCore::toOwnerThread([error, loginFailed, accountId, mailId]() {
                if (loginFailed) {
                    LoginFailData d;
                    d.accountid = accountId;
                    d.errorCode = 1;
                    d.message = error;
                    d.type = 2;
                    d.mailId = mailId;
                    ExecNotify(NOTIFY_ACCOUNT, EV_LOGIN_FAILED, &d);
                }
                QString t = error;
                ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_WARNING, &t);
            });
            return;
        }
        core->store().dequeue(mailId);
        core->store().setSetting(errorKey(mailId), QString());
        core->store().setSetting(bccKey(mailId), QString());
        core->setFlags({mailId}, MAIL_QUEUED, false);
        const int sent = core->systemFolder(a.id, MF_SENT);
        if (a.saveSentMail && sent > 0)
            core->moveMails({mailId}, sent, nullptr);
        else
            core->removeMails({mailId});
    });
}

int IMailSender::resumeOutbox()
{
    MarrowCore* core = MarrowCore::get();
    if (!core || !MailTransportRegistry::current())
        return 0;
    const QVector<int> queued = core->store().outbox();
    for (int id : queued)
        sendQueued(id);
    return queued.size();
}

QString IMailSender::sendError(int mailId) const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->store().setting(errorKey(mailId)) : QString();
}

int IMailSender::preCalcMailSize(MAIL_INFO& info)
{
    QString error;
    const QByteArray raw = buildRaw(info, &error);
    if (!raw.isEmpty())
        return raw.size();
    // Without a built message: the body and the attachments as base64 would carry them.
    qint64 n = info.body.toUtf8().size() * 2 + 1024;
    for (const auto& a : info.attachments)
        n += QFileInfo(a.first).size() * 4 / 3 + 256;
    return int(std::min<qint64>(n, INT_MAX));
}

bool IMailSender::deleteAllAttachment(int mailId)
{
    // Attachments are part of the message built at each save: nothing is kept beside the record.
    Q_UNUSED(mailId);
    return true;
}

bool IMailSender::deleteAttachment(int mailId, const QString& name)
{
    Q_UNUSED(mailId);
    Q_UNUSED(name);
    return true;
}

bool IMailSender::continueSend(int accountId, int mailId, bool resend)
{
    Q_UNUSED(resend);
    MarrowCore* core = MarrowCore::get();
    if (!core || !core->hasMail(mailId))
        return false;
    const MailRecord r = core->mail(mailId);
    // Only mail still waiting in the outbox goes out again; a mail already sent would reach every
    // recipient a second time.
    if (!r.has(MAIL_QUEUED)) {
        LOG_INFO(1, "continueSend refused for mail %d: it is not waiting to be sent", mailId);
        return false;
    }
    if (!core->store().enqueue(mailId, accountId > 0 ? accountId : r.account))
        return false;
    core->setFlags({mailId}, MAIL_QUEUED, true);
    sendQueued(mailId);
    return true;
}

bool IMailSender::setRequestReadReceipt(int mailId, bool on)
{
    MarrowCore* core = MarrowCore::get();
    return core && core->hasMail(mailId) && core->setFlags({mailId}, MAIL_RECEIPT_REQUESTED, on);
}

bool IMailSender::setGroupSingleSend(int mailId, bool on)
{
    MarrowCore* core = MarrowCore::get();
    return core && core->hasMail(mailId) && core->setFlags({mailId}, MAIL_GROUP_SINGLE, on);
}

int IMailSender::sendReadReceipt(int accountId, int mailId)
{
    if (!MailTransportRegistry::current()) {
        LOG_ERROR(1, "read receipt for mail %d of account %d not sent: no mail transport", mailId, accountId);
        return -1;
    }
    return -1;
}

QVector<int> IMailSender::outbox() const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->store().outbox() : QVector<int>();
}
