// Every failure of a background receive or send, or of an account's check, that the engine shows reads in
// the person's language and names the account and the server; so do the engine's other texts a person
// sees (work list, warnings, answers to adding an account). Walked here in Chinese, with the translation
// loaded as the program loads it.
#include "marrow/EngineTexts.h"
#include "marrow/NetTransport.h"
#include "marrow/TransportMessages.h"
#include "net/TransportError.h"

#include <QDate>
#include <QTcpServer>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

using marrow::net::TransportErrorCode;
using TransportMessages::Work;

// Registers Work as a metatype so the data columns can hold it: addColumn<Work> and QFETCH(Work,
// …) need it.
Q_DECLARE_METATYPE(Work)

namespace {
// Builds the first word of each cross-product row name. The "?" after the switch is returned only
// for a value outside the three cases, and it also gives the function a return on every path.
const char* workName(Work work)
{
    switch (work) {
    case Work::Receive: return "receive";
    case Work::Send: return "send";
    case Work::Check: return "check";
    }
    return "?";
}

// True if at least one character lies in U+4E00–U+9FFF, the CJK Unified Ideographs block. One
// ideograph is enough, and a text of only Latin letters or punctuation fails.
bool hasChinese(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")));
}

// A loopback port nobody listens on: taken, then given back.
int closedPort()
{
    // Listening on port 0 lets the system pick a free loopback port. If listening fails, -1 comes
    // back, and the caller rejects it with port > 0.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return -1;
    const int port = probe.serverPort();
    // Closing gives the port back, so the account check that follows finds nothing listening there
    // and its connection is refused.
    probe.close();
    return port;
}
}

// One translator is loaded once and installed only around the call being checked, then removed
// again. Every English baseline is therefore produced without it.
class TestTransportMessages : public QObject {
    Q_OBJECT
    QTranslator chinese;

    // Takes the code as a plain int so that rows can also pass a value that is not one of the
    // listed enum codes, such as 999.
    static QString shown(Work work, const MailAccount& account, int code) { return TransportMessages::failure(work, account, code); }

    // Every account has the same address and protocol and uses SSL both ways. Only the two server
    // names vary from row to row, so a text's server part can be checked on its own.
    static MailAccount account(const QString& receiving, const QString& sending)
    {
        MailAccount a;
        a.address = QStringLiteral("li.lei@example.cn");
        a.protocol = QStringLiteral("IMAP");
        a.recvServer = receiving;
        a.sendServer = sending;
        a.recvSSL = a.sendSSL = true;
        return a;
    }

private slots:
    // If the compiled translation cannot be loaded from the resource, the test case stops here
    // instead of failing every later Chinese check one by one.
    void initTestCase() { QVERIFY(chinese.load(QStringLiteral(":/rs/zh_CN.qm"))); }

