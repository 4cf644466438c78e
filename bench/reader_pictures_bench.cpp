// Opening a mail in the reading pane, as a person does (run with QT_QPA_PLATFORM=offscreen): from
// MailReader::setMailID until the body's view has loaded with every picture.
//   1. HTML naming one picture over and over (a grid of the same small picture), 256 KiB to 2 MiB, and the
//      same HTML without the picture: what the window waits for, and how many requests the view makes.
//   2. A picture carrying one large descriptive (ancillary) chunk, 1 to 32 MiB: how long until the body is
//      shown, and the longest the window's thread answered nothing meanwhile (opened once each).
//   3. A picture whose header claims 4096, 8192 or 16384 pixels square (256 MiB of zero rows, deflated), a part
//      of the mail or a data: URL in its HTML: how long until it is shown and painted.
//   4. Realistic mail (RealisticMail, ~19 KB on average), each opened in turn: the ordinary mail does not
//      pay for the above.
// Usage: reader_pictures_bench [REALISTIC MAILS, default 300] [RUNS, default 3]
//                              [--realistic-only|--hostile-only|--data-url-only]
#include "RealisticMail.h"

#include "MailContentNetwork.h"
#include "MailReader.h"
#include "SafeMailPage.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// A grid of the same small picture (a rating's stars, a chart's dots), up to `bytes` of HTML; without the
// picture, the same grid with an empty cell where it stood.
QByteArray gridMail(int bytes, bool pictures)
{
    QByteArray html = "<html><body><table>\n";
    for (int row = 0; html.size() < bytes; ++row) {
        html += "<tr><th>" + QByteArray::number(row) + "</th>";
        for (int cell = 0; cell < 10; ++cell)
            html += pictures ? "<td><img src=\"cid:bullet@example.com\"></td>" : "<td>*</td>";
        html += "</tr>\n";
    }
    html += "</table></body></html>\n";
    QByteArray m = "From: news@example.com\r\nTo: me@example.com\r\nSubject: pictures\r\n"
                   "Date: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
                   "--B\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray body = html.toBase64();
    for (int i = 0; i < body.size(); i += 76)
        m += body.mid(i, 76) + "\r\n";
    m += "--B\r\nContent-Type: image/png\r\nContent-ID: <bullet@example.com>\r\n"
         "Content-Disposition: inline; filename=\"bullet.png\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" + kPng.toBase64() + "\r\n";
    return m + "--B--\r\n";
}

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

// A mail showing one small picture that carries a private chunk of `bytes` after its header chunk.
QByteArray largeChunkMail(int bytes)
{
    const QByteArray data(bytes, '\0');
    const QByteArray chunk = bigEndian(quint32(bytes)) + "prVt" + data + bigEndian(crc32("prVt" + data));
    const QByteArray picture = kPng.left(33) + chunk + kPng.mid(33);
    QByteArray m = "From: news@example.com\r\nTo: me@example.com\r\nSubject: one picture\r\n"
                   "Date: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
                   "--B\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                   "<html><body><p>One picture:</p><img src=\"cid:large@example.com\"></body></html>\r\n"
                   "--B\r\nContent-Type: image/png\r\nContent-ID: <large@example.com>\r\n"
                   "Content-Disposition: inline; filename=\"large.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray encoded = picture.toBase64();
    for (int i = 0; i < encoded.size(); i += 76)
        m += encoded.mid(i, 76) + "\r\n";
    return m + "--B--\r\n";
}

