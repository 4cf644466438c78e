#include "IMailSender.h"
#include "EngineTexts.h"
#include "WorkEvents.h"

#include "EngineEvents.h"
#include "IMailList.h"
#include "ImapSync.h"
#include "MailParsing.h"
#include "MailTransport.h"
#include "NetTransport.h"
#include "NetworkState.h"
#include "StoreRefusal.h"
#include "StoreWriter.h"
#include "TransportMessages.h"
#include "MarrowCore.h"
#include "IWork.h"
#include "net/HeaderEdit.h"
#include "net/RetryPolicy.h"
#include "net/SmtpSender.h"
#include "net/TransportError.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/SafeText.h"
#include "tessel/TextUtil.h"
#include "tessel/WorkInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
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

// A background work about one mail, listed for the work list and the reading panes, which know it by the
// mail's id.
QSharedPointer<WorkInfo> startMailWork(int mailId, int accountId, int total, const QString& description)
{
    QSharedPointer<WorkInfo> w(new WorkInfo());
    w->type = IWork::WorkQuiet;
    w->mailId = mailId;
    w->accountID = accountId;
    w->totalProgress = total;
    w->setDescription(description);
    AddWorkInfo(w);
    raiseWorkEvent(WorkAdded, w);
    return w;
}

void finishMailWork(const QSharedPointer<WorkInfo>& w, bool ok, const QString& failure)
{
    if (!ok)
        w->addFailedDetail(failure);
    w->status = ok ? WorkInfo::Success : WorkInfo::Fail;
    w->touch();
    raiseWorkEvent(WorkFinished, w);
}

// Why the composer's mail was not taken, as a clause its window shows.
const char kSenderContext[] = "IMailSender";

QString accountGone()
{
    return QCoreApplication::translate(kSenderContext, "the account it is written from no longer exists");
}

QString notPutTogether()
{
    return QCoreApplication::translate(kSenderContext,
                                       "it could not be put together (an attachment or picture cannot be read)");
}

// The store did not take a mail of `bytes` bytes (why: the store's answer): the engine stops, or the
// store refused it (its disk is full, it cannot write).
QString notKept(MarrowCore& core, qint64 bytes, const QString& why)
{
    if (!core.writer().isRunning())
        return EngineTexts::engineNotRunning();
    return StoreRefusal::keepText(StoreRefusal::examine(core, bytes, why));
}

bool refusedForGood(int errorCode)
{
    return marrow::net::isRefusedForGood(marrow::net::TransportErrorCode(errorCode));
}

// The line of a failed-send warning that says where the mail is kept and whether it goes out again by
// itself; empty when it is no longer in Drafts (a mass mail that reached somebody is in Sent already).
QString keptLine(MarrowCore& core, int mailId, bool forGood)
{
    if (core.folderType(core.mail(mailId).folder) != MF_DRAFTS)
        return QString();
    return QLatin1Char('\n') + TransportMessages::keptInDrafts(!forGood);
}

void reportFailure(const QString& text)
{
    MarrowCore::toOwnerThread([text]() {
        QString t = text;
        ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_WARNING, &t);
    });
}

// The cause each mail's failed send was last told with. A retry nobody asked for (the next start, a server
// tried again while the network answers) that fails the same way tells nothing new: the mail waits in
// Drafts, as the person was told. A send the person asks for again is told again.
QMutex g_toldMutex;
QHash<int, int> g_toldCause;

bool firstTellingOf(int mailId, int errorCode)
{
    QMutexLocker lock(&g_toldMutex);
    const auto it = g_toldCause.constFind(mailId);
    if (it != g_toldCause.constEnd() && it.value() == errorCode)
        return false;
    g_toldCause.insert(mailId, errorCode);
    return true;
}

void forgetTold(int mailId)
{
    QMutexLocker lock(&g_toldMutex);
    g_toldCause.remove(mailId);
}

