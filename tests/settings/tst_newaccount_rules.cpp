// The new-account dialog's decisions without a window: answer texts, own-answer matching, derived
// server names and the manual page's checks.
#include "settings/CertificatePrompt.h"
#include "settings/NewAccountRules.h"
#include "net/CertificateVerifier.h"

#include <QDateTime>

#include <QTest>

using namespace NewAccountRules;

// Tests NewAccountRules and CertificatePrompt as plain functions: each case is one data row passed
// straight to the function, with no dialog, engine or bus.
class TestNewAccountRules : public QObject {
    Q_OBJECT
private slots:
    void result_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("request");   // the address the dialog asked for
        const QString ok = QStringLiteral(":/image/icon_succeed.png");
        const QString bad = QStringLiteral(":/image/icon_error.png");
        // Among these rows only code 0 and the pending code -10 keep waiting; every other code,
        // positive ones included, ends the check and shows the error icon.
        QTest::newRow("success") << 0 << "a@b.c" << true << "Account create success" << ok << "";
        QTest::newRow("pending") << -10 << "" << true << "Check Fail!" << bad << "";
        // For -12 the engine's message is dropped and the fixed text is shown in its place.
        QTest::newRow("exists, message ignored") << -12 << "a@b.c: the account already exists." << false
                                                 << "The account already exists!" << bad << "";
        QTest::newRow("failure without message") << -1 << "" << false << "Check Fail!" << bad << "";
        QTest::newRow("failure with message") << -3 << "a@b.c: login refused" << false << "a@b.c: login refused"
                                              << bad << "";
        // -11, the code that opens the manual page, ends the wait and falls back to the generic
        // text because no message comes with it.
        QTest::newRow("unknown domain") << -11 << "" << false << "Check Fail!" << bad << "";
        // A failure's reason is the engine's (in the person's language, naming the account and the server):
        // the address the answer starts with for the dialog is not shown twice.
        QTest::newRow("connection refused")
            << 3 << "a@b.c: The account a@b.c could not be checked: the server imap.b.c:993 could not be reached."
            << false << "The account a@b.c could not be checked: the server imap.b.c:993 could not be reached." << bad << "a@b.c";
        QTest::newRow("wrong password, other case")
            << 1 << "A@b.c: The account A@b.c could not be checked: the server smtp.b.c:465 refused the user name or password."
            << false << "The account A@b.c could not be checked: the server smtp.b.c:465 refused the user name or password."
            << bad << "a@b.c";
        // A prefix naming another address is not cut: the whole message shows, so the person can
        // see whose answer it is.
        QTest::newRow("another address's answer kept whole") << -1 << "x@b.c: The account x@b.c could not be stored."
                                                              << false << "x@b.c: The account x@b.c could not be stored."
                                                              << bad << "a@b.c";
    }
    void result()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, waits);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(QString, request);
        QCOMPARE(waitsForAnswer(code), waits);
        // The pending row's text column is never compared; for -10 only the waiting flag and the
        // icon are checked.
        if (code != -10)
            QCOMPARE(resultText(code, message, request), text);
        QCOMPARE(resultIcon(code), icon);
    }

    // Why a certificate is not trusted, worded from the certificate itself (the check's English stays
    // in the log).
    void certificateReason_data()
    {
        QTest::addColumn<bool>("otherHost");
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<bool>("selfSigned");
        QTest::addColumn<QString>("reason");
        QTest::newRow("self-signed") << false << 300 << true
                                     << "It is signed by the server itself, not by an authority this computer trusts.";
        QTest::newRow("unknown authority") << false << 300 << false << "It is not signed by an authority this computer trusts.";
        // This row is self-signed as well, yet only the expiry is given, so expiry takes
        // precedence over self-signing.
        QTest::newRow("expired") << false << -1 << true << "It has expired.";
        QTest::newRow("another host") << true << 300 << false << "It was issued for another server name.";
    }
    void certificateReason()
    {
        QFETCH(bool, otherHost);
        QFETCH(int, daysLeft);
        QFETCH(bool, selfSigned);
        QFETCH(QString, reason);
        // A fixed instant makes the validity window independent of the clock the test runs on.
        const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
        marrow::net::CertificateInfo c;
        c.subject = QStringLiteral("CN=mail.example.com");
        // An issuer equal to the subject is what makes this certificate self-signed.
        c.issuer = selfSigned ? c.subject : QStringLiteral("CN=Some CA");
        c.notBefore = now.addDays(-30);
        // A daysLeft of -1 puts notAfter one day before now, so the certificate has expired; 300
        // leaves it valid.
        c.notAfter = now.addDays(daysLeft);
        c.sha256 = QStringLiteral("AB:CD");
        c.problem = QStringLiteral("The certificate is NOT trusted.");
        c.hostMismatch = otherHost;
        QCOMPARE(CertificatePrompt::reasonText(c, now), reason);
        // The description for the person must not quote c.problem, the check's English text.
        QVERIFY(!CertificatePrompt::describe(QStringLiteral("mail.example.com:993"), c).contains(c.problem));
    }

    void ownAnswer_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ours");
        // The bare address answers its own request, and so does the address followed by ":" and a
        // reason.
        QTest::newRow("success names the address") << "me@example.org" << "me@example.org" << true;
        QTest::newRow("failure with reason") << "me@example.org" << "me@example.org: login failed" << true;
        QTest::newRow("other case") << "Me@Example.org" << "me@example.org: x" << true;
        QTest::newRow("other address") << "me@example.org" << "you@example.org: x" << false;
        // The message begins with the request but then continues, so a match needs the address to
        // end at the message's end or at its colon. Row 372 is the reverse case: the request is
        // only a prefix of the answer's address.
        QTest::newRow("longer domain") << "me@example.org" << "me@example.org.uk" << false;
        QTest::newRow("longer domain with reason") << "me@example.or" << "me@example.org: x" << false;
        // An empty value on either side never matches.
        QTest::newRow("empty message") << "me@example.org" << "" << false;
        QTest::newRow("no request") << "" << "me@example.org" << false;
    }
    void ownAnswer()
    {
        QFETCH(QString, request);
        QFETCH(QString, message);
        QFETCH(bool, ours);
        QCOMPARE(isAnswerFor(request, message), ours);
    }

    void createState_data()
    {
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("enabled");
        // Personal type: the trimmed address must be non-empty and the password non-empty as
        // typed. A single space therefore counts as a password, as row 393 shows, while an empty
        // string does not.
        QTest::newRow("personal filled") << true << "a@b.c" << "pw" << "" << true;
        QTest::newRow("blank address") << true << "   " << "pw" << "" << false;
        QTest::newRow("blank password counts") << true << "a@b.c" << " " << "" << true;
        QTest::newRow("empty password") << true << "a@b.c" << "" << "" << false;
        // Public type: a member is required, and a member made only of spaces counts as none.
        QTest::newRow("public without member") << false << "a@b.c" << "pw" << "  " << false;
        QTest::newRow("public with member") << false << "a@b.c" << "pw" << "m@b.c" << true;
    }
    void createState()
    {
        QFETCH(bool, personal);
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(QString, member);
        QFETCH(bool, enabled);
        QCOMPARE(createEnabled(personal, address, password, member), enabled);
    }

    void address_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plausible");
        // A plausible address has exactly one "@"; an address with none or two fails.
        QTest::newRow("one at") << "a@b.c" << true;
        QTest::newRow("none") << "ab.c" << false;
        QTest::newRow("two") << "a@b@c" << false;
    }
    void address()
    {
        QFETCH(QString, address);
        QFETCH(bool, plausible);
        QCOMPARE(isPlausibleAddress(address), plausible);
    }

    void serverName_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("server");
        // The server name is the type in lower case, a dot, and whatever follows the last "@".
        QTest::newRow("imap") << "me@example.org" << "IMAP" << "imap.example.org";
        QTest::newRow("pop") << "me@example.org" << "POP" << "pop.example.org";
        QTest::newRow("smtp") << "me@example.org" << "smtp" << "smtp.example.org";
        // Without an "@", the whole string is taken as the domain.
        QTest::newRow("no at sign") << "example.org" << "IMAP" << "imap.example.org";
        QTest::newRow("last at sign") << "a@b@c.org" << "smtp" << "smtp.c.org";
        // A trailing space in the address stays in the server name, because nothing is trimmed
        // here.
        QTest::newRow("untrimmed kept") << "me@example.org " << "IMAP" << "imap.example.org ";
    }
    void serverName()
    {
        QFETCH(QString, address);
        QFETCH(QString, type);
        QFETCH(QString, server);
        QCOMPARE(serverNameFor(address, type), server);
    }

    void manualCheck_data()
    {
        QTest::addColumn<QString>("recvPort");
        QTest::addColumn<QString>("sendPort");
        QTest::addColumn<QString>("recvServer");
        QTest::addColumn<QString>("sendServer");
        QTest::addColumn<QString>("text");
        // An empty result text means the manual page's values pass.
        QTest::newRow("all good") << "143" << "25" << "imap.x" << "smtp.x" << "";
        // Ports are checked before servers: both servers in this row are blank too, yet the port
        // message is the one returned. An empty port, "0" and "ab" all give this same message.
        QTest::newRow("empty receive port") << "" << "25" << "" << "" << "Port number can not be 0!";
        QTest::newRow("zero send port") << "143" << "0" << "imap.x" << "smtp.x" << "Port number can not be 0!";
        QTest::newRow("send port not a number") << "143" << "ab" << "imap.x" << "smtp.x"
                                                << "Port number can not be 0!";
        // Spaces around a port are trimmed before the number is read.
        QTest::newRow("send port trimmed") << "143" << " 25 " << "imap.x" << "smtp.x" << "";
        // A server that is blank after trimming is refused, and the receive server is checked
        // before the send server.
        QTest::newRow("blank receive server") << "143" << "25" << "  " << "" << "Should write recipientServer!";
        QTest::newRow("blank send server") << "143" << "25" << "imap.x" << " " << "Should write senderServer!";
    }
    void manualCheck()
    {
        QFETCH(QString, recvPort);
        QFETCH(QString, sendPort);
        QFETCH(QString, recvServer);
        QFETCH(QString, sendServer);
        QFETCH(QString, text);
        QCOMPARE(manualCheckText(recvPort, sendPort, recvServer, sendServer), text);
    }
};

// The GUI-less main is enough, since none of these checks needs a window.
QTEST_GUILESS_MAIN(TestNewAccountRules)
#include "tst_newaccount_rules.moc"
