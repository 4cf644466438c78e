#pragma once
// Incoming mail. Receiving talks to servers through the transport; without one every call answers
// with an error result (false or -1) and a log line, never with a pretended success.
#include <QString>

class IMailReceiver {
public:
    bool receiveMail();
    bool syncAccount(int accountId, int folderId = -1);
    bool syncAllAccount(int flag = -1);
    // Fetches up to count (-1: all) older mails of an IMAP folder from the server, newest first, as a work
    // (progress on NOTIFY_WORK; EV_HISTORY_RECV_FINISHED on NOTIFY_HISTORY at the end). False when refused.
    bool syncOld(int folderId, int count, bool all);
    // Older mails of the folder on the server that are not local; -1 while the engine has no count yet
    // (the folder was never received), 0 for folders without a server side.
    int unSyncOldNumber(int folderId) const;
    bool isCollectingOld(int folderId) const;
    // Text of the receive or collecting work of an account; empty when none runs.
    QString workInfo(int accountId) const;
    // A receive of the account is queued or running; another request for it is refused meanwhile.
    bool isReceiving(int accountId) const;
    // Engine stop: receives still queued will never run, so none counts as under way.
    static void forgetReceives();

private:
    bool runReceive(int accountId);
};
