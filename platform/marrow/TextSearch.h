#pragma once
// The text part of the mail list's searches, on a thread of its own, so that the window never waits for
// the word index's queue. A search is answered from what the word index has committed, together with the
// mails whose words are still queued; once those are committed the search runs again and answers once more
// (final). A newer question from the same asker makes older ones moot: they are skipped, or their wait
// ends early.
#include <QSet>
#include <QString>
#include <QVector>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class MailStore;

class TextSearch {
public:
    // One key in some columns (see MailStore::ftsContains); a search matches every term.
    struct Term {
        QString column;
        QString key;
        bool operator==(const Term& o) const { return column == o.column && key == o.key; }
    };
    struct Answer {
        quint64 generation = 0;
        QSet<int> hits;         // mails whose committed words match every term
        QSet<int> queued;       // mails whose words are still queued (matched or not, nobody knows yet)
        bool final = false;     // queued is empty: no further answer follows
    };
    using Reply = std::function<void(const Answer&)>;

    explicit TextSearch(MailStore& store);
    ~TextSearch();
    TextSearch(const TextSearch&) = delete;
    TextSearch& operator=(const TextSearch&) = delete;

    // Queues a search; reply runs on the search thread (once or twice). latest: the asker's newest
    // generation; a search whose generation is below it is not run or answered.
    void ask(quint64 generation, QVector<Term> terms, std::shared_ptr<std::atomic<quint64>> latest, Reply reply);
    // The first answer on the calling thread, from what the word index has committed, when nothing waits
    // to be committed and it comes within withinMs; false otherwise (ask instead). Handing a search to the
    // search thread and back cost more than the search itself.
    bool answerNow(quint64 generation, const QVector<Term>& terms, int withinMs, Answer* out);

private:
    struct Request {
        quint64 generation = 0;
        QVector<Term> terms;
        std::shared_ptr<std::atomic<quint64>> latest;
        Reply reply;
    };
    void run();
    bool moot(const Request& r);
    Answer search(const Request& r, bool waitFirst);

    MailStore& m_store;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;
    bool m_stopping = false;
    std::thread m_thread;
};
