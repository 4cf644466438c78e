// The store's bulk path: a new mail's rows written with statements of SQLite's own interface on the
// writer's connection. An import spends its writer time here, so nothing of it converts or copies text:
// the caller hands over UTF-8 made ready on other threads, and each value is bound in place.
#include "MailStore.h"
#include "EngineLocks.h"

#include "tessel/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <type_traits>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const char* const kInsertMail = "INSERT INTO mails(id, folder, account, subject, sender, recipients, cc, bcc, time, "
                                "size, flags, attachments, message_id, group_sent) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
const char* const kInsertAttachment = "INSERT INTO attachments(mail, idx, name, size, content_type, content_id, "
                                      "inline) VALUES(?,?,?,?,?,?,?)";
const char* const kInsertTrigrams = "INSERT INTO mail_fts(rowid, subject, sender, recipients, body, attachments) "
                                    "VALUES(?,?,?,?,?,?)";

// Binds text that lives until the statement has run; never NULL (the columns are NOT NULL).
void bindText(sqlite3_stmt* s, int at, const QByteArray& utf8)
{
    sqlite3_bind_text(s, at, utf8.isNull() ? "" : utf8.constData(), utf8.size(), SQLITE_STATIC);
}

QByteArray joined(const QStringList& list)
{
    return list.join(QLatin1Char('\n')).toUtf8();
}

// The columns of a mail's record, in the order readMailColumns takes them.
const char* const kMailColumns = "SELECT id, folder, account, subject, sender, recipients, cc, bcc, time, size, flags, "
                                 "attachments, message_id, group_sent FROM mails";

// A mail's record from the current row of a statement over kMailColumns (the id, column 0, is the caller's);
// `text` and `list` decode the sender and recipient columns.
template <class Text, class List>
void readMailColumns(sqlite3_stmt* s, MailRecord& r, const Text& text, const List& list)
{
    auto plain = [s](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    r.folder = sqlite3_column_int(s, 1);
    r.account = sqlite3_column_int(s, 2);
    r.subject = plain(3);
    r.from = text(4);
    r.to = list(5);
    r.cc = list(6);
    r.bcc = list(7);
    r.time = sqlite3_column_int64(s, 8);
    r.size = sqlite3_column_int64(s, 9);
    r.flags = quint32(sqlite3_column_int64(s, 10));
    r.attachments = sqlite3_column_int(s, 11);
    r.messageId = plain(12);
    r.groupSent = plain(13);
}

sqlite3* handleOf(const QSqlDatabase& d)
{
    const QVariant handle = d.driver() ? d.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// Frames in the log after which it is copied back (SQLite's own default).
constexpr int kCheckpointFrames = 1000;
}

class MailStore::Checkpointer {
public:
    explicit Checkpointer(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this]() { run(); });
    }
    ~Checkpointer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // A commit left this many frames in the log.
    void committed(int frames)
    {
        if (frames < kCheckpointFrames)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_due = true;
        m_wake.notify_all();
    }

private:
    void run()
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            LOG_ERROR(1, "store: the log copier cannot open the store: %s", db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close(db);
            db = nullptr;
        }
        if (db)
            sqlite3_busy_timeout(db, 1000);
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&]() { return m_stop || m_due; });
                if (m_stop)
                    break;
                m_due = false;
            }
            // Passive: it copies what no reader still needs and never holds up the writer.
            if (db)
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        sqlite3_close(db);
    }

    QByteArray m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stop = false;
};

void MailStore::startCheckpointer()
{
    m_checkpointer = std::make_shared<Checkpointer>(m_path);
}

void MailStore::stopCheckpointer()
{
    m_checkpointer.reset();
}

void MailStore::watchLog(QSqlDatabase& d)
{
    sqlite3* h = handleOf(d);
    if (!h || !m_checkpointer)
        return;
    // This hook takes the place of the copy SQLite would run inside the commit itself.
    sqlite3_wal_hook(
        h,
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<Checkpointer*>(self)->committed(frames);
            return SQLITE_OK;
        },
        m_checkpointer.get());
}

