#pragma once
// Incoming mail. Receiving talks to servers through the transport; without one every call answers
// with an error result (false or -1) and a log line, never with a pretended success.
#include <QString>

class IMailReceiver {
public:
    bool receiveMail();
    bool syncAccount(int accountId, int folderId = -1);
    bool syncAllAccount(int flag = -1);
    bool syncOld(int folderId, int count, bool all);
    int unSyncOldNumber(int folderId) const;   // older mail waiting on the server; 0 when none is known
    // Text of the receive work of an account; empty when none runs.
    QString workInfo(int accountId) const;
    // A receive of the account is queued or running; another request for it is refused meanwhile.
    bool isReceiving(int accountId) const;
    // Engine stop: receives still queued will never run, so none counts as under way.
    static void forgetReceives();

private:
    bool runReceive(int accountId);
};
