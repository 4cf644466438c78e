/*
 * Keeps the engine's mail data in one SQLite file through Qt SQL: folders, accounts, mails with
 * their attachments and labels, settings, the outbox, and a word index beside the file. Every
 * thread reads through a connection of its own, opened on first use by db() and named by store and
 * thread, with prepared statements cached per connection. Writes run between begin and commit or
 * rollback, which hold m_writeMutex for the whole transaction and nest by a depth count. Word
 * documents and afterCommit callbacks wait for the outermost commit. open() creates the file,
 * upgrades the schema in one transaction and opens the word files; close() undoes all of it.
 */
#include "MailStore.h"
#include "EngineLocks.h"

#include "SearchText.h"

#include "tessel/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <sqlite3.h>

namespace {
// NOT NULL text columns: a null QString would bind as NULL.
QString text(const QString& s)
{
    // Qt binds a null QString as SQL NULL, which the NOT NULL text columns reject, while an empty
    // non-null string binds as ''. Example: a default-constructed subject is stored as ''.
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// Lists such as recipients and Bcc are stored as one text joined by newlines. outboxRow splits
// them back and drops empty parts.
const char* kSep = "\n";
// An account's data says where its passwords are: "keyring", or (absent) in the data itself.
const char* kSecretsKey = "secrets";
const char* kSecretsInKeyring = "keyring";

QString joinList(const QStringList& l) { return l.join(QLatin1String(kSep)); }
// Escapes a LIKE pattern so that % and _ in a key match themselves.
QString likePattern(const QString& key)
{
    // Backslashes are doubled first, so the escapes added afterwards are not escaped again.
    // Example: "50%_off" becomes "%50\%\_off%", which with ESCAPE '\' matches only that literal
    // text anywhere in a column.
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    k.replace(QLatin1Char('%'), QLatin1String("\\%"));
    k.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + k + QLatin1Char('%');
}

// Writes both passwords. saveAccount clears them beforehand when the account keeps its secrets in
// the keyring.
QJsonObject accountToJson(const MailAccount& a)
{
    QJsonObject o;
    o["address"] = a.address;
    o["password"] = a.password;
    o["displayName"] = a.displayName;
    o["senderName"] = a.senderName;
    o["protocol"] = a.protocol;
    o["recvServer"] = a.recvServer;
    o["sendServer"] = a.sendServer;
    o["memberAccount"] = a.memberAccount;
    o["memberPassword"] = a.memberPassword;
    o["recvInterval"] = a.recvInterval;
    o["recvPort"] = a.recvPort;
    o["sendPort"] = a.sendPort;
    o["regularRecv"] = a.regularRecv;
    o["saveSentMail"] = a.saveSentMail;
    o["recvSSL"] = a.recvSSL;
    o["sendSSL"] = a.sendSSL;
    o["publicMailbox"] = a.publicMailbox;
    o["readReceiptDefault"] = a.readReceiptDefault;
    o["imapKeepLocal"] = a.imapKeepLocal;
    o["autoHistory"] = a.autoHistory;
    return o;
}

// The id comes from the row, not the JSON. Absent keys take these defaults: IMAP, an interval of
// 15, ports 993 and 465, and regular receiving, saving sent mail, SSL on both sides and keeping
// local copies turned on. Every other flag defaults to off.
MailAccount accountFromJson(int id, const QJsonObject& o)
{
    MailAccount a;
    a.id = id;
    a.address = o["address"].toString();
    a.password = o["password"].toString();
    a.displayName = o["displayName"].toString();
    a.senderName = o["senderName"].toString();
    a.protocol = o["protocol"].toString(QStringLiteral("IMAP"));
    a.recvServer = o["recvServer"].toString();
    a.sendServer = o["sendServer"].toString();
    a.memberAccount = o["memberAccount"].toString();
    a.memberPassword = o["memberPassword"].toString();
    a.recvInterval = o["recvInterval"].toInt(15);
    a.recvPort = o["recvPort"].toInt(993);
    a.sendPort = o["sendPort"].toInt(465);
    a.regularRecv = o["regularRecv"].toBool(true);
    a.saveSentMail = o["saveSentMail"].toBool(true);
    a.recvSSL = o["recvSSL"].toBool(true);
    a.sendSSL = o["sendSSL"].toBool(true);
    a.publicMailbox = o["publicMailbox"].toBool(false);
    a.readReceiptDefault = o["readReceiptDefault"].toBool(false);
    a.imapKeepLocal = o["imapKeepLocal"].toBool(true);
    a.autoHistory = o["autoHistory"].toBool(false);
    return a;
}

// Each schema array ends in nullptr, which stops the loops in migrate. Apart from the version
// table, these statements have no IF NOT EXISTS, so this list runs only on a store of version 0.
const char* kSchemaV1[] = {
    "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)",
    "CREATE TABLE folders(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, account INTEGER NOT NULL"
    " DEFAULT -1, type INTEGER NOT NULL, name TEXT NOT NULL, seq INTEGER NOT NULL DEFAULT 0, extra TEXT NOT NULL"
    " DEFAULT '')",
    "CREATE TABLE accounts(id INTEGER PRIMARY KEY REFERENCES folders(id) ON DELETE CASCADE, seq INTEGER NOT NULL,"
    " address TEXT NOT NULL, data TEXT NOT NULL)",
    "CREATE TABLE mails(id INTEGER PRIMARY KEY AUTOINCREMENT, folder INTEGER NOT NULL REFERENCES folders(id)"
    " ON DELETE CASCADE, account INTEGER NOT NULL, subject TEXT NOT NULL DEFAULT '', sender TEXT NOT NULL DEFAULT '',"
    " recipients TEXT NOT NULL DEFAULT '', cc TEXT NOT NULL DEFAULT '', bcc TEXT NOT NULL DEFAULT '',"
    " time INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT 0, flags INTEGER NOT NULL DEFAULT 0,"
    " attachments INTEGER NOT NULL DEFAULT 0, message_id TEXT NOT NULL DEFAULT '', group_sent TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX mails_folder ON mails(folder)",
    "CREATE TABLE attachments(mail INTEGER NOT NULL REFERENCES mails(id) ON DELETE CASCADE, idx INTEGER NOT NULL,"
    " name TEXT NOT NULL, size INTEGER NOT NULL, content_type TEXT NOT NULL, content_id TEXT NOT NULL,"
    " inline INTEGER NOT NULL, PRIMARY KEY(mail, idx))",
    "CREATE TABLE labels(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, color TEXT NOT NULL,"
    " seq INTEGER NOT NULL DEFAULT 0, folder INTEGER, editable INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE label_refs(label INTEGER NOT NULL REFERENCES labels(id) ON DELETE CASCADE, mail INTEGER NOT NULL"
    " REFERENCES mails(id) ON DELETE CASCADE, PRIMARY KEY(label, mail))",
    "CREATE INDEX label_refs_mail ON label_refs(mail)",
    "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE outbox(mail INTEGER PRIMARY KEY REFERENCES mails(id) ON DELETE CASCADE, account INTEGER NOT NULL,"
    " queued INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT NOT NULL DEFAULT '')",
    "CREATE VIRTUAL TABLE mail_fts USING fts5(subject, sender, recipients, body, attachments, tokenize='trigram')",
    nullptr
};

// Address book and local calendar.
const char* kSchemaV2[] = {
    "CREATE TABLE IF NOT EXISTS contacts(id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL,"
    " name TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '', email_key TEXT NOT NULL DEFAULT '',"
    " account INTEGER NOT NULL DEFAULT -1, uses INTEGER NOT NULL DEFAULT 0, last_used INTEGER NOT NULL DEFAULT 0,"
    " collected INTEGER NOT NULL DEFAULT 0)",
    "CREATE UNIQUE INDEX IF NOT EXISTS contacts_email ON contacts(email_key) WHERE kind<>2",
    "CREATE TABLE IF NOT EXISTS contact_members(grp INTEGER NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,"
    " member INTEGER NOT NULL REFERENCES contacts(id) ON DELETE CASCADE, seq INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY(grp, member))",
    "CREATE INDEX IF NOT EXISTS contact_members_member ON contact_members(member)",
    "CREATE TABLE IF NOT EXISTS contact_collected(mail INTEGER PRIMARY KEY REFERENCES mails(id) ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS calendar_groups(id INTEGER PRIMARY KEY AUTOINCREMENT, account INTEGER NOT NULL"
    " REFERENCES accounts(id) ON DELETE CASCADE, type INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS calendar_events(id INTEGER PRIMARY KEY AUTOINCREMENT, calendar INTEGER NOT NULL"
    " REFERENCES calendar_groups(id) ON DELETE CASCADE, title TEXT NOT NULL, location TEXT NOT NULL DEFAULT '',"
    " notes TEXT NOT NULL DEFAULT '', start INTEGER NOT NULL, end INTEGER NOT NULL, remind INTEGER NOT NULL"
    " DEFAULT -1, all_day INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS calendar_events_calendar ON calendar_events(calendar)",
    nullptr
};

// Version 3: the IMAP mirror (server folders, each mail's UID, local changes waiting for the server).
const char* kSchemaV3[] = {
    "CREATE TABLE IF NOT EXISTS imap_folders(account INTEGER NOT NULL, folder INTEGER NOT NULL, path TEXT NOT NULL,"
    " uidvalidity INTEGER NOT NULL DEFAULT 0, last_uid INTEGER NOT NULL DEFAULT 0, first_uid INTEGER NOT NULL"
    " DEFAULT 0, older INTEGER NOT NULL DEFAULT -1, PRIMARY KEY(account, path))",
    "CREATE TABLE IF NOT EXISTS imap_uids(mail INTEGER PRIMARY KEY, account INTEGER NOT NULL, path TEXT NOT NULL,"
    " uid INTEGER NOT NULL, state INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS imap_uids_path ON imap_uids(account, path, uid)",
    "CREATE TABLE IF NOT EXISTS imap_ops(id INTEGER PRIMARY KEY AUTOINCREMENT, account INTEGER NOT NULL,"
    " op TEXT NOT NULL, mail INTEGER NOT NULL, arg TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS imap_ops_account ON imap_ops(account, id)",
    nullptr
};

// Version 4: the word index in place of the trigram index. It keeps no copy of the text; each indexing of a
// mail is a document of its own (mail_docs), so a mail indexed again or removed leaves its old document
// unreachable instead of needing the old text to take it out. A store of an earlier version keeps
// searching its trigram index (mail_fts) until every mail is in the word index (CFTSStorage).
const char* kSchemaV4[] = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS mail_words USING fts5(subject, sender, recipients, body, attachments,"
    " content='', tokenize='unicode61 remove_diacritics 2')",
    "CREATE TABLE IF NOT EXISTS mail_docs(doc INTEGER PRIMARY KEY AUTOINCREMENT, mail INTEGER NOT NULL UNIQUE)",
    nullptr
};

// Version 5: what the outbox keeps of a mail waiting to be sent (its Bcc recipients, the last error) lives
// in its outbox row, no longer in one settings row each.
const char* kSchemaV5[] = {
    "ALTER TABLE outbox ADD COLUMN bcc TEXT NOT NULL DEFAULT ''",
    "UPDATE outbox SET bcc=coalesce((SELECT value FROM settings WHERE key='outbox/bcc/'||outbox.mail), ''),"
    " last_error=coalesce((SELECT value FROM settings WHERE key='outbox/error/'||outbox.mail), last_error)",
    "DELETE FROM settings WHERE key LIKE 'outbox/bcc/%' OR key LIKE 'outbox/error/%'",
    nullptr
};

// Version 6: the first version's tables for filter rules and works go: nothing ever read or wrote them
// (the rules are kept as settings rows).
const char* kSchemaV6[] = {
    "DROP TABLE IF EXISTS filter_rules",
    "DROP TABLE IF EXISTS works",
    nullptr
};

// Version 7: the changes queued for the server are typed rows (a kind and the fields it uses) instead of a
// word and its fields joined in one text; MailStore::typeImapOps moves the queued ones over.
const char* kSchemaV7[] = {
    "CREATE TABLE IF NOT EXISTS imap_ops_typed(id INTEGER PRIMARY KEY AUTOINCREMENT, account INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, mail INTEGER NOT NULL DEFAULT -1, path TEXT NOT NULL DEFAULT '', new_path TEXT NOT NULL"
    " DEFAULT '', uid INTEGER NOT NULL DEFAULT 0, flags INTEGER NOT NULL DEFAULT 0, flags_set INTEGER NOT NULL"
    " DEFAULT 0)",
    nullptr
};

// Version 8: each queued change that names a server copy keeps the UIDVALIDITY its UID was read under, so
// that a folder made anew on the server since voids it. A change queued before takes the validity the
// mirror keeps for the folder of that copy (a delete's own folder, the mail's binding for the others): the
// one its UID was read under; none known stays 0, and such a change is not made.
const char* kSchemaV8[] = {
    "ALTER TABLE imap_ops ADD COLUMN uidvalidity INTEGER NOT NULL DEFAULT 0",
    "UPDATE imap_ops SET uidvalidity=coalesce((SELECT f.uidvalidity FROM imap_folders f WHERE f.account=imap_ops.account"
    " AND f.path=CASE WHEN imap_ops.kind=3 THEN imap_ops.path ELSE (SELECT u.path FROM imap_uids u"
    " WHERE u.mail=imap_ops.mail) END), 0) WHERE kind IN (1, 2, 3, 4)",
    nullptr
};

// Version 9: a queued change keeps what it got done on the server before its line broke: how far a copy it
// makes got (and the copy's UID), and the \Deleted marks of other messages it lifted for an EXPUNGE, to be put
// back. Queued changes of earlier versions got nothing done.
const char* kSchemaV9[] = {
    "ALTER TABLE imap_ops ADD COLUMN progress INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE imap_ops ADD COLUMN made_uid INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE imap_ops ADD COLUMN made_validity INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE imap_ops ADD COLUMN lifted_path TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE imap_ops ADD COLUMN lifted_uids TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE imap_ops ADD COLUMN lifted_validity INTEGER NOT NULL DEFAULT 0",
    nullptr
};
}

namespace {
// Each thread that reads the store gets a connection of its own, named by a number no other thread of
// the process ever gets (a thread id is given again once its thread ended). A thread that ends gives its
// connections back on its way out; stores that are gone by then are passed over.
std::mutex g_liveStoresMutex;
// Holds the stores still alive, guarded by g_liveStoresMutex. An exiting thread releases its
// connections only on the stores it finds here.
std::set<MailStore*> g_liveStores;
// Set during static initialisation, so it holds the id of the thread that ran it. That thread's
// connections are left to close().
const std::thread::id g_mainThread = std::this_thread::get_id();

// Each thread takes the next counter value on its first call and keeps it, starting at 1. The
// atomic increment gives any two threads different numbers, and no number is ever handed out
// twice.
quint64 threadNumber()
{
    static std::atomic<quint64> next{0};
    thread_local const quint64 number = ++next;
    return number;
}

// There is one of these per thread: it lists the stores that opened a connection on that thread,
// recorded by db(). Its destructor runs as the thread exits.
struct ThreadConnections {
    std::vector<MailStore*> stores;
    ~ThreadConnections()
    {
        // The main thread's connections go with the store's close(), while Qt is still there.
        if (stores.empty() || std::this_thread::get_id() == g_mainThread)
            return;
        // The lock is held through the releases, and a store's destructor erases itself under the
        // same lock before closing. A store therefore cannot be destroyed while an exiting thread
        // releases its connection.
        std::lock_guard<std::mutex> lock(g_liveStoresMutex);
        for (MailStore* store : stores)
            if (g_liveStores.count(store))
                store->releaseThisThread();
    }
};
thread_local ThreadConnections t_connections;
}

// A fresh UUID per store keeps its Qt connection names apart from those of any other store in the
// process, even one opened on the same file.
MailStore::MailStore()
    : m_connPrefix(QStringLiteral("marrow-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    std::lock_guard<std::mutex> lock(g_liveStoresMutex);
    g_liveStores.insert(this);
}

MailStore::~MailStore()
{
    {
        // From now on no ending thread asks this store for anything.
        std::lock_guard<std::mutex> lock(g_liveStoresMutex);
        g_liveStores.erase(this);
    }
    close();
}

// Example: the third thread to ask gets "marrow-<uuid>-3".
QString MailStore::connectionName() const
{
    return m_connPrefix + QLatin1Char('-') + QString::number(threadNumber());
}

// Returns a cached statement of this thread's connection, prepared once per SQL text. db() runs
// before m_connMutex is taken because db() takes that mutex itself. Each statement sits behind a
// shared_ptr, so the reference stays valid while the cache grows; it ends when close() or
// releaseThisThread() clears the cache. Two calls with the same SQL on one thread get the same
// object, so callers must bind every value before each exec.
QSqlQuery& MailStore::prepared(const QString& sql)
{
    QSqlDatabase d = db();
    QMutexLocker lock(&m_connMutex);
    auto& perConn = m_statements[connectionName()];
    auto it = perConn.find(sql);
    if (it == perConn.end()) {
        auto q = std::make_shared<QSqlQuery>(d);
        // A failing prepare is not reported here; the error shows at exec.
        q->prepare(sql);
        it = perConn.insert(sql, q);
    }
    return **it;
}

// The name is checked and registered under m_connMutex in one step, so each store and thread adds
// one connection. The Qt connection itself is made outside the lock. A known name returns the
// existing connection without opening it again.
QSqlDatabase MailStore::db()
{
    const QString name = connectionName();
    {
        QMutexLocker lock(&m_connMutex);
        if (m_connections.contains(name))
            return QSqlDatabase::database(name, false);
        m_connections.insert(name);
    }
    // Recorded so that this thread's exit gives the connection back through ThreadConnections.
    if (std::find(t_connections.stores.begin(), t_connections.stores.end(), this) == t_connections.stores.end())
        t_connections.stores.push_back(this);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    d.setDatabaseName(m_path);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    // The unopened connection is returned as it is; callers such as checkAndMigrate test isOpen.
    if (!d.open()) {
        LOG_ERROR(1, "store: cannot open %s: %s", qPrintable(m_path), qPrintable(d.lastError().text()));
        return d;
    }
    QSqlQuery q(d);
    q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // An import's inserts and the text index catch-up read back what the last commits wrote: a page cache
    // of 8 MB (SQLite's own is 2 MB) keeps them out of the kernel. It grows only on a connection that needs
    // it.
    q.exec(QStringLiteral("PRAGMA cache_size=-8192"));
    watchLog(d);
    return d;
}

// Keeps the error in m_lastError for the caller and logs the first 80 characters of the SQL.
bool MailStore::exec(const QString& sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql)) {
        m_lastError = q.lastError().text();
        LOG_ERROR(1, "store: %s failed: %s", qPrintable(sql.left(80)), qPrintable(m_lastError));
        return false;
    }
    return true;
}