// The password question names the account and the server that refused, in the person's language (the
// server's own answer is in the log); a password not kept at all needs no reason.
void reportSendLoginFailure(const MailAccount& account, int mailId, const QString& error)
{
    const int accountId = account.id;
    const QString reason = error.isEmpty()
        ? QString()
        : TransportMessages::failure(TransportMessages::Work::Send, account,
                                     int(marrow::net::TransportErrorCode::WrongPassword));
    MarrowCore::toOwnerThread([reason, accountId, mailId]() {
        LoginFailData d;
        d.accountid = accountId;
        d.errorCode = LoginFailData::PasswordRefused;
        d.message = reason;
        d.type = LoginFailData::SendService;
        d.mailId = mailId;
        ExecNotify(NOTIFY_ACCOUNT, EV_LOGIN_FAILED, &d);
    });
}

// The recipients of a mass-to-single mail, once each (by address, first spelling kept).
QStringList distinctRecipients(const QStringList& entries)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& e : entries) {
        const QString key = marrow::net::envelopeAddress(e).toLower();
        if (key.isEmpty() ? out.contains(e) : seen.contains(key))
            continue;
        seen.insert(key);
        out << e;
    }
    return out;
}

// Recipients of a mass-to-single mail not served yet, in the order of its To list.
QStringList unservedRecipients(const MailRecord& r)
{
    QSet<QString> served;
    for (const QString& e : r.groupSent.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        served.insert(marrow::net::envelopeAddress(e).toLower());
    QStringList out;
    for (const QString& e : distinctRecipients(r.to)) {
        const QString key = marrow::net::envelopeAddress(e).toLower();
        if (key.isEmpty() || !served.contains(key))
            out << e;
    }
    return out;
}

// The composer's record as it goes out. Mass-to-single: the To recipients once each, no Cc or Bcc (such a
// mail names nobody but its one recipient). An attachment whose file is gone was accepted by the user
// before sending ("continue without it"), so the mail goes without it; a file that is there but cannot
// be read still stops the sending.
MAIL_INFO outgoingForm(const MAIL_INFO& info)
{
    MAIL_INFO out = info;
    if (out.massToSingle) {
        if (!out.cc.isEmpty() || !out.bcc.isEmpty())
            LOG_INFO(1, "mass-to-single mail: %d Cc/Bcc recipient(s) left out", int(out.cc.size() + out.bcc.size()));
        out.to = distinctRecipients(out.to);
        out.cc.clear();
        out.bcc.clear();
    }
    for (int i = out.attachments.size() - 1; i >= 0; --i) {
        if (!QFileInfo::exists(out.attachments.at(i).first)) {
            LOG_INFO(1, "sending without the missing attachment %s", qPrintable(out.attachments.at(i).second));
            out.attachments.removeAt(i);
        }
    }
    return out;
}

// Mails whose read receipt is on its way (worker thread and callers).
QMutex g_receiptsMutex;
QSet<int> g_receiptsInFlight;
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

QByteArray IMailSender::buildRaw(const MAIL_INFO& info, QString* error, QStringList* picturesLeftOut) const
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
    return MailParsing::build(info, from, error, threadingFor(info.mailId), picturesLeftOut);
}

MailParsing::Threading IMailSender::threadingFor(int recordId) const
{
    MailParsing::Threading t;
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return t;
    QPair<int, int> source(-1, 0);
    {
        QMutexLocker lock(&m_mutex);
        source = m_sources.value(recordId, qMakePair(-1, 0));
    }
    if (source.first > 0 && source.second == 1) {
        // An answer names the mail it answers and carries that mail's chain on (RFC 5322 3.6.4).
        const QByteArray raw = core->rawMessage(source.first);
        const QString id = QString::fromLatin1(marrow::net::headerFieldValue(raw, "Message-ID")).simplified();
        if (id.isEmpty())
            return t;
        QString chain = QString::fromLatin1(marrow::net::headerFieldValue(raw, "References")).simplified();
        if (chain.isEmpty())
            chain = QString::fromLatin1(marrow::net::headerFieldValue(raw, "In-Reply-To")).simplified();
        t.inReplyTo = id;
        t.references = chain.isEmpty() ? id : chain + QLatin1Char(' ') + id;
        return t;
    }
    // A reopened draft of an answer keeps the threading its stored message has.
    const MailRecord r = core->mail(recordId);
    if (r.id > 0 && !r.has(MAIL_TEMP)) {
        const QByteArray raw = core->rawMessage(recordId);
        t.inReplyTo = QString::fromLatin1(marrow::net::headerFieldValue(raw, "In-Reply-To")).simplified();
        t.references = QString::fromLatin1(marrow::net::headerFieldValue(raw, "References")).simplified();
    }
    return t;
}

