// SMTP against aiosmtpd sinks: a message with an attachment and a non-ASCII subject arrives byte for
// byte, Bcc recipients get it through the envelope only, per-recipient copies record who was served.
#include "TestServers.h"
#include "net/SmtpSender.h"

#include <QUuid>
#include <QtTest/QTest>

using namespace marrow::net;

// Evaluates expr once into e_ and, on failure, prints the error code's name and message;
// do/while(0) keeps it a single statement inside if/else.
#define VERIFY_OK(expr)                                                                                       \
    do {                                                                                                      \
        const TransportError e_ = (expr);                                                                     \
        QVERIFY2(e_.ok(), qPrintable(errorCodeName(e_.code) + ": " + e_.message));                            \
    } while (0)

namespace {

// The bytes come from a formula, not from randomness, so every run builds the same attachment and
// byte-for-byte comparisons stay repeatable.
QByteArray attachmentBytes()
{
    QByteArray data;
    for (int i = 0; i < 3000; ++i)
        data.append(char((i * 7 + i / 13) & 0xff));
    return data;
}

// A message as the composer hands it over: HTML with a text alternative, a binary attachment, an
// RFC 2047 subject, an RFC 2231 file name, and lines that start with dots.
QByteArray buildMessage(const QString& messageId, const QString& to)
{
    // The attachment is 3000 bytes, which is 4000 base64 characters, giving 52 lines of 76 and one
    // last line of 48, each ended with CRLF.
    QByteArray b64 = attachmentBytes().toBase64();
    QByteArray wrapped;
    for (int i = 0; i < b64.size(); i += 76)
        wrapped += b64.mid(i, 76) + "\r\n";
    QByteArray m;
    // Encoded-word header: base64 of the UTF-8 display name.
    m += "From: =?UTF-8?B?" + QString::fromUtf8("Zoë Ålander").toUtf8().toBase64() + "?= <zoe@example.com>\r\n";
    m += "To: " + to.toUtf8() + "\r\n";
    m += "Subject: =?UTF-8?B?" + QString::fromUtf8("Квартальный отчёт – 第三季度").toUtf8().toBase64() + "?=\r\n";
    m += "Date: Mon, 14 Dec 2026 09:00:00 +0100\r\n";
    m += "Message-ID: <" + messageId.toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"=_outer\"\r\n\r\n";
    m += "--=_outer\r\nContent-Type: multipart/alternative; boundary=\"=_alt\"\r\n\r\n";
    m += "--=_alt\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    // A lone ".", a line starting with ".." and one starting with "." need SMTP dot-stuffing by
    // the sender and unstuffing by the server to arrive unchanged.
    m += "Hello,\r\n.\r\n..two dots\r\n.one dot\r\nthe report is attached.\r\n";
    m += "--=_alt\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    m += "<p>Hello,</p><p>the report is attached.</p>\r\n--=_alt--\r\n";
    m += "--=_outer\r\nContent-Type: application/octet-stream\r\n";
    // An RFC 2231 file name given as percent-encoded UTF-8 bytes.
    m += "Content-Disposition: attachment; filename*=utf-8''%E6%8A%A5%E5%91%8A.bin\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n" + wrapped + "--=_outer--\r\n";
    return m;
}

// The stored file (and its envelope, when the sink writes one) that holds this Message-ID.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces) + "@zedo.test"; }

}

// servers is read from the environment when the object is built; every slot sends through it and
// then inspects the sink's store.
class SmtpTest : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();

