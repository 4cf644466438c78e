#include "NetTransport.h"

#include "EngineEvents.h"
#include "EngineTexts.h"
#include "IFilterRule.h"
#include "ImapSync.h"
#include "MarrowCore.h"
#include "MailParsing.h"
#include "MarrowTypes.h"
#include "ServerCopyWork.h"
#include "StoreRefusal.h"
#include "TransportMessages.h"
#include "net/AccountCheck.h"
#include "net/CertificateVerifier.h"
#include "net/HeaderEdit.h"
#include "net/ImapSession.h"
#include "net/Pop3Session.h"
#include "net/RetryPolicy.h"
#include "net/SmtpSender.h"
#include "net/RoleFolders.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/SafeText.h"

#include <QHash>
#include <QMutex>
#include <QSet>

using namespace marrow::net;

namespace {

QString accountKey(int accountId, const char* name)
{
    return QStringLiteral("account/%1/%2").arg(accountId).arg(QLatin1String(name));
}

QString setting(const QString& key)
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->store().setting(key) : QString();
}

void setSetting(const QString& key, const QString& value)
{
    if (MarrowCore* core = MarrowCore::get())
        core->setSetting(key, value);
}

bool isLoginFailure(const TransportError& e)
{
    return e.code == TransportErrorCode::WrongPassword;
}

// Receiving was refused the account's name or password: the window asks again, then receives anew. Its
// question says which account and server refused, in the person's language; the server's own answer is
// in the log. A password not kept at all is no refusal: the question says so itself.
void reportReceiveLoginFailure(const MailAccount& account, const TransportError& e)
{
    if (!isLoginFailure(e))
        return;
    const int accountId = account.id;
    const QString message = e.message.isEmpty()
        ? QString()
        : TransportMessages::failure(TransportMessages::Work::Receive, account, int(e.code));
    MarrowCore::toOwnerThread([accountId, message]() {
        LoginFailData d;
        d.accountid = accountId;
        d.errorCode = LoginFailData::PasswordRefused;
        d.message = message;
        d.type = LoginFailData::ReceiveService;
        ExecNotify(NOTIFY_ACCOUNT, EV_LOGIN_FAILED, &d);
    });
}

// An account that keeps no password (a portable copy keeps none) is never logged in with an empty one:
// the window asks for it first (EV_LOGIN_FAILED), then the work runs again.
bool passwordMissing(const MailAccount& account, QString* error, bool* loginFailed, int* errorCode)
{
    if (!account.password.isEmpty())
        return false;
    if (error)
        *error = QString();
    if (loginFailed)
        *loginFailed = true;
    if (errorCode)
        *errorCode = int(TransportErrorCode::WrongPassword);
    LOG_INFO(1, "account %d keeps no password: asked for before logging in", account.id);
    return true;
}

}

ServerConfig NetTransport::configFor(const MailAccount& account, Protocol protocol)
{
    return configFor(account, protocol, setting(accountKey(account.id, "loginUser")),
                     setting(accountKey(account.id, "caFile")));
}

ServerConfig NetTransport::configFor(const MailAccount& account, Protocol protocol, const QString& login,
                                     const QString& caFile)
{
    ServerConfig c;
    const bool sending = protocol == Protocol::Smtp;
    c.host = sending ? account.sendServer : account.recvServer;
    c.port = sending ? account.sendPort : account.recvPort;
    // Without SSL the connection is upgraded with STARTTLS: there is no clear-text path.
    c.security = (sending ? account.sendSSL : account.recvSSL) ? Security::ImplicitTls : Security::StartTls;
    c.user = login.isEmpty() ? account.address : login;
    c.password = account.password;
    if (c.password.isEmpty() && account.memberPassword.isEmpty()) {
        // Not given by the keyring yet: asked now, on the account's thread.
        MailAccount filled = account;
        if (MarrowCore* core = MarrowCore::get())
            core->fillSecrets(filled);
        c.password = filled.password;
    }
    c.extraTrustedCertFile = caFile;
    c.pinnedCertificates = trustedCertificates(c.host, c.effectivePort(protocol));
    applyTestBounds(&c);
    return c;
}

QString NetTransport::serverName(const QString& host, int port)
{
    return host.trimmed().toLower() + QLatin1Char(':') + QString::number(port);
}

