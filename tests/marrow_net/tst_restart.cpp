// The server goes away in the middle of receiving: the fetch ends with an error, what was handed over
// stays, and a new session after the restart brings exactly the rest (IMAP by UID, POP3 by UIDL).
// Runs its own Dovecot, since it stops it.
#include "TestServers.h"
#include "net/ImapSession.h"
#include "net/Pop3Session.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace marrow::net;

// Evaluates the call once and, on failure, prints the error code's name and the message; the
// do-while makes the macro one statement.
#define VERIFY_OK(expr)                                                                                       \
    do {                                                                                                      \
        const TransportError e_ = (expr);                                                                     \
        QVERIFY2(e_.ok(), qPrintable(errorCodeName(e_.code) + ": " + e_.message));                            \
    } while (0)

namespace {
// Builds one deterministic message of at least 300 KiB, so a later fetch can be compared byte for
// byte with bigMessage(n); the Message-ID differs for each n.
QByteArray bigMessage(int n)
{
    QByteArray m = "From: sender@example.org\r\nTo: hank@example.com\r\nSubject: Big message " + QByteArray::number(n)
                   + "\r\nMessage-ID: <big-" + QByteArray::number(n) + "@example.org>\r\n\r\n";
    // The loop stops at the first line that takes the size to 300 * 1024 bytes or more.
    for (int i = 0; m.size() < 300 * 1024; ++i)
        m += "Line " + QByteArray::number(i) + " of message " + QByteArray::number(n) + " with some text to fill it up.\r\n";
    return m;
}
}

class RestartTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Not taken from the environment: initTestCase points it at its own state directory, since
    // these tests stop and start the server.
    TestServers servers;

    ServerConfig config(const QString& port, const QString& user) const
    {
        ServerConfig c = servers.config(port, Security::None, user, false);
        // Bounds how long a read waits once the server is gone; Timeout is one of the codes
        // accepted after the kill.
        c.timeoutSeconds = 10;
        return c;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The state directory must be set before run("start") so the server keeps its files there.
        servers.state = dir.path() + "/servers";
        QVERIFY2(servers.run("start", "dovecot-only"), "could not start Dovecot");
        QVERIFY(servers.ready());
        // Enough large mail that the stop surely falls in the middle.
        ImapSession s(config("imap", "hank"));
        VERIFY_OK(s.connect());
        // These 12 come after the 5 messages already in the INBOX, so they take UIDs 6 to 17, as
        // the checks below expect.
        for (int i = 0; i < 12; ++i)
            VERIFY_OK(s.appendMessage({"INBOX"}, bigMessage(i), 0));
    }

    void cleanupTestCase()
    {
        // If initTestCase failed before setting a state directory, no server was started and none
        // is stopped.
        if (!servers.state.isEmpty())
            servers.run("stop");
    }

    void imapResumesByUid()
    {
        QMap<quint32, QByteArray> local;
        int duplicates = 0;
        // Counts a UID that arrives a second time instead of failing, so the resumed fetch can be
        // checked for duplicates afterwards.
        auto store = [&](const FetchedMessage& m) {
            if (local.contains(m.uid))
                ++duplicates;
            local.insert(m.uid, m.raw);
            return true;
        };
        {
            ImapSession s(config("imap", "hank"));
            VERIFY_OK(s.connect());
            const TransportError e = s.fetchNewSince({"INBOX"}, 0, [&](const FetchedMessage& m) {
                store(m);
                // Seven stored means the 5 earlier messages and the first 2 large ones.
                if (local.size() == 7)
                    servers.run("kill-dovecot");
                return true;
            });
            QVERIFY2(!e.ok(), "the fetch went on after the server stopped");
            QVERIFY2(e.code == TransportErrorCode::ConnectionLost || e.code == TransportErrorCode::ProtocolError
                         || e.code == TransportErrorCode::Timeout,
                     qPrintable(errorCodeName(e.code) + ": " + e.message));
            // Nothing delivered after the kill may reach the sink.
            QCOMPARE(local.size(), 7);
            QVERIFY(!s.isConnected());
        }
        QVERIFY(servers.run("start-dovecot"));
        ImapSession s(config("imap", "hank"));
        VERIFY_OK(s.connect());
        // QMap keeps keys sorted, so lastKey() is the highest UID stored, and the new session asks
        // only for what comes after it.
        VERIFY_OK(s.fetchNewSince({"INBOX"}, local.lastKey(), store));
        QCOMPARE(duplicates, 0);
        // 5 earlier messages and the 12 large ones, UIDs 1 to 17 with no gap.
        QCOMPARE(local.size(), 5 + 12);
        QCOMPARE(local.keys().first(), 1u);
        QCOMPARE(local.keys().last(), 17u);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(local.value(quint32(6 + i)), bigMessage(i));
    }

    void pop3ResumesByUidl()
    {
        {
            // Large mail for the POP3 user too.
            ImapSession s(config("imap", "alice"));
            VERIFY_OK(s.connect());
            for (int i = 0; i < 8; ++i)
                VERIFY_OK(s.appendMessage({"INBOX"}, bigMessage(100 + i), 0));
        }
        QSet<QString> known;
        QStringList order;
        auto store = [&](const FetchedMessage& m) {
            // A UIDL seen a second time fails the test at once.
            QVERIFY(!known.contains(m.uidl));
            known.insert(m.uidl);
            order.append(m.uidl);
        };
        {
            Pop3Session s(config("pop3", "alice"));
            VERIFY_OK(s.connect());
            Pop3Listing listed;
            VERIFY_OK(s.listMessages(&listed));
            const TransportError e = s.fetchNew(known, [&](const FetchedMessage& m) {
                store(m);
                // Six known means the 5 earlier messages and the first large one.
                if (known.size() == 6)
                    servers.run("kill-dovecot");
                return true;
            });
            QVERIFY(!e.ok());
            QCOMPARE(known.size(), 6);
            // Deleting what came is asked for all the same: the broken session sends nothing, nothing is lost.
            QVERIFY(!s.deleteMessages(*listed.proof(), order).ok());
        }
        QVERIFY(servers.run("start-dovecot"));
        Pop3Session s(config("pop3", "alice"));
        VERIFY_OK(s.connect());
        // Passing known skips the six that came before the kill, so only the other seven are
        // fetched.
        VERIFY_OK(s.fetchNew(known, [&](const FetchedMessage& m) { store(m); return true; }));
        QCOMPARE(known.size(), 5 + 8);
        QCOMPARE(order.size(), 13);
        // Nothing was deleted: everything is still there.
        Pop3Listing entries;
        VERIFY_OK(s.listMessages(&entries));
        // All 13 are still on the server, so the refused delete removed nothing.
        QCOMPARE(entries.rows.size(), 13);
    }
};

// Builds a main() that runs the test under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(RestartTest)
#include "tst_restart.moc"
