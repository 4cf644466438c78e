// IMAP against Dovecot with a seeded mailbox: folder types, UID-based fetch of new and older mail,
// flags both ways, move, delete, APPEND and limits. Each test function uses its own user.
#include "TestServers.h"
#include "net/ImapSession.h"

#include <QDir>
#include <QtTest/QTest>

using namespace marrow::net;

namespace {
const QStringList kInbox{QStringLiteral("INBOX")};

QByteArray seed(const QString& relative) { return TestServers::seed(relative); }

// Runs fetchNewSince and gathers every message the sink receives. The sink always returns true, so
// the fetch never stops early. error must not be null. since is exclusive: with since 3 over UIDs
// 1..5 the result is 4 and 5. maxCount -1 is passed on unchanged, and with it all five seeded
// messages come back.
QList<FetchedMessage> collect(ImapSession& s, const QStringList& folder, quint32 since, TransportError* error,
                              int maxCount = -1)
{
    // Captured by reference in the sink, so its order is the order of delivery, which the tests
    // expect to be ascending UID.
    QList<FetchedMessage> out;
    *error = s.fetchNewSince(folder, since, [&](const FetchedMessage& m) { out.append(m); return true; }, maxCount);
    return out;
}

// Reduces a result to its UIDs so a whole fetch can be checked with one QCOMPARE.
QList<quint32> uids(const QList<FetchedMessage>& list)
{
    QList<quint32> out;
    for (const auto& m : list)
        out.append(m.uid);
    return out;
}

// Linear search by UID. The returned pointer points into list, so it stays valid only while that
// list lives unchanged. It is nullptr when the UID is absent, and callers that dereference it at
// once rely on the seeded mailbox holding that UID.
const MessageState* find(const QList<MessageState>& list, quint32 uid)
{
    for (const auto& s : list)
        if (s.uid == uid)
            return &s;
    return nullptr;
}
}

// On failure it reports the error code's name and message rather than a bare false. e_ evaluates
// expr exactly once, and do/while(0) lets the macro stand as one statement after an if.
#define VERIFY_OK(expr)                                                                                       \
    do {                                                                                                      \
        const TransportError e_ = (expr);                                                                     \
        QVERIFY2(e_.ok(), qPrintable(errorCodeName(e_.code) + ": " + e_.message));                            \
    } while (0)

// Slots that change a mailbox (flags, move, delete, append) each use their own user: bob, carol,
// dave or hank. Alice's mailbox is only read, so the expected counts do not depend on the order in
// which slots run.
class ImapTest : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();

    ServerConfig configFor(const QString& user) const
    {
        // Every session uses implicit TLS on the "imaps" endpoint; only the login user differs.
        return servers.config(QStringLiteral("imaps"), Security::ImplicitTls, user);
    }

