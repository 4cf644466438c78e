// Mail bodies from a real engine store in the safe page: inline parts show, local files and other
// mails' parts do not, and any charset decodes.
#include "../shared/EngineTestEnv.h"
#include "MailBody.h"
#include "SafeMailPage.h"
#include "marrow/AccountMgr.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

namespace {

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char c : data) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 v, int bytes = 4)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(v >> (8 * (bytes - 1 - i)));
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG whose header says width x height, with 1 MiB of deflated zero rows as its image data.
QByteArray claimedPng(quint32 width, quint32 height)
{
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray zeros = qCompress(QByteArray(1024 * 1024, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zeros) + pngChunk("IEND", QByteArray());
}

// A GIF whose logical screen and only frame are width x height.
QByteArray claimedGif(quint32 width, quint32 height)
{
    auto le16 = [](quint32 v) { return QByteArray(1, char(v)) + char(v >> 8); };
    return QByteArray("GIF89a") + le16(width) + le16(height) + QByteArray("\x00\x00\x00", 3) + QByteArray(",\0\0\0\0", 5)
        + le16(width) + le16(height) + QByteArray("\x00\x02\x02\x44\x01\x00;", 7);
}

// A baseline JPEG whose frame header says width x height.
QByteArray claimedJpeg(quint32 width, quint32 height)
{
    return QByteArray("\xFF\xD8\xFF\xDB\x00\x43\x00", 7) + QByteArray(64, '\x01') + QByteArray("\xFF\xC0\x00\x11\x08", 5)
        + bigEndian(height, 2) + bigEndian(width, 2) + QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
}

QByteArray encodedPng(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A mail showing one picture, a part of its own.
QByteArray mailWithPicture(const QByteArray& picture, const QByteArray& type)
{
    QByteArray m = "From: a@example.com\r\nTo: me@example.com\r\nSubject: one picture\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
                   "--B\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                   "<html><body><p id=\"text\">A picture:</p><img id=\"picture\" src=\"cid:picture@example.com\"></body></html>\r\n"
                   "--B\r\nContent-Type: " + type + "\r\nContent-ID: <picture@example.com>\r\n"
                   "Content-Disposition: inline; filename=\"picture\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray encoded = picture.toBase64();
    for (int i = 0; i < encoded.size(); i += 76)
        m += encoded.mid(i, 76) + "\r\n";
    return m + "--B--\r\n";
}

} // namespace

class tst_Body : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void inlinePartsShowAndNothingElse();
    void charsets_data();
    void charsets();
    void decodeChoosesUtf8First();
    void picturesPastThePixelBound_data();
    void picturesPastThePixelBound();

private:
    int store(const QString& fixture, const QByteArray& local = QByteArray(), const QByteArray& other = QByteArray());
    int storeRaw(const QByteArray& raw);
    void show(QWebView& view, int mailId);

    std::unique_ptr<EngineTest::Env> m_env;
    int m_inbox = -1;
};

int tst_Body::storeRaw(const QByteArray& raw)
{
    QString error;
    return MarrowCore::get()->storeMessage(m_inbox, raw, 0, &error);
}

int tst_Body::store(const QString& fixture, const QByteArray& local, const QByteArray& other)
{
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + fixture);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QByteArray raw = f.readAll();
    raw.replace("@LOCAL@", local);
    raw.replace("@OTHER@", other);
    QString error;
    return MarrowCore::get()->storeMessage(m_inbox, raw, 0, &error);
}

void tst_Body::show(QWebView& view, int mailId)
{
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    QString html;
    QCOMPARE(MailBody::html(mailId, html), 0);
    MailBody::admitInlineParts(page, mailId);
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(html);
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    QTest::qWait(100);
}

void tst_Body::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int id = EngineTest::Env::addAccount(account);
    QVERIFY(id > 0);
    m_inbox = AccountMgr::Instance()->mailFolder(id);
}

void tst_Body::cleanupTestCase()
{
    m_env.reset();
}

