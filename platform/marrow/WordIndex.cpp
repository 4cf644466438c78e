#include "WordIndex.h"

#include "tessel/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <sqlite3.h>

namespace {
// What may wait to be indexed, per shard, before an import's producer waits: a few seconds of work.
constexpr qint64 kMaxQueuedBytes = 2ll * 1024 * 1024;
// At most this many operations go into one transaction of a shard.
constexpr int kMaxPerCommit = 2000;
// A shard lets its queue grow for a moment before it commits, unless someone waits for the words: each
// commit writes a new segment of the index, and small segments are merged again and again, each merge
// rewriting them. An import's words used to go in a few dozen mails per commit.
constexpr int kLingerOps = 512;
constexpr auto kLingerTime = std::chrono::milliseconds(400);

const char* const kSchema[] = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS words USING fts5(subject, sender, recipients, body, attachments,"
    " content='', tokenize='unicode61 remove_diacritics 2')",
    "CREATE TABLE IF NOT EXISTS docs(doc INTEGER PRIMARY KEY AUTOINCREMENT, mail INTEGER NOT NULL UNIQUE)",
    // Each level of merging rewrites every word once more, and an import's words were written to the disk
    // many times over: segments are merged 16 at a time, not 8. That leaves a few dozen segments after a
    // large import, and a search looks each word up in every one (an address search took twice as long):
    // the tidy after the import merges them into one. The in-memory buffer is 1 MB a shard: a larger one
    // took memory and saved little once commits are large.
    "INSERT INTO words(words, rank) VALUES('hashsize', 1048576)",
    "INSERT INTO words(words, rank) VALUES('automerge', 16)",
    // orphans: documents removed or replaced whose words are still in the index.
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER)",
    nullptr};
// Mails whose text is read at once during a rebuild.
constexpr int kRebuildChunk = 256;
// Pages (about 4 KB each) a tidy writes per transaction: between two of them new words and a stop get in.
constexpr int kTidyPages = 2000;
constexpr const char* kMatchSql = "SELECT d.mail FROM words w JOIN docs d ON d.doc=w.rowid WHERE words MATCH ?";

QString errorOf(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

sqlite3* openFile(const QString& path, QString* error)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("Cannot open the word index %1: %2").arg(path, errorOf(db));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return db;
}

// The one number a query gives; fallback when it gives none.
qint64 countOf(sqlite3* db, const char* sql, qint64 fallback = 0)
{
    sqlite3_stmt* s = nullptr;
    qint64 n = fallback;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}

// The segments of a file's index: each is a b-tree that a search looks every word up in.
int segmentsOf(sqlite3* db)
{
    return int(countOf(db, "SELECT count(DISTINCT segid) FROM words_idx", -1));
}

// One statement, prepared per use: the shard's thread keeps its own, readers prepare per search.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr); }
    ~Statement() { sqlite3_finalize(m_s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_s; }
    bool ok() const { return m_s != nullptr; }
    bool run()
    {
        const int rc = sqlite3_step(m_s);
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt* m_s = nullptr;
};
}

struct WordIndex::Shard {
    struct Op {
        Doc doc;
    };

    QString path;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;      // the thread: work or the end
    std::condition_variable progress;  // waiters: something was committed
    std::deque<Op> queue;
    std::vector<int> applying;         // the mails of the batch being committed
    qint64 queuedBytes = 0;
    quint64 queued = 0;                // operations handed over so far
    quint64 committed = 0;             // of those, done (committed or failed)
    bool stopping = false;
    bool ended = false;                // the thread is gone: nothing more gets done
    int waiters = 0;                   // threads waiting for the queue to be committed

    // A read connection with its search statement, prepared once.
    struct Reader {
        sqlite3* db = nullptr;
        sqlite3_stmt* match = nullptr;
    };
    std::mutex readMutex;
    std::vector<Reader> readers;       // idle read connections

