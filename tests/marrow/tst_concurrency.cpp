// Changes of one mail from several threads at once: none may be lost, in memory or in the store.
#include "MarrowTestEnv.h"

#include "marrow/IWork.h"
#include "marrow/MarrowTypes.h"
#include "tessel/Singleton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QThread>
#include <functional>

using namespace MarrowTest;

namespace {
// Runs the function it was built with once, on its own thread; each test starts a Runner with
// start() and joins it with wait(timeout) before reading the results, and the lambdas capture the
// test's locals by reference.
class Runner : public QThread {
public:
    explicit Runner(std::function<void()> fn)
        : m_fn(std::move(fn))
    {
    }
    void run() override { m_fn(); }

private:
    std::function<void()> m_fn;
};
}

class TestConcurrency : public QObject {
    Q_OBJECT

private slots:
    void flagsAndLabelsOfOneMailFromTwoThreads_data();
    void flagsAndLabelsOfOneMailFromTwoThreads();
    void windowChangesWhileAnImportRuns();
    void draftBccWhileStarredAndMoved();
};

void TestConcurrency::flagsAndLabelsOfOneMailFromTwoThreads_data()
{
    // roundsA is how many times the MAIL_READ thread toggles its flag and labelA; roundsB does the
    // same for MAIL_STAR and labelB.
    QTest::addColumn<int>("roundsA");
    QTest::addColumn<int>("roundsB");
    // Odd rounds end with the bit set, even ones with it cleared: both end states are checked.
    QTest::newRow("both end set") << 5 << 7;
    QTest::newRow("first ends cleared") << 6 << 5;
    QTest::newRow("both end cleared") << 4 << 6;
}

void TestConcurrency::flagsAndLabelsOfOneMailFromTwoThreads()
{
    QFETCH(int, roundsA);
    QFETCH(int, roundsB);
    auto env = std::make_unique<Env>();
    QVERIFY(env->started);
    const int account = env->addAccount(QStringLiteral("me@example.com"));
    const int inbox = IMailFolder::Instance()->inboxID(account);
    MarrowCore* core = MarrowCore::get();
    QList<QByteArray> raws;
    for (int i = 0; i < 300; ++i)
        raws << makeMail(QStringLiteral("mail %1").arg(i), QStringLiteral("a@example.com"),
                         QStringLiteral("me@example.com"), QDateTime::currentDateTimeUtc().addSecs(-i),
                         QStringLiteral("body %1").arg(i));
    // All 300 mails are stored in one call, and the test treats a -1 among the returned ids as a
    // mail that was not stored.
    const QVector<int> ids = core->storeMessages(inbox, raws, 0, nullptr);
    QCOMPARE(ids.size(), 300);
    QVERIFY(!ids.contains(-1));
    const int labelA = core->addLabel(QStringLiteral("first"), QStringLiteral("#ff0000"));
    const int labelB = core->addLabel(QStringLiteral("second"), QStringLiteral("#00ff00"));
    // Both labels must get positive ids, because the checks below look them up in each mail's
    // label list.
    QVERIFY(labelA > 0 && labelB > 0);

    // Each thread changes its own flag and its own label of every mail, one mail per call, in a loop.
    auto worker = [&](quint32 flag, int label, int rounds) {
        // Everything is copied into the thread's lambda except ids, which is shared by reference;
        // it stays alive because both threads are joined before the test returns.
        return [=, &ids]() {
            for (int r = 0; r < rounds; ++r) {
                // Even rounds set the flag and attach the label, and odd rounds clear and detach,
                // so the last round decides the end state: with 5 rounds the last r is 4, which
                // sets it; with 6 rounds the last r is 5, which clears it.
                const bool on = r % 2 == 0;
                for (int id : ids) {
                    core->setFlags({id}, flag, on);
                    if (on)
                        core->attachLabel({id}, label);
                    else
                        core->detachLabel({id}, label);
                }
            }
        };
    };
    Runner a(worker(MAIL_READ, labelA, roundsA));
    Runner b(worker(MAIL_STAR, labelB, roundsB));
    a.start();
    b.start();
    // The window's thread keeps changing a third flag meanwhile.
    for (int id : ids)
        core->setFlags({id}, MAIL_REPLIED, true);
    // Each thread gets up to two minutes to finish its 300-mail loops.
    QVERIFY(a.wait(120000));
    QVERIFY(b.wait(120000));
    // Delivers any events still queued for this thread before the flags and labels are read back.
    QCoreApplication::processEvents();

    // These match the state the last round leaves: an odd round count ends set, an even one ends
    // cleared.
    const bool readOn = roundsA % 2 == 1;
    const bool starOn = roundsB % 2 == 1;
    auto check = [&](const char* when) {
        int lost = 0;
        for (int id : ids) {
            const MailRecord r = MarrowCore::get()->mail(id);
            // Each mail must show both thread's end states, the MAIL_REPLIED set by this thread,
            // and at most one copy of each label, so a lost update or a label attached twice both
            // count as lost.
            const bool ok = r.has(MAIL_READ) == readOn && r.has(MAIL_STAR) == starOn && r.has(MAIL_REPLIED)
                && r.labels.contains(labelA) == readOn && r.labels.contains(labelB) == starOn
                && r.labels.count(labelA) <= 1 && r.labels.count(labelB) <= 1;
            if (!ok)
                ++lost;
        }
        QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 of 300 mails lost a change %2").arg(lost).arg(when)));
    };
    check("in memory");
    // A failed QVERIFY2 inside the lambda returns only from the lambda, so the test itself must
    // stop here.
    if (QTest::currentTestFailed())
        return;
    // Reopening the store shows whether every change was also written, not only held in memory.
    env->restart();
    QVERIFY(env->started);
    check("after reopening the store");
    if (QTest::currentTestFailed())
        return;
    // The unread count of the folder agrees with the flags.
    QCOMPARE(IMailFolder::Instance()->UnReadedNumber(inbox), readOn ? 0 : 300);
}

