// "Save all" of a mail with many small attachments: every attachment taken out of the message into the
// engine's cache, once per attachment one by one (each call reads the whole message again) and once
// from one reading of the message (what the reader's "Save All Attachment", the attachment manager
// and the composer use). Usage: attachments_bench [N attachments, default 500] [RUNS, default 3]
#include "marrow/AccountMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds one multipart/mixed message with boundary B: a short text part, then n base64 attachments
// named file-i.bin, each holding "attachment number i" and 60 'x' bytes on a single unwrapped
// line; for i = 7 that is 79 bytes, 108 base64 characters.
QByteArray manyAttachments(int n)
{
    QByteArray m = "From: a@example.com\r\nTo: me@example.com\r\nSubject: many attachments\r\n"
                   "Date: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
                   "--B\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe files.\r\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray data = QByteArray("attachment number ") + QByteArray::number(i) + QByteArray(60, 'x');
        m += "--B\r\nContent-Type: application/octet-stream; name=\"file-" + QByteArray::number(i) + ".bin\"\r\n"
             "Content-Disposition: attachment; filename=\"file-" + QByteArray::number(i) + ".bin\"\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n" + data.toBase64() + "\r\n";
    }
    return m + "--B--\r\n";
}

// Sorts a copy and takes the upper middle value when the count is even; runs is at least 1, so v
// is never empty here.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing, non-numeric or non-positive argument falls back to the default.
    const int n = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 500;
    const int runs = argc > 2 && QByteArray(argv[2]).toInt() > 0 ? QByteArray(argv[2]).toInt() : 3;
    QTemporaryDir root;
    // Set before ResetDataRootForTests and StartupMarrowEnv run, so both see the temporary folder.
    qputenv("ZEDO_HOME", root.path().toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int accountId = AccountMgr::Instance()->addAccountUnchecked(account);
    const QByteArray raw = manyAttachments(n);
    QString error;
    const int id = MarrowCore::get()->storeMessage(IMailFolder::Instance()->inboxID(accountId), raw, 0, &error);
    IMail* mail = Singleton<IMail>::instance();
    // The benchmark stops unless the message was stored and the engine counts exactly n
    // attachments in it, so every timing below covers n files.
    if (id < 0 || mail->AttachmentNumber(id) != n) {
        std::fprintf(stderr, "the mail was not stored with %d attachments: %s\n", n, qPrintable(error));
        return 1;
    }
    // The cache folder of this message's attachments; removing it before each timing makes every
    // run start from an empty folder.
    const QString cache = MarrowCore::get()->cacheRoot() + QStringLiteral("/attachments/") + QString::number(id);
    QList<int> all;
    for (int i = 0; i < n; ++i)
        all << i;

    std::vector<double> oneByOne, oneReading;
    for (int run = 0; run < runs; ++run) {
        QDir(cache).removeRecursively();
        QElapsedTimer t;
        t.start();
        int written = 0;
        // One call per attachment index; a call counts as written when its first returned path is
        // not empty.
        for (int i = 0; i < n; ++i)
            written += mail->GetAttachments(id, {i}).value(0).isEmpty() ? 0 : 1;
        oneByOne.push_back(double(t.nsecsElapsed()) / 1e6);
        if (written != n)
            std::fprintf(stderr, "one by one: %d of %d written\n", written, n);

        QDir(cache).removeRecursively();
        t.restart();
        // One call with every index; it passes only with n paths and no empty one.
        const QStringList paths = mail->GetAttachments(id, all);
        oneReading.push_back(double(t.nsecsElapsed()) / 1e6);
        if (paths.size() != n || paths.contains(QString()))
            std::fprintf(stderr, "one reading: not every attachment written\n");
    }
    // Each per-attachment figure is the median run divided by n.
    std::printf("save all of a mail with %d attachments (%.0f KB), median of %d runs:\n", n, raw.size() / 1024.0, runs);
    std::printf("  one by one, the message read for each:  %8.1f ms (%.2f ms per attachment)\n", median(oneByOne),
                median(oneByOne) / n);
    std::printf("  one reading of the message for all:     %8.1f ms (%.3f ms per attachment)\n", median(oneReading),
                median(oneReading) / n);
    ShutdownMarrowEnv();
    return 0;
}
