// The word index's life cycle: the words of removed and re-indexed mail stay behind as orphans until their
// shard rebuilds itself from the text source; then they are gone from the shard's file, and the index stops
// growing with everything ever removed. A small rebuild threshold lets a few mails show it.
#include "marrow/WordIndex.h"
#include "marrow/SearchText.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <mutex>

#include <sqlite3.h>

namespace {

WordIndex::Doc docOf(int mail, const QString& body)
{
    WordIndex::Doc d;
    d.mail = mail;
    d.columns[0] = QByteArray("subject");
    d.columns[3] = SearchText::indexForm(body).toUtf8();
    return d;
}

// How many documents of the shard file hold the word (its postings, whether a mail owns them or not).
int postings(const QString& shardFile, const QString& word)
{
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(shardFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "CREATE VIRTUAL TABLE temp.vocab USING fts5vocab(main, words, row)", nullptr, nullptr,
                        nullptr)
            == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT coalesce(sum(doc), 0) FROM temp.vocab WHERE term=?", -1, &s, nullptr)
            == SQLITE_OK) {
            const QByteArray w = word.toUtf8();
            sqlite3_bind_text(s, 1, w.constData(), w.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

QString bodyQuery(const QString& word)
{
    return SearchText::matchQuery(word, {QStringLiteral("body")});
}

}

class TestWordIndex : public QObject {
    Q_OBJECT
    // What the message files hold: the text source the shards rebuild from.
    std::mutex m_filesMutex;
    QHash<int, QString> m_files;
    int m_sourceCalls = 0;

    WordIndex::TextSource source()
    {
        return [this](const QVector<int>& ids) {
            std::lock_guard<std::mutex> l(m_filesMutex);
            ++m_sourceCalls;
            QVector<WordIndex::Doc> out;
            for (int id : ids)
                if (m_files.contains(id))
                    out.append(docOf(id, m_files.value(id)));
            return out;
        };
    }
    void store(WordIndex& index, int mail, const QString& body)
    {
        {
            std::lock_guard<std::mutex> l(m_filesMutex);
            m_files.insert(mail, body);
        }
        index.add({docOf(mail, body)});
    }
    // In one hand-over, as a delete of several mails does.
    void removeMails(WordIndex& index, const QVector<int>& mails)
    {
        {
            std::lock_guard<std::mutex> l(m_filesMutex);
            for (int mail : mails)
                m_files.remove(mail);
        }
        index.remove(mails);
    }
    static WordIndex::RebuildLimits small()
    {
        WordIndex::RebuildLimits l;
        l.minOrphans = 4;
        l.sharePercent = 50;
        return l;
    }

private slots:
    void init()
    {
        std::lock_guard<std::mutex> l(m_filesMutex);
        m_files.clear();
        m_sourceCalls = 0;
    }

    // Mails of one shard (ids that are multiples of the shard count) so that the counts are exact.
    void removedMailLeavesTheShard()
    {
        QTemporaryDir dir;
        WordIndex index;
        QVERIFY(index.open(dir.path(), nullptr));
        index.setTextSource(source(), small());
        const int n = WordIndex::kShards;
        for (int i = 1; i <= 10; ++i)
            store(index, i * n, i <= 6 ? QStringLiteral("Quittung zebrafink %1").arg(i) : QStringLiteral("kept mail %1").arg(i));
        index.flush();
        const QString shard = dir.path() + QStringLiteral("/words-0.db");
        QCOMPARE(postings(shard, QStringLiteral("zebrafink")), 6);
        QCOMPARE(index.stats().at(0).live, qint64(10));

        // Three removed: below the share, their words wait as orphans (never found).
        removeMails(index, {1 * n, 2 * n, 3 * n});
        index.flush();
        QCOMPARE(index.match(bodyQuery(QStringLiteral("zebrafink"))).size(), 3);
        QCOMPARE(postings(shard, QStringLiteral("zebrafink")), 6);
        QCOMPARE(index.stats().at(0).orphans, qint64(3));
        QCOMPARE(index.stats().at(0).rebuilds, 0);

        // Three more: six orphans against four live mails, the shard rebuilds; the words are gone.
        removeMails(index, {4 * n, 5 * n, 6 * n});
        index.flush();
        QCOMPARE(index.stats().at(0).rebuilds, 1);
        QCOMPARE(index.stats().at(0).orphans, qint64(0));
        QCOMPARE(index.stats().at(0).live, qint64(4));
        QCOMPARE(postings(shard, QStringLiteral("zebrafink")), 0);
        QCOMPARE(postings(shard, QStringLiteral("quittung")), 0);
        QVERIFY(index.match(bodyQuery(QStringLiteral("zebrafink"))).isEmpty());
        // The mails that stay are found as before.
        QCOMPARE(index.match(bodyQuery(QStringLiteral("kept"))).size(), 4);
        QCOMPARE(index.indexedMails().size(), 4);
    }

    // A draft saved again and again: each save leaves its earlier words behind until the rebuild.
    void resavedMailKeepsOnlyItsLastWords()
    {
        QTemporaryDir dir;
        WordIndex index;
        QVERIFY(index.open(dir.path(), nullptr));
        index.setTextSource(source(), small());
        const int draft = 1;   // shard 1
        for (int version = 1; version <= 5; ++version) {
            store(index, draft, QStringLiteral("draftword%1").arg(version));
            index.flush();
        }
        const QString shard = dir.path() + QStringLiteral("/words-1.db");
        QCOMPARE(index.stats().at(1).rebuilds, 1);
        for (int version = 1; version <= 4; ++version)
            QCOMPARE(postings(shard, QStringLiteral("draftword%1").arg(version)), 0);
        QCOMPARE(postings(shard, QStringLiteral("draftword5")), 1);
        QCOMPARE(index.match(bodyQuery(QStringLiteral("draftword5"))), QSet<int>{draft});
    }

    // The count survives a restart; a shard whose source has no text for a mail drops its document (it is
    // indexed again by the catch-up when its file can be read).
    void orphansCountedAcrossRestarts()
    {
        QTemporaryDir dir;
        const QString shard = dir.path() + QStringLiteral("/words-2.db");
        {
            WordIndex index;
            QVERIFY(index.open(dir.path(), nullptr));
            // No source yet: nothing rebuilds, however many orphans.
            for (int i = 0; i < 8; ++i)
                store(index, 2 + i * WordIndex::kShards, QStringLiteral("gonetext"));
            index.flush();
            QVector<int> gone;
            for (int i = 0; i < 6; ++i)
                gone.append(2 + i * WordIndex::kShards);
            removeMails(index, gone);
            index.flush();
            QCOMPARE(index.stats().at(2).orphans, qint64(6));
        }
        {
            std::lock_guard<std::mutex> l(m_filesMutex);
            m_files.remove(2 + 6 * WordIndex::kShards);   // its file went missing meanwhile
        }
        WordIndex index;
        QVERIFY(index.open(dir.path(), nullptr));
        QCOMPARE(index.stats().at(2).orphans, qint64(6));
        QCOMPARE(index.stats().at(2).live, qint64(2));
        QCOMPARE(postings(shard, QStringLiteral("gonetext")), 8);
        index.setTextSource(source(), small());
        // Any later commit of the shard waits behind the rebuild the source made due.
        store(index, 2 + 9 * WordIndex::kShards, QStringLiteral("other"));
        index.flush();
        QCOMPARE(index.stats().at(2).rebuilds, 1);
        QCOMPARE(postings(shard, QStringLiteral("gonetext")), 1);
        QCOMPARE(index.match(bodyQuery(QStringLiteral("gonetext"))), QSet<int>{2 + 7 * WordIndex::kShards});
    }

    // Many small commits leave many segments; once no words come for a moment, each shard merges them into
    // one, and every search finds what it found before. Words that come while a shard tidies go in first.
    void tidyMergesSegmentsAndKeepsHits_data()
    {
        QTest::addColumn<int>("mails");
        QTest::addColumn<int>("perCommit");
        QTest::addColumn<int>("removed");          // every n-th mail removed before the tidy (0: none)
        QTest::addColumn<bool>("wordsDuringTidy");
        QTest::newRow("small commits") << 600 << 6 << 0 << false;
        QTest::newRow("one mail per commit") << 240 << 1 << 0 << false;
        QTest::newRow("removals before") << 600 << 12 << 5 << false;
        QTest::newRow("words while tidying") << 600 << 6 << 0 << true;
    }
    void tidyMergesSegmentsAndKeepsHits()
    {
        QFETCH(int, mails);
        QFETCH(int, perCommit);
        QFETCH(int, removed);
        QFETCH(bool, wordsDuringTidy);
        QTemporaryDir dir;
        WordIndex index;
        QVERIFY(index.open(dir.path(), nullptr));
        index.setTextSource(source());
        WordIndex::TidyLimits tidy;
        tidy.afterDocs = 20;
        tidy.idleMs = 50;
        tidy.quietMs = 50;
        index.setTidyLimits(tidy);
        auto body = [](int i) {
            return QStringLiteral("Rechnung number%1 common %2 %3").arg(i).arg(i % 7 == 0 ? QStringLiteral("seventh") : QString())
                .arg(i % 3 == 0 ? QStringLiteral("Café") : QStringLiteral("plain"));
        };
        QSet<int> gone;
        for (int i = 1; i <= mails; i += perCommit) {
            QVector<WordIndex::Doc> docs;
            for (int k = i; k < i + perCommit && k <= mails; ++k) {
                {
                    std::lock_guard<std::mutex> l(m_filesMutex);
                    m_files.insert(k, body(k));
                }
                docs.append(docOf(k, body(k)));
            }
            index.add(docs);
            index.flush();   // a commit per hand-over: a segment each
        }
        if (removed > 0) {
            QVector<int> ids;
            for (int i = removed; i <= mails; i += removed)
                ids.append(i);
            removeMails(index, ids);
            gone = QSet<int>(ids.begin(), ids.end());
        }
        const QStringList words = {QStringLiteral("rechn"), QStringLiteral("seventh"), QStringLiteral("cafe"),
                                   QStringLiteral("number42"), QStringLiteral("common plain")};
        QHash<QString, QSet<int>> before;
        for (const QString& w : words)
            before.insert(w, index.match(bodyQuery(w)));
        if (wordsDuringTidy) {
            // Some shard is tidying (or about to): the new mail is found once it is in, tidy or not.
            QTest::qWait(tidy.idleMs + 10);
            store(index, mails + 1, QStringLiteral("latecomer seventh"));
            index.flush();
            QCOMPARE(index.match(bodyQuery(QStringLiteral("latecomer"))), QSet<int>{mails + 1});
            before[QStringLiteral("seventh")].insert(mails + 1);
        }
        int segmentsBefore = 0;
        for (const WordIndex::ShardStats& st : index.stats(true))
            segmentsBefore = std::max(segmentsBefore, st.segments);
        index.settle();
        // A latecomer that came after its shard's tidy ended is a segment of its own (too few to tidy for).
        const int most = wordsDuringTidy ? 2 : 1;
        for (const WordIndex::ShardStats& st : index.stats(true)) {
            QVERIFY2(st.segments <= most, qPrintable(QStringLiteral("%1 segments left").arg(st.segments)));
            QVERIFY(st.tidies >= 1);
        }
        QVERIFY(wordsDuringTidy || segmentsBefore > 1);
        for (const QString& w : words) {
            QCOMPARE(index.match(bodyQuery(w)), before.value(w));
            QVERIFY(!before.value(w).isEmpty());
            QVERIFY((before.value(w) & gone).isEmpty());
        }
        // A tidied index takes new words as before.
        store(index, mails + 2, QStringLiteral("afterwards"));
        QCOMPARE(index.match(bodyQuery(QStringLiteral("afterwards"))), QSet<int>{mails + 2});
    }

    // Once flush() says a mail's words are committed, no search counts the mail as queued: the list shows
    // queued mails as hits until the next answer comes.
    void committedMailIsNeverQueued()
    {
        QTemporaryDir dir;
        WordIndex index;
        QVERIFY(index.open(dir.path(), nullptr));
        for (int mail = 1; mail <= 300; ++mail) {
            index.add({docOf(mail, QStringLiteral("Angebot"))});
            index.flush();
            QSet<int> queued;
            const QSet<int> hits = index.matchCommitted(bodyQuery(QStringLiteral("angebot")), &queued);
            QVERIFY2(queued.isEmpty(), qPrintable(QStringLiteral("mail %1 counted as queued").arg(mail)));
            QCOMPARE(hits.size(), mail);
        }
    }

    // A search with a deadline answers as the unbounded one while there is time, and gives up inside the
    // query (no answer to show as complete) once it has passed.
    void searchBeforeADeadline_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("withinMs");   // negative: passed before the search starts
        QTest::addColumn<bool>("answered");
        QTest::newRow("time enough") << QStringLiteral("rechnung") << 60000 << true;
        QTest::newRow("a prefix of every mail, time enough") << QStringLiteral("r") << 60000 << true;
        QTest::newRow("passed") << QStringLiteral("rechnung") << -1 << false;
        QTest::newRow("a prefix of every mail, passed") << QStringLiteral("r") << -1 << false;
    }
    void searchBeforeADeadline()
    {
        QFETCH(QString, word);
        QFETCH(int, withinMs);
        QFETCH(bool, answered);
        QTemporaryDir dir;
        WordIndex index;
        QVERIFY(index.open(dir.path(), nullptr));
        QVector<WordIndex::Doc> docs;
        for (int i = 1; i <= 3000; ++i)
            docs.append(docOf(i, QStringLiteral("Rechnung r%1 rest%2").arg(i).arg(i % 97)));
        index.add(docs);
        index.flush();
        const QString query = bodyQuery(word);
        const QSet<int> unbounded = index.match(query);
        QCOMPARE(unbounded.size(), 3000);
        QSet<int> hits, queued;
        QString error;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
        QCOMPARE(index.matchCommittedBefore(query, deadline, &hits, &queued, &error), answered);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(queued.isEmpty());
        if (answered)
            QCOMPARE(hits, unbounded);
        else
            QVERIFY(hits.size() < unbounded.size());
    }
};

QTEST_GUILESS_MAIN(TestWordIndex)
#include "tst_wordindex.moc"
