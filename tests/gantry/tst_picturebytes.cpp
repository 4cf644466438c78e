// Received pictures before a web view reads them: a PNG's large descriptive chunks are left out (the
// view's reader would hold the window's thread for minutes over them), a picture whose needed chunks are
// that large is refused, and everything else goes through as it came. The reply of the mail views hands
// over what is left.
#include "gantry/MailContentNetwork.h"
#include "gantry/MailPartReply.h"
#include "gantry/PictureBytes.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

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

QByteArray bigEndian(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (24 - 8 * i));
    return out;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A real PNG of the given size (noise, so its image data does not shrink), as an encoder writes it.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The PNG with chunks put after its header chunk (signature 8 bytes, IHDR 25).
QByteArray withChunks(const QByteArray& picture, const QByteArray& extra)
{
    return picture.left(33) + extra + picture.mid(33);
}

QByteArray littleEndian(quint32 v, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(v >> (8 * i));
    return out;
}

// A PNG whose header says width x height, with one small image data chunk (not enough for every row).
QByteArray claimedPng(quint32 width, quint32 height)
{
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray zeros = qCompress(QByteArray(64 * 1024, '\0')).mid(4);   // a zlib stream of zero rows
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zeros) + chunk("IEND", QByteArray());
}

// A GIF with its logical screen and one frame at (left, top) of the given size.
QByteArray claimedGif(int screenWidth, int screenHeight, int left, int top, int width, int height)
{
    return QByteArray("GIF89a") + littleEndian(quint32(screenWidth), 2) + littleEndian(quint32(screenHeight), 2)
        + QByteArray("\x00\x00\x00", 3)                                       // no colour table
        + QByteArray("\x21\xf9\x04\x00\x00\x00\x00\x00", 8)                  // a graphic control extension
        + QByteArray(",") + littleEndian(quint32(left), 2) + littleEndian(quint32(top), 2)
        + littleEndian(quint32(width), 2) + littleEndian(quint32(height), 2) + QByteArray("\x00", 1)
        + QByteArray("\x02\x02\x44\x01\x00", 5) + QByteArray(";");
}

// A JPEG whose frame header (SOF0, or SOF2 for a progressive one) says width x height, after an APP0
// segment and a table.
QByteArray claimedJpeg(int width, int height, uchar frameMarker)
{
    return QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20)
        + QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01')
        + QByteArray("\xFF", 1) + char(frameMarker) + QByteArray("\x00\x11\x08", 3) + bigEndian(quint32(height)).mid(2)
        + bigEndian(quint32(width)).mid(2) + QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10)
        + QByteArray("\xFF\xD9", 2);
}

QByteArray claimedBmp(qint32 width, qint32 height)
{
    return QByteArray("BM") + littleEndian(70, 4) + littleEndian(0, 4) + littleEndian(54, 4) + littleEndian(40, 4)
        + littleEndian(quint32(width), 4) + littleEndian(quint32(height), 4) + littleEndian(1, 2) + littleEndian(24, 2)
        + QByteArray(24, '\0') + QByteArray(16, '\0');
}

// A WebP of one kind: "VP8X" (extended), "VP8L" (lossless) or "VP8 " (lossy).
QByteArray claimedWebp(const QByteArray& kind, int width, int height)
{
    QByteArray data;
    if (kind == "VP8X")
        data = QByteArray(4, '\0') + littleEndian(quint32(width - 1), 3) + littleEndian(quint32(height - 1), 3);
    else if (kind == "VP8L")
        data = QByteArray("\x2f", 1) + littleEndian(quint32(width - 1) | (quint32(height - 1) << 14), 4) + QByteArray(5, '\0');
    else
        data = QByteArray("\x10\x02\x00\x9d\x01\x2a", 6) + littleEndian(quint32(width), 2) + littleEndian(quint32(height), 2)
            + QByteArray(10, '\0');
    const QByteArray body = "WEBP" + kind + littleEndian(quint32(data.size()), 4) + data;
    return "RIFF" + littleEndian(quint32(body.size()), 4) + body;
}