    // Changed by the shard's thread, under mutex.
    qint64 live = 0;
    qint64 orphans = 0;
    int rebuilds = 0;
    qint64 retryAt = 0;                // after a failed rebuild: the orphans before the next try
    qint64 sinceTidy = 0;              // documents written since the last tidy
    int tidies = 0;
    bool tidying = false;              // a tidy is under way
    bool tidyAsked = false;            // see tidySoon
    TextSource source;                 // under mutex
    RebuildLimits limits;              // under mutex
    TidyLimits tidyLimits;             // under mutex

    ~Shard()
    {
        for (Reader& r : readers) {
            sqlite3_finalize(r.match);
            sqlite3_close(r.db);
        }
    }

    static qint64 bytesOf(const Op& op)
    {
        qint64 n = 64;
        for (const QByteArray& c : op.doc.columns)
            n += c.size();
        return n;
    }

    void push(std::vector<Op>&& ops)
    {
        if (ops.empty())
            return;
        std::lock_guard<std::mutex> lock(mutex);
        for (Op& op : ops) {
            queuedBytes += bytesOf(op);
            queue.push_back(std::move(op));
        }
        queued += ops.size();
        wake.notify_one();
    }

    void run(sqlite3* db)
    {
        loop(db);
        sqlite3_close(db);
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        progress.notify_all();
    }