void NetTransport::reportRefusedCertificate(const MailAccount& account, Protocol protocol, int errorCode, int type,
                                           int mailId, const QString& message)
{
    if (errorCode != int(TransportErrorCode::UntrustedCertificate))
        return;
    const bool sending = protocol == Protocol::Smtp;
    const ServerConfig config = configFor(account, protocol);
    LoginFailData d;
    d.accountid = account.id;
    d.errorCode = errorCode;
    d.message = message;
    d.type = type;
    d.mailId = mailId;
    d.server = serverName(sending ? account.sendServer : account.recvServer, config.effectivePort(protocol));
    MarrowCore::toOwnerThread([d]() {
        LoginFailData copy = d;
        ExecNotify(NOTIFY_ACCOUNT, EV_CERTIFICATE_REFUSED, &copy);
    });
}

QStringList NetTransport::trustedCertificates(const QString& host, int port)
{
    // The server's own pin, and the certificate last trusted for any port of the same host: one
    // certificate that serves receiving and sending is asked about once.
    QStringList pins;
    for (const QString& key : {serverName(host, port), host.trimmed().toLower()}) {
        const QString pin = setting(QStringLiteral("trust/") + key);
        if (!pin.isEmpty() && !pins.contains(pin))
            pins << pin;
    }
    return pins;
}

bool NetTransport::trustCertificate(const QString& host, int port, const QString& sha256)
{
    MarrowCore* core = MarrowCore::get();
    const QString pin = normalizedFingerprint(sha256);
    // A SHA-256 fingerprint has 32 bytes: anything else is no fingerprint.
    if (!core || host.trimmed().isEmpty() || port <= 0 || pin.size() != 32 * 3 - 1)
        return false;
    const QString key = QStringLiteral("trust/") + serverName(host, port);
    const QString hostKey = QStringLiteral("trust/") + host.trimmed().toLower();
    // One certificate per server: trusting a new one replaces the old. Written by the store's writer before
    // this returns, so that every check started after this call (on any account's thread) sees it.
    core->runOnWriter([core, key, hostKey, pin](const StoreWrite& w) {
        core->store().setSetting(w, key, pin);
        core->store().setSetting(w, hostKey, pin);
    });
    forgetRefusedCertificate(host, port);
    LOG_INFO(1, "certificate %s trusted for %s", qPrintable(pin), qPrintable(serverName(host, port)));
    return true;
}

CertificateInfo NetTransport::refusedCertificate(const QString& host, int port)
{
    return marrow::net::refusedCertificate(host, port);
}

QString NetTransport::checkAccount(const MailAccount& account, const QString& loginUser, const QString& caFile,
                                   int* code, QString* failedServer)
{
    using TransportMessages::Work;
    const Protocol recv = account.IsImap() ? Protocol::Imap : Protocol::Pop3;
    if (failedServer)
        failedServer->clear();
    if (account.recvServer.trimmed().isEmpty() || account.sendServer.trimmed().isEmpty()) {
        if (code)
            *code = int(TransportErrorCode::BadInput);
        return TransportMessages::failure(Work::Check, account.address, QString(), int(TransportErrorCode::BadInput));
    }
    ServerConfig config = configFor(account, recv, loginUser, caFile);
    TransportError e = checkLogin(config, recv);
    Protocol checked = recv;
    if (e.ok()) {
        config = configFor(account, Protocol::Smtp, loginUser, caFile);
        checked = Protocol::Smtp;
        e = checkLogin(config, Protocol::Smtp);
    }
    if (code)
        *code = int(e.code);
    if (e.ok())
        return QString();
    const QString server = serverName(config.host, config.effectivePort(checked));
    if (failedServer)
        *failedServer = server;
    // The person reads which server refused and how; the transport's own words are for the log.
    LOG_INFO(1, "check of account %s: %s refused: %s", qPrintable(account.address),
             qPrintable(config.describe(checked)), qPrintable(e.message));
    return TransportMessages::failure(Work::Check, account.address, server, int(e.code));
}

QString NetTransport::checkStoredAccount(const MailAccount& account, int* code, QString* failedServer)
{
    return checkAccount(account, setting(accountKey(account.id, "loginUser")), setting(accountKey(account.id, "caFile")),
                        code, failedServer);
}

void NetTransport::setLoginUser(int accountId, const QString& user)
{
    setSetting(accountKey(accountId, "loginUser"), user);
}

void NetTransport::setExtraCaFile(int accountId, const QString& path)
{
    setSetting(accountKey(accountId, "caFile"), path);
}