// Read under the write lock because writers set m_lastError while holding it.
QString MailStore::lastError() const
{
    StoreWriteLocker lock(&m_writeMutex);
    return m_lastError;
}

namespace {
// SQLite counts every allocation under one process-wide mutex unless told not to; with the writer and
// the word index threads all inserting, that mutex was where they spent their time. The setting can
// only be made before the library's first use in the process.
void configureSqliteOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A failure is only logged; the store opens either way.
        if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
            LOG_INFO(1, "store: SQLite was in use before the store opened; it keeps counting its memory");
    });
}
}

// Any open store is closed first. The directory and an empty file are created when missing, so
// that the owner-only mode is set before SQLite writes anything; a zero-length file then counts as
// a fresh store. The schema checks and upgrades come next, then the word files under "words"
// beside the file. Any failure closes everything again and leaves the reason in *error.
bool MailStore::open(const QString& path, QString* error)
{
    configureSqliteOnce();
    close();
    m_path = path;
    m_logFolderSynced = false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("Cannot create the mail store %1: %2").arg(path, f.errorString());
            return false;
        }
        f.close();
    }
    // Account passwords live in this file: owner only, and the WAL files inherit the mode.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_open = true;
    startCheckpointer();
    QString why;
    // The && means the word files are opened only when the schema step succeeded.
    const bool ok = checkAndMigrate(&why) && m_words.open(QFileInfo(path).absolutePath() + QStringLiteral("/words"), &why);
    if (!ok) {
        if (error)
            *error = why;
        close();
        return false;
    }
    return true;
}