// An icon with one entry holding `inner` (a PNG or a bitmap without its file header).
QByteArray claimedIcon(const QByteArray& inner)
{
    return QByteArray("\x00\x00\x01\x00\x01\x00", 6) + QByteArray("\x20\x20\x00\x00\x01\x00\x20\x00", 8)
        + littleEndian(quint32(inner.size()), 4) + littleEndian(22, 4) + inner;
}

QByteArray encoded(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QSize shownSize(const QByteArray& bytes)
{
    return QImage::fromData(bytes).size();
}

} // namespace

class TestPictureBytes : public QObject {
    Q_OBJECT
private slots:
    void largeChunksAreBounded_data();
    void largeChunksAreBounded();
    void replyHandsOverTheBoundedPicture();
    void replyRefusesAPictureItCannotRead();
    void picturesPastThePixelBound_data();
    void picturesPastThePixelBound();
    void dataUrlsAreBoundedAsParts_data();
    void dataUrlsAreBoundedAsParts();
    void dataPicturesOfTheHtmlGoToTheNetwork_data();
    void dataPicturesOfTheHtmlGoToTheNetwork();
    void theBoundComesOffAsItWasPut_data();
    void theBoundComesOffAsItWasPut();
    void aPastedPictureGoesToTheNetwork_data();
    void aPastedPictureGoesToTheNetwork();
};

void TestPictureBytes::largeChunksAreBounded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<qint64>("leftOut");   // bytes left out when trimmed
    QTest::addColumn<QSize>("shown");      // what the picture shows afterwards (0 x 0: nothing)
    const QByteArray small = png(4, 3);
    const int unchanged = int(PictureBytes::Verdict::Unchanged);
    const int trimmed = int(PictureBytes::Verdict::Trimmed);
    const int refused = int(PictureBytes::Verdict::Refused);
    const qint64 mib = 1024 * 1024;
    QTest::newRow("plain picture") << small << unchanged << qint64(0) << QSize(4, 3);
    QTest::newRow("small text chunk") << withChunks(small, chunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(1000, 'a')))
                                      << unchanged << qint64(0) << QSize(4, 3);
    QTest::newRow("chunk at the bound") << withChunks(small, chunk("prVt", QByteArray(PictureBytes::kMaxChunkBytes, 'a')))
                                        << unchanged << qint64(0) << QSize(4, 3);
    QTest::newRow("32 MiB private chunk") << withChunks(small, chunk("prVt", QByteArray(32 * mib, '\0')))
                                          << trimmed << 32 * mib + 12 << QSize(4, 3);
    QTest::newRow("32 MiB text chunk") << withChunks(small, chunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(32 * mib, 'a')))
                                       << trimmed << 32 * mib + 8 + 12 << QSize(4, 3);
    QTest::newRow("two large chunks among small ones")
        << withChunks(small, chunk("tEXt", QByteArray("a\0b", 3)) + chunk("zTXt", QByteArray(mib, 'z')) + chunk("tIME", QByteArray(7, '\1'))
                                 + chunk("iTXt", QByteArray(2 * mib, 'i')))
        << trimmed << 3 * mib + 24 << QSize(4, 3);
    QTest::newRow("large chunk claiming more than there is")
        << small.left(small.size() - 12) + bigEndian(0x7fffffffu) + "prVt" + QByteArray(mib, 'x') << trimmed
        << mib + 8 << QSize(0, 0);
    QTest::newRow("many chunks within the bound")
        << withChunks(small, [] {
               QByteArray many;
               for (int i = 0; i < 64; ++i)
                   many += chunk("prVt", QByteArray(PictureBytes::kMaxChunkBytes, char(i)));
               return many;
           }()) << unchanged << qint64(0) << QSize(4, 3);
    QTest::newRow("large image data") << png(400, 300) << unchanged << qint64(0) << QSize(400, 300);
    QTest::newRow("large palette") << withChunks(small, chunk("PLTE", QByteArray(mib, '\0'))) << refused << qint64(0)
                                   << QSize(0, 0);
    QTest::newRow("large unknown needed chunk") << withChunks(small, chunk("ABCD", QByteArray(mib, '\0'))) << refused
                                                << qint64(0) << QSize(0, 0);
    QTest::newRow("not a png") << QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(2 * mib, 'x') << unchanged << qint64(0)
                               << QSize(0, 0);
    QTest::newRow("only the signature") << small.left(8) << unchanged << qint64(0) << QSize(0, 0);
}