bool MailStore::syncCommitted(QString* why)
{
    // A commit has written its frames to the log before it returns; syncing the log's file makes them all
    // durable, whoever writes next. The log is never closed while the store is open (the writer's connection
    // keeps it), so a log that is missing is a fault, not "nothing to sync". The file is only opened to
    // sync it: SQLite keeps no lock on it (its locks are on the store and the index file).
    const QString log = m_path + QStringLiteral("-wal");
    const auto fail = [&](const QString& what) {
        const QString reason = QStringLiteral("%1 %2: %3").arg(what, log, QString::fromLocal8Bit(strerror(errno)));
        LOG_ERROR(1, "store: %s", qPrintable(reason));
        if (why)
            *why = reason;
        return false;
    };
    const int fd = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("cannot open the store's log"));
    const bool synced = ::fdatasync(fd) == 0;
    const int syncErrno = errno;
    ::close(fd);
    if (!synced) {
        errno = syncErrno;
        return fail(QStringLiteral("cannot sync the store's log"));
    }
    // The log was made when the store opened: its name is on the disk once its folder was synced.
    if (!m_logFolderSynced.load()) {
        const QString folder = QFileInfo(m_path).absolutePath();
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool ok = dir >= 0 && ::fsync(dir) == 0;
        const int dirErrno = errno;
        if (dir >= 0)
            ::close(dir);
        if (!ok) {
            errno = dirErrno;
            return fail(QStringLiteral("cannot sync the folder of the store's log"));
        }
        m_logFolderSynced = true;
    }
    return true;
}

struct MailStore::BulkStatements {
    sqlite3* db = nullptr;
    sqlite3_stmt* mail = nullptr;
    sqlite3_stmt* attachment = nullptr;
    sqlite3_stmt* trigrams = nullptr;

    ~BulkStatements()
    {
        for (sqlite3_stmt* s : {mail, attachment, trigrams})
            sqlite3_finalize(s);
    }
    bool prepare(sqlite3_stmt** s, const char* sql)
    {
        if (*s)
            return true;
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) == SQLITE_OK;
    }
    // Runs a bound statement once and makes it ready for the next values.
    bool run(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

MailStore::BulkStatements* MailStore::bulkStatements()
{
    sqlite3* raw = handleOf(db());
    if (!raw)
        return nullptr;
    QMutexLocker lock(&m_connMutex);
    std::shared_ptr<BulkStatements>& set = m_bulk[connectionName()];
    if (!set || set->db != raw) {
        set = std::make_shared<BulkStatements>();
        set->db = raw;
    }
    return set.get();
}

bool MailStore::insertReady(const StoreWrite&, ReadyRows& rows)
{
    StoreWriteLocker lock(&m_writeMutex);
    BulkStatements* b = bulkStatements();
    if (!b) {
        m_lastError = QStringLiteral("the store's connection is not open");
        return false;
    }
    const bool oldIndex = m_oldTextIndex.load();
    if (!b->prepare(&b->mail, kInsertMail) || !b->prepare(&b->attachment, kInsertAttachment)
        || (oldIndex && !b->prepare(&b->trigrams, kInsertTrigrams))) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(b->db));
        return false;
    }
    // A savepoint per mail: one that fails half-way leaves nothing behind in the caller's transaction.
    if (!b->exec("SAVEPOINT ready_mail")) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(b->db));
        return false;
    }
    const MailRecord& r = rows.record;
    const QByteArray subject = r.subject.toUtf8();
    const QByteArray sender = r.from.toUtf8();
    const QByteArray to = joined(r.to);
    const QByteArray cc = joined(r.cc);
    const QByteArray bcc = joined(r.bcc);
    const QByteArray messageId = r.messageId.toUtf8();
    const QByteArray groupSent = r.groupSent.toUtf8();
    sqlite3_stmt* m = b->mail;
    sqlite3_bind_int64(m, 1, r.id);
    sqlite3_bind_int64(m, 2, r.folder);
    sqlite3_bind_int64(m, 3, r.account);
    bindText(m, 4, subject);
    bindText(m, 5, sender);
    bindText(m, 6, to);
    bindText(m, 7, cc);
    bindText(m, 8, bcc);
    sqlite3_bind_int64(m, 9, r.time);
    sqlite3_bind_int64(m, 10, r.size);
    sqlite3_bind_int64(m, 11, r.flags);
    sqlite3_bind_int64(m, 12, r.attachments);
    bindText(m, 13, messageId);
    bindText(m, 14, groupSent);
    bool ok = b->run(m);
    for (int i = 0; ok && i < rows.attachments.size(); ++i) {
        const AttachmentRecord& a = rows.attachments.at(i);
        const QByteArray name = a.name.toUtf8();
        const QByteArray type = a.contentType.toUtf8();
        const QByteArray cid = a.contentId.toUtf8();
        sqlite3_stmt* s = b->attachment;
        sqlite3_bind_int64(s, 1, r.id);
        sqlite3_bind_int64(s, 2, a.index);
        bindText(s, 3, name);
        sqlite3_bind_int64(s, 4, a.size);
        bindText(s, 5, type);
        bindText(s, 6, cid);
        sqlite3_bind_int(s, 7, a.isInline ? 1 : 0);
        ok = b->run(s);
    }
    if (ok && oldIndex) {
        // Searches read the trigram index until the word index is complete: it stays current meanwhile.
        sqlite3_stmt* s = b->trigrams;
        sqlite3_bind_int64(s, 1, r.id);
        bindText(s, 2, rows.plainSubject);
        bindText(s, 3, rows.plainSender);
        bindText(s, 4, rows.plainRecipients);
        bindText(s, 5, rows.plainBody);
        bindText(s, 6, rows.plainAttachmentNames);
        ok = b->run(s);
    }
    if (!ok) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(b->db));
        LOG_ERROR(1, "store: mail %d not stored: %s", r.id, qPrintable(m_lastError));
        b->exec("ROLLBACK TO ready_mail");
    }
    b->exec("RELEASE ready_mail");
    if (ok) {
        WordIndex::Doc doc;
        doc.mail = r.id;
        doc.columns[0] = std::move(rows.subject);
        doc.columns[1] = std::move(rows.sender);
        doc.columns[2] = std::move(rows.recipients);
        doc.columns[3] = std::move(rows.body);
        doc.columns[4] = std::move(rows.attachmentNames);
        queueWords(std::move(doc));
    }
    return ok;
}