void tst_Body::inlinePartsShowAndNothingElse()
{
    const QSize logo(7, 5);
    // A private picture outside the store.
    const QString secret = m_env->path() + QStringLiteral("/private.png");

    // Mail A: its own logo shows.
    const int a = store(QStringLiteral("inline-cid.eml"), "/nonexistent.png", "/nonexistent.png");
    QVERIFY(a > 0);
    QWebView viewA;
    show(viewA, a);
    QWebFrame* frameA = viewA.page()->mainFrame();
    QCOMPARE(frameA->findFirstElement(QStringLiteral("#logo")).geometry().size(), logo);

    // The logo of A as a file, and a private picture: mail B may show neither.
    // Each part is kept in a folder of its own (named by its place in the message).
    QStringList files;
    QDirIterator it(MailBody::inlinePartFolder(a), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    QCOMPARE(files.size(), 1);
    QVERIFY(QFile::copy(files.first(), secret));
    const int b = store(QStringLiteral("inline-cid.eml"), secret.toUtf8(), files.first().toUtf8());
    QVERIFY(b > 0);
    QWebView viewB;
    show(viewB, b);
    QWebFrame* frameB = viewB.page()->mainFrame();
    QCOMPARE(frameB->findFirstElement(QStringLiteral("#logo")).geometry().size(), logo);
    QVERIFY(frameB->findFirstElement(QStringLiteral("#local")).geometry().size() != logo);
    QVERIFY(frameB->findFirstElement(QStringLiteral("#other")).geometry().size() != logo);
}

void tst_Body::charsets_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK body") << "gbk-body.eml" << QString::fromUtf8("中文邮件正文");
    QTest::newRow("unknown charset") << "unknown-charset.eml" << QString::fromUtf8("café");
}

void tst_Body::charsets()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    const int id = store(fixture);
    QVERIFY(id > 0);
    QWebView view;
    show(view, id);
    QCOMPARE(view.page()->mainFrame()->findFirstElement(QStringLiteral("#text")).toPlainText(), text);
}

void tst_Body::decodeChoosesUtf8First()
{
    const QString zh = QString::fromUtf8("中文");
    QCOMPARE(MailBody::decode(zh.toUtf8(), QStringLiteral("gbk")), zh);
    QCOMPARE(MailBody::decode(QTextCodec::codecForName("GBK")->fromUnicode(zh), QStringLiteral("gbk")), zh);
    QCOMPARE(MailBody::decode(QByteArray("caf\xe9"), QStringLiteral("nonsense")), QString::fromUtf8("café"));
    QString html;
    QVERIFY(MailBody::html(987654, html) != 0);   // no such mail: not available, nothing shown
    QVERIFY(html.isEmpty());
}


// A picture whose header claims more pixels than the view may decode is not shown (the view would hold
// the window's thread for minutes and take gigabytes painting it); the mail's text shows and the window
// paints it at once. A picture of an ordinary size shows at its size.
void tst_Body::picturesPastThePixelBound_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QSize>("claimed");   // the size its header claims
    QTest::addColumn<bool>("shown");
    QTest::newRow("PNG 16384 x 16384") << claimedPng(16384, 16384) << QByteArray("image/png") << QSize(16384, 16384) << false;
    QTest::newRow("GIF 65535 x 65535") << claimedGif(65535, 65535) << QByteArray("image/gif") << QSize(65535, 65535) << false;
    QTest::newRow("JPEG 60000 x 60000 typed as a PNG") << claimedJpeg(60000, 60000) << QByteArray("image/png")
                                                       << QSize(60000, 60000) << false;
    QTest::newRow("PNG 640 x 480") << encodedPng(QSize(640, 480)) << QByteArray("image/png") << QSize(640, 480) << true;
}

void tst_Body::picturesPastThePixelBound()
{
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, type);
    QFETCH(QSize, claimed);
    QFETCH(bool, shown);
    const int id = storeRaw(mailWithPicture(picture, type));
    QVERIFY(id > 0);
    QWebView view;
    view.resize(800, 600);
    view.show();
    show(view, id);
    // The window paints the whole page, the picture's place included.
    view.page()->setViewportSize(view.page()->mainFrame()->contentsSize());
    QVERIFY(!view.grab().isNull());
    QWebFrame* frame = view.page()->mainFrame();
    QCOMPARE(frame->findFirstElement(QStringLiteral("#text")).toPlainText(), QStringLiteral("A picture:"));
    const QSize laidOut = frame->findFirstElement(QStringLiteral("#picture")).geometry().size();
    if (shown)
        QCOMPARE(laidOut, claimed);
    else
        QVERIFY2(laidOut.width() < claimed.width() && laidOut.height() < claimed.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(laidOut.width()).arg(laidOut.height())));
}

QTEST_MAIN(tst_Body)
#include "tst_body.moc"
