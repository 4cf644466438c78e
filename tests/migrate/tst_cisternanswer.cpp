// Reading Cistern's answer lines: a whole line even when it arrives in pieces, "crash" told apart, and
// silence or a child's end reported as no answer within the time limit. The child here is a shell
// that writes exactly the bytes of each case with the pauses that matter.
#include "migrate/CisternAnswer.h"

#include <QElapsedTimer>
#include <QtTest>

Q_DECLARE_METATYPE(CisternAnswer::Kind)

class TestCisternAnswer : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<CisternAnswer::Kind>("kind");
        QTest::addColumn<QString>("line");
        using K = CisternAnswer::Kind;
        QTest::newRow("plain line") << "printf '/import/7\\r\\n'; sleep 5" << 3000 << K::Answered << "/import/7\r\n";
        QTest::newRow("empty line") << "printf '\\r\\n'; sleep 5" << 3000 << K::Answered << "\r\n";
        QTest::newRow("line in pieces") << "printf 'abc'; sleep 0.4; printf 'def\\n'; sleep 5" << 3000 << K::Answered
                                        << "abcdef\n";
        QTest::newRow("crash before the answer") << "printf 'crash\\r\\n\\r\\n'; sleep 5" << 3000 << K::Crashed << "";
        QTest::newRow("last line without its end") << "printf 'delete'" << 3000 << K::Answered << "delete";
        QTest::newRow("child ends silently") << "exit 0" << 3000 << K::NoAnswer << "";
        QTest::newRow("answer too late") << "sleep 2; printf 'late\\n'" << 300 << K::NoAnswer << "";
    }
    void read()
    {
        QFETCH(QString, script);
        QFETCH(int, timeoutMs);
        CisternProcess child;
        child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        QVERIFY(child.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        const CisternAnswer::Result r = CisternAnswer::read(child, timeoutMs);
        QTEST(r.kind, "kind");
        QTEST(r.line, "line");
        QVERIFY(clock.elapsed() < timeoutMs + 1000);
        child.kill();
    }
};

QTEST_GUILESS_MAIN(TestCisternAnswer)
#include "tst_cisternanswer.moc"
