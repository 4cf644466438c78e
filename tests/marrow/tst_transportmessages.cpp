// Every failure of a background receive or send that the engine shows reads in the person's language and
// names the account and the server: walked here in Chinese over every kind of failure, with the
// translation loaded as the program loads it.
#include "marrow/TransportMessages.h"
#include "net/TransportError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

using marrow::net::TransportErrorCode;
using TransportMessages::Work;

Q_DECLARE_METATYPE(Work)

class TestTransportMessages : public QObject {
    Q_OBJECT
    QTranslator chinese;

    static QString shown(Work work, const MailAccount& account, int code) { return TransportMessages::failure(work, account, code); }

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
    void initTestCase() { QVERIFY(chinese.load(QStringLiteral(":/rs/zh_CN.qm"))); }

    void chineseNamesAccountAndServer_data()
    {
        QTest::addColumn<Work>("work");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("server");
        const QList<TransportErrorCode> codes{
            TransportErrorCode::WrongPassword, TransportErrorCode::UnknownHost,   TransportErrorCode::ConnectionRefused,
            TransportErrorCode::TlsFailure,    TransportErrorCode::UntrustedCertificate, TransportErrorCode::Timeout,
            TransportErrorCode::ProtocolError, TransportErrorCode::ConnectionLost, TransportErrorCode::NotFound,
            TransportErrorCode::Rejected,      TransportErrorCode::BadInput,      TransportErrorCode::None};
        for (Work work : {Work::Receive, Work::Send})
            for (TransportErrorCode code : codes)
                QTest::addRow("%s %s", work == Work::Receive ? "receive" : "send",
                              qPrintable(code == TransportErrorCode::None ? QStringLiteral("failure here")
                                                                          : marrow::net::errorCodeName(code)))
                    << work << int(code) << (work == Work::Receive ? "imap.example.cn:993" : "smtp.example.cn:465");
        QTest::newRow("receive, unknown code") << Work::Receive << 999 << "imap.example.cn:993";
        QTest::newRow("receive, no server set") << Work::Receive << int(TransportErrorCode::UnknownHost) << "";
        QTest::newRow("send, no server set") << Work::Send << int(TransportErrorCode::UnknownHost) << "";
    }
    void chineseNamesAccountAndServer()
    {
        QFETCH(Work, work);
        QFETCH(int, code);
        QFETCH(QString, server);
        const QString host = server.section(QLatin1Char(':'), 0, 0);
        const MailAccount a = account(work == Work::Receive ? host : QStringLiteral("imap.example.cn"),
                                      work == Work::Send ? host : QStringLiteral("smtp.example.cn"));
        QCoreApplication::removeTranslator(&chinese);
        const QString english = shown(work, a, code);
        QVERIFY(QCoreApplication::installTranslator(&chinese));
        const QString text = shown(work, a, code);
        QCoreApplication::removeTranslator(&chinese);
        QVERIFY2(text != english, qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(text));
        QVERIFY2(text.contains(a.address), qPrintable(text));
        if (!server.isEmpty())
            QVERIFY2(text.contains(server), qPrintable(text));
        // An empty server name is never shown as if it were one.
        QVERIFY2(!text.contains(QStringLiteral("\"\"")) && !text.contains(QStringLiteral("“”")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("%1")) && !text.contains(QStringLiteral("%2")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestTransportMessages)
#include "tst_transportmessages.moc"