void TestPictureBytes::largeChunksAreBounded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, verdict);
    QFETCH(qint64, leftOut);
    QFETCH(QSize, shown);
    const PictureBytes::Bounded b = PictureBytes::bounded(bytes);
    QCOMPARE(int(b.verdict), verdict);
    if (b.verdict == PictureBytes::Verdict::Refused) {
        QVERIFY(b.bytes.isEmpty());
        return;
    }
    QCOMPARE(qint64(b.bytes.size()), qint64(bytes.size()) - leftOut);
    if (b.verdict == PictureBytes::Verdict::Unchanged)
        QCOMPARE(b.bytes, bytes);
    QCOMPARE(shownSize(b.bytes), shown);
}

void TestPictureBytes::replyHandsOverTheBoundedPicture()
{
    const QByteArray small = png(4, 3);
    const QByteArray hostile = withChunks(small, chunk("prVt", QByteArray(32 * 1024 * 1024, '\0')));
    const QNetworkRequest request(QUrl(QStringLiteral("cid:picture@example.com")));
    // Its type says nothing of what it is: the bytes decide.
    MailPartReply reply(request, QNetworkAccessManager::GetOperation, hostile, QStringLiteral("text/plain"));
    QSignalSpy finished(&reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply.error(), QNetworkReply::NoError);
    QCOMPARE(reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(small.size()));
    const QByteArray handed = reply.readAll();
    QCOMPARE(handed, small);
    QCOMPARE(shownSize(handed), QSize(4, 3));
}

void TestPictureBytes::replyRefusesAPictureItCannotRead()
{
    const QByteArray hostile = withChunks(png(4, 3), chunk("PLTE", QByteArray(1024 * 1024, '\0')));
    const QNetworkRequest request(QUrl(QStringLiteral("cid:picture@example.com")));
    MailPartReply reply(request, QNetworkAccessManager::GetOperation, hostile, QStringLiteral("image/png"));
    QSignalSpy finished(&reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply.error(), QNetworkReply::ContentAccessDenied);
    QVERIFY(reply.readAll().isEmpty());
}