// Sets m_oldTextIndex and m_storeWords, which decide where searches look. A file that is not
// SQLite, another program's database, or a newer version is refused before any upgrade runs.
bool MailStore::checkAndMigrate(QString* error)
{
    const QString path = m_path;
    QSqlDatabase d = db();
    if (!d.isOpen()) {
        if (error)
            *error = QStringLiteral("Cannot open the mail store %1: %2").arg(path, d.lastError().text());
        return false;
    }
    QSqlQuery q(d);
    // A file that is not an SQLite database fails here. WAL lets the other threads' connections
    // read while one connection writes.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        if (error)
            *error = QStringLiteral("The mail store %1 is not readable: %2").arg(path, q.lastError().text());
        return false;
    }
    int version = 0;
    if (q.exec(QStringLiteral("SELECT version FROM schema_version")) && q.next()) {
        version = q.value(0).toInt();
        // No statement may stay open on the connection: an upgrade step that drops a table would fail.
        q.finish();
    } else {
        // A file that is not a fresh store and has no version table is not ours: leave it alone.
        QSqlQuery t(d);
        // Any entry in sqlite_master without a version table marks a foreign database. An empty
        // file has no entries and goes on as version 0.
        if (t.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && t.next() && t.value(0).toInt() > 0) {
            if (error)
                *error = QStringLiteral("The file %1 is not a Zedo mail store; it was left unchanged.").arg(path);
            return false;
        }
        if (t.lastError().isValid()) {
            if (error)
                *error = QStringLiteral("The mail store %1 is damaged: %2").arg(path, t.lastError().text());
            return false;
        }
    }
    if (version > SchemaVersion) {
        if (error)
            *error = QStringLiteral("The mail store %1 was written by a newer version of Zedo (store version %2, this "
                                    "version reads up to %3). It was left unchanged; please use the newer version.")
                         .arg(path)
                         .arg(version)
                         .arg(SchemaVersion);
        LOG_ERROR(1, "store: refusing newer schema %d (known %d)", version, SchemaVersion);
        return false;
    }
    if (version < SchemaVersion && !migrate(version, error))
        return false;
    // The text index is most of an import's work: a larger in-memory buffer and fewer merges of its
    // segments save about a third of it, and searches stay as fast. The index keeps both values.
    exec(QStringLiteral("INSERT INTO mail_words(mail_words, rank) VALUES('hashsize', 8388608)"));
    exec(QStringLiteral("INSERT INTO mail_words(mail_words, rank) VALUES('automerge', 8)"));
    QSqlQuery t(db());
    // True while the trigram table still exists; indexing keeps it current and searches read it.
    m_oldTextIndex = t.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='mail_fts'")) && t.next();
    QSqlQuery w(db());
    // True when mail_docs has any row, meaning this file holds words of its own from the earlier
    // layout. ftsContains must then query them alongside the word files.
    m_storeWords = w.exec(QStringLiteral("SELECT 1 FROM mail_docs LIMIT 1")) && w.next();
    return true;
}

