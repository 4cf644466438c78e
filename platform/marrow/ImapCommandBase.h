#pragma once
// A change an older client version had queued for its IMAP server and never sent, as that version's
// store kept it. The store keeps these rows for the record only: the older store never says what its
// kind numbers mean, and acting on a wrong reading of one could delete mail on the server for good.
#include <QString>

struct ImapCommandBase {
    int commandId = -1;       // the older row's own number; not carried over
    int mailId = -1;          // the mail it concerned, by the id that mail has here
    int type = -1;            // the older version's kind, as it stood
    int status = 0;
    QString uid;              // the server copy's UID, as the older row wrote it
    int sourceFolderId = -1;  // folders here, -1 when none matches
    int targetFolderId = -1;
    int accountId = -1;       // -1 when no account here matches
    int size = -1;
};
