// Reading Cistern's answer lines: a whole line even when it arrives in pieces, "crash" told apart, and
// silence or a child's end reported as no answer within the time limit. The child here is a shell
// that writes exactly the bytes of each case with the pauses that matter.
#include "migrate/CisternAnswer.h"
#include "migrate/MigrateDecision.h"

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

    // The answer of "loadDamage" as Cistern writes it (fields end with a form feed, records with a tab,
    // escaped as in every answer): each record read with its table, place, what and rows not read.
    void parseDamage_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("records");   // "table|where|what|rows"
        QTest::addColumn<int>("malformed");
        QTest::newRow("nothing new") << QByteArray("\r\n") << QStringList() << 0;
        QTest::newRow("a table not whole") << QByteArray("CMailInfo\f\flist not whole: 377 of 752 rows reached from both ends\f375\t\r\n")
                                           << QStringList{"CMailInfo||list not whole: 377 of 752 rows reached from both ends|375"} << 0;
        QTest::newRow("a break and a mail")
            << QByteArray("CMailInfo\f5120\fnext link points to oid 9000, not a row of this table\f\t"
                          "CMailInfo\fmail 17\frow not found: the list of CMailInfo is not whole\f\t\n")
            << QStringList{"CMailInfo|5120|next link points to oid 9000, not a row of this table|-1",
                           "CMailInfo|mail 17|row not found: the list of CMailInfo is not whole|-1"}
            << 0;
        QTest::newRow("the store itself") << QByteArray("store\f\fdescriptor lost: rows found through the object index\f\t\r\n")
                                          << QStringList{"store||descriptor lost: rows found through the object index|-1"} << 0;
        QTest::newRow("escaped text") << QByteArray("CMailLabelRef\f77\fprevious link \\\\ next link disagree\f0\t\r\n")
                                      << QStringList{"CMailLabelRef|77|previous link \\ next link disagree|0"} << 0;
        QTest::newRow("three fields") << QByteArray("CMailInfo\f12\fbroken\t\r\n") << QStringList() << 1;
        QTest::newRow("no table") << QByteArray("\f12\fbroken\f\t\r\n") << QStringList() << 1;
        QTest::newRow("rows no number") << QByteArray("CMailInfo\f\fnot whole\fmany\t\r\n") << QStringList() << 1;
        QTest::newRow("cut after a whole record")
            << QByteArray("CMailLabel\f\flist not whole: 1 of 3 rows\f2\tCMailInfo\f8\fbro") << QStringList{"CMailLabel||list not whole: 1 of 3 rows|2"} << 1;
        QTest::newRow("not a record at all") << QByteArray("delete\r\n") << QStringList() << 1;
    }
    void parseDamage()
    {
        QFETCH(QByteArray, answer);
        int malformed = -1;
        QStringList got;
        for (const CisternAnswer::Damage& d : CisternAnswer::parseDamage(QString::fromLocal8Bit(answer), &malformed))
            got << QStringLiteral("%1|%2|%3|%4").arg(d.table, d.where, d.what).arg(d.rowsNotRead);
        QTEST(got, "records");
        QTEST(malformed, "malformed");
    }

    // One run of the migration may hear of a problem several times (a Cistern started again reports it
    // again): it is taken once, the rows a table lost are not added up twice, and a mail's reason stays.
    void damageLog_data()
    {
        QTest::addColumn<QStringList>("reports");    // "table|where|what|rows", in the order heard
        QTest::addColumn<int>("problems");
        QTest::addColumn<qint64>("rowsNotRead");     // all tables but CMailInfo
        QTest::addColumn<qint64>("mailRowsNotRead"); // CMailInfo only
        QTest::addColumn<QString>("whyMail17");
        QTest::addColumn<qint64>("rowLimit");        // the most rows the store file holds (-1: not set)
        QTest::newRow("none") << QStringList() << 0 << qint64(0) << qint64(0) << QString() << qint64(-1);
        QTest::newRow("the same table twice")
            << QStringList{"CMailLabelRef||list not whole: 520 of 1039 rows|519", "CMailLabelRef||list not whole: 520 of 1039 rows|519"}
            << 1 << qint64(519) << qint64(0) << QString() << qint64(-1);
        QTest::newRow("two tables and the mails")
            << QStringList{"CMailLabelRef||list not whole|519", "CMailFolderInfo||list not whole|3",
                           "CMailInfo||list not whole|375"}
            << 3 << qint64(522) << qint64(375) << QString() << qint64(-1);
        QTest::newRow("a mail, reported by two Cisterns")
            << QStringList{"CMailInfo|mail 17|row not found: the list of CMailInfo is not whole|",
                           "CMailInfo|4096|next link points to oid 5120|",
                           "CMailInfo|mail 17|row not found: the list of CMailInfo is not whole|"}
            << 2 << qint64(0) << qint64(0) << QStringLiteral("row not found: the list of CMailInfo is not whole") << qint64(-1);
        QTest::newRow("a table told with two counts") << QStringList{"CRuleInfo||first walk|4", "CRuleInfo||second walk|6"}
                                                      << 2 << qint64(6) << qint64(0) << QString() << qint64(-1);
        // An 8 MiB store holds at most 699,050 rows (12 bytes each at least): a damaged descriptor's count
        // beyond that is no count, and the rows are "not counted" rather than a number.
        QTest::newRow("a count beyond the file")
            << QStringList{"CMailLabelRef||list not whole|2147483647", "CMailFolderInfo||list not whole|3"} << 2
            << MigrateDecision::kRowsNotCounted << qint64(0) << QString() << qint64(699050);
        QTest::newRow("a count the file can hold") << QStringList{"CMailLabelRef||list not whole|699050"} << 1
                                                   << qint64(699050) << qint64(0) << QString() << qint64(699050);
        QTest::newRow("the mails' count beyond the file, the others counted")
            << QStringList{"CMailInfo||list not whole|4294967295", "CMailLabelRef||list not whole|519"} << 2
            << qint64(519) << MigrateDecision::kRowsNotCounted - 519 << QString() << qint64(699050);
        // Index entries whose records cannot be read and whose table is not known (a mail's row, as like
        // as any other's) are no rows of the folders, rules or labels.
        QTest::newRow("records of no known table")
            << QStringList{"store||50 entries of the object index name a record that cannot be read (oid 8225, ...): "
                           "rows of any table may have been there|50"}
            << 1 << qint64(0) << qint64(0) << QString() << qint64(699050);
    }
    void damageLog()
    {
        QFETCH(QStringList, reports);
        CisternAnswer::DamageLog log;
        QFETCH(qint64, rowLimit);
        log.setRowLimit(rowLimit);
        QSet<QString> firstTime;
        for (const QString& report : reports) {
            const QStringList f = report.split(QLatin1Char('|'));
            CisternAnswer::Damage d;
            d.table = f[0];
            d.where = f[1];
            d.what = f[2];
            d.rowsNotRead = f[3].isEmpty() ? -1 : f[3].toLongLong();
            // True exactly the first time a problem is heard of.
            QCOMPARE(log.add(d), !firstTime.contains(report.section(QLatin1Char('|'), 0, 2)));
            firstTime.insert(report.section(QLatin1Char('|'), 0, 2));
        }
        QTEST(log.count(), "problems");
        QTEST(log.rowsNotRead(QStringLiteral("CMailInfo")), "rowsNotRead");
        QTEST(log.rowsNotRead() - log.rowsNotRead(QStringLiteral("CMailInfo")), "mailRowsNotRead");
        QTEST(log.whyMail(17), "whyMail17");
    }

    // A mail Cistern answered "delete" for is deleted on the store's word unless Cistern told, for that
    // mail, that its IMAP message file is shorter than its row says (its size word may be damaged). An
    // older Cistern that tells nothing of it reads as before.
    void deleteOnTheStoresWord_data()
    {
        QTest::addColumn<QByteArray>("answer");   // of "loadDamage" after the "delete" of mail 904
        QTest::addColumn<bool>("unsure");
        QTest::newRow("nothing told") << QByteArray("\r\n") << false;
        QTest::newRow("its file shorter than its row")
            << QByteArray("CMailInfo\fmail 904\fits message file is shorter than its row says (993 of 1000 bytes)\f\t\r\n")
            << true;
        QTest::newRow("another mail's file short")
            << QByteArray("CMailInfo\fmail 905\fits message file is shorter than its row says (3 of 2147483647 bytes)\f\t\r\n")
            << false;
        QTest::newRow("other damage of that mail")
            << QByteArray("CMailInfo\fmail 904\frow not found: the list of CMailInfo is not whole\f\t\r\n") << false;
        QTest::newRow("a table's damage") << QByteArray("CMailInfo\f\fits message file is shorter than its row says\f\t\r\n")
                                          << false;
        QTest::newRow("about the store") << QByteArray("store\fmail 904\fits message file is shorter than its row says\f\t\r\n")
                                         << false;
    }
    void deleteOnTheStoresWord()
    {
        QFETCH(QByteArray, answer);
        CisternAnswer::DamageLog log;
        for (const CisternAnswer::Damage& d : CisternAnswer::parseDamage(QString::fromLatin1(answer)))
            log.add(d);
        QTEST(log.mailDeleteUnsure(904), "unsure");
    }
};

QTEST_GUILESS_MAIN(TestCisternAnswer)
#include "tst_cisternanswer.moc"