// The size a picture's header claims, for every kind the view reads, and a picture past the bound refused
// whatever few bytes carry it.
void TestPictureBytes::picturesPastThePixelBound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("claimed");   // invalid: not a picture
    QTest::addColumn<bool>("refused");
    const int bound = int(PictureBytes::kMaxPicturePixels / 5000);   // a picture 5000 high at the bound
    QTest::newRow("PNG 16384 x 16384") << claimedPng(16384, 16384) << QSize(16384, 16384) << true;
    QTest::newRow("PNG at the bound") << claimedPng(quint32(bound), 5000) << QSize(bound, 5000) << false;
    QTest::newRow("PNG a row past the bound") << claimedPng(quint32(bound), 5001) << QSize(bound, 5001) << true;
    QTest::newRow("PNG wider than a size holds") << claimedPng(0xffffffffu, 2) << QSize(INT_MAX, 2) << true;
    QTest::newRow("PNG encoded") << png(40, 30) << QSize(40, 30) << false;
    QTest::newRow("JPEG 60000 x 60000") << claimedJpeg(60000, 60000, 0xC0) << QSize(60000, 60000) << true;
    QTest::newRow("JPEG progressive 65535 x 65535") << claimedJpeg(65535, 65535, 0xC2) << QSize(65535, 65535) << true;
    QTest::newRow("JPEG encoded") << encoded(QSize(48, 32), "JPG") << QSize(48, 32) << false;
    QTest::newRow("GIF screen 65535 x 65535") << claimedGif(65535, 65535, 0, 0, 1, 1) << QSize(65535, 65535) << true;
    QTest::newRow("GIF frame past a small screen") << claimedGif(10, 10, 100, 200, 20000, 20000) << QSize(20100, 20200)
                                                   << true;
    QTest::newRow("GIF small") << claimedGif(3, 2, 0, 0, 3, 2) << QSize(3, 2) << false;
    QTest::newRow("BMP 100000 x -100000 (top down)") << claimedBmp(100000, -100000) << QSize(100000, 100000) << true;
    QTest::newRow("BMP encoded") << encoded(QSize(6, 5), "BMP") << QSize(6, 5) << false;
    QTest::newRow("WebP extended 16384 x 16384") << claimedWebp("VP8X", 16384, 16384) << QSize(16384, 16384) << true;
    QTest::newRow("WebP lossless 16384 x 16384") << claimedWebp("VP8L", 16384, 16384) << QSize(16384, 16384) << true;
    QTest::newRow("WebP lossy 100 x 50") << claimedWebp("VP8 ", 100, 50) << QSize(100, 50) << false;
    QTest::newRow("icon holding a PNG of 30000 x 30000") << claimedIcon(claimedPng(30000, 30000)) << QSize(30000, 30000)
                                                         << true;
    QTest::newRow("icon holding a small PNG") << claimedIcon(png(16, 16)) << QSize(32, 32) << false;
    QTest::newRow("PPM 20000 x 20000") << QByteArray("P6\n20000 20000\n255\n") + QByteArray(30, '\0')
                                       << QSize(20000, 20000) << true;
    QTest::newRow("text") << QByteArray("p { color: red }") << QSize() << false;
}

void TestPictureBytes::picturesPastThePixelBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, claimed);
    QFETCH(bool, refused);
    QCOMPARE(PictureBytes::claimedSize(bytes), claimed);
    const PictureBytes::Bounded b = PictureBytes::bounded(bytes);
    QCOMPARE(b.verdict == PictureBytes::Verdict::TooManyPixels, refused);
    QCOMPARE(b.bytes.isEmpty(), refused);
    // The reply the views read fails for it, whatever type it was given.
    const QNetworkRequest request(QUrl(QStringLiteral("cid:picture@example.com")));
    MailPartReply reply(request, QNetworkAccessManager::GetOperation, bytes, QStringLiteral("text/plain"));
    QSignalSpy finished(&reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply.error(), refused ? QNetworkReply::ContentAccessDenied : QNetworkReply::NoError);
}

