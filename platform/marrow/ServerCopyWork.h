#pragma once
// What the work list says about copies an IMAP server did not take and about the upload of imported mail.
// A refused draft or sent copy is a failed work naming the mail (the copy here stays); a later refusal of
// the same copy renews that entry instead of adding another.
#include <QSharedPointer>
#include <QString>

class WorkInfo;

enum class ServerCopyKind { Draft, SentCopy };

namespace ServerCopyWork {

// Lists the refusal (on any thread); reason goes to the log, the person reads the work list's words.
void refused(ServerCopyKind kind, int accountId, int mailId, const QString& subject, const QString& reason);

// The work that shows imported mail going to the server: total mails, listed at once.
QSharedPointer<WorkInfo> startUpload(int accountId, int total);
// One mail done (failed: the server refused it, named by its subject in the work's details).
void uploadStep(const QSharedPointer<WorkInfo>& work, bool failed, const QString& subject);
// The upload ended: finished (every mail tried), or cut short (the connection was lost or the person
// stopped it; the rest goes with the next connection).
void finishUpload(const QSharedPointer<WorkInfo>& work, bool finished);

}
