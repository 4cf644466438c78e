#include "WordIndex.h"

#include "tessel/Log.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sqlite3.h>

namespace {
// What may wait to be indexed, per shard, before an import's producer waits: a few seconds of work.
constexpr qint64 kMaxQueuedBytes = 2ll * 1024 * 1024;
// At most this many operations go into one transaction of a shard.
constexpr int kMaxPerCommit = 2000;

const char* const kSchema[] = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS words USING fts5(subject, sender, recipients, body, attachments,"
    " content='', tokenize='unicode61 remove_diacritics 2')",
    "CREATE TABLE IF NOT EXISTS docs(doc INTEGER PRIMARY KEY AUTOINCREMENT, mail INTEGER NOT NULL UNIQUE)",
    // A larger in-memory buffer and fewer merges of the index's segments save about a third of the work.
    "INSERT INTO words(words, rank) VALUES('hashsize', 3145728)",
    "INSERT INTO words(words, rank) VALUES('automerge', 8)",
    nullptr};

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
    qint64 queuedBytes = 0;
    quint64 queued = 0;                // operations handed over so far
    quint64 committed = 0;             // of those, done (committed or failed)
    bool stopping = false;
    bool ended = false;                // the thread is gone: nothing more gets done

    std::mutex readMutex;
    std::vector<sqlite3*> readers;     // idle read connections

    ~Shard()
    {
        for (sqlite3* r : readers)
            sqlite3_close(r);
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
        for (;;) {
            std::vector<Op> batch;
            qint64 bytes = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&]() { return stopping || !queue.empty(); });
                if (queue.empty())
                    break;
                while (!queue.empty() && int(batch.size()) < kMaxPerCommit) {
                    bytes += bytesOf(queue.front());
                    batch.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
            }
            apply(db, batch, insertDoc, insertWords, removeDoc);
            std::lock_guard<std::mutex> lock(mutex);
            committed += batch.size();
            queuedBytes -= bytes;
            progress.notify_all();
        }
    }

    void apply(sqlite3* db, std::vector<Op>& batch, Statement& insertDoc, Statement& insertWords,
               Statement& removeDoc)
    {
        if (!insertDoc.ok() || !insertWords.ok() || !removeDoc.ok()) {
            LOG_ERROR(1, "word index %s: %s", qPrintable(path), qPrintable(errorOf(db)));
            return;
        }
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            LOG_ERROR(1, "word index %s: %s", qPrintable(path), qPrintable(errorOf(db)));
            return;
        }
        for (Op& op : batch) {
            if (op.doc.remove) {
                sqlite3_bind_int64(removeDoc.get(), 1, op.doc.mail);
                removeDoc.run();
                continue;
            }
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
            }
            sqlite3_exec(db, "RELEASE doc", nullptr, nullptr, nullptr);
            // The text is indexed: its memory goes now, not with the whole batch.
            for (QByteArray& c : op.doc.columns)
                c = QByteArray();
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // These mails stay without words; the text index catch-up at the next start indexes them.
            LOG_ERROR(1, "word index %s: commit failed: %s", qPrintable(path), qPrintable(errorOf(db)));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    // Waits until the operations handed over up to target are done.
    void waitFor(quint64 target)
    {
        std::unique_lock<std::mutex> lock(mutex);
        progress.wait(lock, [&]() { return committed >= target || ended; });
    }

    sqlite3* takeReader(QString* error)
    {
        {
            std::lock_guard<std::mutex> lock(readMutex);
            if (!readers.empty()) {
                sqlite3* r = readers.back();
                readers.pop_back();
                return r;
            }
        }
        return openFile(path, error);
    }
    void giveBack(sqlite3* r)
    {
        if (!r)
            return;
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
        bool ok = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int i = 0; ok && kSchema[i]; ++i)
            ok = sqlite3_exec(db, kSchema[i], nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            if (error)
                *error = QStringLiteral("The word index %1 is not usable: %2").arg(shard->path, errorOf(db));
            sqlite3_close(db);
            break;
        }
        sqlite3_exec(db, "PRAGMA cache_size=-4096", nullptr, nullptr, nullptr);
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

void WordIndex::waitForRoom()
{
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

QSet<int> WordIndex::match(const QString& query, QString* error)
{
    QSet<int> out;
    flush();
    const QByteArray q = query.toUtf8();
    for (auto& s : m_shards) {
        sqlite3* r = s->takeReader(error);
        if (!r)
            continue;
        {
            Statement st(r, "SELECT d.mail FROM words w JOIN docs d ON d.doc=w.rowid WHERE words MATCH ?");
            if (!st.ok()) {
                if (error)
                    *error = errorOf(r);
                s->giveBack(r);
                continue;
            }
            sqlite3_bind_text(st.get(), 1, q.constData(), q.size(), SQLITE_STATIC);
            int rc;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
                out.insert(sqlite3_column_int(st.get(), 0));
            if (rc != SQLITE_DONE && error)
                *error = errorOf(r);
        }
        s->giveBack(r);
    }
    return out;
}

QSet<int> WordIndex::indexedMails()
{
    QSet<int> out;
    flush();
    for (auto& s : m_shards) {
        sqlite3* r = s->takeReader(nullptr);
        if (!r)
            continue;
        {
            Statement st(r, "SELECT mail FROM docs");
            while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW)
                out.insert(sqlite3_column_int(st.get(), 0));
        }
        s->giveBack(r);
    }
    return out;
}
