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
        QList<Pop3Entry> entries;
        VERIFY_OK(s.listMessages(&entries));
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.first().number, 1);
        QVERIFY(entries.first().size > 0);
    }

    void partlyKnown()
    {
        const ServerConfig c = configFor("frank");
        Pop3Session s(c);
        VERIFY_OK(s.connect());
        QList<Pop3Entry> entries;
        VERIFY_OK(s.listMessages(&entries));
        QCOMPARE(entries.size(), 5);
        QSet<QString> known{entries[0].uidl, entries[2].uidl};
        QStringList got;
        VERIFY_OK(s.fetchNew(known, [&](const FetchedMessage& m) { got.append(m.uidl); return true; }));
        QCOMPARE(got, (QStringList{entries[1].uidl, entries[3].uidl, entries[4].uidl}));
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
            VERIFY_OK(s.deleteMessages(known.values()));
            VERIFY_OK(s.disconnect());
        }
        Pop3Session s(c);
        VERIFY_OK(s.connect());
        QList<Pop3Entry> entries;
        VERIFY_OK(s.listMessages(&entries));
        QCOMPARE(entries.size(), 3);
        for (const auto& e : entries)
            QVERIFY(!known.contains(e.uidl));
    }
};

QTEST_GUILESS_MAIN(Pop3Test)
#include "tst_pop3.moc"