// The window changes a mail again and again while thousands of mails are imported: every change lands, and
// the import stores every mail once, in memory and after a restart.
void TestConcurrency::windowChangesWhileAnImportRuns()
{
    auto env = std::make_unique<Env>();
    QVERIFY(env->started);
    const int account = env->addAccount(QStringLiteral("me@example.com"));
    const int inbox = IMailFolder::Instance()->inboxID(account);
    const int drafts = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS);
    // The probe is a draft, so the import into the inbox never touches it and the inbox count
    // below can be exactly n.
    const int probe = env->store(drafts, makeMail(QStringLiteral("probe"), QStringLiteral("a@example.com"),
                                                  QStringLiteral("me@example.com"), QDateTime::currentDateTimeUtc(),
                                                  QStringLiteral("probe")));
    QVERIFY(probe > 0);
    const int label = MarrowCore::get()->addLabel(QStringLiteral("busy"), QStringLiteral("#0000ff"));
    const QString folder = env->path() + QStringLiteral("/import");
    QVERIFY(QDir().mkpath(folder));
    const int n = 3000;
    QStringList files;
    for (int i = 0; i < n; ++i) {
        const QString path = QStringLiteral("%1/%2.eml").arg(folder).arg(i);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(makeMail(QStringLiteral("imported %1").arg(i), QStringLiteral("b@example.com"),
                         QStringLiteral("me@example.com"), QDateTime::currentDateTimeUtc().addSecs(-i),
                         QStringLiteral("text of mail %1 ").arg(i).repeated(40)));
        files << path;
    }
    IWork* work = Singleton<IWork>::instance();
    const int importWork = work->startImport(files, inbox);
    QVERIFY(importWork >= 0);
    int changes = 0;
    bool star = false;
    // Status 1 is taken as the import still running; the loop changes the probe only while that
    // holds.
    while (work->currentWorkStatus(importWork) == 1) {
        star = !star;
        QVERIFY(MarrowCore::get()->setFlags({probe}, MAIL_STAR, star));
        // Attaching and detaching follow the star, so the label and the star always end in the
        // same state.
        QVERIFY(star ? MarrowCore::get()->attachLabel({probe}, label) : MarrowCore::get()->detachLabel({probe}, label));
        QCOMPARE(MarrowCore::get()->mail(probe).has(MAIL_STAR), star);
        ++changes;
        // Each turn handles pending events for at most 5 ms before it changes the probe again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QVERIFY(work->waitForIdle(60000));
    // At least one change has to fall inside the import; if the import finished before the first
    // status check, this fails.
    QVERIFY(changes > 0);
    auto check = [&]() {
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), n);
        const MailRecord r = MarrowCore::get()->mail(probe);
        QCOMPARE(r.has(MAIL_STAR), star);
        QCOMPARE(r.labels.contains(label), star);
        QSet<QString> subjects;
        // Every imported mail has its own subject, so n distinct subjects means none was stored
        // twice; each mail's raw file must also exist.
        for (int id : MarrowCore::get()->viewIds(inbox)) {
            subjects.insert(MarrowCore::get()->mail(id).subject);
            QVERIFY2(QFileInfo::exists(MarrowCore::get()->rawPath(id)), qPrintable(QString::number(id)));
        }
        QCOMPARE(subjects.size(), n);
    };
    check();
    if (QTest::currentTestFailed())
        return;
    env->restart();
    QVERIFY(env->started);
    check();
}