// A picture in a data: URL of the mail's HTML is decoded by the mail views' network and bounded as a part
// of the mail is, however it is written; what else a data: URL may carry is handed over as it was.
void TestPictureBytes::dataUrlsAreBoundedAsParts_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("handed");   // what the view gets; empty: refused
    const QByteArray huge = claimedPng(16384, 16384);
    const QByteArray small = png(40, 30);
    auto folded = [](const QByteArray& bytes) {
        // Folded as a mailer folds base64, the folds percent-encoded as the view leaves them in an address.
        QByteArray out;
        const QByteArray b64 = bytes.toBase64();
        for (int i = 0; i < b64.size(); i += 76)
            out += b64.mid(i, 76) + "%0D%0A%20%09";
        return out;
    };
    QTest::newRow("PNG 16384 x 16384, base64") << "data:image/png;base64," + huge.toBase64() << QByteArray();
    QTest::newRow("PNG 40 x 30, base64") << "data:image/png;base64," + small.toBase64() << small;
    QTest::newRow("PNG 16384 x 16384, folded base64") << "data:image/png;base64," + folded(huge) << QByteArray();
    QTest::newRow("PNG 40 x 30, folded base64") << "data:image/png;base64," + folded(small) << small;
    QTest::newRow("PNG 16384 x 16384, percent-encoded") << "data:image/png," + huge.toPercentEncoding() << QByteArray();
    QTest::newRow("PNG 40 x 30, percent-encoded") << "data:image/png," + small.toPercentEncoding() << small;
    QTest::newRow("PNG 16384 x 16384, upper case BASE64 after a parameter")
        << "data:image/png;name=a.png;BASE64," + huge.toBase64() << QByteArray();
    QTest::newRow("PNG 16384 x 16384 typed as a font") << "data:font/woff;base64," + huge.toBase64() << QByteArray();
    QTest::newRow("JPEG 60000 x 60000 typed as a GIF")
        << "data:image/gif;base64," + claimedJpeg(60000, 60000, 0xC0).toBase64() << QByteArray();
    QTest::newRow("style sheet") << QByteArray("data:text/css;charset=utf-8,p%20%7B%20color%3A%20red%20%7D")
                                 << QByteArray("p { color: red }");
    QTest::newRow("page") << "data:text/html;base64," + QByteArray("<p>hi</p>").toBase64() << QByteArray();
    QTest::newRow("no comma") << QByteArray("data:image/png;base64") << QByteArray();
}

void TestPictureBytes::dataUrlsAreBoundedAsParts()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, handed);
    MailContentNetwork network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl::fromEncoded(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(30000));
    QCOMPARE(reply->error() == QNetworkReply::NoError, !handed.isEmpty());
    QCOMPARE(reply->readAll(), handed);
}

// The view decodes data: URLs itself: the data: pictures of the mail's tags and style sheets are given to
// it under the network's own scheme; the mail's text, comments and other data: content stay as they are,
// and a doctype stays first.
void TestPictureBytes::dataPicturesOfTheHtmlGoToTheNetwork_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");   // a piece of the result as it must read
    QTest::newRow("img") << "<img src=\"data:image/png;base64,AAAA\">" << "<img src=\"x-mail-data:image/png;base64,AAAA\">";
    QTest::newRow("unquoted, upper case") << "<IMG SRC=DATA:IMAGE/PNG;base64,AA>" << "<IMG SRC=x-mail-DATA:IMAGE/PNG;base64,AA>";
    QTest::newRow("style sheet url()") << "<style>p{background:url( 'data:image/gif;base64,R0')}</style>"
                                       << "<style>p{background:url( 'x-mail-data:image/gif;base64,R0')}</style>";
    QTest::newRow("srcset") << "<img srcset=\"data:image/png;base64,A 1x, data:image/png;base64,B 2x\">"
                            << "<img srcset=\"x-mail-data:image/png;base64,A 1x, x-mail-data:image/png;base64,B 2x\">";
    QTest::newRow("a quoted > before it") << "<img alt=\"a>b\" src=\"data:image/png;base64,A\">"
                                          << "<img alt=\"a>b\" src=\"x-mail-data:image/png;base64,A\">";
    QTest::newRow("the mail's text") << "<p>src=data:image/png;base64,AAAA and url(data:image/png;base64,B)</p>"
                                     << "<p>src=data:image/png;base64,AAAA and url(data:image/png;base64,B)</p>";
    QTest::newRow("a comment") << "<!-- <img src=\"data:image/png;base64,A\"> -->" << "<!-- <img src=\"data:image/png;base64,A\"> -->";
    QTest::newRow("a font") << "<style>@font-face{src:url(data:font/woff;base64,AA)}</style>"
                            << "<style>@font-face{src:url(data:font/woff;base64,AA)}</style>";
    QTest::newRow("a link to a page") << "<a href=\"data:text/html,hi\">x</a>" << "<a href=\"data:text/html,hi\">x</a>";
}