// All steps run in one transaction, so any failure rolls every step back and the stored version
// stays where it was. Example: a version 6 store runs only steps 7, 8 and 9, then the version row
// is set to SchemaVersion. A version 0 file first gets the version 1 tables and a version row of
// 1, then every later step.
bool MailStore::migrate(int from, QString* error)
{
    // The schema steps run while the store opens, before any writer runs: the store's own change.
    const StoreWrite w;
    StoreWriteLocker lock(&m_writeMutex);
    if (!begin(w))
        return false;
    if (from < 1) {
        for (int i = 0; kSchemaV1[i]; ++i) {
            if (!exec(QString::fromLatin1(kSchemaV1[i]))) {
                if (error)
                    *error = QStringLiteral("Cannot create the mail store: %1").arg(m_lastError);
                rollback(w);
                return false;
            }
        }
        // Keeps exactly one version row, which the UPDATE at the end then sets.
        exec(QStringLiteral("DELETE FROM schema_version"));
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO schema_version(version) VALUES(?)"));
        q.addBindValue(1);
        q.exec();
    }
    // Later versions: each step adds what it needs with statements that are safe to run again.
    struct Step {
        int version;
        const char* const* statements;
        const char* what;
        bool (MailStore::*then)();   // what the statements cannot do (null: nothing)
    };
    static const Step steps[] = {
        {2, kSchemaV2, "Cannot add the address book to the mail store: %1", nullptr},
        {3, kSchemaV3, "Cannot update the mail store: %1", nullptr},
        {4, kSchemaV4, "Cannot add the word index to the mail store: %1", nullptr},
        {5, kSchemaV5, "Cannot update the mail store's outbox: %1", nullptr},
        {6, kSchemaV6, "Cannot update the mail store: %1", nullptr},
        {7, kSchemaV7, "Cannot update the mail store's queue of server changes: %1", &MailStore::typeImapOps},
        {8, kSchemaV8, "Cannot update the mail store's queue of server changes: %1", nullptr},
        {9, kSchemaV9, "Cannot update the mail store's queue of server changes: %1", nullptr},
    };
    for (const Step& step : steps) {
        if (from >= step.version)
            continue;
        for (int i = 0; step.statements[i]; ++i) {
            const QString sql = QString::fromLatin1(step.statements[i]);
            // A column added by an earlier run of this step (a store set back to an older version) stays.
            if (!exec(sql) && !(sql.startsWith(QLatin1String("ALTER TABLE"))
                                && m_lastError.contains(QLatin1String("duplicate column name")))) {
                if (error)
                    *error = QString::fromLatin1(step.what).arg(m_lastError);
                rollback(w);
                return false;
            }
        }
        // Runs after the step's statements, so typeImapOps finds the version 7 table in place.
        if (step.then && !(this->*step.then)()) {
            if (error)
                *error = QString::fromLatin1(step.what).arg(m_lastError);
            rollback(w);
            return false;
        }
    }
    // A new store has no mail for the trigram index: it starts with the word index alone.
    if (from < 1 && !exec(QStringLiteral("DROP TABLE IF EXISTS mail_fts"))) {
        if (error)
            *error = QStringLiteral("Cannot create the mail store: %1").arg(m_lastError);
        rollback(w);
        return false;
    }
    // Written in the same transaction as the steps, so the stored version never runs ahead of the
    // schema.
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE schema_version SET version=?"));
    q.addBindValue(SchemaVersion);
    q.exec();
    return commit(w);
}

// Gives 0 both for a missing version table and for a failed read.
int MailStore::schemaVersion()
{
    QSqlQuery q(db());
    if (q.exec(QStringLiteral("SELECT version FROM schema_version")) && q.next())
        return q.value(0).toInt();
    return 0;
}

// The word index closes first and its pending documents are dropped. Cached statements go before
// their connections. Each QSqlDatabase handle leaves its scope before removeDatabase, since Qt
// expects no handle to still use a connection it removes. The names are copied and the set is
// cleared under the lock, so no db() call sees a half-removed connection.
void MailStore::close()
{
    m_words.close();
    m_pendingWords.clear();
    QMutexLocker lock(&m_connMutex);
    m_statements.clear();
    m_bulk.clear();
    const auto names = m_connections;
    m_connections.clear();
    for (const QString& n : names) {
        {
            QSqlDatabase d = QSqlDatabase::database(n, false);
            if (d.isOpen())
                d.close();
        }
        QSqlDatabase::removeDatabase(n);
    }
    lock.unlock();
    stopCheckpointer();
    m_open = false;
}