    void loop(sqlite3* db)
    {
        Statement insertDoc(db, "INSERT OR REPLACE INTO docs(mail) VALUES(?)");
        Statement insertWords(db, "INSERT INTO words(rowid, subject, sender, recipients, body, attachments) "
                                  "VALUES(?,?,?,?,?,?)");
        Statement removeDoc(db, "DELETE FROM docs WHERE mail=?");
        Statement findDoc(db, "SELECT 1 FROM docs WHERE mail=?");
        Statement saveOrphans(db, "INSERT OR REPLACE INTO meta(key, value) VALUES('orphans', ?)");
        for (;;) {
            std::vector<Op> batch;
            qint64 bytes = 0;
            TextSource rebuildFrom;
            {
                std::unique_lock<std::mutex> lock(mutex);
                const auto work = [&]() { return stopping || !queue.empty() || rebuildDue(false); };
                if (tidyDue() && !work()) {
                    // An import hands its words over in bursts: the tidy starts once they stopped coming.
                    const bool asked = tidyAsked;
                    const int quiet = asked ? tidyLimits.idleMs : tidyLimits.quietMs;
                    if (!wake.wait_for(lock, std::chrono::milliseconds(quiet),
                                       [&]() { return work() || tidyAsked != asked; })) {
                        tidying = true;
                        lock.unlock();
                        tidy(db);
                        continue;
                    }
                    if (!work())
                        continue;   // asked meanwhile: the shorter wait starts now
                } else {
                    wake.wait(lock, work);
                }
                if (!queue.empty())
                    wake.wait_for(lock, kLingerTime, [&]() {
                        return stopping || waiters > 0 || int(queue.size()) >= kLingerOps
                            || queuedBytes >= kMaxQueuedBytes / 2;
                    });
                if (queue.empty()) {
                    if (stopping)
                        break;
                    rebuildFrom = source;
                }
                while (!queue.empty() && int(batch.size()) < kMaxPerCommit) {
                    bytes += bytesOf(queue.front());
                    applying.push_back(queue.front().doc.mail);
                    batch.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
            }
            if (!batch.empty()) {
                apply(db, batch, insertDoc, insertWords, removeDoc, findDoc, saveOrphans);
                std::lock_guard<std::mutex> lock(mutex);
                queuedBytes -= bytes;
                // A burst of removals is taken in whole before the rebuild, unless it never ends.
                if (rebuildDue(!queue.empty())) {
                    rebuildFrom = source;
                } else {
                    // Together: a search that finds the batch committed never counts its mails as queued.
                    committed += batch.size();
                    applying.clear();
                }
                progress.notify_all();
            }
            if (rebuildFrom) {
                rebuild(db, rebuildFrom, saveOrphans);
                // Waiting for the batch that called for the rebuild means waiting for the rebuild, too.
                std::lock_guard<std::mutex> lock(mutex);
                committed += batch.size();
                applying.clear();
                progress.notify_all();
            }
            std::lock_guard<std::mutex> lock(mutex);
            applying.clear();
        }
    }

    // Under mutex.
    bool tidyDue() const
    {
        return sinceTidy > 0 && sinceTidy >= std::max<qint64>(tidyLimits.afterDocs, live * tidyLimits.sharePercent / 100);
    }

    // Merges the index's segments into one, a few megabytes per transaction; stops early (to go on later)
    // when words come, a rebuild is due or the shard stops. An import leaves a few dozen segments, each of
    // which a search looks every word up in; the merges that keep their number down during the import
    // rewrite words too often to merge further then.
    void tidy(sqlite3* db)
    {
        bool done = false;
        bool failed = false;
        const std::string step = "INSERT INTO words(words, rank) VALUES('merge', -" + std::to_string(kTidyPages) + ")";
        for (;;) {
            if (segmentsOf(db) <= 1) {
                done = true;
                break;
            }
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK
                || sqlite3_exec(db, step.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK
                || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                LOG_ERROR(1, "word index %s: tidy failed: %s", qPrintable(path), qPrintable(errorOf(db)));
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                failed = true;
                break;
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (!queue.empty()) {
                // More words: whoever feeds them asks again when done (or the index stays quiet long).
                tidyAsked = false;
                break;
            }
            if (stopping || waiters > 0 || rebuildDue(false))
                break;
        }
        if (done) {
            // The merged segments' pages go back to the file system, and the log that held the merge shrinks,
            // as after a rebuild.
            sqlite3_exec(db, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        std::lock_guard<std::mutex> lock(mutex);
        tidying = false;
        // A failed tidy is not tried again before as many documents more have come.
        if (done || failed) {
            sinceTidy = 0;
            tidyAsked = false;
        }
        if (done)
            ++tidies;
        progress.notify_all();
    }

    // Under mutex. busy: more work waits, so only twice the share counts.
    bool rebuildDue(bool busy) const
    {
        if (!source)
            return false;
        const qint64 threshold = std::max<qint64>(limits.minOrphans, live * limits.sharePercent / 100);
        return orphans >= std::max(threshold, retryAt) * (busy ? 2 : 1);
    }

    bool stopRequested()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    // Every live document's words again, from the text source, in one transaction: searches see the old
    // words until it commits, and a stop before that leaves the shard as it was.
    void rebuild(sqlite3* db, const TextSource& textOf, Statement& saveOrphans)
    {
        QVector<QPair<int, qint64>> docs;   // mail, document
        {
            Statement all(db, "SELECT mail, doc FROM docs ORDER BY mail");
            while (all.ok() && sqlite3_step(all.get()) == SQLITE_ROW)
                docs.append(qMakePair(sqlite3_column_int(all.get(), 0), sqlite3_column_int64(all.get(), 1)));
        }
        qint64 dropping;
        {
            std::lock_guard<std::mutex> lock(mutex);
            dropping = orphans;
        }
        LOG_INFO(1, "word index %s: rebuilding %d mail(s) to drop %lld orphan document(s)", qPrintable(path),
                 int(docs.size()), static_cast<long long>(dropping));
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        bool ok = sqlite3_exec(db, "INSERT INTO words(words) VALUES('delete-all')", nullptr, nullptr, nullptr)
            == SQLITE_OK;
        Statement insertWords(db, "INSERT INTO words(rowid, subject, sender, recipients, body, attachments) "
                                  "VALUES(?,?,?,?,?,?)");
        Statement removeDoc(db, "DELETE FROM docs WHERE mail=?");
        ok = ok && insertWords.ok() && removeDoc.ok();
        qint64 gone = 0;
        for (int at = 0; ok && at < docs.size(); at += kRebuildChunk) {
            if (stopRequested()) {
                ok = false;
                break;
            }
            QVector<int> mails;
            for (int i = at; i < std::min<int>(docs.size(), at + kRebuildChunk); ++i)
                mails.append(docs[i].first);
            QHash<int, int> textAt;
            QVector<Doc> texts = textOf(mails);
            if (texts.isEmpty()) {
                // Not one file to be read: the files are away (or all of these mails are going), not the
                // words; the shard stays as it is until later.
                ok = false;
                break;
            }
            for (int i = 0; i < texts.size(); ++i)
                textAt.insert(texts[i].mail, i);
            for (int i = at; ok && i < std::min<int>(docs.size(), at + kRebuildChunk); ++i) {
                const int mail = docs[i].first;
                const int t = textAt.value(mail, -1);
                if (t < 0) {
                    // Removed meanwhile or unreadable: without a document it is indexed again when it can be.
                    sqlite3_bind_int64(removeDoc.get(), 1, mail);
                    ok = removeDoc.run();
                    ++gone;
                    continue;
                }
                sqlite3_stmt* s = insertWords.get();
                sqlite3_bind_int64(s, 1, docs[i].second);
                for (int c = 0; c < 5; ++c) {
                    const QByteArray& text = texts[t].columns[c];
                    sqlite3_bind_text(s, c + 2, text.isNull() ? "" : text.constData(), text.size(), SQLITE_STATIC);
                }
                ok = insertWords.run();
            }
        }
        if (ok) {
            sqlite3_bind_int64(saveOrphans.get(), 1, 0);
            ok = saveOrphans.run();
        }
        if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                live -= gone;
                orphans = 0;
                retryAt = 0;
                ++rebuilds;
                // Written in one go, the rebuilt index is as many segments as its buffer filled.
                sinceTidy = std::max<qint64>(live, 1);
            }
            // The freed pages go back to the file system, and the journal that held them shrinks.
            sqlite3_exec(db, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            LOG_INFO(1, "word index %s: rebuilt", qPrintable(path));
            return;
        }
        if (!stopRequested())
            LOG_ERROR(1, "word index %s: rebuild failed: %s", qPrintable(path), qPrintable(errorOf(db)));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Not tried again before as many orphans more have come.
        std::lock_guard<std::mutex> lock(mutex);
        retryAt = 2 * orphans;
    }

    void apply(sqlite3* db, std::vector<Op>& batch, Statement& insertDoc, Statement& insertWords,
               Statement& removeDoc, Statement& findDoc, Statement& saveOrphans)
    {
        if (!insertDoc.ok() || !insertWords.ok() || !removeDoc.ok() || !findDoc.ok() || !saveOrphans.ok()) {
            LOG_ERROR(1, "word index %s: %s", qPrintable(path), qPrintable(errorOf(db)));
            return;
        }
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            LOG_ERROR(1, "word index %s: %s", qPrintable(path), qPrintable(errorOf(db)));
            return;
        }
        qint64 liveChange = 0, newOrphans = 0, written = 0;
        for (Op& op : batch) {
            if (op.doc.remove) {
                sqlite3_bind_int64(removeDoc.get(), 1, op.doc.mail);
                if (removeDoc.run() && sqlite3_changes(db) > 0) {
                    --liveChange;
                    ++newOrphans;
                }
                continue;
            }
            sqlite3_bind_int64(findDoc.get(), 1, op.doc.mail);
            const bool replaces = sqlite3_step(findDoc.get()) == SQLITE_ROW;
            sqlite3_reset(findDoc.get());
            sqlite3_clear_bindings(findDoc.get());
            // A mail's document and its words go together or not at all: a document without words would
            // count as indexed and never be indexed again.
            sqlite3_exec(db, "SAVEPOINT doc", nullptr, nullptr, nullptr);
            sqlite3_bind_int64(insertDoc.get(), 1, op.doc.mail);
            bool ok = insertDoc.run();
            if (ok) {
                sqlite3_stmt* s = insertWords.get();
                sqlite3_bind_int64(s, 1, sqlite3_last_insert_rowid(db));
                for (int c = 0; c < 5; ++c) {
                    const QByteArray& text = op.doc.columns[c];
                    sqlite3_bind_text(s, c + 2, text.isNull() ? "" : text.constData(), text.size(), SQLITE_STATIC);
                }
                ok = insertWords.run();
            }
            if (!ok) {
                LOG_ERROR(1, "word index: words of mail %d not stored: %s", op.doc.mail, qPrintable(errorOf(db)));
                sqlite3_exec(db, "ROLLBACK TO doc", nullptr, nullptr, nullptr);
            } else if (replaces) {
                ++newOrphans;
                ++written;
            } else {
                ++liveChange;
                ++written;
            }
            sqlite3_exec(db, "RELEASE doc", nullptr, nullptr, nullptr);
            // The text is indexed: its memory goes now, not with the whole batch.
            for (QByteArray& c : op.doc.columns)
                c = QByteArray();
        }
        qint64 orphansNow;
        {
            std::lock_guard<std::mutex> lock(mutex);
            orphansNow = orphans + newOrphans;
        }
        if (newOrphans > 0) {
            sqlite3_bind_int64(saveOrphans.get(), 1, orphansNow);
            saveOrphans.run();
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // These mails stay without words; the text index catch-up at the next start indexes them.
            LOG_ERROR(1, "word index %s: commit failed: %s", qPrintable(path), qPrintable(errorOf(db)));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        live += liveChange;
        orphans = orphansNow;
        sinceTidy += written;
    }

    // Waits until the operations handed over up to target are done.
    void waitFor(quint64 target)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (committed >= target || ended)
            return;
        ++waiters;
        wake.notify_one();
        progress.wait(lock, [&]() { return committed >= target || ended; });
        --waiters;
    }

    Reader takeReader(QString* error)
    {
        {
            std::lock_guard<std::mutex> lock(readMutex);
            if (!readers.empty()) {
                Reader r = readers.back();
                readers.pop_back();
                return r;
            }
        }
        Reader r;
        r.db = openFile(path, error);
        if (r.db) {
            if (sqlite3_prepare_v3(r.db, kMatchSql, -1, SQLITE_PREPARE_PERSISTENT, &r.match, nullptr) != SQLITE_OK) {
                if (error)
                    *error = errorOf(r.db);
                sqlite3_close(r.db);
                return Reader();
            }
        }
        return r;
    }
    void giveBack(Reader r)
    {
        if (!r.db)
            return;
        sqlite3_reset(r.match);
        sqlite3_clear_bindings(r.match);
        std::lock_guard<std::mutex> lock(readMutex);
        readers.push_back(r);
    }
};

WordIndex::WordIndex() = default;

WordIndex::~WordIndex()
{
    close();
}

bool WordIndex::open(const QString& dir, QString* error)
{
    close();
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder of the word index %1.").arg(dir);
        return false;
    }
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::vector<std::pair<std::unique_ptr<Shard>, sqlite3*>> opened;
    for (int k = 0; k < kShards; ++k) {
        auto shard = std::make_unique<Shard>();
        shard->path = QStringLiteral("%1/words-%2.db").arg(dir).arg(k);
        sqlite3* db = openFile(shard->path, error);
        if (!db)
            break;
        QFile::setPermissions(shard->path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Before the journal mode writes the file's header (and before any table) of a new file, so that a
        // rebuild's freed pages go back to the file system; files made earlier keep theirs for reuse.
        sqlite3_exec(db, "PRAGMA auto_vacuum=INCREMENTAL", nullptr, nullptr, nullptr);
        bool ok = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int i = 0; ok && kSchema[i]; ++i)
            ok = sqlite3_exec(db, kSchema[i], nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            if (error)
                *error = QStringLiteral("The word index %1 is not usable: %2").arg(shard->path, errorOf(db));
            sqlite3_close(db);
            break;
        }
        sqlite3_exec(db, "PRAGMA cache_size=-2048", nullptr, nullptr, nullptr);
        // The segments a merge leaves behind hold the very words of the segment it wrote; zeroing their
        // pages made an import write a third more. Cells removed from pages written anyway are still zeroed,
        // and a rebuild that drops forgotten mail gives its freed pages back to the file system.
        sqlite3_exec(db, "PRAGMA secure_delete=FAST", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA journal_size_limit=4194304", nullptr, nullptr, nullptr);
        // The log is copied into the file every 64 MB, not every 4 MB: pages a merge frees and writes again
        // meanwhile are copied once. After the copy the log shrinks back to the limit above.
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint=16000", nullptr, nullptr, nullptr);
        shard->live = countOf(db, "SELECT count(*) FROM docs");
        // Files of an earlier version never counted: every document the index holds that no mail owns.
        const qint64 saved = countOf(db, "SELECT value FROM meta WHERE key='orphans'", -1);
        shard->orphans = saved >= 0 ? saved
                                    : std::max<qint64>(0, countOf(db, "SELECT count(*) FROM words_docsize") - shard->live);
        opened.emplace_back(std::move(shard), db);
    }
    if (int(opened.size()) != kShards) {
        for (auto& o : opened)
            sqlite3_close(o.second);
        return false;
    }
    for (auto& o : opened) {
        Shard* s = o.first.get();
        sqlite3* db = o.second;
        s->thread = std::thread([s, db]() { s->run(db); });
        m_shards.push_back(std::move(o.first));
    }
    return true;
}

void WordIndex::close()
{
    for (auto& s : m_shards) {
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->stopping = true;
            s->wake.notify_all();
        }
        if (s->thread.joinable())
            s->thread.join();
    }
    m_shards.clear();
}

bool WordIndex::isOpen() const
{
    return !m_shards.empty();
}

void WordIndex::setTextSource(TextSource source)
{
    setTextSource(std::move(source), RebuildLimits());
}

void WordIndex::setTextSource(TextSource source, RebuildLimits limits)
{
    for (auto& s : m_shards) {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->source = source;
        s->limits = limits;
        // Orphans counted before a source was there may already call for a rebuild.
        s->wake.notify_one();
    }
}

void WordIndex::setTidyLimits(TidyLimits limits)
{
    for (auto& s : m_shards) {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->tidyLimits = limits;
        s->wake.notify_one();
    }
}

void WordIndex::tidySoon()
{
    for (auto& s : m_shards) {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!s->tidyDue())
            continue;
        s->tidyAsked = true;
        s->wake.notify_one();
    }
}

