#pragma once
// The public-mailbox (group folder) side of a password re-entry: the program hands over the failure
// record and the password the user typed; the engine keeps it in memory only, for the service that
// waits for it, and never logs it.
#include "MarrowTypes.h"

#include <QHash>
#include <QMutex>
#include <string>

class IGroupFolderInfo {
public:
    static IGroupFolderInfo* instance();
    ~IGroupFolderInfo();

    // Takes the re-entered password of data.accountid for the service type (1 receive, 2 send, 3 contacts).
    void setPassword(const LoginFailData& data, const std::string& password, int type);
    // Hands the password over once (it is forgotten then); false when none is waiting.
    bool takePassword(int accountId, std::string& password);
    bool hasPassword(int accountId) const;
    // The last failure handed over for the account (default record when none).
    LoginFailData lastFailure(int accountId) const;

private:
    static void wipe(std::string& s);
    mutable QMutex m_mutex;
    QHash<int, std::string> m_passwords;
    QHash<int, LoginFailData> m_failures;
};
