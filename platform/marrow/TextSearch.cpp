#include "TextSearch.h"

#include "MailStore.h"

#include <chrono>

namespace {
// Searches wait (on this thread) for at most this many queued mails' words to be committed before the
// first answer, unless an import feeds the index: a few mails just stored are then found at once; while an
// import runs (whose commits may merge the index's segments for a while) the answer comes from what is
// committed, and again when its words are in.
constexpr qint64 kWaitForQueuedAtMost = 64;
}

TextSearch::TextSearch(MailStore& store)
    : m_store(store)
{
    m_thread = std::thread([this]() { run(); });
}

TextSearch::~TextSearch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_wake.notify_all();
    }
    m_thread.join();
}

void TextSearch::ask(quint64 generation, QVector<Term> terms, std::shared_ptr<std::atomic<quint64>> latest,
                     Reply reply)
{
    Request r;
    r.generation = generation;
    r.terms = std::move(terms);
    r.latest = std::move(latest);
    r.reply = std::move(reply);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(std::move(r));
    m_wake.notify_one();
}

bool TextSearch::moot(const Request& r)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping || (r.latest && r.latest->load() > r.generation);
}

namespace {
// An answer from each term's hits: a mail is a hit when it matches every term. termHits(term, hits, queued)
// gives one term's; false from it leaves the answer unfinished (false).
bool combine(const QVector<TextSearch::Term>& terms, TextSearch::Answer& a,
             const std::function<bool(const TextSearch::Term&, QSet<int>*, QSet<int>*)>& termHits)
{
    bool first = true;
    for (const TextSearch::Term& t : terms) {
        QSet<int> hits, queued;
        if (!termHits(t, &hits, &queued))
            return false;
        a.queued.unite(queued);
        if (first)
            a.hits = std::move(hits);
        else
            a.hits.intersect(hits);
        first = false;
    }
    a.final = a.queued.isEmpty();
    return true;
}
}

TextSearch::Answer TextSearch::search(const Request& r, bool waitFirst)
{
    Answer a;
    a.generation = r.generation;
    if (waitFirst && !m_store.words().feeding() && m_store.words().uncommitted() <= kWaitForQueuedAtMost)
        m_store.words().flushUnless([&]() { return moot(r); });
    combine(r.terms, a, [&](const Term& t, QSet<int>* hits, QSet<int>* queued) {
        *hits = m_store.ftsContains(t.column, t.key, queued);
        return true;
    });
    return a;
}

bool TextSearch::answerNow(quint64 generation, const QVector<Term>& terms, int withinMs, Answer* out)
{
    // While words are on their way, the search thread waits for a few of them first (see search()).
    if (m_store.words().feeding() || m_store.words().uncommitted() > 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
    Answer a;
    a.generation = generation;
    if (!combine(terms, a, [&](const Term& t, QSet<int>* hits, QSet<int>* queued) {
            return m_store.wordsContainBefore(t.column, t.key, deadline, hits, queued);
        }))
        return false;
    *out = std::move(a);
    return true;
}

void TextSearch::run()
{
    for (;;) {
        Request r;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&]() { return m_stopping || !m_requests.empty(); });
            if (m_stopping)
                break;
            r = std::move(m_requests.front());
            m_requests.pop_front();
        }
        if (moot(r))
            continue;
        Answer a = search(r, true);
        if (moot(r))
            continue;
        r.reply(a);
        if (a.final)
            continue;
        // The queued words first, then the whole search again: its answer is final.
        if (!m_store.words().flushUnless([&]() { return moot(r); }))
            continue;
        a = search(r, false);
        a.queued.clear();
        a.final = true;
        if (!moot(r))
            r.reply(a);
    }
    m_store.releaseThisThread();
}