// Called at the exit of any thread other than the main one. It removes only the calling thread's
// connection and statements, and does nothing further when this thread never opened a connection.
void MailStore::releaseThisThread()
{
    const QString name = connectionName();
    QMutexLocker lock(&m_connMutex);
    m_statements.remove(name);
    m_bulk.remove(name);
    if (!m_connections.remove(name))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The write mutex is locked once per begin and unlocked once per commit or rollback. It is
// therefore held from the outermost begin to its end, and nested begins can only come from the
// thread holding it. Only depth 1 opens an SQLite transaction; if that fails, begin unlocks at
// once, leaves the reason in m_lastError and returns false.
bool MailStore::begin(const StoreWrite&)
{
    m_writeMutex.lock();
    EngineLocks::noteTaken();
    if (m_depth > 0) {
        // Inside a running transaction of this thread: its rows commit (or roll back) with the outer one.
        ++m_depth;
        return true;
    }
    if (!db().transaction()) {
        m_lastError = db().lastError().text();
        m_writeMutex.unlock();
        EngineLocks::noteReleased();
        return false;
    }
    m_depth = 1;
    m_failed = false;
    m_inTransaction = true;
    return true;
}

bool MailStore::commit(const StoreWrite&)
{
    Q_ASSERT_X(m_depth > 0, "MailStore::commit", "no transaction of this thread runs");
    // An inner commit only steps the depth down and unlocks once. It reports false when an inner
    // rollback has already marked the whole transaction failed.
    if (m_depth > 1) {
        --m_depth;
        const bool ok = !m_failed;
        m_writeMutex.unlock();
        EngineLocks::noteReleased();
        return ok;
    }
    // An inner rollback makes the outermost commit roll back. Example: begin, begin, rollback
    // (depth 2 to 1, m_failed set), then commit: the rows roll back, the pending words and
    // callbacks are dropped, and false is returned. A failed SQLite commit also rolls back.
    bool ok = !m_failed;
    if (ok) {
        ok = db().commit();
        if (!ok) {
            m_lastError = db().lastError().text();
            LOG_ERROR(1, "store: commit failed: %s", qPrintable(m_lastError));
            db().rollback();
        }
    } else {
        db().rollback();
    }
    m_inTransaction = false;
    m_depth = 0;
    m_failed = false;
    imapRenamesSettled();
    // Words reach the index only after SQLite has committed, so the index gets no document for
    // rows that were rolled back.
    if (ok && !m_pendingWords.isEmpty())
        m_words.add(std::move(m_pendingWords));
    m_pendingWords = QVector<WordIndex::Doc>();
    // Callbacks are taken out under the lock and run after it is released, and only on success. A
    // callback may therefore begin a write of its own without nesting into this finished one.
    std::vector<std::function<void()>> after;
    after.swap(m_afterCommit);
    m_writeMutex.unlock();
    EngineLocks::noteReleased();
    if (ok)
        for (const auto& fn : after)
            fn();
    return ok;
}

void MailStore::rollback(const StoreWrite&)
{
    Q_ASSERT_X(m_depth > 0, "MailStore::rollback", "no transaction of this thread runs");
    if (m_depth > 1) {
        // The outer transaction rolls back as a whole.
        --m_depth;
        m_failed = true;
        m_writeMutex.unlock();
        EngineLocks::noteReleased();
        return;
    }
    db().rollback();
    m_inTransaction = false;
    m_depth = 0;
    m_failed = false;
    imapRenamesSettled();
    // Words and callbacks queued for these rows are discarded along with them.
    m_pendingWords.clear();
    m_afterCommit.clear();
    m_writeMutex.unlock();
    EngineLocks::noteReleased();
}

// Inside a transaction at any depth, fn waits for the outermost commit and is dropped by a
// rollback. Outside any transaction it runs at once, after the lock is released.
void MailStore::afterCommit(const StoreWrite&, std::function<void()> fn)
{
    {
        StoreWriteLocker lock(&m_writeMutex);
        if (m_depth > 0) {
            m_afterCommit.push_back(std::move(fn));
            return;
        }
    }
    fn();
}

// Inside a transaction the document waits in m_pendingWords until commit; otherwise it goes to the
// index at once, on its own.
void MailStore::queueWords(WordIndex::Doc doc)
{
    StoreWriteLocker lock(&m_writeMutex);
    if (m_inTransaction)
        m_pendingWords.append(std::move(doc));
    else
        m_words.add({std::move(doc)});
}

// A document with remove set takes the mail out of the word index.
void MailStore::queueRemoval(int mail)
{
    WordIndex::Doc doc;
    doc.mail = mail;
    doc.remove = true;
    queueWords(std::move(doc));
}

// ---- folders

namespace {
// A read through `q` that ended: whole when it ran to the table's end. next() answers false at the end and
// at an error alike: the error tells them apart.
template <typename T>
marrow::ReadResult<T> endOfRead(const QSqlQuery& q, bool executed, T rows, const char* what)
{
    // The result is complete only when the statement ran and left no error. Otherwise the rows
    // read so far come back as partial, with the reason, and the failure is logged.
    if (executed && !q.lastError().isValid())
        return marrow::ReadResult<T>::complete(std::move(rows));
    const QString why = q.lastError().text();
    LOG_ERROR(1, "store: the %s were not read whole: %s", what, qPrintable(why));
    return marrow::ReadResult<T>::partial(std::move(rows), why);
}
}

// Ordered by seq, then by id where seq is equal.
marrow::ReadResult<QVector<FolderRow>> MailStore::loadFolders()
{
    QVector<FolderRow> out;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    const bool executed = q.exec(QStringLiteral("SELECT id, parent, account, type, seq, name, extra FROM folders ORDER BY seq, id"));
    while (executed && q.next()) {
        FolderRow r;
        r.id = q.value(0).toInt();
        r.parent = q.value(1).toInt();
        r.account = q.value(2).toInt();
        r.type = q.value(3).toInt();
        r.seq = q.value(4).toInt();
        r.name = q.value(5).toString();
        r.extra = q.value(6).toString();
        out.append(r);
    }
    return endOfRead(q, executed, std::move(out), "folders");
}

int MailStore::insertFolder(const StoreWrite&, const FolderRow& row)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // A positive id is inserted as given; otherwise AUTOINCREMENT picks one. Either way
    // lastInsertId returns the row's id, and -1 signals failure with m_lastError set.
    if (row.id > 0) {
        q.prepare(QStringLiteral("INSERT INTO folders(id, parent, account, type, seq, name, extra) VALUES(?,?,?,?,?,?,?)"));
        q.addBindValue(row.id);
    } else {
        q.prepare(QStringLiteral("INSERT INTO folders(parent, account, type, seq, name, extra) VALUES(?,?,?,?,?,?)"));
    }
    q.addBindValue(row.parent);
    q.addBindValue(row.account);
    q.addBindValue(row.type);
    q.addBindValue(row.seq);
    q.addBindValue(text(row.name));
    q.addBindValue(text(row.extra));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        LOG_ERROR(1, "store: insert folder failed: %s", qPrintable(m_lastError));
        return -1;
    }
    return q.lastInsertId().toInt();
}

bool MailStore::updateFolder(const StoreWrite&, const FolderRow& row)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE folders SET parent=?, account=?, type=?, seq=?, name=?, extra=? WHERE id=?"));
    q.addBindValue(row.parent);
    q.addBindValue(row.account);
    q.addBindValue(row.type);
    q.addBindValue(row.seq);
    q.addBindValue(text(row.name));
    q.addBindValue(text(row.extra));
    q.addBindValue(row.id);
    // Returns the exec result without setting m_lastError.
    return q.exec();
}

// With foreign keys on, the cascades also remove the folder's mails (with their attachments,
// labels and outbox rows) and any account row with the same id.
bool MailStore::deleteFolder(const StoreWrite&, int id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM folders WHERE id=?"));
    q.addBindValue(id);
    return q.exec();
}

namespace {
// Example: folders {3, 7, 12} give "3,7,12".
QString folderList(const QVector<int>& folders)
{
    QStringList ids;
    for (int f : folders)
        ids << QString::number(f);
    return ids.join(QLatin1Char(','));
}
}

int MailStore::moveFolderMails(const StoreWrite&, const QVector<int>& folders, int to)
{
    // Returns the number of mails moved, or -1 on failure. An empty list returns 0 without
    // touching the store.
    if (folders.isEmpty())
        return 0;
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // Folder ids are numbers this store gave: written into the statement, one statement for any count.
    q.prepare(QStringLiteral("UPDATE mails SET folder=? WHERE folder IN (%1)").arg(folderList(folders)));
    q.addBindValue(to);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        LOG_ERROR(1, "store: moving the mails of folders %s failed: %s", qPrintable(folderList(folders)),
                  qPrintable(m_lastError));
        return -1;
    }
    return q.numRowsAffected();
}

// Returns 1 when any mail remains, 0 when none does, and -1 when the read failed. LIMIT 1 stops at
// the first match, and the error check tells an empty result from a failed step.
int MailStore::folderMailsLeft(const QVector<int>& folders)
{
    if (folders.isEmpty())
        return 0;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 1 FROM mails WHERE folder IN (%1) LIMIT 1").arg(folderList(folders))))
        return -1;
    if (q.next())
        return 1;
    return q.lastError().isValid() ? -1 : 0;
}

// ---- accounts

marrow::ReadResult<QVector<MailAccount>> MailStore::loadAccounts(QSet<int>* inKeyring)
{
    // Ordered by seq, then id. inKeyring, when given, receives the ids whose passwords must come
    // from the keyring; those accounts come back with empty password fields.
    QVector<MailAccount> out;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    const bool executed = q.exec(QStringLiteral("SELECT id, data FROM accounts ORDER BY seq, id"));
    while (executed && q.next()) {
        const QJsonObject o = QJsonDocument::fromJson(q.value(1).toByteArray()).object();
        MailAccount a = accountFromJson(q.value(0).toInt(), o);
        if (o.value(QLatin1String(kSecretsKey)).toString() == QLatin1String(kSecretsInKeyring)) {
            // The keyring is asked later, never while the store is read.
            a.password.clear();
            a.memberPassword.clear();
            if (inKeyring)
                inKeyring->insert(a.id);
        }
        out.append(a);
    }
    return endOfRead(q, executed, std::move(out), "accounts");
}

