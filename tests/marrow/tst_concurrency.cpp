// Changes of one mail from several threads at once: none may be lost, in memory or in the store.
#include "MarrowTestEnv.h"

#include "marrow/MarrowTypes.h"

#include <QThread>
#include <functional>

using namespace MarrowTest;

namespace {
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
};

void TestConcurrency::flagsAndLabelsOfOneMailFromTwoThreads_data()
{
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
    const QVector<int> ids = core->storeMessages(inbox, raws, 0, nullptr);
    QCOMPARE(ids.size(), 300);
    QVERIFY(!ids.contains(-1));
    const int labelA = core->addLabel(QStringLiteral("first"), QStringLiteral("#ff0000"));
    const int labelB = core->addLabel(QStringLiteral("second"), QStringLiteral("#00ff00"));
    QVERIFY(labelA > 0 && labelB > 0);

    // Each thread changes its own flag and its own label of every mail, one mail per call, in a loop.
    auto worker = [&](quint32 flag, int label, int rounds) {
        return [=, &ids]() {
            for (int r = 0; r < rounds; ++r) {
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
    QVERIFY(a.wait(120000));
    QVERIFY(b.wait(120000));
    QCoreApplication::processEvents();

    const bool readOn = roundsA % 2 == 1;
    const bool starOn = roundsB % 2 == 1;
    auto check = [&](const char* when) {
        int lost = 0;
        for (int id : ids) {
            const MailRecord r = MarrowCore::get()->mail(id);
            const bool ok = r.has(MAIL_READ) == readOn && r.has(MAIL_STAR) == starOn && r.has(MAIL_REPLIED)
                && r.labels.contains(labelA) == readOn && r.labels.contains(labelB) == starOn
                && r.labels.count(labelA) <= 1 && r.labels.count(labelB) <= 1;
            if (!ok)
                ++lost;
        }
        QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 of 300 mails lost a change %2").arg(lost).arg(when)));
    };
    check("in memory");
    if (QTest::currentTestFailed())
        return;
    env->restart();
    QVERIFY(env->started);
    check("after reopening the store");
    if (QTest::currentTestFailed())
        return;
    // The unread count of the folder agrees with the flags.
    QCOMPARE(IMailFolder::Instance()->UnReadedNumber(inbox), readOn ? 0 : 300);
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
