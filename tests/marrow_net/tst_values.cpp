// The transport's plain helpers: folder type mapping, envelope addresses, line ends, server text, FETCH answers.
#include "net/FolderTypes.h"
#include "net/ImapResponses.h"
#include "net/RetryPolicy.h"
#include "net/ServerConfig.h"
#include "net/SmtpSender.h"
#include "net/TransportError.h"

#include <QtTest/QTest>

using namespace marrow::net;

Q_DECLARE_METATYPE(marrow::net::SpecialUse)

namespace {
// Builds a folder from a slash-separated path, for example "inbox/Drafts" becomes two levels named
// by its last one, selectable and without a special-use flag unless given.
RemoteFolder folder(const QString& path, SpecialUse use = SpecialUse::None, bool selectable = true)
{
    RemoteFolder f;
    f.path = path.split('/');
    f.name = f.path.last();
    f.specialUse = use;
    f.selectable = selectable;
    return f;
}

// Takes the list by value because assignFolderTypes sets each type in place; the map is keyed by
// the path joined back with '/'.
QMap<QString, int> typesOf(QList<RemoteFolder> folders)
{
    assignFolderTypes(folders);
    QMap<QString, int> out;
    for (const auto& f : folders)
        out[f.path.join('/')] = f.type;
    return out;
}
}