bool NetTransport::send(const MailAccount& account, const QByteArray& raw, const QStringList& recipients,
                        QString* error, bool* loginFailed, int* errorCode)
{
    if (!sendOnly(account, raw, recipients, error, loginFailed, errorCode))
        return false;
    storeSentCopy(account, raw);
    return true;
}

bool NetTransport::sendNotice(const MailAccount& account, const QByteArray& raw, const QString& recipient,
                              QString* error, bool* loginFailed, int* errorCode)
{
    return sendOnly(account, raw, {recipient}, error, loginFailed, errorCode);
}

bool NetTransport::sendOnly(const MailAccount& account, const QByteArray& raw, const QStringList& recipients,
                            QString* error, bool* loginFailed, int* errorCode)
{
    if (errorCode)
        *errorCode = 0;
    QStringList envelope;
    for (const QString& r : recipients) {
        const QString addr = envelopeAddress(r);
        if (addr.isEmpty()) {
            if (error)
                *error = QStringLiteral("The recipient address \"%1\" is not valid.").arg(sanitizeServerText(r));
            if (errorCode)
                *errorCode = int(TransportErrorCode::BadInput);
            return false;
        }
        if (!envelope.contains(addr, Qt::CaseInsensitive))
            envelope << addr;
    }
    const QString from = envelopeAddress(account.address);
    if (envelope.isEmpty() || from.isEmpty()) {
        if (error)
            *error = envelope.isEmpty() ? QStringLiteral("The mail has no recipient.")
                                        : QStringLiteral("The account's address is not valid for sending.");
        if (errorCode)
            *errorCode = int(TransportErrorCode::BadInput);
        return false;
    }
    if (passwordMissing(account, error, loginFailed, errorCode))
        return false;
    const ServerConfig smtp = configFor(account, Protocol::Smtp);
    SmtpSender sender(smtp);
    const TransportError e = sender.send(raw, from, envelope);
    sender.disconnect();
    if (!e.ok()) {
        if (errorCode)
            *errorCode = int(e.code);
        if (loginFailed)
            *loginFailed = isLoginFailure(e);
        if (error)
            *error = e.message;
        LOG_ERROR(1, "SMTP send for account %d via %s failed: %s", account.id,
                  qPrintable(smtp.describe(Protocol::Smtp)), qPrintable(e.message));
        return false;
    }
    LOG_INFO(1, "mail of account %d sent to %d recipient(s)", account.id, int(envelope.size()));
    return true;
}

QStringList NetTransport::sendEach(const MailAccount& account, const QByteArray& raw, const QStringList& recipients,
                                   const std::function<void(const QString&)>& served, bool* loginFailed,
                                   int* errorCode)
{
    if (errorCode)
        *errorCode = 0;
    const QString from = envelopeAddress(account.address);
    if (from.isEmpty())
        return {QStringLiteral("The account's address is not valid for sending.")};
    if (passwordMissing(account, nullptr, loginFailed, errorCode)) {
        QStringList failures;
        for (const QString& r : recipients)
            failures << QStringLiteral("%1: the account keeps no password").arg(sanitizeServerText(r));
        return failures;
    }
    const ServerConfig smtp = configFor(account, Protocol::Smtp);
    SmtpSender sender(smtp);
    QStringList failures;
    int sent = 0;
    sender.sendEach(recipients, [&raw](const QString& r) { return personalCopy(raw, r); }, from,
                    [&](const RecipientOutcome& o) {
                        if (o.error.ok()) {
                            ++sent;
                            if (served)
                                served(o.recipient);
                            return;
                        }
                        // The first failure's code; one refused for good gives way to a later one worth
                        // another attempt, so that the mail is sent again by itself for that recipient.
                        if (errorCode
                            && (*errorCode == 0
                                || (isRefusedForGood(TransportErrorCode(*errorCode)) && !isRefusedForGood(o.error.code))))
                            *errorCode = int(o.error.code);
                        if (loginFailed && isLoginFailure(o.error))
                            *loginFailed = true;
                        failures << QStringLiteral("%1: %2").arg(sanitizeServerText(o.recipient), o.error.message);
                    });
    sender.disconnect();
    LOG_INFO(1, "mass mail of account %d: %d of %d copies sent", account.id, sent, int(recipients.size()));
    for (const QString& f : qAsConst(failures))
        LOG_ERROR(1, "mass mail of account %d via %s: %s", account.id, qPrintable(smtp.describe(Protocol::Smtp)),
                  qPrintable(f));
    return failures;
}

