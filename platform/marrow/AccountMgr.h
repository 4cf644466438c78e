#pragma once
// The mail accounts the engine holds, in the user's order. Passwords are kept in the store file
// (owner-only) and never written to a log. The client-lock password is kept only as a salted hash.
#include "MarrowTypes.h"
#include "tessel/MailAccount.h"

#include <QString>
#include <QVector>
#include <vector>

class AccountMgr {
public:
    static AccountMgr* Instance();

    int GetAllBySeq(std::vector<MailAccount>& out) const;
    int GetAllAccountIDBySeq(std::vector<int>& out) const;
    bool Get(int id, MailAccount& out) const;
    QString GetAccountName(int id) const;       // the address; empty when unknown
    int accountCount() const;
    int mailFolder(int accountId) const;        // the account's inbox
    int toAccountID(int folderId) const;
    bool currentAccount(MailAccount& out) const;
    bool currentAccountIsImap() const;
    bool IsImap(int id) const;
    QString displayName(int id) const;

    // Manual creation (servers, ports and SSL given by the user): checked like CheckedNewAccount, so the
    // account is stored only after both servers accepted its login. -10 while the answer is pending.
    int NewAccount(MailAccount& account);
    // Stores an account with its system folders without any login to its servers: for accounts known to be
    // good (test and benchmark seeding). Returns the id, or -1 with the reason.
    int addAccountUnchecked(MailAccount& account, QString* error = nullptr);
    // Checked creation: the logins to the receiving and the sending server are tried on the engine's worker
    // thread and the account is stored only when both succeed. Returns -10 when the request is accepted;
    // its answer is exactly one EV_LOGIN_RESULT (36) on NOTIFY_ACCOUNT with a LoginFailData whose message
    // names the request's address and whose accountid is the new id (error code 0) or 0 (the failure
    // code). -12 at once for an address that exists (any case), -1 at once for input that cannot work.
    // loginUser (empty: the address) and caFile (an extra trusted PEM file) are kept with the account.
    int CheckedNewAccount(const MailAccount& account, const QString& loginUser = QString(),
                          const QString& caFile = QString());
    // The code of the answer to a checked creation that was cancelled (nothing stored).
    enum CreationCode { CreationCancelled = -13 };
    // What cancelling a checked creation found.
    enum class CreationCancel {
        Cancelled,       // the request was waiting: its check runs to its end, but nothing is stored, and its
                         // one answer carries CreationCancelled
        AlreadyStored,   // the check had passed and the account is stored (storedId): its success answer comes
        NotPending       // no request of that address waits (never made, or already answered as failed)
    };
    // Cancels the waiting checked creation of that address (any case). Called on the owner thread, as the
    // request was.
    CreationCancel cancelNewAccount(const QString& address, int* storedId = nullptr);
    // Quick creation from the domain's defaults (GetService): its default receive protocol, each server on
    // the port its SSL flag picks. -1 when the domain is unknown or has no server for that protocol.
    int QuickNewAccount(const QString& address, const QString& password, const QString& senderName);
    // A public mailbox reached through a member account: the member logs in with its password.
    int QuickNewAccountEx(const QString& address, const QString& member, const QString& password);
    // Stores the order of the list (and each account's data).
    int Save(const QVector<MailAccount>& accounts);
    int Save(const std::vector<MailAccount>& accounts);
    // Stores only the order of the accounts (ids in the wanted order); their data stays as stored.
    int SaveOrder(const QVector<int>& ids);
    int ModifyAccount(int id, MailAccount& account);   // 0 stored, -1 unknown account, -2 not stored
    // Checked change of a stored account: the logins to its receiving and sending server with the new
    // settings are tried on the worker thread and the account is stored only when both succeed. Returns
    // -10 when the request is accepted (-1 for an unknown account); its answer is one EV_ACCOUNT_CHECKED on
    // NOTIFY_ACCOUNT whose LoginFailData holds the id, 0 or the failure code, and the reason.
    int CheckedModifyAccount(int id, const MailAccount& account);
    // Logs in to the stored account of that address (case-sensitive) with a password typed by the user:
    // the receiving and sending servers are tried on the worker thread and the password is stored only
    // when both accept it. Returns -10 when the request is accepted, -1 for an unknown address or an
    // empty password; the answer is one EV_LOGIN_RESULT (36) on NOTIFY_ACCOUNT whose LoginFailData holds
    // the account's id, 0 or the failure code, and the reason. protocol: the account's own when empty.
    int Login(const QString& address, const QString& password, QString protocol);
    // An account of the mail service's own domain (setting "ServiceMailDomain") for a phone number
    // (11 digits), with the domain's server defaults and no password yet. Its id, or -1.
    int NewAccount(const QString& phoneNumber);
    // Records which accounts, and how many days of their mail, went onto the drive of that letter
    // (setting "UDiskFilterAccount": letter, days and ids). 0 when stored.
    int savaFilterAccount(char driveLetter, int days, std::vector<int>& accountIds);
    int Delete(int id);                                 // removes the account with its local mail and folders

    // The lock password: the stored salted hash (empty = no lock), set (empty clears) and check.
    QString getLockPassword() const;
    int setLockPassword(const QString& password);
    // Whether a lock password is set; callers ask this rather than reading the hash.
    bool hasLockPassword() const;
    // True when a lock password is set and the text is that password. Without a lock password nothing
    // matches: a caller that asks has a lock to open.
    bool verifyLockPassword(const QString& password) const;

    // The server defaults of the address's domain: the built-in table, where the file
    // "config/domains.json" below the data root adds or replaces domains. False for an unknown domain.
    bool GetService(const QString& address, DOMAIN_INFO& info) const;

    bool isAutoReceiveHistoryMail(int id) const;
    bool isAccountHistoryFinished(int id) const;
    void setAccountHistoryFinished(int id, bool finished);
    // Counts a use of a part of the program (kind) for the account; kept locally.
    void statisticalUsage(int id, int kind);
    // Mails of the account received in the last `days` days (all when days <= 0). Thread-safe.
    int calMailNumber(int accountId, int days) const;
};