marrow::ReadResult<MailStore::MailsRead> MailStore::loadMails(const std::function<void(MailRecord&)>& each)
{
    // Every mail's row at start: read straight from SQLite, and each distinct sender and recipient text
    // decoded once (most mail shares them), so that a large store is loaded in a fraction of a second.
    using Read = marrow::ReadResult<MailsRead>;
    MailsRead out;
    sqlite3* raw = handleOf(db());
    if (!raw)
        return Read::failed(QStringLiteral("the store's connection is not open"));
    // In the table's own order, the order of the ids. A read that stops at a damaged page goes on from an
    // id past it, with the same columns from that id on.
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw, kMailColumns, -1, &s, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(raw));
        LOG_ERROR(1, "store: mails not readable: %s", qPrintable(why));
        return Read::failed(why);
    }
    QHash<QByteArray, QString> texts;
    QHash<QByteArray, QStringList> lists;
    auto column = [&s](int c) {
        return QByteArray::fromRawData(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                       sqlite3_column_bytes(s, c));
    };
    // The column's value decoded once per distinct text: later rows with the same bytes share it.
    auto shared = [&](auto& cache, int c, auto decode) {
        const QByteArray bytes = column(c);
        using Value = typename std::decay_t<decltype(cache)>::mapped_type;
        if (bytes.isEmpty())
            return Value();
        auto it = cache.constFind(bytes);
        if (it == cache.cend())
            it = cache.insert(QByteArray(bytes.constData(), bytes.size()), decode(QString::fromUtf8(bytes)));
        return *it;
    };
    auto text = [&](int c) { return shared(texts, c, [](const QString& t) { return t; }); };
    auto list = [&](int c) { return shared(lists, c, [](const QString& t) { return t.split(QLatin1Char('\n')); }); };
    // Positions the read at the first id from `from` on; the step's answer (a row, the end, or an error).
    bool seeking = false;
    auto seek = [&](qint64 from) {
        if (!seeking) {
            sqlite3_stmt* next = nullptr;
            const QByteArray sql = QByteArray(kMailColumns) + " WHERE id >= ?1 ORDER BY id";
            if (sqlite3_prepare_v2(raw, sql.constData(), -1, &next, nullptr) != SQLITE_OK)
                return sqlite3_errcode(raw);
            sqlite3_finalize(s);
            s = next;
            seeking = true;
        }
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, from);
        return sqlite3_step(s);
    };
    // True when a read from `from` starts: it reaches a row at or past it, or the end.
    auto starts = [&](qint64 from) {
        const int rc = seek(from);
        return rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_int64(s, 0) >= from);
    };
    // The highest id a mail ever had bounds the search for a readable place past a damaged one (read once
    // the read stops).
    bool sequenceRead = false;
    qint64 highest = -1;
    qint64 last = 0;   // the last id read
    qint64 from = 1;   // where the running read started
    QString firstStop;   // SQLite's word for the first stop; empty while the read is whole
    int rc = sqlite3_step(s);
    for (;;) {
        while (rc == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(s, 0);
            // The ids of a table come in rising order: anything else is a damaged page read as rows.
            if (id < from || id <= last || id > std::numeric_limits<int>::max()) {
                rc = SQLITE_CORRUPT;
                break;
            }
            last = id;
            MailRecord r;
            r.id = int(id);
            readMailColumns(s, r, text, list);
            each(r);
            ++out.rows;
            rc = sqlite3_step(s);
        }
        if (rc == SQLITE_DONE)
            break;
        if (firstStop.isEmpty())
            firstStop = QString::fromUtf8(sqlite3_errstr(rc));
        LOG_ERROR(1, "store: reading the mails stopped after id %lld: %s", static_cast<long long>(last),
                  sqlite3_errstr(rc));
        // The rows past the damage are found by their ids: the first id from which a read starts again.
        // A damaged page holds a run of ids, so the places that fail lie together: steps that double find
        // one that reads, halving finds the first. Without the sequence the search runs to the largest id.
        if (highest < 0)
            highest = mailSequence(&sequenceRead);
        const qint64 bound = sequenceRead ? std::max(highest, last) : qint64(std::numeric_limits<int>::max());
        qint64 failed = std::max(last, from);   // every id up to here was read or fails
        qint64 reads = 0;                       // the first place found that reads, 0 while none
        for (qint64 step = 1; failed < bound; step *= 2) {
            const qint64 at = std::min(failed + step, bound);
            if (starts(at)) {
                reads = at;
                break;
            }
            failed = at;
        }
        if (reads == 0)
            break;
        while (reads - failed > 1) {
            const qint64 mid = failed + (reads - failed) / 2;
            if (starts(mid))
                reads = mid;
            else
                failed = mid;
        }
        ++out.gaps;
        from = reads;
        rc = seek(from);
    }
    sqlite3_finalize(s);
    if (firstStop.isEmpty())
        return Read::complete(out);
    LOG_ERROR(1, "store: the mails were not read whole (%d read, %d damaged place(s)): %s", out.rows, out.gaps,
              qPrintable(firstStop));
    return Read::partial(out, firstStop);
}