QVector<WordIndex::ShardStats> WordIndex::stats(bool segments)
{
    QVector<ShardStats> out;
    for (auto& s : m_shards) {
        ShardStats st;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            st.live = s->live;
            st.orphans = s->orphans;
            st.rebuilds = s->rebuilds;
            st.tidies = s->tidies;
        }
        if (segments) {
            Shard::Reader r = s->takeReader(nullptr);
            if (r.db)
                st.segments = segmentsOf(r.db);
            s->giveBack(r);
        }
        for (const char* suffix : {"", "-wal"})
            st.bytes += QFileInfo(s->path + QLatin1String(suffix)).size();
        out.append(st);
    }
    return out;
}

void WordIndex::add(QVector<Doc> docs)
{
    if (m_shards.empty())
        return;
    std::vector<std::vector<Shard::Op>> per(m_shards.size());
    for (Doc& d : docs) {
        if (d.mail < 0)
            continue;
        Shard::Op op;
        op.doc = std::move(d);
        per[size_t(op.doc.mail % kShards)].push_back(std::move(op));
    }
    for (size_t k = 0; k < per.size(); ++k)
        m_shards[k]->push(std::move(per[k]));
}

void WordIndex::remove(const QVector<int>& mails)
{
    if (m_shards.empty())
        return;
    std::vector<std::vector<Shard::Op>> per(m_shards.size());
    for (int mail : mails) {
        if (mail < 0)
            continue;
        Shard::Op op;
        op.doc.remove = true;
        op.doc.mail = mail;
        per[size_t(mail % kShards)].push_back(std::move(op));
    }
    for (size_t k = 0; k < per.size(); ++k)
        m_shards[k]->push(std::move(per[k]));
}