void NetTransport::storeSentCopy(const MailAccount& account, const QByteArray& raw)
{
    if (!account.IsImap() || !account.saveSentMail)
        return;
    // The mail has gone: a failed APPEND only costs the server copy, the local Sent copy stays.
    ImapSession imap(configFor(account, Protocol::Imap));
    TransportError a = imap.connect();
    ListedFolders folders;
    if (a.ok())
        a = listFoldersWithRoles(imap, &folders, account.id);
    QStringList sentPath;
    for (const RemoteFolder& f : folders.rows)
        if (f.type == MF_SENT && f.selectable)
            sentPath = f.path;
    if (a.ok() && sentPath.isEmpty())
        a = TransportError::make(TransportErrorCode::NotFound, QStringLiteral("the server has no Sent folder"));
    if (a.ok())
        a = imap.appendMessage(sentPath, normalizeLineEnds(raw), FlagSeen, QDateTime::currentDateTime());
    imap.disconnect();
    // The copy here stays; the work list says that the server's does not exist.
    if (!a.ok())
        ServerCopyWork::refused(ServerCopyKind::SentCopy, account.id, -1,
                                SafeDisplayText(MailParsing::parse(raw).subject), a.message);
}

int NetTransport::receive(const MailAccount& account, QString* error, int* errorCode, QVector<int>* failedFolders)
{
    if (errorCode)
        *errorCode = 0;
    if (failedFolders)
        failedFolders->clear();
    if (passwordMissing(account, error, nullptr, errorCode)) {
        reportReceiveLoginFailure(account, TransportError::make(TransportErrorCode::WrongPassword, QString()));
        return -1;
    }
    return account.IsImap() ? receiveImap(account, error, errorCode, failedFolders) : receivePop3(account, error, errorCode);
}

void NetTransport::announce(int accountId, const QVector<int>& ids)
{
    if (ids.isEmpty())
        return;
    MarrowCore::toOwnerThread([accountId, ids]() {
        // The account's filter rules act on arriving mail first; mail they deleted (removed, or moved to
        // the deleted folder) or moved to Junk is not announced.
        IFilterRule::getInstance()->apply(accountId, ids);
        MarrowCore* core = MarrowCore::get();
        NewMailData d;
        d.accountID = accountId;
        for (int id : ids) {
            if (!core || !core->hasMail(id))
                continue;
            const int type = core->folderType(core->mail(id).folder);
            if (type != MF_DELETED && type != MF_JUNK)
                d.newMailIDs.push_back(id);
        }
        d.mailCount = int(d.newMailIDs.size());
        if (d.mailCount > 0)
            ExecNotify(NOTIFY_MAIL, EV_NEW_MAIL, &d);
    });
}

int NetTransport::receiveImap(const MailAccount& account, QString* error, int* errorCode,
                              QVector<int>* failedFolders)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || core->systemFolder(account.id, MF_INBOX) < 0) {
        if (error)
            *error = QStringLiteral("The account has no inbox.");
        return -1;
    }
    QVector<int> newInbox;
    QString why;
    int code = 0;
    const int n = ImapSync::syncAccount(account, &newInbox, &why, &code, failedFolders);
    // Mail stored before a failure is announced all the same.
    announce(account.id, newInbox);
    if (n < 0) {
        reportReceiveLoginFailure(account, TransportError::make(TransportErrorCode(code), why));
        reportRefusedCertificate(account, Protocol::Imap, code, LoginFailData::ReceiveService, 0, why);
        if (errorCode)
            *errorCode = code;
        if (error)
            *error = why;
        return -1;
    }
    return n;
}

bool NetTransport::pop3DeleteAfterFetch(int accountId)
{
    return setting(accountKey(accountId, "pop3DeleteAfterFetch")) == QLatin1String("true");
}

void NetTransport::setPop3DeleteAfterFetch(int accountId, bool on)
{
    setSetting(accountKey(accountId, "pop3DeleteAfterFetch"), on ? QStringLiteral("true") : QStringLiteral("false"));
}

bool NetTransport::durableBeforeServerRemoval(const MailAccount& account)
{
    MarrowCore* core = MarrowCore::get();
    QString why = QStringLiteral("the engine has stopped");
    if (core && core->syncCommitted(&why))
        return true;
    LOG_ERROR(1, "account %d: nothing removed on the server: %s", account.id, qPrintable(why));
    QString shown = EngineTexts::serverCopiesKept(
        account.address, TransportMessages::serverOf(account, TransportMessages::Work::Receive));
    MarrowCore::toOwnerThread([shown]() mutable { ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_WARNING, &shown); });
    return false;
}