class ValuesTest : public QObject {
    Q_OBJECT

private slots:
    // Matching ignores case ("drafts", "SPAM") and covers names in several languages; a name that
    // only contains a known word, such as "Sent 2019", gets the same 13 as "Projects".
    void typeForName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("Drafts") << "Drafts" << 4;
        QTest::newRow("lower case") << "drafts" << 4;
        QTest::newRow("Sent Items") << "Sent Items" << 5;
        QTest::newRow("Sent Messages") << "Sent Messages" << 5;
        QTest::newRow("Trash") << "Trash" << 6;
        QTest::newRow("Deleted Items") << "Deleted Items" << 6;
        QTest::newRow("Junk") << "Junk" << 7;
        QTest::newRow("Spam") << "SPAM" << 7;
        QTest::newRow("Chinese sent") << QString::fromUtf8("已发送") << 5;
        QTest::newRow("Chinese junk") << QString::fromUtf8("垃圾邮件") << 7;
        QTest::newRow("user folder") << "Projects" << 13;
        QTest::newRow("similar but not") << "Sent 2019" << 13;
    }
    void typeForName()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(folderTypeForName(name), type);
    }

    // A special-use flag decides: "Gesendet" and "Papierkorb" get the sent and trash types, and
    // the folders merely named "Sent" and "Trash" fall back to 13, so no type is given twice;
    // INBOX gets 3.
    void specialUseWinsOverName()
    {
        const auto types = typesOf({folder("INBOX"), folder("Sent"), folder("Gesendet", SpecialUse::Sent),
                                    folder("Trash"), folder("Papierkorb", SpecialUse::Trash)});
        QCOMPARE(types.value("INBOX"), 3);
        QCOMPARE(types.value("Gesendet"), 5);
        QCOMPARE(types.value("Sent"), 13);
        QCOMPARE(types.value("Papierkorb"), 6);
        QCOMPARE(types.value("Trash"), 13);
    }

    void eachTypeOnce()
    {
        // Two junk names at the top: "Junk" keeps 7 and "Spam" falls to 13, so only one folder
        // holds each type.
        const auto types = typesOf({folder("INBOX"), folder("Junk"), folder("Spam"), folder("inbox/Drafts"),
                                    folder("Work/Drafts"), folder("Drafts", SpecialUse::None, false)});
        QCOMPARE(types.value("Junk"), 7);
        QCOMPARE(types.value("Spam"), 13);
        // Names count at the top or directly under INBOX, never deeper or on a container.
        QCOMPARE(types.value("inbox/Drafts"), 4);
        QCOMPARE(types.value("Work/Drafts"), 13);
        // The top-level "Drafts" here is not selectable, a container, so it stays 13 while
        // "inbox/Drafts" holds type 4.
        QCOMPARE(types.value("Drafts"), 13);
    }

    // envelopeAddress returns the bare address or an empty string when the text is refused: the
    // part inside <> is taken, outer spaces are trimmed, and an unclosed bracket, a missing side
    // of '@', an inner space or a CR/LF refuses it.
    void envelope_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("bare") << "a@example.com" << "a@example.com";
        QTest::newRow("display name") << "Ann Lee <ann@example.com>" << "ann@example.com";
        QTest::newRow("quoted name with comma") << "\"Lee, Ann\" <ann@example.com>" << "ann@example.com";
        QTest::newRow("spaces around") << "  b@example.org " << "b@example.org";
        QTest::newRow("no at") << "example.com" << "";
        QTest::newRow("empty local part") << "@example.com" << "";
        QTest::newRow("empty domain") << "ann@" << "";
        QTest::newRow("space inside") << "ann lee@example.com" << "";
        QTest::newRow("CRLF injection") << "a@example.com>\r\nRCPT TO:<b@example.com" << "";
        QTest::newRow("unclosed bracket") << "Ann <ann@example.com" << "";
        QTest::newRow("empty") << "" << "";
        // A non-ASCII domain is returned as given, not converted to another form.
        QTest::newRow("non-ASCII domain") << QString::fromUtf8("li@例子.中国") << QString::fromUtf8("li@例子.中国");
    }
    void envelope()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QCOMPARE(envelopeAddress(text), address);
    }

    // normalizeLineEnds turns bare LF and bare CR into CRLF, adds a final CRLF when the text ends
    // without one, and leaves 8-bit bytes alone.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("already CRLF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("bare LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        // "a\rb" becomes "a\r\nb\r\n": the lone CR becomes CRLF and the missing final line end is
        // added.
        QTest::newRow("bare CR") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no final line end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("8-bit kept") << QByteArray("\xe4\xb8\xad\n") << QByteArray("\xe4\xb8\xad\r\n");
    }
    void lineEnds()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(normalizeLineEnds(in), out);
    }

    void serverText()
    {
        // The CRLF with its following space collapses to one space and the control byte is
        // dropped.
        QCOMPARE(sanitizeServerText("NO [AUTH]\r\n Bad\x01 login"), QStringLiteral("NO [AUTH] Bad login"));
        // A 500-character text comes back as 203 characters, so long server text is cut to a
        // bounded size.
        QCOMPARE(sanitizeServerText(QString(500, 'x')).size(), 203);
    }

    // The delay is 5 s doubled per attempt: 5, 10, then 40 for attempt 4; attempt 7 would be 320
    // and is capped at 300, attempt 1000 must give 300 without overflowing, and attempt 0 is read
    // as the first.
    void retry_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("seconds");
        QTest::newRow("first") << 1 << 5;
        QTest::newRow("second") << 2 << 10;
        QTest::newRow("fourth") << 4 << 40;
        QTest::newRow("capped") << 7 << 300;
        QTest::newRow("far") << 1000 << 300;
        QTest::newRow("nonsense") << 0 << 5;
    }
    void retry()
    {
        QFETCH(int, attempt);
        QFETCH(int, seconds);
        QCOMPARE(retryDelaySeconds(attempt), seconds);
    }

    // Only connection-level failures are retried; a wrong password, an untrusted certificate, a
    // rejection or no error are not.
    void retryableErrors()
    {
        QVERIFY(isRetryable(TransportErrorCode::ConnectionLost));
        QVERIFY(isRetryable(TransportErrorCode::Timeout));
        QVERIFY(isRetryable(TransportErrorCode::ConnectionRefused));
        QVERIFY(!isRetryable(TransportErrorCode::WrongPassword));
        QVERIFY(!isRetryable(TransportErrorCode::UntrustedCertificate));
        QVERIFY(!isRetryable(TransportErrorCode::Rejected));
        QVERIFY(!isRetryable(TransportErrorCode::None));
    }

    void ports()
    {
        QCOMPARE(defaultPort(Protocol::Imap, Security::ImplicitTls), 993);
        QCOMPARE(defaultPort(Protocol::Imap, Security::StartTls), 143);
        QCOMPARE(defaultPort(Protocol::Pop3, Security::ImplicitTls), 995);
        QCOMPARE(defaultPort(Protocol::Smtp, Security::ImplicitTls), 465);
        QCOMPARE(defaultPort(Protocol::Smtp, Security::StartTls), 587);
        // No port is set here, yet the description shows 993, so describe falls back to the
        // protocol's default port; the password must not appear in it.
        ServerConfig c;
        c.host = "mail.example.com";
        c.user = "ann";
        c.password = "hunter2";
        c.security = Security::ImplicitTls;
        QCOMPARE(c.describe(Protocol::Imap), QStringLiteral("imap://ann@mail.example.com:993 (TLS)"));
        QVERIFY(!c.describe(Protocol::Imap).contains("hunter2"));
    }

    // Ticking SSL moves a well-known port to its implicit-TLS counterpart and back; own ports stay.
    void sslSwitch_data()
    {
        // Protocol goes through an int column and is cast back in sslSwitch.
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<int>("expected");
        QTest::newRow("imap on") << int(Protocol::Imap) << 143 << true << 993;
        QTest::newRow("imap off") << int(Protocol::Imap) << 993 << false << 143;
        QTest::newRow("pop3 on") << int(Protocol::Pop3) << 110 << true << 995;
        QTest::newRow("pop3 off") << int(Protocol::Pop3) << 995 << false << 110;
        // SMTP's 25 and 587 both move to 465 when ticked, but unticking 465 gives 587, not 25.
        QTest::newRow("smtp 25 on") << int(Protocol::Smtp) << 25 << true << 465;
        QTest::newRow("smtp 587 on") << int(Protocol::Smtp) << 587 << true << 465;
        QTest::newRow("smtp off") << int(Protocol::Smtp) << 465 << false << 587;
        QTest::newRow("own port on") << int(Protocol::Imap) << 10143 << true << 10143;
        QTest::newRow("own port off") << int(Protocol::Smtp) << 2465 << false << 2465;
        // An unset port, 0, takes the TLS default; ticking an already-TLS port leaves it
        // unchanged.
        QTest::newRow("empty on") << int(Protocol::Imap) << 0 << true << 993;
        QTest::newRow("ticked again") << int(Protocol::Imap) << 993 << true << 993;
    }
    void sslSwitch()
    {
        QFETCH(int, protocol);
        QFETCH(int, port);
        QFETCH(bool, ssl);
        QFETCH(int, expected);
        QCOMPARE(portAfterSslSwitch(Protocol(protocol), port, ssl), expected);
    }

    // The FETCH answers of one command as our own reader takes them: per message "UID flags size" (flags: S seen,
    // F flagged, A answered, - none, ? the answer named none; size - when none came; "nil" for BODY[] NIL, "body n"
    // for the whole message's n bytes, "expunged" when an EXPUNGE took it away), or "unreadable" when a line
    // cannot be read whole, so that no message is taken as absent for it.
    void fetchAnswers_data()
    {
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<QString>("read");
        const QByteArray seen5("* 1 FETCH (UID 5 FLAGS (\\Seen) RFC822.SIZE 100)");
        QTest::newRow("a line a message") << QByteArrayList{seen5, "* 2 FETCH (UID 6 FLAGS () RFC822.SIZE 10)"}
                                          << "5 S 100|6 - 10";
        // One unreadable line makes the whole answer unreadable, even though the other line alone
        // would read.
        QTest::newRow("control byte in a flag") << QByteArrayList{"* 1 FETCH (UID 5 FLAGS (Bad\x01Key) RFC822.SIZE 1)", seen5}
                                                << "unreadable";
        // UIDs must fit in 32 bits: 2^32 is refused.
        QTest::newRow("UID of 2^32") << QByteArrayList{seen5, "* 2 FETCH (UID 4294967296 FLAGS () RFC822.SIZE 1)"}
                                     << "unreadable";
        // 4294967301 minus 2^32 is 5; the reader must refuse it rather than wrap it to UID 5.
        QTest::newRow("UID of 2^32 + 5, never cut to 5") << QByteArrayList{"* 1 FETCH (UID 4294967301 FLAGS ())"}
                                                         << "unreadable";
        // The largest 32-bit value, 4294967295, is still a valid UID.
        QTest::newRow("highest UID") << QByteArrayList{"* 1 FETCH (UID 4294967295 FLAGS (\\Flagged) RFC822.SIZE 1)"}
                                     << "4294967295 F 1";
        QTest::newRow("UID 0") << QByteArrayList{"* 1 FETCH (UID 0 FLAGS ())"} << "unreadable";
        QTest::newRow("size beyond 32 bits") << QByteArrayList{"* 1 FETCH (UID 5 RFC822.SIZE 4294967296)"} << "unreadable";
        QTest::newRow("an item without its value") << QByteArrayList{"* 1 FETCH (UID 5 FLAGS)"} << "unreadable";
        QTest::newRow("flags not a list") << QByteArrayList{"* 1 FETCH (UID 5 FLAGS \\Seen)"} << "unreadable";
        QTest::newRow("message number too long to read") << QByteArrayList{"* 99999999999999999999 FETCH (UID 5)"}
                                                         << "unreadable";
        // Two FETCH lines for message 1 are merged: flags from the first, UID and size from the
        // second.
        QTest::newRow("in two parts, flags first without UID")
            << QByteArrayList{"* 1 FETCH (FLAGS (\\Seen \\Flagged))", "* 1 FETCH (UID 5 RFC822.SIZE 100)"} << "5 SF 100";
        // Merging goes by message number across other lines; UID 6 never gets FLAGS, so it shows
        // "?".
        QTest::newRow("in two parts, apart")
            << QByteArrayList{"* 1 FETCH (UID 5 RFC822.SIZE 100)", "* 2 FETCH (UID 6 RFC822.SIZE 10)",
                              "* 1 FETCH (UID 5 FLAGS (\\Answered))"}
            << "5 A 100|6 ? 10";
        // The same message number naming two different UIDs cannot be merged.
        QTest::newRow("parts naming two UIDs") << QByteArrayList{seen5, "* 1 FETCH (UID 6 RFC822.SIZE 10)"} << "unreadable";
        // "* 1 EXPUNGE" moves message 2 down to 1, so the later "* 1 FETCH" is still UID 6 and
        // merges into "6 S 10".
        QTest::newRow("parts on both sides of an EXPUNGE")
            << QByteArrayList{"* 2 FETCH (UID 6 FLAGS (\\Seen))", "* 1 EXPUNGE", "* 1 FETCH (UID 6 RFC822.SIZE 10)"}
            << "6 S 10";
        QTest::newRow("no FLAGS") << QByteArrayList{"* 1 FETCH (UID 5 RFC822.SIZE 100)"} << "5 ? 100";
        QTest::newRow("BODY[] NIL") << QByteArrayList{"* 1 FETCH (UID 5 BODY[] NIL)"} << "5 ? - nil";
        // Other untagged answers are skipped, even one with an unbalanced quote in its text.
        QTest::newRow("other answers between")
            << QByteArrayList{"* 3 EXISTS", "* OK [ALERT] \"unbalanced", seen5, "* 1 RECENT"} << "5 S 100";
        // A '[' inside a flag list is part of a keyword and does not open a section.
        QTest::newRow("keyword with '[' among the flags")
            << QByteArrayList{"* 1 FETCH (UID 5 FLAGS ($a[b \\Seen) RFC822.SIZE 100)", "* 2 FETCH (UID 6 FLAGS ([x) RFC822.SIZE 1)"}
            << "5 S 100|6 - 1";
        // Unknown items are skipped whatever their value: a quoted string, a number, or a list
        // holding a quoted string with a space.
        QTest::newRow("INTERNALDATE and X-GM items")
            << QByteArrayList{"* 1 FETCH (UID 5 INTERNALDATE \"17-Jul-1996 02:44:25 -0700\" X-GM-MSGID 1278455344230334865"
                              " X-GM-THRID 1278455344230334865 X-GM-LABELS (\\Inbox \"a b\") FLAGS (\\Seen) RFC822.SIZE 3)"}
            << "5 S 3";
        // The literal {3} is followed by its bytes on the same line after CRLF; BODY[] counts as
        // the whole message, so its 3 bytes are the body.
        QTest::newRow("BODY[] is the message") << QByteArrayList{"* 1 FETCH (UID 5 RFC822.SIZE 3 BODY[] {3}\r\nabc)"}
                                               << "5 ? 3 body 3";
        // A part section is not the message: no body, and no size since RFC822.SIZE is absent.
        QTest::newRow("BODY[1] is not the message") << QByteArrayList{"* 1 FETCH (UID 5 BODY[1] {3}\r\nabc)"} << "5 ? -";
        // A partial starting at origin 0 still counts as the whole message; one starting at 5 does
        // not.
        QTest::newRow("BODY[]<0> answering BODY[] is the message")
            << QByteArrayList{"* 1 FETCH (UID 5 RFC822.SIZE 3 BODY[]<0> {3}\r\nabc)"} << "5 ? 3 body 3";
        QTest::newRow("BODY[]<5> is not the message") << QByteArrayList{"* 1 FETCH (UID 5 BODY[]<5> {3}\r\nabc)"} << "5 ? -";
        // The literal of a non-message section is skipped, and the FLAGS after it are still read.
        QTest::newRow("a section with spaces is not the message")
            << QByteArrayList{"* 1 FETCH (UID 5 BODY[HEADER.FIELDS (SUBJECT FROM)] {3}\r\nabc FLAGS (\\Seen))"} << "5 S -";
        // "* 5 EXPUNGE" is above 3, so message 3 keeps its number, and the later line gives it UID
        // 11 against UID 10.
        QTest::newRow("one message, two UIDs across an EXPUNGE")
            << QByteArrayList{"* 3 FETCH (UID 10 FLAGS ())", "* 5 EXPUNGE", "* 3 FETCH (UID 11 RFC822.SIZE 1)"} << "unreadable";
        // "* 1 EXPUNGE" moves message 3 to 2, so the FLAGS line for 2 joins UID 10.
        QTest::newRow("a part without UID after an EXPUNGE finds its message")
            << QByteArrayList{"* 3 FETCH (UID 10 RFC822.SIZE 5)", "* 1 EXPUNGE", "* 2 FETCH (FLAGS (\\Seen))"} << "10 S 5";
        // The EXPUNGE removes message 2 (UID 6), which is marked expunged; the next "* 2 FETCH" is
        // the former message 3, UID 7.
        QTest::newRow("a message taken away by an EXPUNGE")
            << QByteArrayList{"* 2 FETCH (UID 6 RFC822.SIZE 1)", "* 2 EXPUNGE", "* 2 FETCH (UID 7 RFC822.SIZE 2)"}
            << "6 ? 1 expunged|7 ? 2";
        // After "* 2 EXPUNGE" removes UID 6, UID 7 moves from 3 to 2, so the later flags belong to
        // UID 7.
        QTest::newRow("an EXPUNGE after the lines it takes from")
            << QByteArrayList{"* 1 FETCH (UID 5 RFC822.SIZE 1)", "* 2 FETCH (UID 6 RFC822.SIZE 2)",
                              "* 3 FETCH (UID 7 RFC822.SIZE 3)", "* 2 EXPUNGE", "* 2 FETCH (FLAGS (\\Seen))"}
            << "5 ? 1|6 ? 2 expunged|7 S 3";
        // Each EXPUNGE below it moves message 5 down one: after 4 it is 4, after 3 it is 3, after
        // 1 it is 2, so "* 2 FETCH" is UID 9.
        QTest::newRow("EXPUNGEs of lower numbers, a part after them")
            << QByteArrayList{"* 5 FETCH (UID 9 RFC822.SIZE 1)", "* 4 EXPUNGE", "* 3 EXPUNGE", "* 1 EXPUNGE",
                              "* 2 FETCH (FLAGS (\\Seen))"}
            << "9 S 1";
        // "* 3 EXPUNGE" moves UID 8 from 4 to 3; "* 4 EXPUNGE" then removes a message no line
        // named, so UID 8 is not expunged and its flags merge.
        QTest::newRow("a number EXPUNGEs freed, taken by the next message")
            << QByteArrayList{"* 4 FETCH (UID 8 RFC822.SIZE 1)", "* 3 EXPUNGE", "* 4 EXPUNGE", "* 3 FETCH (UID 8 FLAGS ())"}
            << "8 - 1";
        // One UID turning up under two message numbers cannot be merged.
        QTest::newRow("one UID under two numbers")
            << QByteArrayList{"* 2 FETCH (UID 6 RFC822.SIZE 1)", "* 3 FETCH (UID 6 RFC822.SIZE 1)"} << "unreadable";
        // Item names and flags are read without regard to case, and the MODSEQ list is skipped.
        QTest::newRow("lower case, more items") << QByteArrayList{"* 1 fetch (uid 5 MODSEQ (7) flags (\\seen) rfc822.size 3)"}
                                                << "5 S 3";
    }
    void fetchAnswers()
    {
        QFETCH(QByteArrayList, lines);
        QFETCH(QString, read);
        QVector<FetchItems> fetches;
        QByteArray unreadable;
        // On failure the reader hands back the offending line, which must be one of the lines
        // given.
        if (!readFetchAnswers(lines, &fetches, &unreadable)) {
            QVERIFY(lines.contains(unreadable));
            QCOMPARE(QStringLiteral("unreadable"), read);
            return;
        }
        QStringList out;
        for (const FetchItems& f : qAsConst(fetches)) {
            // "?" only when no FLAGS item came; an empty or unknown flag set shows "-".
            QString flags = f.hasFlags ? QString() : QStringLiteral("?");
            if (f.hasFlags) {
                flags += (f.flags & FlagSeen) ? QStringLiteral("S") : QString();
                flags += (f.flags & FlagFlagged) ? QStringLiteral("F") : QString();
                flags += (f.flags & FlagAnswered) ? QStringLiteral("A") : QString();
                if (flags.isEmpty())
                    flags = QStringLiteral("-");
            }
            // Assembles "UID flags size", then " nil", " body n" and " expunged" as they apply,
            // the format the data rows above use.
            out << QStringLiteral("%1 %2 %3%4").arg(f.uid).arg(flags)
                       .arg(f.size < 0 ? QStringLiteral("-") : QString::number(f.size))
                       .arg(f.bodyNil ? QStringLiteral(" nil") : QString())
                   + (f.hasBody ? QStringLiteral(" body %1").arg(f.body.size()) : QString())
                   + (f.expunged ? QStringLiteral(" expunged") : QString());
        }
        QCOMPARE(out.join(QLatin1Char('|')), read);
    }

    // A STATUS answer as the session reads it: "MESSAGES UNSEEN UIDNEXT UIDVALIDITY", or "none".
    void statusAnswers_data()
    {
        // The name may be quoted, an atom, a literal, or an unquoted name with spaces; the counts
        // come from the final parenthesised list, and the answer is refused when that list is not
        // last, a list sits inside the name, or a value exceeds 32 bits.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("read");
        const QByteArray items("(MESSAGES 21 UNSEEN 3 UIDNEXT 22 UIDVALIDITY 1700000000)");
        QTest::newRow("quoted name") << "* STATUS \"INBOX.My Folder\" " + items << "21 3 22 1700000000";
        QTest::newRow("atom") << "* STATUS INBOX " + items << "21 3 22 1700000000";
        // {15} is the length of "INBOX.My Folder", the literal that follows the CRLF.
        QTest::newRow("literal") << "* STATUS {15}\r\nINBOX.My Folder " + items << "21 3 22 1700000000";
        QTest::newRow("an atom with spaces (GNU imap4d)") << "* STATUS INBOX.My Old Folder " + items << "21 3 22 1700000000";
        QTest::newRow("8-bit atom with a space") << "* STATUS Caf\xc3\xa9 Noir " + items << "21 3 22 1700000000";
        QTest::newRow("no item list") << QByteArray("* STATUS INBOX") << "none";
        QTest::newRow("the list not last") << "* STATUS INBOX " + items + " X" << "none";
        QTest::newRow("a list in the name") << "* STATUS INBOX (x) Folder " + items << "none";
        QTest::newRow("UIDNEXT beyond 32 bits") << QByteArray("* STATUS INBOX (UIDNEXT 4294967296)") << "none";
    }
    void statusAnswers()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, read);
        FolderStatus status;
        // "none" when the parse fails; the status fields are then not shown.
        QCOMPARE(parseStatusResponse(line, &status)
                     ? QStringLiteral("%1 %2 %3 %4").arg(status.messageCount).arg(status.unseenCount).arg(status.uidNext)
                           .arg(status.uidValidity)
                     : QStringLiteral("none"),
                 read);
    }

    // A NAMESPACE answer as the session reads it: the first personal namespace's prefix and separator ("NIL"
    // for none), or "none" when it names none or cannot be read.
    void namespaceAnswers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("read");
        // Only the first personal namespace is read, its prefix and separator, and the shared and
        // other groups are ignored.
        QTest::newRow("Dovecot's, bare") << QByteArray("* NAMESPACE ((\"INBOX.\" \".\")) NIL NIL") << "INBOX. .";
        // The empty prefix shows as nothing before the space, giving " /".
        QTest::newRow("top level") << QByteArray("* NAMESPACE ((\"\" \"/\")) ((\"~\" \"/\")) ((\"#shared/\" \"/\"))") << " /";
        QTest::newRow("first of two, with extensions")
            << QByteArray("* NAMESPACE ((\"INBOX/\" \"/\" \"X-PARAM\" (\"FLAG1\")) (\"\" \"/\")) NIL NIL") << "INBOX/ /";
        // In IMAP text the quoted "INBOX\\" is INBOX followed by one backslash, and the separator
        // is a single backslash.
        QTest::newRow("a separator quoted with a backslash")
            << QByteArray("* NAMESPACE ((\"INBOX\\\\\" \"\\\\\")) NIL NIL") << "INBOX\\ \\";
        QTest::newRow("NIL separator") << QByteArray("* NAMESPACE ((\"Mail\" NIL)) NIL NIL") << "Mail NIL";
        // {6} is the length of "INBOX.", the literal prefix.
        QTest::newRow("a literal prefix") << QByteArray("* NAMESPACE (({6}\r\nINBOX. \".\")) NIL NIL") << "INBOX. .";
        QTest::newRow("8-bit prefix") << QByteArray("* NAMESPACE ((\"Bo\xc3\xaete.\" \".\")) NIL NIL") << "Bo\u00eete. .";
        QTest::newRow("no personal namespace") << QByteArray("* NAMESPACE NIL NIL ((\"#shared/\" \"/\"))") << "none";
        // An answer with fewer than the three namespace groups is refused.
        QTest::newRow("cut short") << QByteArray("* NAMESPACE ((\"INBOX.\" \".\"))") << "none";
        QTest::newRow("unbalanced") << QByteArray("* NAMESPACE ((\"INBOX.\" \".\") NIL NIL") << "none";
        // The same shape under another response name is refused, so the response name is checked.
        QTest::newRow("another answer") << QByteArray("* OK [ALERT] ((\"INBOX.\" \".\")) NIL NIL") << "none";
    }
    void namespaceAnswers()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, read);
        QByteArray prefix;
        // A zero separator after a successful read is shown as NIL.
        char separator = '\0';
        QCOMPARE(parseNamespaceResponse(line, &prefix, &separator)
                     ? QString::fromUtf8(prefix) + QLatin1Char(' ')
                           + (separator ? QString(QLatin1Char(separator)) : QStringLiteral("NIL"))
                     : QStringLiteral("none"),
                 read);
    }

    // A SELECT answer as the session reads it: "EXISTS UIDVALIDITY", or "none" when it names no message count
    // that can be read (never an empty folder).
    void selectAnswers_data()
    {
        // An EXISTS count is required; "* 0 EXISTS" is a readable empty folder, so a missing count
        // is never mistaken for zero.
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<QString>("read");
        const QByteArray validity("* OK [UIDVALIDITY 1700000000] UIDs valid");
        QTest::newRow("Dovecot's") << QByteArrayList{"* FLAGS (\\Answered \\Seen)", "* 21 EXISTS", "* 0 RECENT", validity,
                                                   "* OK [UIDNEXT 22] Predicted next UID"}
                                   << "21 1700000000";
        // A '[' in a keyword, also inside the PERMANENTFLAGS response code, must not throw off
        // bracket matching.
        QTest::newRow("a keyword with '[' in FLAGS and PERMANENTFLAGS")
            << QByteArrayList{"* FLAGS (\\Answered $a[b \\Seen)", "* OK [PERMANENTFLAGS (\\Answered $a[b \\Seen \\*)] Flags permitted.",
                              "* 21 EXISTS", validity}
            << "21 1700000000";
        QTest::newRow("empty folder") << QByteArrayList{"* 0 EXISTS", validity} << "0 1700000000";
        QTest::newRow("no EXISTS") << QByteArrayList{"* FLAGS (\\Seen)", "* 0 RECENT", validity} << "none";
        // A count beyond 32 bits is refused.
        QTest::newRow("EXISTS beyond 32 bits") << QByteArrayList{"* 4294967296 EXISTS", validity} << "none";
        // Without UIDVALIDITY the read still succeeds, and the validity shows as 0.
        QTest::newRow("no UIDVALIDITY") << QByteArrayList{"* 3 EXISTS"} << "3 0";
    }
    void selectAnswers()
    {
        QFETCH(QByteArrayList, lines);
        QFETCH(QString, read);
        SelectedFolder selected;
        QCOMPARE(readSelectAnswers(lines, &selected)
                     ? QStringLiteral("%1 %2").arg(selected.exists).arg(selected.uidValidity)
                     : QStringLiteral("none"),
                 read);
    }
};

QTEST_GUILESS_MAIN(ValuesTest)
#include "tst_values.moc"