int MailStore::loadMailsById(const QVector<int>& ids, const std::function<void(MailRecord&)>& each)
{
    sqlite3* raw = handleOf(db());
    sqlite3_stmt* s = nullptr;
    if (!raw || sqlite3_prepare_v2(raw, (QByteArray(kMailColumns) + " WHERE id = ?1").constData(), -1, &s, nullptr) != SQLITE_OK)
        return 0;
    auto text = [s](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    auto list = [&](int c) {
        const QString t = text(c);
        return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    };
    int found = 0;
    for (int id : ids) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, id);
        if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int64(s, 0) != id)
            continue;
        MailRecord r;
        r.id = id;
        readMailColumns(s, r, text, list);
        each(r);
        ++found;
    }
    sqlite3_finalize(s);
    return found;
}

marrow::ReadResult<QVector<int>> MailStore::indexedMailIds()
{
    using Read = marrow::ReadResult<QVector<int>>;
    QVector<int> out;
    sqlite3* raw = handleOf(db());
    sqlite3_stmt* s = nullptr;
    // The index of the mails' folders is a tree of its own: it names every mail even where the table's
    // tree is damaged.
    if (!raw || sqlite3_prepare_v2(raw, "SELECT id FROM mails INDEXED BY mails_folder WHERE folder IS NOT NULL", -1, &s,
                                   nullptr) != SQLITE_OK)
        return Read::failed(raw ? QString::fromUtf8(sqlite3_errmsg(raw))
                                : QStringLiteral("the store's connection is not open"));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out.append(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return Read::partial(std::move(out), QString::fromUtf8(sqlite3_errstr(rc)));
    return Read::complete(std::move(out));
}
