#pragma once
// The IMAP mirror of an account: server folders mapped to local folders, new mail of every mapped folder,
// server-side flag changes and deletions, older mail on request, and local changes (flags, moves, deletes,
// drafts) written back to the server. Local changes are queued in the store and written on the engine's
// worker thread, so a change made offline reaches the server with the next successful connection.
#include "tessel/MailAccount.h"

class StoreWrite;
struct FolderRow;

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class ImapSync {
public:
    // ---- hooks of the engine's local changes (no network: they queue server work), inside a command of
    // the store's writer (w). Called inside the change's own transaction, so its server operations commit
    // with it; false when they could not be stored (the change then rolls back).
    static bool localFlagsChanged(const StoreWrite& w, const QVector<int>& ids, quint32 flag, bool on);
    static bool localMoved(const StoreWrite& w, const QVector<int>& ids, const QVector<int>& fromFolders, int toFolder);
    static bool localRemoved(const StoreWrite& w, const QVector<int>& ids);
    // The mails stay here, their server copies go (archived mail the person wants off the server).
    static bool serverCopiesDropped(const StoreWrite& w, const QVector<int>& ids);
    // A draft of the account saved here: an IMAP account keeps it on the server too (uploaded after the
    // commit). Inside the draft's own transaction; false when its upload could not be queued.
    static bool draftSaved(const StoreWrite& w, int mailId, int accountId);
    // Mails put into a folder here (an import): a folder mirrored from a server gets them there too
    // (appended after the commit, listed in the work list). Inside the transaction that stores the mails.
    static bool localImported(const StoreWrite& w, const QVector<int>& ids, int folderId);
    // The server folder (encoded) a local folder mirrors; empty when none.
    static QString serverFolderOf(int folderId);
    // The person's folder changes under an IMAP account, mirrored as CREATE, RENAME and DELETE. Inside the
    // transaction of the change itself, before memory has it (the new folder's row, the new name); true
    // when queued or nothing is to be mirrored, false when the operation could not be stored.
    static bool localFolderCreated(const StoreWrite& w, const FolderRow& folder);
    static bool localFolderRenamed(const StoreWrite& w, int folderId, const QString& name);
    // Before a folder is deleted here: the server folders of it and the folders below it, deepest first,
    // for localFolderDeleted once the folder is gone.
    static QStringList serverFoldersOf(int folderId);
    static bool localFolderDeleted(const StoreWrite& w, int accountId, const QStringList& serverFolders);

    // ---- worker thread, inside a command of the writer
    // The server refused to make the folder at path (encoded): it and the folders below it stay on this
    // computer only (no longer mirrored), and the person is told once per account.
    static bool serverRefusedFolder(const StoreWrite& w, int accountId, int folderId, const QString& path);

    // While one lives on a thread, the engine's changes made there come from the server: not written back.
    class ServerChangeScope {
    public:
        ServerChangeScope();
        ~ServerChangeScope();
        ServerChangeScope(const ServerChangeScope&) = delete;
        ServerChangeScope& operator=(const ServerChangeScope&) = delete;
    };
    // True while a ServerChangeScope lives on the calling thread (the writer carries it over to its command).
    static bool inServerScope();

    // ---- worker thread
    // Writes the queued changes, maps the folders and fetches what is new in every mapped folder.
    // newInbox gets the ids of new inbox mail (the mail to announce). The number of mails fetched, or -1.
    // failedFolders: the local folders that could not be received while every other folder was (empty when
    // the receive failed as a whole or went well).
    static int syncAccount(const MailAccount& account, QVector<int>* newInbox, QString* error, int* errorCode,
                           QVector<int>* failedFolders = nullptr);
    // Writes the queued changes of the account only; false (changes kept) when the server is not reachable.
    static bool flush(const MailAccount& account, QString* error, int* errorCode);
    // Fetches up to count (-1: all) older messages of a folder, newest first. progress(done, total) after
    // each; returning false stops. The number fetched, -1 on failure (what was stored stays).
    static int syncOld(const MailAccount& account, int folderId, int count,
                       const std::function<bool(int, int)>& progress, QString* error, int* errorCode);

    // ---- any thread
    // Older messages of a folder on the server that are not local: -1 until the folder was synced once.
    static int olderCount(int folderId);
    // True when no mapped folder of the account holds older mail that is not local.
    static bool historyComplete(int accountId);
    // Messages the first sync of a folder fetches (the newest); the rest is older mail. Store setting
    // "imap/initialWindow", default 200.
    static int initialWindow();
    // Drops every queued change and mirror state of an account (the account is gone); on the writer.
    static bool forgetAccount(const StoreWrite& w, int accountId);
    // Writes the queued changes of every IMAP account that has some (a change made offline, or left by the
    // last run), each on its account's thread; the number of accounts started.
    static int flushAllQueued();
    // The engine stopped: flushes it had queued were dropped with its threads (the changes stay in the store
    // and go out with the next receive or change).
    static void forgetQueuedFlushes();

    // The top-level names (first components) of the paths (encoded) that lie outside the server's personal
    // namespace prefix (as path components, e.g. ["INBOX"]) and that the server does not list at its top
    // (listedTops): folders placed at the top of a server whose own folders all live below the prefix. Sorted;
    // INBOX is never one of them; none when the prefix is empty.
    static QStringList outsideNamespace(const QStringList& prefix, const QSet<QString>& paths,
                                        const QSet<QString>& listedTops);

    static QString encodePath(const QStringList& path);
    static QStringList decodePath(const QString& path);

private:
    static void scheduleFlush(int accountId);
};
