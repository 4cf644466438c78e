// Saving many attachments of one name into one folder, as the reader's "Save All Attachment" does mail
// after mail: 5 mails of 998 attachments each, all called "scan.pdf" (2-30 KB each, as scanners send
// them), saved into one folder, against the same mails with 998 different names; and 5,000 files of
// one name copied into one folder. Every saved file needs a free name ("scan (1).pdf", ...).
// Usage: same_name_save_bench [MAILS, default 5] [ATTACHMENTS, default 998] [FILES, default 5000]
#include "gantry/FileHelpers.h"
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
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

QByteArray attachmentBytes(std::mt19937& random)
{
    std::uniform_int_distribution<int> size(2 * 1024, 30 * 1024);
    QByteArray data("%PDF-1.4\n");
    const int n = size(random);
    data.reserve(n);
    while (data.size() < n)
        data += char(random() & 0xFF);
    return data;
}

// A mail with `n` attachments; all named `name` when it is not empty, else "scan-<i>.pdf".
QByteArray mailWithAttachments(int mail, int n, const QString& name, std::mt19937& random)
{
    QByteArray m = "From: scanner@example.com\r\nTo: me@example.com\r\nSubject: scans " + QByteArray::number(mail)
        + "\r\nDate: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
          "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
          "--B\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe scanned pages.\r\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray file = (name.isEmpty() ? QStringLiteral("scan-%1.pdf").arg(i) : name).toUtf8();
        m += "--B\r\nContent-Type: application/pdf; name=\"" + file + "\"\r\n"
             "Content-Disposition: attachment; filename=\"" + file + "\"\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray b64 = attachmentBytes(random).toBase64();
        for (int at = 0; at < b64.size(); at += 76)
            m += b64.mid(at, 76) + "\r\n";
    }
    return m + "--B--\r\n";
}

struct Saved {
    double ms = 0;
    int files = 0;
};

// Saves every attachment of every mail into one fresh folder, mail after mail.
Saved saveAll(const QList<int>& ids, const QString& folder)
{
    IMail* mail = Singleton<IMail>::instance();
    QList<QStringList> paths;
    QList<QStringList> names;
    for (int id : ids) {
        QList<QString> p;
        mail->GetAttachment(id, p);   // taken out of the messages before the clock starts
        QStringList n;
        for (const QString& path : qAsConst(p))
            n << QFileInfo(path).fileName();
        paths << p;
        names << n;
    }
    QDir().mkpath(folder);
    Saved saved;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < paths.size(); ++i)
        saved.files += CopyFilesTo(paths[i], names[i], folder).size();
    saved.ms = double(t.nsecsElapsed()) / 1e6;
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto arg = [&](int i, int fallback) { return argc > i && QByteArray(argv[i]).toInt() > 0 ? QByteArray(argv[i]).toInt() : fallback; };
    const int mails = arg(1, 5);
    const int perMail = arg(2, 998);
    const int files = arg(3, 5000);
    QTemporaryDir root;
    qputenv("ZEDO_HOME", (root.path() + QStringLiteral("/home")).toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int accountId = AccountMgr::Instance()->addAccountUnchecked(account);
    const int inbox = IMailFolder::Instance()->inboxID(accountId);
    std::mt19937 random(20261216);
    QList<int> sameName, distinct;
    qint64 bytes = 0;
    for (int m = 0; m < mails; ++m) {
        for (bool same : {true, false}) {
            const QByteArray raw = mailWithAttachments(m, perMail, same ? QStringLiteral("scan.pdf") : QString(), random);
            bytes += raw.size();
            QString error;
            const int id = MarrowCore::get()->storeMessage(inbox, raw, 0, &error);
            if (id < 0) {
                std::fprintf(stderr, "a mail was not stored: %s\n", qPrintable(error));
                return 1;
            }
            (same ? sameName : distinct) << id;
        }
    }
    std::printf("%d mails of %d attachments (%.1f MB of mail in all), saved mail after mail into one folder:\n",
                2 * mails, perMail, bytes / 1048576.0);
    const Saved one = saveAll(sameName, root.path() + QStringLiteral("/same"));
    std::printf("  all named \"scan.pdf\":   %9.1f ms for %d files\n", one.ms, one.files);
    const Saved other = saveAll(distinct, root.path() + QStringLiteral("/distinct"));
    std::printf("  998 different names:    %9.1f ms for %d files\n", other.ms, other.files);

    // Files of one name in folders of their own, copied into one folder.
    QStringList sources;
    for (int i = 0; i < files; ++i) {
        const QString dir = root.path() + QStringLiteral("/sources/%1").arg(i);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/report.docx"));
        if (!f.open(QIODevice::WriteOnly) || f.write(attachmentBytes(random)) < 0)
            return 1;
        sources << f.fileName();
    }
    const QString target = root.path() + QStringLiteral("/copies");
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    const int copied = CopyFilesTo(sources, target).size();
    std::printf("%d files named \"report.docx\" copied into one folder: %9.1f ms (%d written)\n", files,
                double(t.nsecsElapsed()) / 1e6, copied);
    ShutdownMarrowEnv();
    return 0;
}