// A server that lists one unique-id for several messages breaks POP3: told once per unique-id and account
// while the program runs (each such message is still received; none goes from the server unless received in
// that session).
void NetTransport::tellSharedUidls(const MailAccount& account, const QStringList& uidls)
{
    static QMutex lock;
    static QHash<int, QSet<QString>> told;
    bool fresh = false;
    {
        QMutexLocker locker(&lock);
        for (const QString& u : uidls)
            if (!told[account.id].contains(u)) {
                told[account.id].insert(u);
                fresh = true;
            }
    }
    if (!fresh)
        return;
    LOG_ERROR(1, "account %d: the POP3 server lists %d unique-id(s) for more than one message: %s", account.id,
              int(uidls.size()), qPrintable(uidls.join(QStringLiteral(", ")).left(200)));
    QString shown = EngineTexts::sharedPop3Identity(
        account.address, TransportMessages::serverOf(account, TransportMessages::Work::Receive));
    MarrowCore::toOwnerThread([shown]() mutable { ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_WARNING, &shown); });
}

namespace {
// Of the names of POP3 mail received here (or waiting for its deletion), those whose unique-id the listing still
// gives: what is remembered of mail gone from the server is forgotten, on a whole listing's word only. A
// message known by its unique-id and its bytes (one of several the server lists under one unique-id) is
// remembered while its unique-id is listed.
QStringList stillListed(const marrow::WholeRead&, const QList<Pop3Entry>& listed, const QStringList& names)
{
    QSet<QString> onServer;
    for (const Pop3Entry& entry : listed)
        onServer.insert(entry.uidl);
    QStringList out;
    for (const QString& name : names)
        if (onServer.contains(Pop3Session::uidlOf(name)))
            out << name;
    return out;
}
}