private slots:
    // A failure in initTestCase makes QtTest skip every later slot, so a missing fixture gives one
    // clear message instead of a cascade.
    void initTestCase() { QVERIFY2(servers.ready(), "the server fixture did not run"); }

    void folderTypes()
    {
        ImapSession s(configFor("alice"));
        VERIFY_OK(s.connect());
        ListedFolders folders;
        VERIFY_OK(s.listFolders(&folders));
        // Keyed by path components joined with '/'. The integer types are compared as exact
        // values.
        QMap<QString, int> types;
        for (const auto& f : folders.rows)
            types[f.path.join('/')] = f.type;
        QCOMPARE(types.value("INBOX"), 3);
        QCOMPARE(types.value("Drafts"), 4);
        QCOMPARE(types.value("Sent"), 5);
        QCOMPARE(types.value("Trash"), 6);
        QCOMPARE(types.value("Spam"), 7);   // by name: the server gives it no special use
        QCOMPARE(types.value("Work"), 13);
        // INBOX must be the first row whatever order the other folders come in.
        QCOMPARE(folders.rows.first().path, kInbox);
    }

    void fetchNewMail()
    {
        ImapSession s(configFor("alice"));
        VERIFY_OK(s.connect());
        FolderStatus st;
        VERIFY_OK(s.folderStatus(kInbox, &st));
        // Five seeded messages with UIDs 1..5, so UIDNEXT is 6. uidValidity is only checked to be
        // nonzero because the server picks it.
        QCOMPARE(st.messageCount, 5);
        QVERIFY(st.uidValidity != 0);
        QCOMPARE(st.uidNext, 6u);

        TransportError e;
        const QList<FetchedMessage> all = collect(s, kInbox, 0, &e);
        VERIFY_OK(e);
        QCOMPARE(uids(all), (QList<quint32>{1, 2, 3, 4, 5}));
        // The server's bytes arrive unchanged.
        QCOMPARE(all[0].raw, seed("INBOX/01-welcome__S.eml"));
        QCOMPARE(all[2].raw, seed("INBOX/03-unicode.eml"));
        QCOMPARE(all[3].raw, seed("INBOX/04-invoice.eml"));   // lines that start with dots
        // Flags are an int bitmask of the Flag values.
        QCOMPARE(all[0].flags, int(FlagSeen));
        QCOMPARE(all[1].flags, int(FlagSeen | FlagFlagged));
        QCOMPARE(all[2].flags, 0);
        QCOMPARE(all[4].flags, int(FlagAnswered));
        // The size the server reports must equal the raw byte count, so nothing was added or
        // stripped in transfer.
        QCOMPARE(all[3].size, qint64(all[3].raw.size()));

        // Fetching must not mark anything as read.
        QList<MessageState> states;
        // Message 3 was seeded unread and was fetched in full above, yet its flags must still be
        // 0.
        VERIFY_OK(s.listMessages(kInbox, &states));
        QVERIFY(find(states, 3));
        QCOMPARE(find(states, 3)->flags, 0);

        QCOMPARE(uids(collect(s, kInbox, 3, &e)), (QList<quint32>{4, 5}));
        VERIFY_OK(e);
        // Nothing above the highest UID: "6:*" must not bring back message 5.
        QVERIFY(collect(s, kInbox, 5, &e).isEmpty());
        VERIFY_OK(e);
        // A maxCount of 2 keeps the first two in ascending order, the oldest ones.
        QCOMPARE(uids(collect(s, kInbox, 0, &e, 2)), (QList<quint32>{1, 2}));
    }

    void olderMail()
    {
        ImapSession s(configFor("alice"));
        VERIFY_OK(s.connect());
        int n = -1;
        // Counts the UIDs below the anchor. Anchor 4 gives 1, 2 and 3, so 3. Anchor 1 gives 0.
        // Anchor 0 gives 5, so 0 is treated as no anchor.
        VERIFY_OK(s.countOlder(kInbox, 4, &n));
        QCOMPARE(n, 3);
        VERIFY_OK(s.countOlder(kInbox, 0, &n));
        QCOMPARE(n, 5);
        VERIFY_OK(s.countOlder(kInbox, 1, &n));
        QCOMPARE(n, 0);
        QList<quint32> got;
        // Walks downward from just below the anchor: anchor 4 with limit 2 gives 3 then 2, and
        // limit -1 carries on down to 1.
        VERIFY_OK(s.fetchOlder(kInbox, 4, 2, [&](const FetchedMessage& m) { got.append(m.uid); return true; }));
        QCOMPARE(got, (QList<quint32>{3, 2}));   // newest first
        got.clear();
        VERIFY_OK(s.fetchOlder(kInbox, 4, -1, [&](const FetchedMessage& m) { got.append(m.uid); return true; }));
        QCOMPARE(got, (QList<quint32>{3, 2, 1}));
    }

    void flagsBothWays()
    {
        ImapSession s(configFor("bob"));
        // A second connection as the same user, so each check reads the server's state rather than
        // what one session remembers.
        ImapSession other(configFor("bob"));
        VERIFY_OK(s.connect());
        VERIFY_OK(other.connect());

        VERIFY_OK(s.setFlags(kInbox, {3}, FlagSeen | FlagFlagged, true));
        QList<MessageState> states;
        VERIFY_OK(other.listMessages(kInbox, &states));
        QCOMPARE(find(states, 3)->flags, int(FlagSeen | FlagFlagged));

        // false clears only the given bits: removing Seen from Seen|Flagged leaves Flagged.
        VERIFY_OK(s.setFlags(kInbox, {3}, FlagSeen, false));
        VERIFY_OK(other.listMessages(kInbox, &states));
        QCOMPARE(find(states, 3)->flags, int(FlagFlagged));

        // A change made by another client shows up here.
        VERIFY_OK(other.setFlags(kInbox, {4}, FlagAnswered, true));
        VERIFY_OK(s.listMessages(kInbox, &states));
        QCOMPARE(find(states, 4)->flags, int(FlagAnswered));
    }

    void moveAndDelete()
    {
        ImapSession s(configFor("carol"));
        VERIFY_OK(s.connect());
        QList<quint32> created;
        // Moves INBOX UID 4 into Work. created receives its new UID there, one entry per moved
        // message, and the test does not assume that UID is 4.
        VERIFY_OK(s.moveMessages(anotherClientsWord(), kInbox, {4}, {"Work"}, &created));
        QCOMPARE(created.size(), 1);

        QList<MessageState> inbox;
        VERIFY_OK(s.listMessages(kInbox, &inbox));
        // 5 seeded minus 1 moved leaves 4.
        QCOMPARE(inbox.size(), 4);
        QVERIFY(!find(inbox, 4));
        FetchedMessage moved;
        VERIFY_OK(s.fetchMessage({"Work"}, created.first(), &moved));
        // The invoice number shows the message in Work is the one that left INBOX.
        QVERIFY(moved.raw.contains("INV-20931"));

        VERIFY_OK(s.deleteMessages(anotherClientsWord(), {"Spam"}, {1}));
        FolderStatus st;
        VERIFY_OK(s.folderStatus({"Spam"}, &st));
        // Spam held only UID 1, so deleting it leaves 0.
        QCOMPARE(st.messageCount, 0);

        // A fresh connection sees the same.
        ImapSession again(configFor("carol"));
        VERIFY_OK(again.connect());
        VERIFY_OK(again.folderStatus({"Work"}, &st));
        // A separate session counts 3 in Work, so the move is committed on the server.
        QCOMPARE(st.messageCount, 3);
    }

    void appendDraft()
    {
        ImapSession s(configFor("dave"));
        VERIFY_OK(s.connect());
        // CRLF line endings throughout, so the bytes fetched back can be compared exactly.
        const QByteArray raw = "From: Dave <dave@example.com>\r\nTo: x@example.org\r\n"
                               "Subject: =?UTF-8?B?w4ljaMOpYW5jaWVy?=\r\nMessage-ID: <draft-1@example.com>\r\n"
                               "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nDraft body\r\n";
        quint32 uid = 0;
        VERIFY_OK(s.appendMessage({"Drafts"}, raw, FlagDraft | FlagSeen, QDateTime::currentDateTimeUtc(), &uid));
        QVERIFY(uid > 0);
        FetchedMessage m;
        VERIFY_OK(s.fetchMessage({"Drafts"}, uid, &m));
        // Byte-for-byte round trip, including the encoded Subject header.
        QCOMPARE(m.raw, raw);
        QCOMPARE(m.flags, int(FlagDraft | FlagSeen));

        VERIFY_OK(s.createFolder({"Projects"}));
        // Made again: it is there already, which is what was asked for, and the session goes on.
        VERIFY_OK(s.createFolder({"Projects"}));
        VERIFY_OK(s.appendMessage({"Projects"}, raw, 0, QDateTime(), &uid));
        // The first message in a newly created folder gets UID 1. A null QDateTime is accepted as
        // the date.
        QCOMPARE(uid, 1u);

        // Non-ASCII names travel in modified UTF-7 and come back as they were.
        const QString name = QString::fromUtf8("Проекты & 项目");
        // '&' is the escape character of modified UTF-7, so it has to be encoded rather than sent
        // as is.
        VERIFY_OK(s.createFolder({name}));
        VERIFY_OK(s.appendMessage({name}, raw, 0, QDateTime(), &uid));
        ListedFolders folders;
        VERIFY_OK(s.listFolders(&folders));
        bool found = false;
        for (const auto& f : folders.rows)
            found = found || f.path == QStringList{name};
        QVERIFY2(found, "the non-ASCII folder is not listed under its name");
        FolderStatus st;
        VERIFY_OK(s.folderStatus({name}, &st));
        QCOMPARE(st.messageCount, 1);
    }

    // Without IDLE, new mail is found by polling UIDNEXT; it must see mail that arrives meanwhile,
    // whether or not the folder is selected in this session.
    void pollingSeesNewMail()
    {
        ImapSession poller(configFor("hank"));
        ImapSession deliverer(configFor("hank"));
        VERIFY_OK(poller.connect());
        VERIFY_OK(deliverer.connect());
        FolderStatus before;
        VERIFY_OK(poller.folderStatus(kInbox, &before));
        QCOMPARE(before.uidNext, 6u);

        const QByteArray raw = "From: a@example.org\r\nSubject: fresh\r\n\r\nnew\r\n";
        // Stands in for delivery: the deliverer appends, and the poller only reads status.
        VERIFY_OK(deliverer.appendMessage(kInbox, raw, 0));
        FolderStatus after;
        VERIFY_OK(poller.folderStatus(kInbox, &after));
        QCOMPARE(after.uidNext, 7u);
        QCOMPARE(after.messageCount, 6);
        // An unchanged uidValidity means the old UIDs still hold, so before.uidNext can serve as
        // the fetch boundary.
        QCOMPARE(after.uidValidity, before.uidValidity);
        TransportError e;
        // before.uidNext - 1 is 5, the highest UID seen before delivery, so only 6 comes back.
        const QList<FetchedMessage> got = collect(poller, kInbox, before.uidNext - 1, &e);
        VERIFY_OK(e);
        QCOMPARE(uids(got), (QList<quint32>{6}));

        VERIFY_OK(deliverer.appendMessage(kInbox, raw, 0));   // now INBOX is selected in the poller
        VERIFY_OK(poller.folderStatus(kInbox, &after));
        QCOMPARE(after.uidNext, 8u);
        // Since 6 yields only the second delivery, 7.
        QCOMPARE(uids(collect(poller, kInbox, 6, &e)), (QList<quint32>{7}));
    }

    void sinkStopsAndSizeLimit()
    {
        ServerConfig c = configFor("alice");
        // Messages over 600 bytes are still listed but marked tooLarge with an empty raw, instead
        // of failing the fetch.
        c.maxMessageBytes = 600;
        ImapSession s(c);
        VERIFY_OK(s.connect());
        int seen = 0;
        // ++seen < 2 is true after the first message and false after the second, so exactly two
        // are delivered and the call returns Stopped.
        const TransportError stopped = s.fetchNewSince(kInbox, 0, [&](const FetchedMessage&) { return ++seen < 2; });
        QCOMPARE(errorCodeName(stopped.code), errorCodeName(TransportErrorCode::Stopped));
        QCOMPARE(seen, 2);
        // Stopping from the sink keeps the connection, and the full fetch that follows on the same
        // session confirms it.
        QVERIFY(s.isConnected());

        TransportError e;
        const QList<FetchedMessage> all = collect(s, kInbox, 0, &e);
        VERIFY_OK(e);
        QCOMPARE(all.size(), 5);
        for (const auto& m : all) {
            // The comparison is strictly greater, so a message of exactly 600 bytes is not too
            // large.
            QCOMPARE(m.tooLarge, m.size > 600);
            QCOMPARE(m.raw.isEmpty(), m.tooLarge);
        }
    }

    void missingFolder()
    {
        ImapSession s(configFor("alice"));
        VERIFY_OK(s.connect());
        TransportError e;
        // The returned list is ignored; only the error matters here.
        collect(s, {"No such folder"}, 0, &e);
        QVERIFY(!e.ok());
        QVERIFY(!e.message.isEmpty());
        // A refused command leaves the session usable.
        QVERIFY(s.isConnected());
        FolderStatus st;
        VERIFY_OK(s.folderStatus(kInbox, &st));
    }

    void notConnected()
    {
        ImapSession s(configFor("alice"));
        ListedFolders folders;
        // Without connect() the call fails at once with ConnectionLost.
        QCOMPARE(errorCodeName(s.listFolders(&folders).code), errorCodeName(TransportErrorCode::ConnectionLost));
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(ImapTest)
#include "tst_imap.moc"
