// POP3 against Dovecot: UIDL list, fetch of unknown messages only, leave on server or delete.
#include "TestServers.h"
#include "net/Pop3Session.h"

#include <QtTest/QTest>

using namespace marrow::net;

#define VERIFY_OK(expr)                                                                                       \
    do {                                                                                                      \
        const TransportError e_ = (expr);                                                                     \
        QVERIFY2(e_.ok(), qPrintable(errorCodeName(e_.code) + ": " + e_.message));                            \
    } while (0)

class Pop3Test : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();

    ServerConfig configFor(const QString& user) const
    {
        return servers.config(QStringLiteral("pop3"), Security::StartTls, user);
    }

    // Fetches what is not known yet and adds it to `known`, as the engine's store does.
    static TransportError receive(const ServerConfig& c, QSet<QString>& known, QList<FetchedMessage>* got)
    {
        Pop3Session s(c);
        TransportError e = s.connect();
        if (!e.ok())
            return e;
        e = s.fetchNew(known, [&](const FetchedMessage& m) { known.insert(m.uidl); got->append(m); return true; });
        if (!e.ok())
            return e;
        return s.disconnect();
    }

private slots:
    void initTestCase() { QVERIFY2(servers.ready(), "the server fixture did not run"); }

    void refetchBringsNoDuplicates()
    {
        const ServerConfig c = configFor("erin");
        QSet<QString> known;
        QList<FetchedMessage> got;
        VERIFY_OK(receive(c, known, &got));
        QCOMPARE(got.size(), 5);
        QVERIFY(got[0].raw.contains("Subject: Welcome to the November newsletter"));
        // Byte for byte, including the lines that start with dots (stuffed on the wire).
        QCOMPARE(got[3].raw, TestServers::seed("INBOX/04-invoice.eml"));
        QCOMPARE(got[2].raw, TestServers::seed("INBOX/03-unicode.eml"));
        for (const auto& m : got)
            QVERIFY(!m.uidl.isEmpty());

        got.clear();
        VERIFY_OK(receive(c, known, &got));
        QVERIFY(got.isEmpty());

        // Left on the server.
        Pop3Session s(c);
        VERIFY_OK(s.connect());
        Pop3Listing entries;
        VERIFY_OK(s.listMessages(&entries));
        QCOMPARE(entries.rows.size(), 5);
        QCOMPARE(entries.rows.first().number, 1);
        QVERIFY(entries.rows.first().size > 0);
    }

    void partlyKnown()
    {
        const ServerConfig c = configFor("frank");
        Pop3Session s(c);
        VERIFY_OK(s.connect());
        Pop3Listing entries;
        VERIFY_OK(s.listMessages(&entries));
        QCOMPARE(entries.rows.size(), 5);
        QSet<QString> known{entries.rows[0].uidl, entries.rows[2].uidl};
        QStringList got;
        VERIFY_OK(s.fetchNew(known, [&](const FetchedMessage& m) { got.append(m.uidl); return true; }));
        QCOMPARE(got, (QStringList{entries.rows[1].uidl, entries.rows[3].uidl, entries.rows[4].uidl}));
    }

    void deleteAfterFetch()
    {
        const ServerConfig c = configFor("gina");
        QSet<QString> known;
        QList<FetchedMessage> got;
        // The sink refuses the third message: only the two before it are deleted, in the same session.
        {
            Pop3Session s(c);
            VERIFY_OK(s.connect());
            int n = 0;
            const TransportError e = s.fetchNew(known, [&](const FetchedMessage& m) {
                if (++n == 3)
                    return false;
                known.insert(m.uidl);
                return true;
            });
            QCOMPARE(errorCodeName(e.code), errorCodeName(TransportErrorCode::Stopped));
            Pop3Listing listed;
            VERIFY_OK(s.listMessages(&listed));
            VERIFY_OK(s.deleteMessages(*listed.proof(), known.values()));
            VERIFY_OK(s.disconnect());
        }
        Pop3Session s(c);
        VERIFY_OK(s.connect());
        Pop3Listing entries;
        VERIFY_OK(s.listMessages(&entries));
        QCOMPARE(entries.rows.size(), 3);
        for (const auto& e : entries.rows)
            QVERIFY(!known.contains(e.uidl));
    }

    // Whether a RETR reply is the whole message LIST sized: its length is taken under a way of counting only
    // where the body's own bytes show it (CRLF lines: as they came; bare-LF lines: each LF counted as CRLF
    // or as one byte), and a line end the server added to a message without one is not counted.
    void retrievedWholeCountsOnlyWhatTheBytesShow_data()
    {
        QTest::addColumn<QByteArray>("raw");      // the body as RETR brought it, stuffed dots undone
        QTest::addColumn<qint64>("listed");      // the size LIST gave
        QTest::addColumn<QByteArray>("status");  // the reply's first line
        QTest::addColumn<bool>("whole");
        const QByteArray crlf = "From: a@example.org\r\nSubject: one\r\n\r\nfirst line\r\nsecond line\r\n";
        QTest::newRow("CRLF lines, as listed") << crlf << qint64(crlf.size()) << QByteArray("+OK") << true;
        QTest::newRow("CRLF lines, +OK n octets agrees")
            << crlf << qint64(crlf.size()) << QByteArray("+OK " + QByteArray::number(crlf.size()) + " octets") << true;
        QTest::newRow("CRLF lines, +OK n octets disagrees")
            << crlf << qint64(crlf.size()) << QByteArray("+OK " + QByteArray::number(crlf.size() + 7) + " octets")
            << false;
        // A message without a last line end: the server adds one before the end line and does not count it.
        const QByteArray noEnd = "From: a@example.org\r\nSubject: no end\r\n\r\nlast words";
        QTest::newRow("no last line end, the added CRLF not counted")
            << noEnd + "\r\n" << qint64(noEnd.size()) << QByteArray("+OK") << true;
        // A server that keeps bare LF lines; the line end before the end line is CRLF.
        const QByteArray lf = "From: a@example.org\nSubject: lf\n\nbody line\r\n";   // three bare LFs
        QTest::newRow("bare-LF lines counted as CRLF") << lf << qint64(lf.size() + 3) << QByteArray("+OK") << true;
        QTest::newRow("bare-LF lines counted as LF") << lf << qint64(lf.size() - 1) << QByteArray("+OK") << true;
        const QByteArray lfNoEnd = "From: a@example.org\nSubject: lf\n\nlast words";
        QTest::newRow("bare-LF lines, no last line end, counted as CRLF")
            << lfNoEnd + "\r\n" << qint64(lfNoEnd.size() + 3) << QByteArray("+OK") << true;
        QTest::newRow("bare-LF lines, no last line end, counted as LF")
            << lfNoEnd + "\r\n" << qint64(lfNoEnd.size()) << QByteArray("+OK") << true;

        // Cut at a line end where the missing bytes equal the slack a tolerated count would give: a body of
        // CRLF lines holding bare LFs, counted as it came, whose last line ("x\r\n", 3 bytes) is missing; the
        // part that came holds 3 bare LFs.
        const QByteArray mixed = "Subject: mixed\r\n\r\na\nb\nc\nd\r\n";
        QTest::newRow("cut at a line end, missing bytes = its bare LFs")
            << mixed << qint64(mixed.size() + 3) << QByteArray("+OK") << false;
        // The same with 5 bare LFs and 3 bytes missing: the slack of a last line end the server added.
        const QByteArray mixed5 = "Subject: mixed\r\n\r\na\nb\nc\nd\ne\nf\r\n";
        QTest::newRow("cut at a line end, missing bytes = its bare LFs less an added line end")
            << mixed5 << qint64(mixed5.size() + 3) << QByteArray("+OK") << false;
        // A message of one line without a line end, one byte short, and the CRLF before the end line.
        const QByteArray oneLine = "Subject: a single line without an end";
        QTest::newRow("one byte short of a one-line message without a last line end")
            << oneLine.left(oneLine.size() - 1) + "\r\n" << qint64(oneLine.size()) << QByteArray("+OK") << false;
        // Bare-LF lines, the last line without an end: two bytes short, and the CRLF before the end line.
        const QByteArray lfTwo = "Subject: lf\n\nbody\nXY";
        QTest::newRow("two bytes short of a bare-LF message without a last line end")
            << lfTwo.left(lfTwo.size() - 2) + "\r\n" << qint64(lfTwo.size()) << QByteArray("+OK") << false;
        QTest::newRow("two bytes short of a CRLF message without a last line end")
            << QByteArray("Subject: x\r\n\r\nbody\r\n") << qint64(QByteArray("Subject: x\r\n\r\nbody\r\nXY").size())
            << QByteArray("+OK") << false;
        QTest::newRow("CRLF lines, two bytes short")
            << crlf.left(crlf.size() - 2) << qint64(crlf.size()) << QByteArray("+OK") << false;
    }
    void retrievedWholeCountsOnlyWhatTheBytesShow()
    {
        QFETCH(QByteArray, raw);
        QFETCH(qint64, listed);
        QFETCH(QByteArray, status);
        QFETCH(bool, whole);
        QCOMPARE(pop3RetrievedWhole(raw, listed, status), whole);
    }
};

QTEST_GUILESS_MAIN(Pop3Test)
#include "tst_pop3.moc"