private slots:
    // A failure here skips every later slot, so a missing fixture reports once.
    void initTestCase() { QVERIFY2(servers.ready(), "the server fixture did not run"); }

    void sendWithAttachmentAndBcc()
    {
        const QString id = newId();
        const QByteArray raw = buildMessage(id, "Bruno <bruno@example.net>");
        SmtpSender sender(servers.config("smtp_auth", Security::StartTls, "alice"));
        // Recipients mix a display-name form with a duplicate; row 191 expects bare addresses in
        // first-seen order, with the duplicate sent once.
        VERIFY_OK(sender.send(raw, "Zoe <zoe@example.com>",
                              {"Bruno <bruno@example.net>", "cc@example.org", "hidden@example.org", "cc@example.org"}));

        // The Message-ID is fresh from newId, so only this send can match.
        const QList<SinkMessage> stored = TestServers::sinkMessages(servers.file("smtp_auth_store"), id);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().raw, raw);   // byte for byte, dot-lines included
        QCOMPARE(stored.first().mailFrom, QStringLiteral("zoe@example.com"));
        QCOMPARE(stored.first().rcptTos, (QStringList{"bruno@example.net", "cc@example.org", "hidden@example.org"}));
        QCOMPARE(stored.first().login, QStringLiteral("alice"));
        // The hidden recipient is in the envelope only; send must not add it to the headers.
        QVERIFY(!stored.first().raw.contains("hidden@example.org"));
    }

    void implicitTls()
    {
        const QString id = newId();
        SmtpSender sender(servers.config("smtps", Security::ImplicitTls, "alice"));
        VERIFY_OK(sender.send(buildMessage(id, "x@example.org"), "zoe@example.com", {"x@example.org"}));
        QVERIFY(!TestServers::sinkPath(servers.file("smtps_store"), id).isEmpty());
    }

    void plainSinkWithoutAuth()
    {
        // The stock aiosmtpd Mailbox handler re-writes headers around the message; the parts must survive.
        const QString id = newId();
        const QByteArray raw = buildMessage(id, "x@example.org");
        // No TLS and an empty user name for the sink that takes mail without authentication.
        SmtpSender sender(servers.config("smtp", Security::None, QString(), false));
        VERIFY_OK(sender.send(raw, "zoe@example.com", {"x@example.org", "bcc@example.org"}));
        const QString stored = TestServers::sinkPath(servers.file("smtp_store"), id);
        QVERIFY(!stored.isEmpty());
        // Both sides are reduced to LF line ends, since this sink may store the message with LF
        // only.
        const QByteArray got = TestServers::readBytes(stored).replace("\r\n", "\n");
        const QByteArray want = QByteArray(raw).replace("\r\n", "\n");
        // Cuts the whole Subject line from "Subject:" to the next LF, so the encoded header is
        // matched exactly.
        const QByteArray subject = want.mid(want.indexOf("Subject:"), want.indexOf('\n', want.indexOf("Subject:")) - want.indexOf("Subject:"));
        QVERIFY(got.contains(subject));
        // Python re-serialises the multipart (blank lines after boundaries); every part is unchanged.
        const QByteArray textPart = want.mid(want.indexOf("--=_alt\n"), want.indexOf("--=_alt\nContent-Type: text/html") - want.indexOf("--=_alt\n"));
        // From the attachment's outer boundary to the end of the message, closing boundary
        // included.
        const QByteArray attachment = want.mid(want.indexOf("--=_outer\nContent-Type: application"));
        // Makes sure the slice really holds a dot line, so the next check covers dot-unstuffing.
        QVERIFY(textPart.contains("\n..two dots\n"));
        QVERIFY(got.contains(textPart));
        QVERIFY(got.contains(attachment));
        // The sink records the envelope recipients in this header, in order, so the Bcc address
        // shows up only here.
        QVERIFY(got.contains("X-RcptTo: x@example.org, bcc@example.org"));
    }

    void eachRecipientOwnCopy()
    {
        SmtpSender sender(servers.config("smtp_auth", Security::StartTls, "alice"));
        const QString a = newId(), b = newId(), c = newId();
        // The middle copy's recipient is not an address, so only it must fail.
        const QList<PersonalCopy> copies{{"ann@example.org", buildMessage(a, "ann@example.org")},
                                         {"not an address", buildMessage(b, "not an address")},
                                         {"Carl <carl@example.org>", buildMessage(c, "Carl <carl@example.org>")}};
        // One outcome per copy, in the order given, which the indexed checks below rely on.
        const QList<RecipientOutcome> outcome = sender.sendEach(copies, "zoe@example.com");
        QCOMPARE(outcome.size(), 3);
        QVERIFY(outcome[0].error.ok());
        // Compared as names, so a mismatch prints readable codes.
        QCOMPARE(errorCodeName(outcome[1].error.code), errorCodeName(TransportErrorCode::BadInput));
        // The bad copy does not stop the copy after it.
        QVERIFY(outcome[2].error.ok());
        const QString store = servers.file("smtp_auth_store");
        const QList<SinkMessage> storedC = TestServers::sinkMessages(store, c);
        QVERIFY(!TestServers::sinkPath(store, a).isEmpty());
        QVERIFY(TestServers::sinkPath(store, b).isEmpty());
        QCOMPARE(storedC.size(), 1);
        // Only the bare address of this copy's own recipient is in its envelope.
        QCOMPARE(storedC.first().rcptTos, QStringList{QStringLiteral("carl@example.org")});
    }

    void wrongPasswordSendsNothing()
    {
        ServerConfig cfg = servers.config("smtp_auth", Security::StartTls, "alice");
        cfg.password = "wrong";
        const QString id = newId();
        SmtpSender sender(cfg);
        const TransportError e = sender.send(buildMessage(id, "x@example.org"), "zoe@example.com", {"x@example.org"});
        QCOMPARE(errorCodeName(e.code), errorCodeName(TransportErrorCode::WrongPassword));
        // With the login refused, no message with this id may reach the store.
        QVERIFY(TestServers::sinkPath(servers.file("smtp_auth_store"), id).isEmpty());

        // Every copy of a mass send fails the same way, and says so.
        const QList<RecipientOutcome> outcome =
            sender.sendEach({{"a@example.org", buildMessage(newId(), "a@example.org")},
                             {"b@example.org", buildMessage(newId(), "b@example.org")}}, "zoe@example.com");
        // A refused login still yields one outcome per copy.
        QCOMPARE(outcome.size(), 2);
        for (const auto& o : outcome)
            QCOMPARE(errorCodeName(o.error.code), errorCodeName(TransportErrorCode::WrongPassword));
    }

    void headerInjectionRefused()
    {
        SmtpSender sender(servers.config("smtp_auth", Security::StartTls, "alice"));
        // The recipient carries CRLF and a second RCPT command; it must be refused as BadInput
        // before anything is sent.
        const TransportError e = sender.send(buildMessage(newId(), "x@example.org"), "zoe@example.com",
                                             {"x@example.org>\r\nRCPT TO:<evil@example.org"});
        QCOMPARE(errorCodeName(e.code), errorCodeName(TransportErrorCode::BadInput));
    }
};

QTEST_GUILESS_MAIN(SmtpTest)
#include "tst_smtp.moc"