bool IMailSender::saveDraft(MAIL_INFO& info, QString* why, PicturesToldOnce* told)
{
    MarrowCore* core = MarrowCore::get();
    const int account = accountFor(info);
    const int drafts = core ? core->systemFolder(account, MF_DRAFTS) : -1;
    if (drafts < 0) {
        LOG_ERROR(1, "draft not saved: no account for it");
        if (why)
            *why = core ? accountGone() : EngineTexts::engineNotRunning();
        return false;
    }
    QString error;
    QStringList picturesLeftOut;
    const QByteArray raw = buildRaw(info, &error, &picturesLeftOut);
    if (raw.isEmpty()) {
        LOG_ERROR(1, "draft not saved: %s", qPrintable(error));
        if (why)
            *why = notPutTogether();
        return false;
    }
    // Never silently: the draft opened again would send without them. Once for the composer, though, not at
    // each of its saves (the auto-save's included) while the same pictures stay missing.
    const bool tell = told ? told->toTell(picturesLeftOut) : !picturesLeftOut.isEmpty();
    if (tell)
        reportFailure(EngineTexts::picturesLeftOut(SafeDisplayText(info.subject), picturesLeftOut));
    const MailRecord old = core->mail(info.mailId);
    const bool replace = old.id > 0 && !old.has(MAIL_TEMP) && old.folder == drafts;
    const quint32 flags = MAIL_READ | (info.massToSingle ? MAIL_GROUP_SINGLE : 0u);
    // One commit: the draft, its Bcc list (not in the message: the record keeps it for the reopened
    // composer) and, for an IMAP account, its upload to the server's Drafts folder.
    MailStore& store = core->store();
    const QStringList bcc = info.bcc;
    const int id = core->storeMessage(drafts, raw, flags, &error, true, replace ? old.id : -1, false,
                                      [&store, bcc](const StoreWrite& w, int mailId, MailRecord& r) {
                                          r.bcc = bcc;
                                          return store.setMailBcc(w, mailId, bcc)
                                                 && ImapSync::draftSaved(w, mailId, r.account);
                                      });
    if (id < 0) {
        const QString reason = error.isEmpty() ? store.lastError() : error;
        LOG_ERROR(1, "draft not saved: %s", qPrintable(reason));
        if (why)
            *why = notKept(*core, raw.size(), reason);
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
    return true;
}

bool IMailSender::send(MAIL_INFO& info, QString* why)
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
        if (why)
            *why = accountGone();
        return false;
    }
    const MAIL_INFO outgoing = outgoingForm(info);
    if (outgoing.massToSingle && outgoing.to.isEmpty()) {
        LOG_ERROR(1, "send refused: a mass-to-single mail without To recipient");
        return false;
    }
    QString error;
    QStringList picturesLeftOut;
    const QByteArray raw = buildRaw(outgoing, &error, &picturesLeftOut);
    if (raw.isEmpty()) {
        LOG_ERROR(1, "send refused: %s", qPrintable(error));
        if (why)
            *why = notPutTogether();
        return false;
    }
    if (!picturesLeftOut.isEmpty())
        reportFailure(EngineTexts::picturesLeftOut(SafeDisplayText(outgoing.subject), picturesLeftOut));
    const MailRecord old = core->mail(info.mailId);
    const bool replace = old.id > 0 && !old.has(MAIL_TEMP) && old.folder == drafts;
    const quint32 flags = MAIL_READ | MAIL_QUEUED | (info.massToSingle ? MAIL_GROUP_SINGLE : 0u)
        | (info.encrypted ? MAIL_ENCRYPTED : 0u);
    // The queued mail waits in the drafts folder until the transport has sent it into the sent folder. It is
    // one commit with its outbox row, which keeps the Bcc recipients the message does not carry: a mail
    // marked queued always has what sending it needs. The mail's own record keeps them too, so the Sent copy
    // still shows whom it went to in Bcc; the message sent (and the server's Sent copy) never names them.
    MailStore& store = core->store();
    const QStringList bcc = outgoing.bcc;
    const int id = core->storeMessage(drafts, raw, flags, &error, true, replace ? old.id : -1, false,
                                      [&store, account, bcc](const StoreWrite& w, int mailId, MailRecord& r) {
                                          // A draft sent again starts with nobody served.
                                          r.groupSent.clear();
                                          r.bcc = bcc;
                                          r.sendError.clear();   // a new outbox row: no attempt failed yet
                                          return store.setMailGroupSent(w, mailId, QString())
                                                 && store.setMailBcc(w, mailId, bcc)
                                                 && store.enqueue(w, mailId, account, bcc);
                                      });
    if (id < 0) {
        const QString reason = error.isEmpty() ? store.lastError() : error;
        LOG_ERROR(1, "send refused: %s", qPrintable(reason));
        if (why)
            *why = notKept(*core, raw.size(), reason);
        return false;
    }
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
    forgetTold(id);   // sent by the person: its outcome is told
    sendQueued(id);
    return true;
}

