#pragma once
// The word index of the mail store, split over a few files next to it (words/words-K.db), each with its own
// writing thread: indexing text is most of an import's work, and one writer alone cannot keep up with the
// cores that parse. A mail's words live in shard (id % shards). Each shard keeps, like the store did, a
// document per indexing of a mail (docs: doc -> mail); a mail indexed again or removed loses its document,
// and its old words are never found again.
//
// The index keeps no copy of the text, so the words of a lost document cannot be taken out one by one:
// they stay as orphans, which each shard counts. When they pass a share of its live documents, the shard
// rebuilds itself on its own thread from the text source (the message files), in one transaction that
// searches see only when it is complete; the orphans are gone then.
//
// The store hands words over after its own commit; a shard commits what queued up meanwhile in one
// transaction. A search first waits until every shard has committed what was queued before it, so a mail
// stored is found by the next search. Producers that can wait (an import) call waitForRoom, which keeps
// the queues (and the memory they hold) bounded.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVector>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class WordIndex {
public:
    static const int kShards = 6;

    // A mail's text in the index's five columns (subject, sender, recipients, body, attachment names),
    // UTF-8, already in the index's form (SearchText::indexForm).
    // remove: the mail's words go instead (no columns).
    struct Doc {
        int mail = -1;
        QByteArray columns[5];
        bool remove = false;
    };

    // The text of the given mails now (from their message files); a mail missing from the answer no longer
    // has text and loses its document. Called on a shard's thread during a rebuild.
    using TextSource = std::function<QVector<Doc>(const QVector<int>&)>;
    // When a shard rebuilds: its orphan documents reach both minOrphans and sharePercent of its live ones.
    struct RebuildLimits {
        int minOrphans = 1000;
        int sharePercent = 25;
    };
    // When a shard tidies (merges every segment of its index into one, in steps, so that a search reads one
    // b-tree per word instead of a few dozen): this many documents came in since its last tidy (and at least
    // sharePercent of its live ones), and no words came for idleMs after tidySoon(), or for quietMs without.
    // A tidy rewrites the whole file: one that starts while an import still feeds the index (a disk that
    // stalls it for a second) is rewritten again and again.
    struct TidyLimits {
        int afterDocs = 1000;
        int sharePercent = 12;
        int idleMs = 1000;
        int quietMs = 60000;
    };
    // What a shard holds (see stats()).
    struct ShardStats {
        qint64 live = 0;
        qint64 orphans = 0;
        qint64 bytes = 0;         // its file and journal
        int rebuilds = 0;         // since open
        int tidies = 0;           // since open
        int segments = -1;        // of its index, as committed (-1: not asked, see stats(true))
    };

    WordIndex();
    ~WordIndex();
    WordIndex(const WordIndex&) = delete;
    WordIndex& operator=(const WordIndex&) = delete;

    // Opens (creating when missing) the shard files in dir and starts their threads.
    bool open(const QString& dir, QString* error);
    // Commits what is queued and closes every file.
    void close();
    bool isOpen() const;
    // Without a source a shard never rebuilds. May be set while the shards run.
    void setTextSource(TextSource source);
    void setTextSource(TextSource source, RebuildLimits limits);
    void setTidyLimits(TidyLimits limits);
    // A producer of many mails (an import) is done: shards with a tidy due start it once idleMs passed.
    void tidySoon();

    // Indexes (or removes) in the order given.
    void add(QVector<Doc> docs);
    void remove(const QVector<int>& mails);
    // Blocks while more than a bounded amount of text waits to be indexed. Producers of many mails (an
    // import) call it before each part.
    void waitForRoom();
    // Whether such a producer called waitForRoom within the last second.
    bool feeding() const;
    // Blocks until everything queued before the call is committed.
    void flush();
    // Blocks until nothing is queued and no shard has a tidy due or under way (benchmarks and tests: a
    // search never waits for a tidy).
    void settle();

    // Waits like flush, but gives up (false) when stop() turns true (asked every few milliseconds).
    bool flushUnless(const std::function<bool()>& stop);
    // Operations handed over and not committed yet, over all shards.
    qint64 uncommitted();

    // The mails whose words match an FTS5 query (see SearchText::matchQuery), after a flush.
    QSet<int> match(const QString& query, QString* error = nullptr);
    // The same over what is committed now, without waiting; queued: the mails whose words are still on
    // their way (taken before the query, so a mail is either among them or its words were searched).
    QSet<int> matchCommitted(const QString& query, QSet<int>* queued, QString* error = nullptr);
    // matchCommitted that gives up when the deadline passes (false: no answer, hits holds part of one).
    bool matchCommittedBefore(const QString& query, std::chrono::steady_clock::time_point deadline, QSet<int>* hits,
                              QSet<int>* queued, QString* error = nullptr);
    // Every mail that has words.
    QSet<int> indexedMails();
    // Per shard, as committed so far; segments counts the index's segments (a read of the file).
    QVector<ShardStats> stats(bool segments = false);

private:
    struct Shard;
    std::vector<std::unique_ptr<Shard>> m_shards;
    std::atomic<qint64> m_lastFed{0};   // steady clock, ms: the last waitForRoom
};