// An upsert keyed on the account id, which is also a folder id. When secretsInKeyring is set, both
// passwords are cleared before the JSON is written and the "secrets" marker is added, which
// loadAccounts reads back.
bool MailStore::saveAccount(const StoreWrite&, const MailAccount& a, int seq, bool secretsInKeyring)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO accounts(id, seq, address, data) VALUES(?,?,?,?) ON CONFLICT(id) DO UPDATE "
                             "SET seq=excluded.seq, address=excluded.address, data=excluded.data"));
    q.addBindValue(a.id);
    q.addBindValue(seq);
    q.addBindValue(text(a.address));
    MailAccount kept = a;
    if (secretsInKeyring) {
        kept.password.clear();
        kept.memberPassword.clear();
    }
    QJsonObject o = accountToJson(kept);
    if (secretsInKeyring)
        o[QLatin1String(kSecretsKey)] = QLatin1String(kSecretsInKeyring);
    q.addBindValue(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        LOG_ERROR(1, "store: save account %d failed: %s", a.id, qPrintable(m_lastError));
        return false;
    }
    return true;
}

// With foreign keys on, this cascades to the account's calendar groups and their events.
bool MailStore::deleteAccount(const StoreWrite&, int id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM accounts WHERE id=?"));
    q.addBindValue(id);
    return q.exec();
}

// ---- mails

static void bindMail(QSqlQuery& q, const MailRecord& r)
{
    // The binding order matches the column lists of the insert and update statements; each of them
    // appends its id afterwards.
    q.addBindValue(r.folder);
    q.addBindValue(r.account);
    q.addBindValue(text(r.subject));
    q.addBindValue(text(r.from));
    q.addBindValue(text(joinList(r.to)));
    q.addBindValue(text(joinList(r.cc)));
    q.addBindValue(text(joinList(r.bcc)));
    q.addBindValue(r.time);
    q.addBindValue(r.size);
    q.addBindValue(r.flags);
    q.addBindValue(r.attachments);
    q.addBindValue(text(r.messageId));
    q.addBindValue(text(r.groupSent));
}

int MailStore::insertMail(const StoreWrite&, const MailRecord& r)
{
    StoreWriteLocker lock(&m_writeMutex);
    // There are two cached statements, with and without an explicit id. id is the last column, so
    // bindMail's order serves both.
    QSqlQuery& q = prepared(r.id > 0 ? QStringLiteral("INSERT INTO mails(folder, account, subject, sender, recipients, "
                                                      "cc, bcc, time, size, flags, attachments, message_id, group_sent, "
                                                      "id) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                     : QStringLiteral("INSERT INTO mails(folder, account, subject, sender, recipients, "
                                                      "cc, bcc, time, size, flags, attachments, message_id, group_sent) "
                                                      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    bindMail(q, r);
    if (r.id > 0)
        q.addBindValue(r.id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        LOG_ERROR(1, "store: insert mail failed: %s", qPrintable(m_lastError));
        return -1;
    }
    return q.lastInsertId().toInt();
}

// sqlite_sequence holds the highest id AUTOINCREMENT ever gave a mail, even if that mail has since
// been deleted. *read is true only when the row was found; before the first mail insert there is
// no row and 0 is returned.
qint64 MailStore::mailSequence(bool* read)
{
    *read = false;
    QSqlQuery q(db());
    if (q.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='mails'")) && q.next()) {
        *read = true;
        return q.value(0).toLongLong();
    }
    return 0;
}

// Rewrites every column from the record; on failure m_lastError holds the reason.
bool MailStore::updateMail(const StoreWrite&, const MailRecord& r)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE mails SET folder=?, account=?, subject=?, sender=?, recipients=?, cc=?, bcc=?, "
                             "time=?, size=?, flags=?, attachments=?, message_id=?, group_sent=? WHERE id=?"));
    bindMail(q, r);
    q.addBindValue(r.id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

bool MailStore::setMailBcc(const StoreWrite&, int id, const QStringList& bcc)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery& q = prepared(QStringLiteral("UPDATE mails SET bcc=? WHERE id=?"));
    q.addBindValue(text(joinList(bcc)));
    q.addBindValue(id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

bool MailStore::setMailGroupSent(const StoreWrite&, int id, const QString& sent)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery& q = prepared(QStringLiteral("UPDATE mails SET group_sent=? WHERE id=?"));
    q.addBindValue(text(sent));
    q.addBindValue(id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

// Bits are set, then cleared, so a bit in both masks ends cleared. Example: flags 0101 with set
// 0010 and clear 0001 give (0101 | 0010) & ~0001 = 0110.
bool MailStore::changeFlags(const StoreWrite&, int id, quint32 setBits, quint32 clearBits)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery& q = prepared(QStringLiteral("UPDATE mails SET flags=((flags | ?) & ~?) WHERE id=?"));
    q.addBindValue(setBits);
    q.addBindValue(clearBits);
    q.addBindValue(id);
    return q.exec();
}

bool MailStore::updateFolderOf(const StoreWrite&, int id, int folder, int account)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery& q = prepared(QStringLiteral("UPDATE mails SET folder=?, account=? WHERE id=?"));
    q.addBindValue(folder);
    q.addBindValue(account);
    q.addBindValue(id);
    return q.exec();
}

// Deleting the row cascades to its attachments, labels, outbox row and collected-contact entry.
// The mail_docs row goes too, which makes its word document unreachable, and a removal for the
// word index is queued only when both deletes succeeded. The trigram row is removed while that
// index exists.
bool MailStore::deleteMail(const StoreWrite&, int id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM mails WHERE id=?"));
    q.addBindValue(id);
    bool ok = q.exec();
    QSqlQuery w(db());
    w.prepare(QStringLiteral("DELETE FROM mail_docs WHERE mail=?"));
    w.addBindValue(id);
    ok = w.exec() && ok;
    if (ok)
        queueRemoval(id);
    if (m_oldTextIndex) {
        QSqlQuery f(db());
        f.prepare(QStringLiteral("DELETE FROM mail_fts WHERE rowid=?"));
        f.addBindValue(id);
        ok = f.exec() && ok;
    }
    return ok;
}

// fresh marks a mail that has no attachment rows yet, so the delete is skipped. Inserts stop at
// the first failure and return false; rows inserted before it stay unless the caller's transaction
// rolls back.
bool MailStore::replaceAttachments(const StoreWrite&, int mail, const QList<AttachmentRecord>& list, bool fresh)
{
    StoreWriteLocker lock(&m_writeMutex);
    if (!fresh) {
        QSqlQuery& d = prepared(QStringLiteral("DELETE FROM attachments WHERE mail=?"));
        d.addBindValue(mail);
        d.exec();
    }
    if (list.isEmpty())
        return true;
    QSqlQuery& q = prepared(QStringLiteral("INSERT INTO attachments(mail, idx, name, size, content_type, content_id, "
                                           "inline) VALUES(?,?,?,?,?,?,?)"));
    for (const auto& a : list) {
        q.addBindValue(mail);
        q.addBindValue(a.index);
        q.addBindValue(text(a.name));
        q.addBindValue(a.size);
        q.addBindValue(text(a.contentType));
        q.addBindValue(text(a.contentId));
        q.addBindValue(a.isInline ? 1 : 0);
        if (!q.exec())
            return false;
    }
    return true;
}

// Ordered by index. A failed read gives an empty or shorter list without any notice.
QList<AttachmentRecord> MailStore::attachments(int mail)
{
    QList<AttachmentRecord> out;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT idx, name, size, content_type, content_id, inline FROM attachments WHERE mail=? "
                             "ORDER BY idx"));
    q.addBindValue(mail);
    q.exec();
    while (q.next()) {
        AttachmentRecord a;
        a.index = q.value(0).toInt();
        a.name = q.value(1).toString();
        a.size = q.value(2).toLongLong();
        a.contentType = q.value(3).toString();
        a.contentId = q.value(4).toString();
        a.isInline = q.value(5).toInt() != 0;
        out.append(a);
    }
    return out;
}