// A mail showing one PNG whose header claims side x side pixels, with 256 MiB of zero rows deflated: a part
// of its own, or a data: URL in the HTML.
QByteArray claimedSizeMail(quint32 side, bool dataUrl)
{
    const QByteArray header = bigEndian(side) + bigEndian(side) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray zeros = qCompress(QByteArray(256 * 1024 * 1024, '\0')).mid(4);
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
        return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
    };
    const QByteArray picture = kPng.left(8) + chunk("IHDR", header) + chunk("IDAT", zeros) + chunk("IEND", QByteArray());
    auto lines = [](const QByteArray& bytes) {
        QByteArray out;
        const QByteArray encoded = bytes.toBase64();
        for (int i = 0; i < encoded.size(); i += 76)
            out += encoded.mid(i, 76) + "\r\n";
        return out;
    };
    const QByteArray html = "<html><body><p>One picture:</p><img src=\""
        + (dataUrl ? "data:image/png;base64," + picture.toBase64() : QByteArray("cid:claimed@example.com"))
        + "\"></body></html>\r\n";
    QByteArray m = "From: news@example.com\r\nTo: me@example.com\r\nSubject: one large picture\r\n"
                   "Date: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
                   "--B\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + lines(html);
    if (!dataUrl)
        m += "--B\r\nContent-Type: image/png\r\nContent-ID: <claimed@example.com>\r\n"
             "Content-Disposition: inline; filename=\"claimed.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + lines(picture);
    return m + "--B--\r\n";
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure as it is taken
    const int realistic = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 300;
    const int runs = argc > 2 && QByteArray(argv[2]).toInt() > 0 ? QByteArray(argv[2]).toInt() : 3;
    const bool realisticOnly = argc > 3 && QByteArray(argv[3]) == "--realistic-only";
    const bool dataUrlOnly = argc > 3 && QByteArray(argv[3]) == "--data-url-only";
    const bool hostileOnly = dataUrlOnly || (argc > 3 && QByteArray(argv[3]) == "--hostile-only");
    QTemporaryDir root;
    qputenv("ZEDO_HOME", root.path().toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int inbox = IMailFolder::Instance()->inboxID(AccountMgr::Instance()->addAccountUnchecked(account));
    auto store = [inbox](const QByteArray& raw) {
        QString error;
        const int id = MarrowCore::get()->storeMessage(inbox, raw, 0, &error);
        if (id < 0)
            std::fprintf(stderr, "not stored: %s\n", qPrintable(error));
        return id;
    };

    // One pane, as the main window has; a blank mail between two openings so each opening loads afresh.
    MailReader pane;
    pane.resize(900, 700);
    pane.show();
    int requests = 0;
    QObject::connect(pane.bodyPage()->contentNetwork(), &MailContentNetwork::requestServed, [&] { ++requests; });
    const int blank = store("From: a@example.com\r\nTo: me@example.com\r\nSubject: blank\r\n\r\n.\r\n");
    // Milliseconds from setMailID until the body's view finished loading (pictures included).
    auto open = [&](int id) {
        QEventLoop loop;
        bool finished = false;
        const auto done = QObject::connect(pane.bodyView(), &QWebView::loadFinished, [&] {
            finished = true;
            loop.quit();
        });
        QElapsedTimer t;
        t.start();
        pane.setMailID(id);
        if (!finished) {
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        QObject::disconnect(done);
        if (!finished)
            std::fprintf(stderr, "mail %d: the body did not finish loading\n", id);
        return ms;
    };
    // As open(), with the longest time the window's thread let a 10 ms timer wait meanwhile.
    auto openWatched = [&](int id, double* longestWait) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start(10);
        const double ms = open(id);
        longest = std::max(longest, clock.elapsed() - last);
        *longestWait = double(longest);
        return ms;
    };
    auto openTimed = [&](int id) {
        std::vector<double> ms;
        for (int run = 0; run < runs; ++run) {
            open(blank);
            ms.push_back(open(id));
        }
        return median(ms);
    };

    std::printf("median of %d runs\n", runs);
    for (int kib : {256, 1024, 2048}) {
        if (realisticOnly || hostileOnly)
            break;
        const int withPictures = store(gridMail(kib * 1024, true));
        const int without = store(gridMail(kib * 1024, false));
        if (withPictures < 0 || without < 0)
            return 1;
        open(withPictures);   // the picture's file written once, as the first opening does
        open(blank);
        requests = 0;
        open(withPictures);
        const int perOpening = requests;
        const double ms = openTimed(withPictures);
        const double plain = openTimed(without);
        std::printf("one picture named over and over, %4d KiB of HTML: opened in %8.1f ms (%5d requests served);"
                    " without the picture %8.1f ms\n",
                    kib, ms, perOpening, plain);
    }

    for (int mib : {1, 4, 16, 32}) {
        if (realisticOnly || dataUrlOnly)
            break;
        const int id = store(largeChunkMail(mib * 1024 * 1024));
        if (id < 0)
            return 1;
        open(blank);
        double longestWait = 0;
        const double ms = openWatched(id, &longestWait);
        std::printf("one picture with a %2d MiB descriptive chunk: opened in %9.1f ms, the window waited at most"
                    " %9.1f ms\n",
                    mib, ms, longestWait);
    }
    // Pictures whose header claims many pixels: opened and painted once (the view decodes at the paint), as a
    // part of the mail and as a data: URL in its HTML.
    for (bool dataUrl : {false, true}) {
        for (quint32 side : {4096u, 8192u, 16384u}) {
            if (realisticOnly || (dataUrlOnly && !dataUrl))
                break;
            const int id = store(claimedSizeMail(side, dataUrl));
            if (id < 0)
                return 1;
            open(blank);
            double longestWait = 0;
            QElapsedTimer painted;
            painted.start();
            const double ms = openWatched(id, &longestWait);
            pane.bodyView()->grab();
            std::printf("one picture claiming %5u x %5u pixels%s: opened in %9.1f ms (the window waited at most"
                        " %9.1f ms), painted after %9.1f ms\n",
                        side, side, dataUrl ? " (data: URL)" : "           ", ms, longestWait,
                        double(painted.nsecsElapsed()) / 1e6);
        }
    }
    if (hostileOnly) {
        ShutdownMarrowEnv();
        return 0;
    }

    RealisticMail generator;
    QVector<int> ids;
    qint64 bytes = 0;
    for (int i = 0; i < realistic; ++i) {
        const QByteArray raw = generator.message(i);
        bytes += raw.size();
        ids.append(store(raw));
    }
    for (int id : qAsConst(ids))
        open(id);   // inline parts written once
    std::vector<double> perMail;
    for (int run = 0; run < runs; ++run) {
        double total = 0;
        for (int id : qAsConst(ids))
            total += open(id);
        perMail.push_back(total / std::max(1, realistic));
    }
    std::printf("%d realistic mails (%.1f KB on average), each opened in turn: %8.2f ms per mail\n", realistic,
                bytes / 1024.0 / std::max(1, realistic), median(perMail));
    ShutdownMarrowEnv();
    return 0;
}
