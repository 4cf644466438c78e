#pragma once
// The engine's side of the account passwords kept in the desktop keyring. Nothing here waits for the
// keyring while the engine runs a command: a new password is stored with its account's row and written to
// the keyring afterwards on the keyring's thread (the row is stored again with the password when the
// keyring refuses it); passwords the keyring holds are asked for in the background at start and, when an
// account needs one before that answer came, on that account's thread with the keyring's own timeout.
#include "tessel/MailAccount.h"

#include <QHash>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class AccountKeyring : public std::enable_shared_from_this<AccountKeyring> {
public:
    // storeRow(account id, secrets in the keyring, password, member password): stores that account's row
    // again with its secrets where they now are (hands a command to the writer; never waits).
    using StoreRow = std::function<void(int, bool, const QString&, const QString&)>;
    AccountKeyring(const QString& storePath, StoreRow storeRow);

    // The accounts as the store gave them; inKeyring: those whose row says the keyring holds the secrets.
    // Starts asking the keyring for them, and moves secrets an older run left in the store to the keyring.
    void loaded(const QVector<MailAccount>& accounts, const QSet<int>& inKeyring);
    // Whether the account's secrets are in the keyring (its row holds none).
    bool inKeyring(int accountId) const;

    // What saving the account does with its secrets, decided before its command runs (never waits).
    struct Plan {
        int accountId = -1;
        bool inKeyring = false;     // the row stores no secrets
        bool write = false;         // the keyring gets the new secrets after the row is stored
        quint64 generation = 0;
        QString password, memberPassword;
    };
    Plan planSave(const MailAccount& account, const MailAccount& stored);
    // The row of the plan is stored (for a new account: under accountId): queues the keyring's part.
    void saved(Plan plan);
    void removed(int accountId);

    // Fills in the secrets of an account the keyring has answered for.
    void overlay(MailAccount& account) const;
    // Fills in an account's secrets, asking the keyring when it has not answered yet: waits up to the
    // keyring's timeout (or until the engine stops). Never on the window's thread (there: overlay only).
    void fill(MailAccount& account);

    // Waits up to waitMs until the keyring did everything handed to it so far; true when it did.
    bool waitIdle(int waitMs);
    // The engine stops: waits a bounded time for the keyring work queued so far, then lets no later
    // outcome reach the engine.
    void shutdown(int waitMs);

private:
    struct Entry {
        bool inKeyring = false;
        bool known = false;         // password/memberPassword hold what the keyring holds
        quint64 generation = 0;     // goes up with every save of new secrets
        QString password, memberPassword;
    };
    void queue(std::function<void(AccountKeyring&)> job);
    void fetch(int accountId, quint64 generation);
    void moveToKeyring(int accountId, quint64 generation, const QString& password, const QString& member);

    const QString m_storePath;
    StoreRow m_storeRow;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    QHash<int, Entry> m_entries;
    int m_queued = 0;
    bool m_alive = true;
};