// A mail that went out goes to the account's Sent folder; without one known here it stays where it is
// (in Drafts, no longer queued) and the person is told: only an account that keeps no sent mail drops it.
// lastCopy: nobody waits for it any more (a mass mail may still have recipients to serve).
static void keepSentCopy(MarrowCore* core, const MailAccount& a, int mailId, bool lastCopy)
{
    const int sent = core->systemFolder(a.id, MF_SENT);
    if (sent > 0 && core->mail(mailId).folder == sent)
        return;
    if (!a.saveSentMail) {
        if (lastCopy)
            core->removeMails({mailId});
        return;
    }
    if (sent > 0) {
        core->moveMails({mailId}, sent, nullptr);
        return;
    }
    LOG_ERROR(1, "mail %d: sent, and kept where it is: the Sent folder of account %d is not known", mailId, a.id);
    reportFailure(TransportMessages::sentCopyKeptInDrafts(a.address,
                                                          SafeDisplayText(core->mail(mailId).subject)));
}

// Mass-to-single delivery on the worker thread: a copy for each recipient not served yet. Who was served
// is stored after each copy, so no later attempt reaches anyone twice. The mail goes to the Sent folder
// (and once to the server's Sent folder) as soon as anybody got it; it stays queued until everybody did.
static void deliverOneByOne(MailTransport& transport, const MailRecord& r, const MailAccount& a)
{
    MarrowCore* core = MarrowCore::get();
    const int mailId = r.id;
    const QStringList pending = unservedRecipients(r);
    QStringList served = r.groupSent.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const bool servedBefore = !served.isEmpty();
    const auto work = startMailWork(mailId, a.id, pending.size(),
                                    EngineTexts::sendingToEach(SafeDisplayText(r.subject)));
    bool loginFailed = false;
    int errorCode = 0;
    QStringList failures;
    if (!pending.isEmpty()) {
        const QByteArray raw = core->rawMessage(mailId);
        failures = transport.sendEach(a, raw, pending, [&](const QString& recipient) {
            served << recipient;
            if (!core->setGroupSent(mailId, served.join(QLatin1Char(';'))))
                LOG_ERROR(1, "mass mail %d: serving %s not recorded", mailId, qPrintable(recipient));
            ++work->currentProgress;
            raiseWorkEvent(WorkProgress, work);
        }, &loginFailed, &errorCode);
        NetworkState::report(served.size() > 0 || failures.isEmpty(), errorCode,
                             NetworkState::sendServer(a.sendServer, a.sendPort));
        if (!served.isEmpty() && !servedBefore)
            transport.storeSentCopy(a, raw);
    }
    const QString error = failures.join(QLatin1Char('\n'));
    MailStore& store = core->store();
    if (failures.isEmpty()) {
        // Out of the outbox and no longer queued in one commit.
        if (!core->noteSendOutcome(mailId, MarrowCore::QueuedMark::Clear, QString(),
                                   [&store, mailId](const StoreWrite& w) { return store.dequeue(w, mailId); }))
            LOG_ERROR(1, "mass mail %d: sent, but not taken out of the outbox", mailId);
    } else {
        // Still in the outbox for the recipients who did not get it: continueSend serves only them. Queued
        // (sent again by itself) unless every one of them was refused for good (errorCode is then such a
        // refusal), as sendQueued does.
        const auto note = [&store, mailId, &error](const StoreWrite& w) {
            return store.noteSendAttempt(w, mailId, error);
        };
        const auto queued = refusedForGood(errorCode) ? MarrowCore::QueuedMark::Clear : MarrowCore::QueuedMark::Keep;
        if (!core->noteSendOutcome(mailId, queued, error, note))
            LOG_ERROR(1, "mass mail %d: its failure was not recorded", mailId);
    }
    if (!served.isEmpty())
        keepSentCopy(core, a, mailId, failures.isEmpty());
    // The person reads who did not get it and why, in their language; the servers' answers per recipient
    // are in the log.
    QStringList missed;
    for (const QString& e : pending)
        if (!served.contains(e))
            missed << SafeDisplayText(e);
    const QString shown = failures.isEmpty()
        ? QString()
        : QCoreApplication::translate("TransportMessages", "The mail from %1 did not reach every recipient:\n%2")
                  .arg(a.address, missed.join(QLatin1Char('\n')))
            + QLatin1Char('\n') + TransportMessages::failure(TransportMessages::Work::Send, a, errorCode)
            + keptLine(*core, mailId, refusedForGood(errorCode));
    finishMailWork(work, failures.isEmpty(), shown);
    if (!failures.isEmpty()) {
        LOG_ERROR(1, "mass mail %d: %d recipient(s) not served: %s", mailId, int(failures.size()),
                  qPrintable(failures.join(QStringLiteral("; "))));
        NetTransport::reportRefusedCertificate(a, marrow::net::Protocol::Smtp, errorCode, LoginFailData::SendService,
                                               mailId, error);
        // A refused password is asked about, not reported twice.
        if (loginFailed)
            reportSendLoginFailure(a, mailId, error);
        else if (firstTellingOf(mailId, errorCode))
            reportFailure(shown);
    }
}

