#pragma once
// The mail transport over marrow_net: SMTP for sending (a copy APPENDed to the IMAP Sent folder), IMAP
// (every server folder mirrored through ImapSync) and POP3 (by UIDL) for receiving. Runs on the engine's
// worker thread. What is kept per account in the store's settings:
//   "account/<id>/loginUser"             login name when it is not the address
//   "account/<id>/caFile"                a PEM file with a CA or certificate trusted besides the system store
//   "account/<id>/pop3DeleteAfterFetch"  "true": POP3 mail is deleted on the server once stored here
//   "pop3/<id>/uidls"                    the POP3 messages already fetched
//   "trust/<host>:<port>"                the SHA-256 fingerprint of a server certificate the person trusted
#include "MailTransport.h"
#include "net/CertificateVerifier.h"
#include "net/ServerConfig.h"

class NetTransport : public MailTransport {
public:
    bool send(const MailAccount& account, const QByteArray& raw, const QStringList& recipients, QString* error,
              bool* loginFailed, int* errorCode = nullptr) override;
    int receive(const MailAccount& account, QString* error, int* errorCode = nullptr,
                QVector<int>* failedFolders = nullptr) override;
    QStringList sendEach(const MailAccount& account, const QByteArray& raw, const QStringList& recipients,
                         const std::function<void(const QString&)>& served, bool* loginFailed,
                         int* errorCode = nullptr) override;
    void storeSentCopy(const MailAccount& account, const QByteArray& raw) override;
    bool sendNotice(const MailAccount& account, const QByteArray& raw, const QString& recipient, QString* error,
                    bool* loginFailed, int* errorCode = nullptr) override;

    // Server settings of an account for one protocol (receiving: the account's IMAP or POP3 server).
    static marrow::net::ServerConfig configFor(const MailAccount& account, marrow::net::Protocol protocol);
    // The same for an account not stored yet, with its login name and extra trusted file given.
    static marrow::net::ServerConfig configFor(const MailAccount& account, marrow::net::Protocol protocol,
                                               const QString& loginUser, const QString& caFile);
    // Logs in to the receiving and the sending server once; empty when both accepted, else the reason in
    // the person's language, naming the account and the server (code set to the failing
    // TransportErrorCode). Blocking: run it on the worker thread.
    // failedServer: "host:port" of the server that refused, for the refused certificate's look-up.
    static QString checkAccount(const MailAccount& account, const QString& loginUser, const QString& caFile,
                                int* code, QString* failedServer = nullptr);
    // The same for a stored account, with the login name and trusted file kept for it.
    static QString checkStoredAccount(const MailAccount& account, int* code, QString* failedServer = nullptr);
    // Certificates the person trusted: one per server ("host:port" as connected to), pinned by its SHA-256
    // fingerprint; a server that shows another certificate is refused again. False for no fingerprint.
    static bool trustCertificate(const QString& host, int port, const QString& sha256);
    static QStringList trustedCertificates(const QString& host, int port);
    // The certificate a server was last refused for (null when none): what the person is shown.
    static marrow::net::CertificateInfo refusedCertificate(const QString& host, int port);
    static QString serverName(const QString& host, int port);
    // Raises EV_CERTIFICATE_REFUSED on the owner thread when `errorCode` says the account's server for
    // `protocol` showed an untrusted certificate: `type` LoginFailData::ReceiveService, or SendService for
    // sending `mailId`. Nothing for any other error.
    static void reportRefusedCertificate(const MailAccount& account, marrow::net::Protocol protocol, int errorCode,
                                         int type, int mailId, const QString& message);
    static void setLoginUser(int accountId, const QString& user);
    static void setExtraCaFile(int accountId, const QString& path);
    // POP3: delete each message on the server once it is stored here (off by default: mail stays there).
    // Before a removal on the account's server (DELE, EXPUNGE, DELETE): makes what is stored here durable
    // (MarrowCore::syncCommitted). False when it could not: the person is told once, nothing may be removed.
    static bool durableBeforeServerRemoval(const MailAccount& account);

    static bool pop3DeleteAfterFetch(int accountId);
    static void setPop3DeleteAfterFetch(int accountId, bool on);

private:
    bool sendOnly(const MailAccount& account, const QByteArray& raw, const QStringList& recipients, QString* error,
                  bool* loginFailed, int* errorCode);
    int receiveImap(const MailAccount& account, QString* error, int* errorCode, QVector<int>* failedFolders);
    int receivePop3(const MailAccount& account, QString* error, int* errorCode);
    static void tellSharedUidls(const MailAccount& account, const QStringList& uidls);
    void announce(int accountId, const QVector<int>& ids);
};