    void chineseNamesAccountAndServer_data()
    {
        QTest::addColumn<Work>("work");
        QTest::addColumn<int>("code");
        // Holds "host:port" as the text must show it, or empty for an account without that server.
        QTest::addColumn<QString>("server");
        // Twelve codes in all. None is included as well, and its rows are named "failure here"
        // because errorCodeName is not called for it.
        const QList<TransportErrorCode> codes{
            TransportErrorCode::WrongPassword, TransportErrorCode::UnknownHost,   TransportErrorCode::ConnectionRefused,
            TransportErrorCode::TlsFailure,    TransportErrorCode::UntrustedCertificate, TransportErrorCode::Timeout,
            TransportErrorCode::ProtocolError, TransportErrorCode::ConnectionLost, TransportErrorCode::NotFound,
            TransportErrorCode::Rejected,      TransportErrorCode::BadInput,      TransportErrorCode::None};
        // Makes three works times twelve codes, which is 36 rows. Send rows expect the sending
        // server and the other two works expect the receiving one.
        for (Work work : {Work::Receive, Work::Send, Work::Check})
            for (TransportErrorCode code : codes)
                QTest::addRow("%s %s", workName(work),
                              qPrintable(code == TransportErrorCode::None ? QStringLiteral("failure here")
                                                                          : marrow::net::errorCodeName(code)))
                    << work << int(code) << (work == Work::Send ? "smtp.example.cn:465" : "imap.example.cn:993");
        // A code the row calls unknown must still come out translated and must still name the
        // account and the server.
        QTest::newRow("receive, unknown code") << Work::Receive << 999 << "imap.example.cn:993";
        // An empty server is given to the account as an empty host. The text must still name the
        // address, and the check at the end of the test keeps it from showing empty quotes.
        QTest::newRow("receive, no server set") << Work::Receive << int(TransportErrorCode::UnknownHost) << "";
        QTest::newRow("send, no server set") << Work::Send << int(TransportErrorCode::UnknownHost) << "";
        // Stopped is the one code checked only for the Check work.
        QTest::newRow("check stopped") << Work::Check << int(TransportErrorCode::Stopped) << "imap.example.cn:993";
        QTest::newRow("check, no server set") << Work::Check << int(TransportErrorCode::BadInput) << "";
    }
    void chineseNamesAccountAndServer()
    {
        QFETCH(Work, work);
        QFETCH(int, code);
        QFETCH(QString, server);
        // Takes the part before the first colon. "imap.example.cn:993" gives "imap.example.cn",
        // and "" stays "".
        const QString host = server.section(QLatin1Char(':'), 0, 0);
        // Only the server this work uses gets the row's host, which may be empty. The other server
        // keeps a fixed name, so a Send row with no server set still has a receiving server.
        const MailAccount a = account(work != Work::Send ? host : QStringLiteral("imap.example.cn"),
                                      work == Work::Send ? host : QStringLiteral("smtp.example.cn"));
        // The translator is removed first so the baseline is English whatever the application held
        // before.
        QCoreApplication::removeTranslator(&chinese);
        const QString english = shown(work, a, code);
        QVERIFY(QCoreApplication::installTranslator(&chinese));
        const QString text = shown(work, a, code);
        QCoreApplication::removeTranslator(&chinese);
        // A text that differs from the baseline shows the translation was actually looked up.
        // hasChinese then also asks for ideographs, so a changed but still Latin text fails.
        QVERIFY2(text != english, qPrintable(text));
        QVERIFY2(hasChinese(text), qPrintable(text));
        QVERIFY2(text.contains(a.address), qPrintable(text));
        if (!server.isEmpty())
            QVERIFY2(text.contains(server), qPrintable(text));
        // An empty server name is never shown as if it were one.
        QVERIFY2(!text.contains(QStringLiteral("\"\"")) && !text.contains(QStringLiteral("“”")), qPrintable(text));
        // A placeholder left in the text means a translated string did not get all its arguments.
        QVERIFY2(!text.contains(QStringLiteral("%1")) && !text.contains(QStringLiteral("%2")), qPrintable(text));
    }

    // The check of a new or changed account against a server that does not answer: the reason the dialogs
    // show is the engine's, in Chinese, naming the account and the server; no library or system text.
    void checkOfAccountNamesAccountAndServer_data()
    {
        QTest::addColumn<bool>("sendingDown");
        QTest::newRow("receiving server down") << false;
        QTest::newRow("no sending server") << true;
    }
    void checkOfAccountNamesAccountAndServer()
    {
        QFETCH(bool, sendingDown);
        const int port = closedPort();
        QVERIFY(port > 0);
        // Both servers are the loopback address, except that the sending one is left empty in the
        // sendingDown row.
        MailAccount a = account(QStringLiteral("127.0.0.1"), sendingDown ? QString() : QStringLiteral("127.0.0.1"));
        a.recvPort = a.sendPort = port;
        // SSL is off, so the attempt is a plain TCP connect that the closed port refuses.
        a.recvSSL = a.sendSSL = false;
        a.password = QStringLiteral("secret");
        QVERIFY(QCoreApplication::installTranslator(&chinese));
        int code = 0;
        QString server;
        // Besides the returned text, the code and the server the failure names come back through
        // the two out-pointers.
        const QString text = NetTransport::checkAccount(a, QString(), QString(), &code, &server);
        QCoreApplication::removeTranslator(&chinese);
        QVERIFY2(hasChinese(text), qPrintable(text));
        QVERIFY2(text.contains(a.address), qPrintable(text));
        // With no sending server the reported server is empty and the code is BadInput. The
        // missing server is what gets reported, even though the receiving port would refuse as
        // well.
        QCOMPARE(server, sendingDown ? QString() : QStringLiteral("127.0.0.1:%1").arg(port));
        if (!sendingDown)
            QVERIFY2(text.contains(server), qPrintable(text));
        QCOMPARE(code, int(sendingDown ? TransportErrorCode::BadInput : TransportErrorCode::ConnectionRefused));
        // These are pieces of English labels or system error texts, matched case-insensitively.
        // None of them may leak into the engine's own reason.
        for (const char* foreign : {"Receiving server", "Sending server", "connect", "ECONNREFUSED", "refused"})
            QVERIFY2(!text.contains(QLatin1String(foreign), Qt::CaseInsensitive), qPrintable(text));
    }

