#pragma once
// The engine's own texts that reach a person: the work list's descriptions and the warnings and answers
// that are not a transport failure (those are TransportMessages'). Translated when made, in the language
// the program runs in; what went wrong underneath goes to the log.
#include <QString>

class QDate;

namespace EngineTexts {

// Work list descriptions.
QString receivingMail();
QString collectingOlderMail(const QString& folder);
QString sendingReadReceipt(const QString& subject);
QString sendingToEach(const QString& subject);
QString archivingBefore(const QDate& cutOff);
QString archiveFailedPart(int mails, const QString& folder);
QString runningFilterRules(const QString& folder);
QString filterRulesActed(int acted, int total);
QString importingMail(bool intoArchive);
QString rebuildingSearchIndex();
QString noMailFailed();
// Copies an IMAP server did not take, and imported mail going to the server.
QString draftNotOnServer(const QString& subject);
QString sentCopyNotOnServer(const QString& subject);
QString copyKeptHereOnly();
QString storingImportedMail();

// Told once per account: deleted mail of a server without a Trash folder.
QString serverHasNoTrash();
// Told once per account: a folder made here that the server refused to make.
QString folderKeptHereOnly(const QString& folder);
// Changes queued for the server that named messages of a folder the server has made anew since: not made.
QString serverChangesVoided(int count);
// A folder deleted here whose server folder could not be emptied into Trash first: it stays on the server.
QString serverFolderKept(const QString& folder);
// A removal on the server (POP3 DELE, an IMAP delete or move) not sent: what it would remove may be the only
// other copy of mail this computer could not make sure is on its disk.
QString serverCopiesKept(const QString& address, const QString& server);
// A POP3 server that lists one unique-id for several mails.
QString sharedPop3Identity(const QString& address, const QString& server);

// A mail that went without pictures of its body that could not be read (missing, unreadable, too large).
QString picturesLeftOut(const QString& subject, const QStringList& files);

// A read receipt that did not go out: the first line of its warning (the transport's sentence follows).
QString readReceiptNotSent(const QString& subject);

enum class MoveRefusal { NotAFolder, OtherAccount, NotStored };
QString moveRefused(MoveRefusal why);

// Answers to adding or changing an account that are not about a server.
QString accountNotStored(const QString& address);
QString accountExists(const QString& address);
QString notAMailAddress(const QString& address);
QString engineNotRunning();

}