int NetTransport::receivePop3(const MailAccount& account, QString* error, int* errorCode)
{
    MarrowCore* core = MarrowCore::get();
    const int inbox = core ? core->systemFolder(account.id, MF_INBOX) : -1;
    if (inbox < 0) {
        if (error)
            *error = QStringLiteral("The account has no inbox.");
        return -1;
    }
    // The UIDLs of the mail already here: a read that failed is not "none known" (that would bring the whole
    // maildrop again), so the receive fails.
    const QString uidlKey = QStringLiteral("pop3/%1/uidls").arg(account.id);
    const marrow::ReadResult<QString> knownRead = core->store().readSetting(uidlKey);
    if (!knownRead.whole) {
        LOG_ERROR(1, "account %d: the POP3 messages received before could not be read: %s", account.id,
                  qPrintable(knownRead.whyNot));
        if (error)
            *error = QStringLiteral("The messages received before could not be read from the store: %1")
                         .arg(knownRead.whyNot);
        return -1;
    }
    QStringList known = knownRead.rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QSet<QString> knownSet(known.begin(), known.end());
    // The unique-ids of mail stored whole here whose deletion on the server was asked for and not known to be
    // done (the line broke at DELE or before QUIT's answer): deleted at this receive. Unread: none asked for.
    const bool deleteOnServer = pop3DeleteAfterFetch(account.id);
    const QString pendingKey = QStringLiteral("pop3/%1/deletePending").arg(account.id);
    const marrow::ReadResult<QString> pendingRead = core->store().readSetting(pendingKey);
    QStringList pending = pendingRead.whole ? pendingRead.rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                            : QStringList();
    if (!deleteOnServer && !pending.isEmpty()) {
        pending.clear();
        setSetting(pendingKey, QString());
    }
    Pop3Session pop(configFor(account, Protocol::Pop3));
    TransportError e = pop.connect();
    if (!e.ok()) {
        reportReceiveLoginFailure(account, e);
        reportRefusedCertificate(account, Protocol::Pop3, int(e.code), LoginFailData::ReceiveService, 0, e.message);
        if (errorCode)
            *errorCode = int(e.code);
        if (error)
            *error = e.message;
        return -1;
    }
    QVector<int> stored;
    QStringList storedUidls;
    int notHanded = 0;
    QString storeError;
    const MessageSink sink = [&](const FetchedMessage& m) -> SinkAnswer {
        // Empty, or not the length the server gave: no message. Its UIDL is not recorded, so it is asked for
        // again next time, and it is not deleted on the server.
        if (m.unavailable) {
            LOG_ERROR(1, "account %d: the server handed POP3 message %s empty or cut short; asked for again next "
                      "time", account.id, qPrintable(m.uidl));
            ++notHanded;
            return true;
        }
        // Recorded with each message, in its commit: a broken connection never brings a stored message twice.
        const QString withThis = (known + QStringList{m.uidl}).join(QLatin1Char('\n'));
        if (m.tooLarge) {
            LOG_ERROR(1, "account %d: POP3 message %s (%lld bytes) too large, skipped", account.id,
                      qPrintable(m.uidl), static_cast<long long>(m.size));
            setSetting(uidlKey, withThis);
        } else if (m.raw.trimmed().isEmpty()) {
            LOG_ERROR(1, "account %d: POP3 message %s is blank, skipped", account.id, qPrintable(m.uidl));
            setSetting(uidlKey, withThis);
        } else {
            // A message that cannot be read is kept as its source: refusing it would stop every later poll here.
            const int id = core->storeMessage(inbox, m.raw, 0, &storeError, true, -1, true,
                                              [&](const StoreWrite& w, int, MailRecord&) {
                                                  return core->store().setSetting(w, uidlKey, withThis);
                                              });
            if (id < 0)
                return StoreRefusal::notTaken(core, m.raw.size(), storeError);
            stored << id;
            storedUidls << m.uidl;
        }
        known << m.uidl;
        return true;
    };
    // UIDLs of messages no longer on the server are forgotten, so the list stays as long as the mailbox; only a
    // listing read whole says a message is gone (one that is refused or cannot be read fails the receive, and
    // every UIDL is kept).
    Pop3Listing listing;
    e = pop.listMessages(&listing);
    const std::optional<marrow::WholeRead> listedWhole = listing.proof();
    if (e.ok() && listedWhole) {
        const QStringList kept = stillListed(*listedWhole, listing.rows, known);
        if (kept.size() != known.size()) {
            known = kept;
            setSetting(uidlKey, known.join(QLatin1Char('\n')));
        }
        const QStringList stillPending = stillListed(*listedWhole, listing.rows, pending);
        if (stillPending.size() != pending.size()) {
            pending = stillPending;
            setSetting(pendingKey, pending.join(QLatin1Char('\n')));
        }
        e = pop.fetchNew(knownSet, sink);
        tellSharedUidls(account, pop.sharedUidls());
    }
    // With the account's option, the messages stored here are deleted on the server, and only once their
    // commits are on the disk: a power cut then loses no mail that the server no longer has. DELE names the
    // messages stored whole in this session, and those stored before whose deletion is still pending when the
    // listing gives their unique-id to them alone. The deletions take effect when the session ends cleanly;
    // until its QUIT is answered they stay pending.
    QStringList marked;
    if (deleteOnServer && listedWhole && (!storedUidls.isEmpty() || !pending.isEmpty()) && pop.isConnected()
        && durableBeforeServerRemoval(account)) {
        // A message known by its bytes is deleted only in the session that stored it: its number is not
        // kept for later.
        const QSet<QString> already(pending.begin(), pending.end());
        QStringList doomed = pending;
        QStringList recorded = pending;
        for (const QString& u : qAsConst(storedUidls)) {
            if (already.contains(u))
                continue;
            doomed << u;
            if (!Pop3Session::isTwinName(u))
                recorded << u;
        }
        if (recorded.size() != pending.size())
            setSetting(pendingKey, recorded.join(QLatin1Char('\n')));
        pending = recorded;
        const TransportError d = pop.deleteMessages(*listedWhole, doomed, &marked);
        if (e.ok())
            e = d;
    }
    if (pop.disconnect().ok() && !marked.isEmpty()) {
        const QSet<QString> done(marked.begin(), marked.end());
        QStringList left;
        for (const QString& u : qAsConst(pending))
            if (!done.contains(u))
                left << u;
        setSetting(pendingKey, left.join(QLatin1Char('\n')));
    }
    announce(account.id, stored);
    if (e.ok() && notHanded > 0)
        e = TransportError::make(TransportErrorCode::NotFound,
                                 QStringLiteral("The server handed %1 message(s) empty or cut short; they are asked "
                                                "for again at the next receive.")
                                     .arg(notHanded));
    if (!e.ok()) {
        if (errorCode)
            *errorCode = int(e.code);
        if (error)
            *error = storeError.isEmpty() ? e.message : storeError;
        return -1;
    }
    LOG_INFO(1, "account %d: %d new mail(s) received over POP3", account.id, int(stored.size()));
    return stored.size();
}