    // The engine's other texts a person sees: the work list's names, the failure details it shows, the
    // warnings of a read receipt or a move that failed, and the answers to adding or changing an account.
    void engineTextsInChinese_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("named");   // what the text must name ("" for nothing)
        const QStringList names{"receiving mail", "collecting older mail", "sending a read receipt",
                                "sending to each", "archiving", "archive failure", "running rules",
                                "rules acted", "importing", "importing into the archive", "rebuilding index",
                                "no mail failed", "read receipt not sent", "move into no folder",
                                "move to another account", "move not stored", "account not stored",
                                "account exists", "not a mail address", "engine not running"};
        // Runs parallel to names with the same 20 entries. The text at index i must contain
        // named[i].
        const QStringList named{"", "Team", "Report", "Report", "", "Team", "Team", "", "", "", "", "", "Report",
                                "", "", "", "li.lei@example.cn", "li.lei@example.cn", "li.lei", ""};
        for (int i = 0; i < names.size(); ++i)
            QTest::addRow("%s", qPrintable(names[i])) << i << named[i];
    }
    void engineTextsInChinese()
    {
        QFETCH(int, which);
        QFETCH(QString, named);
        using namespace EngineTexts;
        const QString folder = QStringLiteral("Team");
        const QString subject = QStringLiteral("Report");
        const QString address = QStringLiteral("li.lei@example.cn");
        // The texts are held as lambdas so that each one can be produced twice, once in English
        // and once with the translator installed. [&] captures the values that named expects to
        // see.
        const std::function<QString()> texts[] = {
            [] { return receivingMail(); },
            [&] { return collectingOlderMail(folder); },
            [&] { return sendingReadReceipt(subject); },
            [&] { return sendingToEach(subject); },
            [] { return archivingBefore(QDate(2026, 1, 31)); },
            [&] { return archiveFailedPart(3, folder); },
            [&] { return runningFilterRules(folder); },
            [] { return filterRulesActed(2, 7); },
            [] { return importingMail(false); },
            [] { return importingMail(true); },
            [] { return rebuildingSearchIndex(); },
            [] { return noMailFailed(); },
            [&] { return readReceiptNotSent(subject); },
            [] { return moveRefused(MoveRefusal::NotAFolder); },
            [] { return moveRefused(MoveRefusal::OtherAccount); },
            [] { return moveRefused(MoveRefusal::NotStored); },
            [&] { return accountNotStored(address); },
            [&] { return accountExists(address); },
            [] { return notAMailAddress(QStringLiteral("li.lei")); },
            [] { return engineNotRunning(); },
        };
        // Catches a row added to names without a matching lambda.
        QVERIFY(which >= 0 && which < int(std::size(texts)));
        const QString english = texts[which]();
        QVERIFY(QCoreApplication::installTranslator(&chinese));
        const QString text = texts[which]();
        QCoreApplication::removeTranslator(&chinese);
        QVERIFY2(text != english, qPrintable(text));
        QVERIFY2(hasChinese(text), qPrintable(text));
        if (!named.isEmpty())
            QVERIFY2(text.contains(named), qPrintable(text));
        // Catches a numbered placeholder or a %n plural marker left unreplaced.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("%\\d|%n"))), qPrintable(text));
        // Only the names put in stay in Latin letters.
        QString rest = text;
        rest.remove(named);
        // A run of two or more Latin letters means English words are left over. Single letters
        // pass.
        QVERIFY2(!rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(text));
    }
};

// Runs the tests under a QCoreApplication without a GUI. installTranslator acts on that
// application.
QTEST_GUILESS_MAIN(TestTransportMessages)
#include "tst_transportmessages.moc"
