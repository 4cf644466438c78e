// The body's pictures: what opening a mail (IMail::htmlText, on the window's thread) and reading it (parse,
// at storing, at the re-check of old marks and at showing) cost.
//   1. HTML naming one picture over and over (a grid of the same small picture), 256 KiB to 2 MiB:
//      the body made for the reader. Target: 2 MiB in at most 0.5 s.
//   2. 2,000 references with ids of 1,000 characters (alike but for their ends) over 900 pictures, written in
//      another letter case than the parts' ids: parse and the body made for the reader. Target: parse in at most 0.2 s.
//   3. Realistic mail (RealisticMail, ~19 KB on average): parse of each, and the body made for the reader,
//      so the ordinary mail does not pay for the above.
//   4. 900 small pictures of this computer taken into a mail being sent: the time, the room their bytes
//      hold, and how much the process's address space grew (its peak).
// Usage: pictures_bench [REALISTIC MAILS, default 2000] [RUNS, default 3]
#include "RealisticMail.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/MailParsing.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/mime/LocalPictures.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

QByteArray pictureMail(const QByteArray& html, const QList<QPair<QByteArray, QByteArray>>& pictures)
{
    QByteArray m = "From: news@example.com\r\nTo: me@example.com\r\nSubject: pictures\r\n"
                   "Date: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
                   "--B\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray body = html.toBase64();
    for (int i = 0; i < body.size(); i += 76)
        m += body.mid(i, 76) + "\r\n";
    for (const auto& p : pictures)
        m += "--B\r\nContent-Type: image/png\r\nContent-ID: <" + p.first + ">\r\n"
             "Content-Disposition: inline; filename=\"" + p.second + "\"\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n" + kPng.toBase64() + "\r\n";
    return m + "--B--\r\n";
}

// A grid of the same small picture (a rating's stars, a chart's dots), up to `bytes` of HTML.
QByteArray oneLogoMail(int bytes)
{
    QByteArray html = "<html><body><table>\n";
    for (int row = 0; html.size() < bytes; ++row) {
        html += "<tr><th>" + QByteArray::number(row) + "</th>";
        for (int cell = 0; cell < 10; ++cell)
            html += "<td><img src=\"cid:bullet@example.com\"></td>";
        html += "</tr>\n";
    }
    html += "</table></body></html>\n";
    return pictureMail(html, {{"bullet@example.com", "bullet.png"}});
}

QByteArray longIdsMail()
{
    QList<QPair<QByteArray, QByteArray>> pictures;
    auto longId = [](int i) {
        // Alike up to their last characters, as generated ids often are.
        return QByteArray(990, 'q') + '-' + QByteArray::number(i) + "@example.com";
    };
    for (int i = 0; i < 900; ++i)
        pictures.append({longId(i), "p" + QByteArray::number(i) + ".png"});
    QByteArray html = "<html><body>\n";
    // 2,000 references: each part named twice at most, in capitals, and some naming no part.
    for (int r = 0; r < 2000; ++r)
        html += "<p><img src=\"cid:" + longId(r % 1000).toUpper() + "\"></p>\n";
    html += "</body></html>\n";
    return pictureMail(html, pictures);
}

// The process's peak address space (VmPeak), in KiB.
long long peakAddressSpaceKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(int runs, const std::function<void()>& fn)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        fn();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int realistic = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 2000;
    const int runs = argc > 2 && QByteArray(argv[2]).toInt() > 0 ? QByteArray(argv[2]).toInt() : 3;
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
    IMail* mail = Singleton<IMail>::instance();
    auto store = [inbox](const QByteArray& raw) {
        QString error;
        const int id = MarrowCore::get()->storeMessage(inbox, raw, 0, &error);
        if (id < 0)
            std::fprintf(stderr, "not stored: %s\n", qPrintable(error));
        return id;
    };
    long long sink = 0;
    auto show = [&](int id) {
        QByteArray bytes;
        QString charset;
        mail->htmlText(id, bytes, charset);
        sink += bytes.size();
        return bytes;
    };

    std::printf("median of %d runs\n", runs);
    for (int kib : {256, 1024, 2048}) {
        const QByteArray raw = oneLogoMail(kib * 1024);
        const int id = store(raw);
        if (id < 0)
            return 1;
        show(id);   // the picture's file written once, as the first opening does
        const double ms = timed(runs, [&] { show(id); });
        // What reading the message alone takes of it.
        const double parsed = timed(runs, [&] { sink += MailParsing::parse(raw).html.size(); });
        std::printf("one picture named over and over, %4d KiB of HTML: body shown in %9.1f ms%s (parse %.1f ms)\n",
                    kib, ms, kib == 2048 ? "  (target <= 500 ms)" : "", parsed);
    }

    const QByteArray longIds = longIdsMail();
    const double parseMs = timed(runs, [&] { sink += MailParsing::parse(longIds).attachments.size(); });
    std::printf("2,000 references of 1,000 characters, 900 pictures (%.0f KB): parse %9.1f ms  (target <= 200 ms)\n",
                longIds.size() / 1024.0, parseMs);
    const int longId = store(longIds);
    if (longId < 0)
        return 1;
    show(longId);
    std::printf("%*s body shown in %9.1f ms\n", 60, "", timed(runs, [&] { show(longId); }));

    RealisticMail generator;
    QVector<QByteArray> mails;
    qint64 bytes = 0;
    for (int i = 0; i < realistic; ++i) {
        mails.append(generator.message(i));
        bytes += mails.last().size();
    }
    const double parseAll = timed(runs, [&] {
        for (const QByteArray& raw : qAsConst(mails))
            sink += MailParsing::parse(raw).html.size();
    });
    std::printf("%d realistic mails (%.1f KB on average): parse %9.3f ms per mail\n", realistic,
                bytes / 1024.0 / std::max(1, realistic), parseAll / std::max(1, realistic));
    QVector<int> ids;
    for (const QByteArray& raw : qAsConst(mails))
        ids.append(store(raw));
    for (int id : qAsConst(ids))
        show(id);
    const double showAll = timed(runs, [&] {
        for (int id : qAsConst(ids))
            show(id);
    });
    std::printf("%*s body shown in %9.3f ms per mail\n", 43, "", showAll / std::max(1, realistic));

    {
        const QString folder = root.path() + QStringLiteral("/pictures");
        QDir().mkpath(folder);
        QString html = QStringLiteral("<html><body>\n");
        for (int i = 0; i < 900; ++i) {
            const QString path = QStringLiteral("%1/p%2.png").arg(folder).arg(i);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(kPng + QByteArray::number(i)) <= 0)
                return 1;
            html += QStringLiteral("<p><img src=\"%1\"></p>\n").arg(QUrl::fromLocalFile(path).toString());
        }
        const long long peakBefore = peakAddressSpaceKib();
        qint64 held = 0;
        int taken = 0;
        const double ms = timed(runs, [&] {
            const marrow::mime::LocalPictures local =
                marrow::mime::embedLocalPictures(html, {folder}, QStringLiteral("example.com"));
            held = 0;
            for (const marrow::mime::EmbeddedPicture& p : local.pictures)
                held += p.data.capacity();
            taken = local.pictures.size();
            sink += local.html.size();
        });
        std::printf("900 small pictures taken into a mail: %d taken in %9.1f ms, their bytes hold %.1f MiB,"
                    " peak address space grew %.1f MiB\n",
                    taken, ms, held / 1048576.0, (peakAddressSpaceKib() - peakBefore) / 1024.0);
    }
    std::printf("(checksum %lld)\n", sink);
    ShutdownMarrowEnv();
    return 0;
}