// While the trigram table exists it is kept current too, with the mail's row replaced unless
// fresh; the word index is always written. A trigram failure returns false before the words are
// touched.
bool MailStore::indexText(const StoreWrite& w, int mail, const QString& subject, const QString& sender,
                          const QString& recipients, const QString& body, const QString& attachmentNames, bool fresh)
{
    StoreWriteLocker lock(&m_writeMutex);
    if (m_oldTextIndex) {
        // Searches read the trigram index until the word index is complete: it stays current meanwhile.
        if (!fresh) {
            QSqlQuery& d = prepared(QStringLiteral("DELETE FROM mail_fts WHERE rowid=?"));
            d.addBindValue(mail);
            d.exec();
        }
        QSqlQuery& q = prepared(QStringLiteral("INSERT INTO mail_fts(rowid, subject, sender, recipients, body, "
                                               "attachments) VALUES(?,?,?,?,?,?)"));
        q.addBindValue(mail);
        q.addBindValue(text(subject));
        q.addBindValue(text(sender));
        q.addBindValue(text(recipients));
        q.addBindValue(text(body));
        q.addBindValue(text(attachmentNames));
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            LOG_ERROR(1, "store: text index of mail %d failed: %s", mail, qPrintable(m_lastError));
            return false;
        }
    }
    return indexWords(w, mail, subject, sender, recipients, body, attachmentNames, fresh);
}

// Deleting the mail_docs row first makes any earlier document of the mail unreachable. The new
// document is queued and reaches the index with the commit.
bool MailStore::indexWords(const StoreWrite&, int mail, const QString& subject, const QString& sender,
                           const QString& recipients, const QString& body, const QString& attachmentNames,
                           bool fresh)
{
    StoreWriteLocker lock(&m_writeMutex);
    if (!fresh) {
        // Words a store of the previous layout kept in its own file are not found any more.
        QSqlQuery& d = prepared(QStringLiteral("DELETE FROM mail_docs WHERE mail=?"));
        d.addBindValue(mail);
        if (!d.exec()) {
            m_lastError = d.lastError().text();
            LOG_ERROR(1, "store: word index of mail %d failed: %s", mail, qPrintable(m_lastError));
            return false;
        }
    }
    queueWords(wordDoc(mail, subject, sender, recipients, body, attachmentNames));
    return true;
}

// The five columns follow the order of mail_words: subject, sender, recipients, body, attachments.
// Each text goes through SearchText::indexForm, then UTF-8.
WordIndex::Doc MailStore::wordDoc(int mail, const QString& subject, const QString& sender, const QString& recipients,
                                  const QString& body, const QString& attachmentNames)
{
    WordIndex::Doc doc;
    doc.mail = mail;
    doc.columns[0] = SearchText::indexForm(subject).toUtf8();
    doc.columns[1] = SearchText::indexForm(sender).toUtf8();
    doc.columns[2] = SearchText::indexForm(recipients).toUtf8();
    doc.columns[3] = SearchText::indexForm(body).toUtf8();
    doc.columns[4] = SearchText::indexForm(attachmentNames).toUtf8();
    return doc;
}

bool MailStore::wordIndexReady() const
{
    return !m_oldTextIndex;
}

// Does nothing once the table is gone. After the drop, indexText writes only words, and searches
// stop reading the trigram table.
bool MailStore::dropOldTextIndex(const StoreWrite&, const marrow::WholeRead&)
{
    StoreWriteLocker lock(&m_writeMutex);
    if (!m_oldTextIndex)
        return true;
    if (!exec(QStringLiteral("DROP TABLE IF EXISTS mail_fts")))
        return false;
    m_oldTextIndex = false;
    LOG_INFO(1, "store: the word index is complete; the trigram index was removed");
    return true;
}

namespace {
// The index columns a search names ("body subject"; "" for all); false when it names one that is not there.
bool searchColumns(const QString& column, QStringList* cols)
{
    // Example: "body subject" gives [body, subject], "" gives all five, and "body sizes" returns
    // false. Names must match exactly, including case. A false return leaves in *cols the names
    // added before the unknown one.
    static const QStringList columns = {QStringLiteral("subject"), QStringLiteral("sender"),
                                        QStringLiteral("recipients"), QStringLiteral("body"),
                                        QStringLiteral("attachments")};
    if (column.isEmpty())
        *cols = columns;
    for (const QString& c : column.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!columns.contains(c))
            return false;   // column names come from the fixed list above, never from outside
        *cols << c;
    }
    return true;
}
}

// With queued given, documents not yet committed to the word files are reported through it instead
// of being waited for. Returns what matchCommittedBefore reports as complete, and logs any reason
// it gives.
bool MailStore::searchWordFiles(const QString& query, std::chrono::steady_clock::time_point deadline, QSet<int>* hits,
                                QSet<int>* queued)
{
    // Without queued, the words on their way are waited for first.
    if (!queued)
        m_words.flush();
    QString why;
    const bool complete = m_words.matchCommittedBefore(query, deadline, hits, queued, &why);
    if (!why.isEmpty())
        LOG_ERROR(1, "store: text search failed: %s", qPrintable(why));
    return complete;
}

bool MailStore::wordsContainBefore(const QString& column, const QString& key,
                                   std::chrono::steady_clock::time_point deadline, QSet<int>* hits, QSet<int>* queued)
{
    // false tells the caller that this deadline-bound search cannot answer for this store, because
    // the trigram table or the file's own words must be read; ftsContains does that. An empty key
    // or an unknown column gives true with no hits.
    if (m_oldTextIndex || m_storeWords)
        return false;
    QStringList cols;
    if (key.isEmpty() || !searchColumns(column, &cols))
        return true;
    const QString query = SearchText::matchQuery(key, cols);
    // An empty query: nothing in the key that words are made of.
    return query.isEmpty() || searchWordFiles(query, deadline, hits, queued);
}

// There are three ways to match. The word files are searched first, plus mail_words when this file
// holds words of its own. Otherwise the trigram table is searched by phrase for keys of three
// characters or more, and by a LIKE scan for shorter keys. An empty key or an unknown column gives
// no hits.
QSet<int> MailStore::ftsContains(const QString& column, const QString& key, QSet<int>* queued)
{
    QSet<int> out;
    QStringList cols;
    if (key.isEmpty() || !searchColumns(column, &cols))
        return out;
    QString query;
    if (!m_oldTextIndex) {
        query = SearchText::matchQuery(key, cols);
        if (query.isEmpty())
            return out;   // nothing in the key that words are made of
        // The words of the mails of this file's earlier layout, then those of the word index's files.
        searchWordFiles(query, std::chrono::steady_clock::time_point::max(), &out, queued);
        // A store made by this version never had words of its own: a search of them was a query per search.
        if (!m_storeWords)
            return out;
    }
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!m_oldTextIndex) {
        // The join maps each index document to its mail through mail_docs, so documents whose
        // mail_docs row was deleted no longer match.
        q.prepare(QStringLiteral("SELECT d.mail FROM mail_words w JOIN mail_docs d ON d.doc=w.rowid "
                                 "WHERE mail_words MATCH ?"));
        q.addBindValue(query);
    } else if (key.size() >= 3) {
        // Three characters or more: the trigram index answers a phrase query (a substring match, any case,
        // CJK included). The key travels as a bound phrase; quotes inside it are doubled.
        QString phrase = key;
        phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // Example: columns subject and body with the key ab"c give {subject body} : "ab""c".
        const QString query = QLatin1Char('{') + cols.join(QLatin1Char(' ')) + QStringLiteral("} : \"") + phrase
            + QLatin1Char('"');
        q.prepare(QStringLiteral("SELECT rowid FROM mail_fts WHERE mail_fts MATCH ?"));
        q.addBindValue(query);
    } else {
        // One or two characters (common CJK search words) are below the trigram size: scan the same table.
        QStringList terms;
        for (const QString& c : qAsConst(cols))
            terms << c + QStringLiteral(" LIKE ? ESCAPE '\\'");
        // There is one LIKE per column, joined by OR, and the pattern is bound once for each: two
        // columns make two bound copies.
        q.prepare(QStringLiteral("SELECT rowid FROM mail_fts WHERE ") + terms.join(QStringLiteral(" OR ")));
        const QString pattern = likePattern(key);
        for (int i = 0; i < cols.size(); ++i)
            q.addBindValue(pattern);
    }
    // A failed query is logged and returns only what the word files already gave, if anything.
    if (!q.exec()) {
        LOG_ERROR(1, "store: text search failed: %s", qPrintable(q.lastError().text()));
        return out;
    }
    while (q.next())
        out.insert(q.value(0).toInt());
    return out;
}