void IMailSender::sendQueued(int mailId)
{
    MarrowCore* core = MarrowCore::get();
    std::shared_ptr<MailTransport> transport = MailTransportRegistry::current();
    if (!core || !transport)
        return;   // stays in the outbox until a transport sends it
    core->postForAccount(core->mail(mailId).account, [core, transport, mailId]() {
        const MailRecord r = core->mail(mailId);
        const MailAccount a = core->account(r.account);
        QString error;
        if (r.id < 0 || a.id < 0 || !r.has(MAIL_QUEUED))
            return;   // gone, or already sent by an earlier request
        if (r.has(MAIL_GROUP_SINGLE)) {
            deliverOneByOne(*transport, r, a);
            return;
        }
        MailStore& store = core->store();
        const QStringList recipients = r.to + r.cc + store.outboxRow(mailId).bcc;
        bool loginFailed = false;
        int errorCode = 0;
        const bool sentOk = transport->send(a, core->rawMessage(mailId), recipients, &error, &loginFailed, &errorCode);
        NetworkState::report(sentOk, errorCode, NetworkState::sendServer(a.sendServer, a.sendPort));
        if (!sentOk) {
            // The mail stays in the outbox with its error. A refusal for good comes again at every attempt:
            // such a mail is no longer queued, so that no start or return of the network sends it again by
            // itself (and warns again); the person mends it in Drafts, or sends it again (continueSend).
            // Any other failure stays queued and goes out again.
            LOG_ERROR(1, "sending mail %d failed: %s", mailId, qPrintable(error));
            const QString why = error.isEmpty() ? QStringLiteral("Sending failed.") : error;
            const bool forGood = refusedForGood(errorCode);
            const auto note = [&store, mailId, &why](const StoreWrite& w) {
                return store.noteSendAttempt(w, mailId, why);
            };
            if (!core->noteSendOutcome(mailId, forGood ? MarrowCore::QueuedMark::Clear : MarrowCore::QueuedMark::Keep,
                                       why, note))
                LOG_ERROR(1, "sending mail %d: its failure was not recorded", mailId);
            // A refused password (EV_LOGIN_FAILED, whose dialog shows the server's reason) and an untrusted
            // certificate (EV_CERTIFICATE_REFUSED) are asked about rather than reported.
            if (loginFailed)
                reportSendLoginFailure(a, mailId, error);
            else if (errorCode == int(marrow::net::TransportErrorCode::UntrustedCertificate))
                NetTransport::reportRefusedCertificate(a, marrow::net::Protocol::Smtp, errorCode,
                                                       LoginFailData::SendService, mailId, error);
            else if (firstTellingOf(mailId, errorCode))
                reportFailure(TransportMessages::failure(TransportMessages::Work::Send, a, errorCode)
                              + keptLine(*core, mailId, forGood));
            else
                LOG_INFO(1, "mail %d: the same failure as told before, not told again", mailId);
            return;
        }
        forgetTold(mailId);
        // Out of the outbox and no longer queued in one commit.
        if (!core->noteSendOutcome(mailId, MarrowCore::QueuedMark::Clear, QString(),
                                   [&store, mailId](const StoreWrite& w) { return store.dequeue(w, mailId); }))
            LOG_ERROR(1, "mail %d: sent, but not taken out of the outbox", mailId);
        keepSentCopy(core, a, mailId, true);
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
    return core ? core->store().outboxRow(mailId).lastError : QString();
}

int IMailSender::preCalcMailSize(MAIL_INFO& info)
{
    QString error;
    const QByteArray raw = buildRaw(outgoingForm(info), &error);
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
    // Only mail still in the outbox (queued, or refused for good) goes out again; a mail already sent
    // would reach every recipient a second time.
    if (!r.has(MAIL_QUEUED) && core->store().outboxRow(mailId).mail < 0) {
        LOG_INFO(1, "continueSend refused for mail %d: it is not waiting to be sent", mailId);
        return false;
    }
    // The mail goes out from the account it was written in, whichever account the caller has selected.
    MailStore& store = core->store();
    const int account = r.account > 0 ? r.account : accountId;
    if (!core->setFlags({mailId}, MAIL_QUEUED, true,
                        [&store, mailId, account](const StoreWrite& w) { return store.requeue(w, mailId, account); }))
        return false;
    forgetTold(mailId);   // asked again: its outcome is told again
    sendQueued(mailId);
    return true;
}

bool IMailSender::setRequestReadReceipt(int mailId, bool on)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || !core->hasMail(mailId))
        return false;
    const MailRecord r = core->mail(mailId);
    const int type = core->folderType(r.folder);
    const bool outgoing = !r.has(MAIL_TEMP) && (type == MF_DRAFTS || r.has(MAIL_QUEUED));
    if (!outgoing || r.has(MAIL_RECEIPT_REQUESTED) == on)
        return core->setFlags({mailId}, MAIL_RECEIPT_REQUESTED, on);
    // Our own mail not sent yet: the request is the message's Disposition-Notification-To, to its sender.
    const QByteArray raw = core->rawMessage(mailId);
    QByteArray field;
    if (on) {
        field = marrow::net::mailboxField("Disposition-Notification-To", r.from);
        if (field.isEmpty()) {
            LOG_ERROR(1, "read receipt not requested for mail %d: it has no valid sender", mailId);
            return false;
        }
    }
    QString error;
    const quint32 flags = on ? (r.flags | MAIL_RECEIPT_REQUESTED) : (r.flags & ~quint32(MAIL_RECEIPT_REQUESTED));
    const int id = core->storeMessage(r.folder, marrow::net::replaceHeaderField(raw, "Disposition-Notification-To", field),
                                      flags, &error, true, mailId);
    if (id < 0) {
        LOG_ERROR(1, "read receipt request of mail %d not changed: %s", mailId, qPrintable(error));
        return false;
    }
    return core->setFlags({mailId}, MAIL_RECEIPT_REQUESTED, on);
}

