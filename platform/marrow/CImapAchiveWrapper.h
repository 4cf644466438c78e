#pragma once
// Archiving of older mail: mail before a cut-off time moves from the account's folders into archive
// folders below the account's archive root, as a background work (type 3) with progress.
#include <QDateTime>

class CImapAchiveWrapper {
public:
    // True when the account has no archive work or its last one ended.
    bool IsAchiveFinishedOrUnExist(int accountId) const;
    // Continues the account's stopped or paused archive work; false when there is none.
    bool start(int accountId);
    // Starts a new archive of the account's mail older than cutOff; with deleteFromServer the archived
    // mails' copies on an IMAP server are deleted (POP3 mail keeps them). Returns the work id, -1 when refused.
    int startNew(int accountId, int flags, const QDateTime& cutOff, bool deleteFromServer);
    // Moves an archive folder (with its sub-folders) and its mail to the deleted folder.
    bool deleteAllArchive(int accountId, int folderId);
    void showFailedDetail(int accountId);

private:
    int lastWork(int accountId) const;
};
