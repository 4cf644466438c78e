// Header edits of finished messages: the personal copy of a mass-to-single mail, the read-receipt request
// of a queued mail, and the one address a read receipt may go to.
#include "net/HeaderEdit.h"

#include <QtTest>

using namespace marrow::net;

namespace {

// A sample message with a folded To field naming three recipients, a Cc, and a body line that
// looks like a To field. Any edit must stop at the blank line that ends the header.
const QByteArray kMail =
    "Return-Path: <a@example.com>\r\n"
    "From: Anna <a@example.com>\r\n"
    "To: Bo <bo@example.org>,\r\n"
    " Carl <carl@example.org>, dora@example.org\r\n"
    "Cc: eve@example.org\r\n"
    "Subject: Plan\r\n"
    "Message-ID: <m1@example.com>\r\n"
    "\r\n"
    "To: not a header, the body\r\n";

// Returns the header up to and including the CRLF of its last field. For "A: 1\r\n\r\nb", indexOf
// gives 4 and left(6) gives "A: 1\r\n". Without a blank line, the whole input counts as header.
QByteArray headerOf(const QByteArray& raw)
{
    const int end = raw.indexOf("\r\n\r\n");
    return end < 0 ? raw : raw.left(end + 2);
}

// Returns everything after the blank line, or an empty array if there is none. For "A:
// 1\r\n\r\nb", end is 4 and mid(8) gives "b".
QByteArray bodyOf(const QByteArray& raw)
{
    const int end = raw.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : raw.mid(end + 4);
}

}

class HeaderEditTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs one way of writing a recipient with the exact To field personalCopy must
    // produce. A bare address gets angle brackets, and quotes around a plain name are dropped. A
    // non-ASCII name becomes an RFC 2047 encoded word, and an ASCII name containing a comma or
    // quotes is quoted with its inner quotes escaped.
    void personalCopyNamesOnlyItsRecipient_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QByteArray>("toField");
        QTest::newRow("bare") << "dora@example.org" << QByteArray("To: <dora@example.org>");
        QTest::newRow("named") << "Carl <carl@example.org>" << QByteArray("To: Carl <carl@example.org>");
        QTest::newRow("quoted name") << "\"Carl\" <carl@example.org>" << QByteArray("To: Carl <carl@example.org>");
        QTest::newRow("non-ascii name") << QString::fromUtf8("Bo Ström <bo@example.org>")
                                        << QByteArray("To: =?UTF-8?B?Qm8gU3Ryw7Zt?= <bo@example.org>");
        QTest::newRow("name to quote") << "Ström, Bo <bo@example.org>" << QByteArray("To: =?UTF-8?B?U3Ryw7ZtLCBCbw==?= <bo@example.org>");
        QTest::newRow("ascii name to quote") << "Carl \"C\" Berg, Dept. <carl@example.org>"
                                             << QByteArray("To: \"Carl \\\"C\\\" Berg, Dept.\" <carl@example.org>");
    }
    void personalCopyNamesOnlyItsRecipient()
    {
        QFETCH(QString, recipient);
        QFETCH(QByteArray, toField);
        // personalCopy replaces the To field with one that names only the recipient and drops Cc,
        // as the field counts below check.
        const QByteArray copy = personalCopy(kMail, recipient);
        const QByteArray head = headerOf(copy);
        QVERIFY2(head.contains(toField + "\r\n"), head.constData());
        QCOMPARE(headerFieldCount(copy, "To"), 1);
        QCOMPARE(headerFieldCount(copy, "Cc"), 0);
        // The To field stays where it was; the rest of the header and the body are untouched.
        QVERIFY(head.indexOf("From:") < head.indexOf("To:"));
        QVERIFY(head.indexOf("To:") < head.indexOf("Subject:"));
        QVERIFY(head.contains("Message-ID: <m1@example.com>\r\n"));
        QCOMPARE(bodyOf(copy), bodyOf(kMail));
        // Eve appeared only in Cc, so her absence confirms the Cc field is gone from the copy.
        QVERIFY(!head.contains("eve@example.org"));
    }

    // Each input here must give an empty result: nothing at all, no at sign, a line break that
    // carries a second field, or two addresses.
    void personalCopyRefusesWhatIsNoAddress_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::newRow("empty") << QString();
        QTest::newRow("no at") << "Bo";
        QTest::newRow("header injection") << "bo@example.org\r\nBcc: x@evil.example";
        QTest::newRow("two") << "a@example.org, b@example.org";
    }
    void personalCopyRefusesWhatIsNoAddress()
    {
        QFETCH(QString, recipient);
        QVERIFY(personalCopy(kMail, recipient).isEmpty());
    }

    // A line break inside the display name must not start a new field. The copy keeps a single To
    // field and gains no Bcc.
    void nameWithLineBreakStaysOneField()
    {
        const QByteArray copy = personalCopy(kMail, QStringLiteral("Bo\r\nBcc: x@evil.example <bo@example.org>"));
        QCOMPARE(headerFieldCount(copy, "Bcc"), 0);
        QCOMPARE(headerFieldCount(copy, "To"), 1);
        QVERIFY(headerFieldValue(copy, "To").contains("<bo@example.org>"));
    }

    // A message with bare LF line ends gets its new To field ended by LF as well. No CR is added
    // anywhere.
    void lineEndsOfTheMessageAreKept()
    {
        QByteArray lf = kMail;
        lf.replace("\r\n", "\n");
        const QByteArray copy = personalCopy(lf, QStringLiteral("dora@example.org"));
        QVERIFY(!copy.contains('\r'));
        QVERIFY(copy.contains("\nTo: <dora@example.org>\nSubject: Plan\n"));
    }

    // mailboxField builds one complete field from a name and a mailbox. replaceHeaderField then
    // inserts that field, or removes it when given an empty one.
    void requestAddedAndRemoved()
    {
        const QByteArray field = mailboxField("Disposition-Notification-To", QStringLiteral("Anna <a@example.com>"));
        QCOMPARE(field, QByteArray("Disposition-Notification-To: Anna <a@example.com>"));
        const QByteArray asked = replaceHeaderField(kMail, "Disposition-Notification-To", field);
        QCOMPARE(headerFieldCount(asked, "Disposition-Notification-To"), 1);
        QCOMPARE(marrow::net::readReceiptAddress(asked), QStringLiteral("a@example.com"));
        // Asking twice keeps one field; taking it back leaves the message as it was.
        const QByteArray twice = replaceHeaderField(asked, "disposition-notification-to", field);
        QCOMPARE(headerFieldCount(twice, "Disposition-Notification-To"), 1);
        // Removing the request gives back kMail byte for byte, which shows the insertion changed
        // nothing else.
        QCOMPARE(replaceHeaderField(twice, "Disposition-Notification-To", QByteArray()), kMail);
    }

    // With no header, either empty input or input that starts with the blank line,
    // replaceHeaderField returns the input unchanged and adds no field.
    void noHeaderNoChange()
    {
        QCOMPARE(replaceHeaderField(QByteArray(), "To", "To: a@example.org"), QByteArray());
        QCOMPARE(replaceHeaderField("\r\nbody only\r\n", "To", "To: a@example.org"), QByteArray("\r\nbody only\r\n"));
    }

    // An address comes back only when the header holds exactly one such field containing exactly
    // one mailbox with a domain. Two addresses, two fields, a group, a missing domain, an empty or
    // absent field, or junk all give an empty string.
    void readReceiptAddress_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("address");
        QTest::newRow("bare") << QByteArray("Disposition-Notification-To: req@example.org\r\n") << "req@example.org";
        QTest::newRow("named") << QByteArray("Disposition-Notification-To: \"Req, Dept\" <req@example.org>\r\n")
                               << "req@example.org";
        QTest::newRow("encoded name") << QByteArray("Disposition-Notification-To: =?UTF-8?B?w4RyZ2Vy?= <req@example.org>\r\n")
                                      << "req@example.org";
        QTest::newRow("folded") << QByteArray("Disposition-Notification-To: Req\r\n <req@example.org>\r\n") << "req@example.org";
        QTest::newRow("absent") << QByteArray() << QString();
        QTest::newRow("empty") << QByteArray("Disposition-Notification-To: \r\n") << QString();
        QTest::newRow("two addresses") << QByteArray("Disposition-Notification-To: a@example.org, b@example.org\r\n")
                                       << QString();
        QTest::newRow("two fields") << QByteArray("Disposition-Notification-To: a@example.org\r\n"
                                                  "Disposition-Notification-To: b@example.org\r\n")
                                    << QString();
        QTest::newRow("group") << QByteArray("Disposition-Notification-To: list: a@example.org;\r\n") << QString();
        QTest::newRow("empty group") << QByteArray("Disposition-Notification-To: undisclosed-recipients:;\r\n")
                                     << QString();
        QTest::newRow("no domain") << QByteArray("Disposition-Notification-To: req\r\n") << QString();
        QTest::newRow("junk") << QByteArray("Disposition-Notification-To: <<<@@>>\r\n") << QString();
        // A line that is no field ends the header for the parser too: what follows is body text.
        QTest::newRow("after a line that is no field")
            << QByteArray("this line is no field\r\nDisposition-Notification-To: req@example.org\r\n") << QString();
        // A blank inside the field name means the line is not this field, so no request is found.
        QTest::newRow("name with a blank") << QByteArray("Disposition Notification-To: req@example.org\r\n") << QString();
    }
    void readReceiptAddress()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, address);
        QByteArray raw = kMail;
        // Rows are inserted just before Subject, which keeps them inside the header.
        raw.insert(raw.indexOf("Subject:"), fields);
        QCOMPARE(marrow::net::readReceiptAddress(raw), address);
    }

    // When appended after the blank line, the same field is body text and must be ignored.
    void requestInTheBodyDoesNotCount()
    {
        QByteArray raw = kMail;
        raw.append("Disposition-Notification-To: req@example.org\r\n");
        QVERIFY(marrow::net::readReceiptAddress(raw).isEmpty());
    }
};

QTEST_GUILESS_MAIN(HeaderEditTest)
#include "tst_headers.moc"