void TestPictureBytes::dataPicturesOfTheHtmlGoToTheNetwork()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    const QString doctype = QStringLiteral("<!DOCTYPE html>");
    const QString shown = MailContentNetwork::withDataPicturesBounded(doctype + html);
    QVERIFY2(shown.contains(kept), qPrintable(shown));
    QVERIFY(shown.startsWith(doctype));
}

// What an editor hands out is the HTML it was given: the bound taken off gives back every letter, the
// addresses that had the network's scheme already included; the policy goes first into a head that
// starts the page (there it changes nothing of how the page is read) and nowhere else.
void TestPictureBytes::theBoundComesOffAsItWasPut_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("policyAfter");   // what comes right before the policy in the bound HTML
    QTest::newRow("img, head") << "<html><head><meta charset=utf-8></head><body><img src=\"data:image/png;base64,AA\"></body></html>"
                               << "<html><head>";
    QTest::newRow("upper case, doctype, comments")
        << "<!DOCTYPE html>\n<!-- a -->\n<HTML lang=en>\n<!-- b --><HEAD>\n<title>t</title></HEAD><IMG SRC=DATA:IMAGE/PNG;base64,AA>"
        << "<!-- b --><HEAD>";
    QTest::newRow("a quoted > in the head tag") << "<head title=\">\"><style>p{background:url(\"data:image/gif;base64,R0\")}</style></head>"
                                                << "<head title=\">\">";
    QTest::newRow("a late head") << "<p>x</p><head><img srcset=\"data:image/png;base64,A 1x, x-mail-data:image/png;base64,B 2x\">"
                                 << QString();
    QTest::newRow("the scheme of the network, once and twice")
        << "<img src=\"x-mail-data:image/png;base64,A\"><img src='X-Mail-x-mail-Data:image/png;base64,B'>" << QString();
    QTest::newRow("the text and a comment") << "<p>src=\"x-mail-data:image/png;base64,A\"</p><!-- <img src=\"x-mail-data:image/png\"> -->"
                                            << QString();
}

void TestPictureBytes::theBoundComesOffAsItWasPut()
{
    QFETCH(QString, html);
    QFETCH(QString, policyAfter);
    const QString bound = MailContentNetwork::withDataPicturesBounded(html);
    const int policy = bound.indexOf(QLatin1String("<meta http-equiv=\"Content-Security-Policy\""));
    QVERIFY2(policy >= 0, qPrintable(bound));
    QCOMPARE(bound.left(policy).right(policyAfter.size()), policyAfter);
    if (policyAfter.isEmpty())
        QCOMPARE(policy, html.startsWith(QLatin1String("<!DOCTYPE html>")) ? 15 : 0);
    QCOMPARE(MailContentNetwork::withDataPicturesRestored(bound), html);
}

// A picture put into an editor's page afterwards (a paste) is given to the network the same way.
void TestPictureBytes::aPastedPictureGoesToTheNetwork_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("served");
    QTest::newRow("data: PNG") << "data:image/png;base64,AA" << "x-mail-data:image/png;base64,AA";
    QTest::newRow("upper case, a space before") << " DATA:IMAGE/PNG;base64,AA" << " x-mail-DATA:IMAGE/PNG;base64,AA";
    QTest::newRow("served already") << "x-mail-data:image/png;base64,AA" << "x-mail-data:image/png;base64,AA";
    QTest::newRow("a page") << "data:text/html,hi" << "data:text/html,hi";
    QTest::newRow("a file") << "file:///tmp/data:image/png" << "file:///tmp/data:image/png";
}

void TestPictureBytes::aPastedPictureGoesToTheNetwork()
{
    QFETCH(QString, address);
    QFETCH(QString, served);
    QCOMPARE(MailContentNetwork::withDataPictureServed(address), served);
}

QTEST_GUILESS_MAIN(TestPictureBytes)
#include "tst_picturebytes.moc"