// ---- labels

marrow::ReadResult<QVector<MailLabel>> MailStore::readLabels()
{
    QVector<MailLabel> out;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    const bool executed =
        q.exec(QStringLiteral("SELECT id, name, color, seq, folder, editable FROM labels ORDER BY seq, id"));
    while (executed && q.next()) {
        MailLabel l;
        l.id = q.value(0).toInt();
        l.name = q.value(1).toString();
        l.color = q.value(2).toString();
        l.order = q.value(3).toInt();
        // A NULL folder reads as -1.
        l.mfID = q.value(4).isNull() ? -1 : q.value(4).toInt();
        l.editable = q.value(5).toInt() != 0;
        out.append(l);
    }
    return endOfRead(q, executed, std::move(out), "labels");
}

// Returns the new id, or -1 when the insert fails.
int MailStore::insertLabel(const StoreWrite&, const MailLabel& l)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO labels(name, color, seq, folder, editable) VALUES(?,?,?,?,?)"));
    q.addBindValue(text(l.name));
    q.addBindValue(text(l.color));
    q.addBindValue(l.order);
    q.addBindValue(l.mfID);
    q.addBindValue(l.editable ? 1 : 0);
    if (!q.exec())
        return -1;
    return q.lastInsertId().toInt();
}

bool MailStore::updateLabel(const StoreWrite&, const MailLabel& l)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE labels SET name=?, color=?, seq=?, folder=?, editable=? WHERE id=?"));
    q.addBindValue(text(l.name));
    q.addBindValue(text(l.color));
    q.addBindValue(l.order);
    q.addBindValue(l.mfID);
    q.addBindValue(l.editable ? 1 : 0);
    q.addBindValue(l.id);
    return q.exec();
}

bool MailStore::deleteLabel(const StoreWrite&, int id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM labels WHERE id=?"));
    q.addBindValue(id);
    return q.exec();
}

marrow::ReadResult<QHash<int, QVector<int>>> MailStore::readLabelRefs()
{
    QHash<int, QVector<int>> out;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // Rows come ordered by mail, then label, so each mail's list of label ids is ascending.
    const bool executed = q.exec(QStringLiteral("SELECT mail, label FROM label_refs ORDER BY mail, label"));
    while (executed && q.next())
        out[q.value(0).toInt()].append(q.value(1).toInt());
    return endOfRead(q, executed, std::move(out), "labels of mails");
}

bool MailStore::attachLabel(const StoreWrite&, int label, int mail)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // OR IGNORE: attaching a label the mail already has succeeds without adding a second row.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO label_refs(label, mail) VALUES(?,?)"));
    q.addBindValue(label);
    q.addBindValue(mail);
    return q.exec();
}

bool MailStore::detachLabel(const StoreWrite&, int label, int mail)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM label_refs WHERE label=? AND mail=?"));
    q.addBindValue(label);
    q.addBindValue(mail);
    return q.exec();
}

// ---- settings

QString MailStore::setting(const QString& key)
{
    // Gives an empty string both for a missing key and for a failed read; readSetting tells these
    // apart.
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT value FROM settings WHERE key=?"));
    q.addBindValue(text(key));
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

// The result is failed when the statement fails or stepping reports an error. A missing key is a
// complete, empty result.
marrow::ReadResult<QString> MailStore::readSetting(const QString& key)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT value FROM settings WHERE key=?"));
    q.addBindValue(text(key));
    if (!q.exec())
        return marrow::ReadResult<QString>::failed(q.lastError().text());
    if (q.next())
        return marrow::ReadResult<QString>::complete(q.value(0).toString());
    if (q.lastError().isValid())
        return marrow::ReadResult<QString>::failed(q.lastError().text());
    return marrow::ReadResult<QString>::complete(QString());
}

bool MailStore::setSetting(const StoreWrite&, const QString& key, const QString& value)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // An upsert: there is one row per key, and its value is replaced.
    q.prepare(QStringLiteral("INSERT INTO settings(key, value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET "
                             "value=excluded.value"));
    q.addBindValue(text(key));
    q.addBindValue(text(value));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        LOG_ERROR(1, "store: setting %s not stored: %s", qPrintable(key), qPrintable(m_lastError));
        return false;
    }
    return true;
}

// ---- outbox

bool MailStore::enqueue(const StoreWrite&, int mail, int account, const QStringList& bcc)
{
    // REPLACE resets an existing row: attempts go back to 0, the last error is cleared, the Bcc
    // list and queue time are new, and the mail moves to the end of the queue order.
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO outbox(mail, account, queued, attempts, last_error, bcc) "
                             "VALUES(?,?,?,0,'',?)"));
    q.addBindValue(mail);
    q.addBindValue(account);
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    q.addBindValue(text(joinList(bcc)));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

bool MailStore::requeue(const StoreWrite&, int mail, int account)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // An existing row keeps its queue time, attempts, error and Bcc, and only its account changes.
    // A new row takes the column defaults and the current time.
    q.prepare(QStringLiteral("INSERT INTO outbox(mail, account, queued) VALUES(?,?,?) "
                             "ON CONFLICT(mail) DO UPDATE SET account=excluded.account"));
    q.addBindValue(mail);
    q.addBindValue(account);
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

// When the mail is not queued, or the read fails, the row keeps OutboxRow's defaults. Bcc is split
// on kSep, with empty parts dropped.
MailStore::OutboxRow MailStore::outboxRow(int mail)
{
    OutboxRow r;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT account, bcc, last_error, attempts FROM outbox WHERE mail=?"));
    q.addBindValue(mail);
    if (q.exec() && q.next()) {
        r.mail = mail;
        r.account = q.value(0).toInt();
        r.bcc = q.value(1).toString().split(QLatin1String(kSep), Qt::SkipEmptyParts);
        r.lastError = q.value(2).toString();
        r.attempts = q.value(3).toInt();
    }
    return r;
}

bool MailStore::noteSendAttempt(const StoreWrite&, int mail, const QString& error)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // Counts one more attempt and keeps the given text as the last error, replacing the previous
    // one.
    q.prepare(QStringLiteral("UPDATE outbox SET attempts=attempts+1, last_error=? WHERE mail=?"));
    q.addBindValue(text(error));
    q.addBindValue(mail);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

bool MailStore::dequeue(const StoreWrite&, int mail)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM outbox WHERE mail=?"));
    q.addBindValue(mail);
    return q.exec();
}

QVector<int> MailStore::outbox()
{
    QVector<int> out;
    QSqlQuery q(db());
    // Oldest queued first.
    q.exec(QStringLiteral("SELECT mail FROM outbox ORDER BY queued"));
    while (q.next())
        out.append(q.value(0).toInt());
    return out;
}

QHash<int, QString> MailStore::outboxErrors()
{
    QHash<int, QString> out;
    QSqlQuery q(db());
    // Only rows with a non-empty last error are returned.
    q.exec(QStringLiteral("SELECT mail, last_error FROM outbox WHERE last_error<>''"));
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}
