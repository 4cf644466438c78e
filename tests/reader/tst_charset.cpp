// Decoding mail text under any charset name: known names, aliases, and unknown names never crash.
#include "MailCharset.h"

#include <QTest>
#include <QTextCodec>

// Data-driven: QtTest calls decoding once per row added in decoding_data, and neverNull once per
// row of neverNull_data, fetching the columns by name.
class tst_Charset : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data();
    void decoding();
    void neverNull_data();
    void neverNull();
};

void tst_Charset::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    const QString cafe = QString::fromUtf8("café");
    QTest::newRow("utf-8") << cafe.toUtf8() << "utf-8" << cafe;
    QTest::newRow("quoted, upper case") << cafe.toUtf8() << "\"UTF-8\"" << cafe;
    QTest::newRow("utf8 without dash") << cafe.toUtf8() << "utf8" << cafe;
    QTest::newRow("latin-1") << QByteArray("caf\xe9") << "iso-8859-1" << cafe;
    QTest::newRow("windows-1252 quotes") << QByteArray("\x93hi\x94") << "windows-1252"
                                         << QString::fromUtf8("\xe2\x80\x9chi\xe2\x80\x9d");
    const QString zh = QString::fromUtf8("中文邮件");
    // The bytes come from the GBK codec but carry the gb2312 label; decoding under that label must
    // still give back the whole text.
    QTest::newRow("gb2312 label on GBK text") << QTextCodec::codecForName("GBK")->fromUnicode(zh) << "gb2312" << zh;
    QTest::newRow("cp936") << QTextCodec::codecForName("GBK")->fromUnicode(zh) << "cp936" << zh;
    QTest::newRow("unknown name, UTF-8 bytes") << cafe.toUtf8() << "x-no-such-charset" << cafe;
    // Same name as the row above but single-byte input, with the same expected text, so the
    // fallback for an unknown name has to go by the bytes themselves.
    QTest::newRow("unknown name, 8-bit bytes") << QByteArray("caf\xe9") << "x-no-such-charset" << cafe;
    QTest::newRow("empty name") << cafe.toUtf8() << "" << cafe;
    QTest::newRow("hostile name") << QByteArray("plain") << "../../etc/passwd\"; DROP" << QStringLiteral("plain");
    // No bytes give an empty string under any name; QString treats null and empty as equal in this
    // comparison.
    QTest::newRow("empty body") << QByteArray() << "nonsense" << QString();
}

void tst_Charset::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, charset);
    QFETCH(QString, text);
    // decode gets the raw bytes and the charset name exactly as written, quotes and case included.
    QCOMPARE(MailCharset::decode(bytes, charset), text);
}

void tst_Charset::neverNull_data()
{
    QTest::addColumn<QString>("charset");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("unknown") << "unknown-8bit";
    QTest::newRow("garbage") << QString::fromUtf8("\xe2\x98\x83;;;");
    QTest::newRow("very long") << QString(5000, QLatin1Char('x'));
}

void tst_Charset::neverNull()
{
    QFETCH(QString, charset);
    QVERIFY(MailCharset::codecFor(charset) != nullptr);
    // The second call also hands codecFor two sample bytes; neither form may return null.
    QVERIFY(MailCharset::codecFor(charset, QByteArray("\xff\xfe")) != nullptr);
}

QTEST_GUILESS_MAIN(tst_Charset)
#include "tst_charset.moc"
