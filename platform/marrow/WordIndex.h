#pragma once
// The word index of the mail store, split over a few files next to it (words/words-K.db), each with its own
// writing thread: indexing text is most of an import's work, and one writer alone cannot keep up with the
// cores that parse. A mail's words live in shard (id % shards). Each shard keeps, like the store did, a
// document per indexing of a mail (docs: doc -> mail); a mail indexed again or removed loses its document,
// and its old words are never found again.
//
// The store hands words over after its own commit; a shard commits what queued up meanwhile in one
// transaction. A search first waits until every shard has committed what was queued before it, so a mail
// stored is found by the next search. Producers that can wait (an import) call waitForRoom, which keeps
// the queues (and the memory they hold) bounded.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVector>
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

    WordIndex();
    ~WordIndex();
    WordIndex(const WordIndex&) = delete;
    WordIndex& operator=(const WordIndex&) = delete;

    // Opens (creating when missing) the shard files in dir and starts their threads.
    bool open(const QString& dir, QString* error);
    // Commits what is queued and closes every file.
    void close();
    bool isOpen() const;

    // Indexes (or removes) in the order given.
    void add(QVector<Doc> docs);
    void remove(const QVector<int>& mails);
    // Blocks while more than a bounded amount of text waits to be indexed.
    void waitForRoom();
    // Blocks until everything queued before the call is committed.
    void flush();

    // The mails whose words match an FTS5 query (see SearchText::matchQuery).
    QSet<int> match(const QString& query, QString* error = nullptr);
    // Every mail that has words.
    QSet<int> indexedMails();

private:
    struct Shard;
    std::vector<std::unique_ptr<Shard>> m_shards;
};