bool IMailSender::setGroupSingleSend(int mailId, bool on)
{
    MarrowCore* core = MarrowCore::get();
    return core && core->hasMail(mailId) && core->setFlags({mailId}, MAIL_GROUP_SINGLE, on);
}

int IMailSender::sendReadReceipt(int accountId, int mailId)
{
    MarrowCore* core = MarrowCore::get();
    std::shared_ptr<MailTransport> transport = MailTransportRegistry::current();
    if (!core || !transport) {
        LOG_ERROR(1, "read receipt for mail %d of account %d not sent: no mail transport", mailId, accountId);
        return -1;
    }
    const MailRecord r = core->mail(mailId);
    if (r.id < 0)
        return -1;
    const int type = core->folderType(r.folder);
    // Only on the user's word, once, for mail that came in and asks for it. Junk gets none: a receipt
    // would tell a spammer that the address is read.
    QString refusal;
    if (!r.has(MAIL_RECEIPT_REQUESTED))
        refusal = QStringLiteral("the mail asks for no read receipt");
    else if (r.has(MAIL_RECEIPT_SENT))
        refusal = QStringLiteral("a read receipt was sent already");
    else if (type == MF_JUNK)
        refusal = QStringLiteral("the mail is in the junk folder");
    else if (type == MF_DRAFTS || type == MF_SENT || r.has(MAIL_QUEUED))
        refusal = QStringLiteral("the mail is our own");
    const QByteArray raw = refusal.isEmpty() ? core->rawMessage(mailId) : QByteArray();
    const QString target = refusal.isEmpty() ? marrow::net::readReceiptAddress(raw) : QString();
    if (refusal.isEmpty() && target.isEmpty())
        refusal = QStringLiteral("the request names no single valid address");
    // The receipt comes from the account that received the mail, whichever account is selected.
    const MailAccount a = core->account(r.account > 0 ? r.account : accountId);
    if (refusal.isEmpty() && a.id < 0)
        refusal = QStringLiteral("no account to send it from");
    if (!refusal.isEmpty()) {
        LOG_ERROR(1, "read receipt for mail %d not sent: %s", mailId, qPrintable(refusal));
        return -1;
    }
    {
        QMutexLocker lock(&g_receiptsMutex);
        if (g_receiptsInFlight.contains(mailId))
            return mailId;   // already on its way
        g_receiptsInFlight.insert(mailId);
    }
    const QString subject = SafeDisplayText(r.subject);
    const auto work = startMailWork(mailId, a.id, 1, EngineTexts::sendingReadReceipt(subject));
    core->postForAccount(a.id, [core, transport, work, a, mailId, raw, target, subject]() {
        const QString name = a.senderName.isEmpty() ? a.displayName : a.senderName;
        const QString from = name.isEmpty() ? a.address : QStringLiteral("%1 <%2>").arg(name, a.address);
        QString error;
        bool loginFailed = false;
        int errorCode = 0;
        const QByteArray mdn = MailParsing::buildReadReceipt(raw, from, &error);
        bool ok = false;
        if (!mdn.isEmpty()) {
            ok = transport->sendNotice(a, mdn, target, &error, &loginFailed, &errorCode);
            NetworkState::report(ok, errorCode, NetworkState::sendServer(a.sendServer, a.sendPort));
        }
        if (ok) {
            core->setFlags({mailId}, MAIL_RECEIPT_SENT, true);
            LOG_INFO(1, "read receipt for mail %d sent from account %d", mailId, a.id);
        } else {
            LOG_ERROR(1, "read receipt for mail %d not sent: %s", mailId, qPrintable(error));
        }
        {
            QMutexLocker lock(&g_receiptsMutex);
            g_receiptsInFlight.remove(mailId);
        }
        // Which receipt, from which account through which server, and why, in the person's language.
        const QString shown = ok ? QString()
                                 : EngineTexts::readReceiptNotSent(subject) + QLatin1Char('\n')
                + TransportMessages::failure(TransportMessages::Work::Send, a, errorCode);
        finishMailWork(work, ok, shown);
        if (!ok)
            reportFailure(shown);
    });
    return mailId;
}

QVector<int> IMailSender::outbox() const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->store().outbox() : QVector<int>();
}
