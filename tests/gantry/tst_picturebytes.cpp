// Received pictures before a web view reads them: a PNG's large descriptive chunks are left out (the
// view's reader would hold the window's thread for minutes over them), a picture whose needed chunks are
// that large is refused, and everything else goes through as it came. The reply of the mail views hands
// over what is left.
#include "gantry/MailPartReply.h"
#include "gantry/PictureBytes.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestPictureBytes)
#include "tst_picturebytes.moc"