// The macro needs only the class declaration, so the slot defined after it still runs.
QTEST_GUILESS_MAIN(TestConcurrency)
// A draft's Bcc list is stored while the same drafts are starred and moved from other threads: the Bcc
// write takes nothing else of the mail with it, so no star and no move is undone in the store.
void TestConcurrency::draftBccWhileStarredAndMoved()
{
    auto env = std::make_unique<Env>();
    QVERIFY(env->started);
    const int account = env->addAccount(QStringLiteral("me@example.com"));
    const int drafts = Env::folder(account, MF_DRAFTS);
    MarrowCore* core = MarrowCore::get();
    QString error;
    // The target folder is created in the same account, and error holds the reason if that fails.
    const int moved = core->addFolder(account, QStringLiteral("Kept drafts"), MF_USER, QString(), &error);
    QVERIFY2(moved > 0, qPrintable(error));
    constexpr int kDrafts = 400;
    QList<QByteArray> raws;
    for (int i = 0; i < kDrafts; ++i)
        raws << makeMail(QStringLiteral("draft %1").arg(i), QStringLiteral("me@example.com"),
                         QStringLiteral("b@example.com"), QDateTime::currentDateTimeUtc().addSecs(-i),
                         QStringLiteral("text %1").arg(i));
    // The drafts are stored already marked read.
    const QVector<int> ids = core->storeMessages(drafts, raws, MAIL_READ, nullptr);
    QCOMPARE(ids.size(), kDrafts);
    QVERIFY(!ids.contains(-1));

    // Even drafts get starred, odd ones moved, while their Bcc lists are written over and over.
    Runner bcc([&]() {
        // Three rounds end with round 2, so the last Bcc written for draft i is hidden<i>-2, which
        // is what the check expects.
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < kDrafts; ++i)
                core->setBcc(ids[i], {QStringLiteral("hidden%1-%2@example.com").arg(i).arg(round)});
    });
    Runner changes([&]() {
        // Even drafts are starred in place and odd drafts are moved, so each draft gets exactly
        // one change that the Bcc writes must not undo.
        for (int i = 0; i < kDrafts; ++i) {
            if (i % 2 == 0)
                core->setFlags({ids[i]}, MAIL_STAR, true);
            else
                core->moveMails({ids[i]}, moved, nullptr);
        }
    });
    bcc.start();
    changes.start();
    QVERIFY(bcc.wait(120000));
    QVERIFY(changes.wait(120000));
    QCoreApplication::processEvents();

    auto check = [&](const char* when) {
        int lostStar = 0, lostMove = 0, lostBcc = 0;
        for (int i = 0; i < kDrafts; ++i) {
            const MailRecord r = MarrowCore::get()->mail(ids[i]);
            if (i % 2 == 0 && !r.has(MAIL_STAR))
                ++lostStar;
            if (i % 2 == 1 && r.folder != moved)
                ++lostMove;
            // The Bcc list must hold only the last round's address, so a stale or dropped write
            // counts as lost.
            if (r.bcc != QStringList{QStringLiteral("hidden%1-2@example.com").arg(i)})
                ++lostBcc;
        }
        QVERIFY2(lostStar == 0 && lostMove == 0 && lostBcc == 0,
                 qPrintable(QStringLiteral("%1: stars lost %2, moves undone %3, Bcc lists lost %4")
                                .arg(QLatin1String(when)).arg(lostStar).arg(lostMove).arg(lostBcc)));
    };
    check("in memory");
    if (QTest::currentTestFailed())
        return;
    // The same three counts are checked again from the reopened store.
    env->restart();
    QVERIFY(env->started);
    check("after reopening the store");
}

#include "tst_concurrency.moc"