bool WordIndex::feeding() const
{
    const qint64 last = m_lastFed.load(std::memory_order_relaxed);
    return last > 0 && std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch()).count() - last < 1000;
}

void WordIndex::waitForRoom()
{
    m_lastFed.store(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count(),
                    std::memory_order_relaxed);
    for (auto& s : m_shards) {
        std::unique_lock<std::mutex> lock(s->mutex);
        s->progress.wait(lock, [&]() { return s->queuedBytes <= kMaxQueuedBytes || s->stopping; });
    }
}

void WordIndex::flush()
{
    for (auto& s : m_shards) {
        quint64 target;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            target = s->queued;
        }
        s->waitFor(target);
    }
}

void WordIndex::settle()
{
    for (;;) {
        flush();
        bool busy = false;
        for (auto& s : m_shards) {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->progress.wait(lock, [&]() { return !s->tidying || s->ended; });
            busy = busy || (!s->ended && (!s->queue.empty() || s->tidyDue()));
        }
        if (!busy)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool WordIndex::flushUnless(const std::function<bool()>& stop)
{
    for (auto& s : m_shards) {
        std::unique_lock<std::mutex> lock(s->mutex);
        const quint64 target = s->queued;
        // Nothing of this shard to wait for: its thread is left asleep (a search asks every shard).
        if (s->committed >= target || s->ended)
            continue;
        ++s->waiters;
        s->wake.notify_one();
        while (s->committed < target && !s->ended) {
            if (stop()) {
                --s->waiters;
                return false;
            }
            s->progress.wait_for(lock, std::chrono::milliseconds(10));
        }
        --s->waiters;
    }
    return true;
}

qint64 WordIndex::uncommitted()
{
    qint64 n = 0;
    for (auto& s : m_shards) {
        std::lock_guard<std::mutex> lock(s->mutex);
        n += qint64(s->queued - s->committed);
    }
    return n;
}

QSet<int> WordIndex::match(const QString& query, QString* error)
{
    flush();
    return matchCommitted(query, nullptr, error);
}

QSet<int> WordIndex::matchCommitted(const QString& query, QSet<int>* queued, QString* error)
{
    QSet<int> out;
    matchCommittedBefore(query, std::chrono::steady_clock::time_point::max(), &out, queued, error);
    return out;
}

namespace {
// SQLite asks this every few thousand steps of a statement; nonzero interrupts it.
int pastDeadline(void* deadline)
{
    return std::chrono::steady_clock::now() >= *static_cast<const std::chrono::steady_clock::time_point*>(deadline);
}
}

bool WordIndex::matchCommittedBefore(const QString& query, std::chrono::steady_clock::time_point deadline,
                                     QSet<int>* hits, QSet<int>* queued, QString* error)
{
    if (queued) {
        for (auto& s : m_shards) {
            std::lock_guard<std::mutex> lock(s->mutex);
            for (const Shard::Op& op : s->queue)
                queued->insert(op.doc.mail);
            for (int mail : s->applying)
                queued->insert(mail);
        }
    }
    const bool bounded = deadline != std::chrono::steady_clock::time_point::max();
    const QByteArray q = query.toUtf8();
    bool complete = true;
    for (auto& s : m_shards) {
        Shard::Reader r = s->takeReader(error);
        if (!r.db)
            continue;
        if (bounded)
            sqlite3_progress_handler(r.db, 1000, pastDeadline, &deadline);
        sqlite3_bind_text(r.match, 1, q.constData(), q.size(), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(r.match)) == SQLITE_ROW)
            hits->insert(sqlite3_column_int(r.match, 0));
        if (bounded)
            sqlite3_progress_handler(r.db, 0, nullptr, nullptr);
        if (rc == SQLITE_INTERRUPT && bounded)
            complete = false;
        else if (rc != SQLITE_DONE && error)
            *error = errorOf(r.db);
        s->giveBack(r);
        if (!complete)
            break;
    }
    return complete;
}

QSet<int> WordIndex::indexedMails()
{
    QSet<int> out;
    flush();
    for (auto& s : m_shards) {
        Shard::Reader r = s->takeReader(nullptr);
        if (!r.db)
            continue;
        {
            Statement st(r.db, "SELECT mail FROM docs");
            while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW)
                out.insert(sqlite3_column_int(st.get(), 0));
        }
        s->giveBack(r);
    }
    return out;
}
