// engine_bench [N]: generates N realistic messages into a temporary data root, imports them and times
// the engine's hot paths. One line per figure.
#include "marrow/AccountMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/IWork.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <functional>

namespace {
const char* kWords[] = {"meeting", "invoice", "project", "report", "budget", "travel", "schedule", "review", "release",
                        "customer", "contract", "update", "weekly", "summary", "holiday", "design", "server", "order",
                        "payment", "question", "team", "lunch", "plan", "draft", "offer", "shipment", "ticket", "agenda"};
const char* kCjk[] = {"会议", "项目", "报告", "预算", "合同", "客户", "进度", "通知", "发票", "计划", "设计", "销售额"};
const char* kNames[] = {"Alice Smith", "Bob Jones", "Carol White", "Dan Brown", "Eve Black", "Frank Green", "Grace Hall",
                        "Henry King", "Ivy Lee", "Jack Moore", "Kate Young", "Liam Scott"};

QString words(QRandomGenerator& rng, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromLatin1(kWords[rng.bounded(int(sizeof(kWords) / sizeof(*kWords)))]);
    return out.join(QLatin1Char(' '));
}

QString cjk(QRandomGenerator& rng, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += QString::fromUtf8(kCjk[rng.bounded(int(sizeof(kCjk) / sizeof(*kCjk)))]) + QStringLiteral("，");
    return out;
}

QByteArray header(QRandomGenerator& rng, int i, const QByteArray& subjectWord)
{
    const QString name = QString::fromLatin1(kNames[rng.bounded(int(sizeof(kNames) / sizeof(*kNames)))]);
    const QDateTime date = QDateTime::currentDateTimeUtc().addSecs(-qint64(rng.bounded(3 * 365 * 24 * 3600)));
    QByteArray h;
    h += "From: " + name.toUtf8() + " <" + name.section(' ', 0, 0).toLower().toUtf8() + "@example.com>\r\n";
    h += "To: me@example.com\r\n";
    if (i % 7 == 0)
        h += "Cc: team@example.com, boss@example.com\r\n";
    h += "Subject: " + subjectWord + "\r\n";
    h += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " +0000\r\n";
    h += "Message-ID: <bench-" + QByteArray::number(i) + "@example.com>\r\nMIME-Version: 1.0\r\n";
    return h;
}

QByteArray makeMessage(QRandomGenerator& rng, int i)
{
    const int kind = i % 20;
    const QString subject = words(rng, 3 + rng.bounded(5)) + (i % 1000 == 0 ? QStringLiteral(" zebrafish") : QString());
    QString body;
    for (int p = 0; p < 3 + rng.bounded(8); ++p)
        body += words(rng, 15 + rng.bounded(25)) + QStringLiteral(".\r\n\r\n");
    if (i % 997 == 0)
        body += QStringLiteral("The secret word is quokkaline.\r\n");
    if (kind < 8) {   // plain UTF-8 text
        return header(rng, i, subject.toUtf8()) + "Content-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8();
    }
    if (kind < 13) {  // HTML with a plain alternative
        QByteArray m = header(rng, i, subject.toUtf8());
        m += "Content-Type: multipart/alternative; boundary=\"ALT\"\r\n\r\n--ALT\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
        m += body.toUtf8() + "\r\n--ALT\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>";
        m += body.toHtmlEscaped().replace(QLatin1String("\r\n\r\n"), QLatin1String("</p><p>")).toUtf8();
        m += "</p></body></html>\r\n--ALT--\r\n";
        return m;
    }
    if (kind < 16) {  // with an attachment
        QByteArray data(2048 + rng.bounded(16384), 0);
        for (int k = 0; k < data.size(); ++k)
            data[k] = char(rng.bounded(256));
        QByteArray m = header(rng, i, subject.toUtf8());
        m += "Content-Type: multipart/mixed; boundary=\"MIX\"\r\n\r\n--MIX\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
        m += body.toUtf8() + "\r\n--MIX\r\nContent-Type: application/pdf; name=\"" + words(rng, 1).toUtf8() + "-" + QByteArray::number(i) + ".pdf\"\r\n";
        m += "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray b64 = data.toBase64();
        for (int k = 0; k < b64.size(); k += 76)
            m += b64.mid(k, 76) + "\r\n";
        m += "--MIX--\r\n";
        return m;
    }
    if (kind < 19) {  // Chinese in GBK, subject as an encoded word
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        const QString s = cjk(rng, 4);
        const QString b = cjk(rng, 40) + QStringLiteral("\r\n") + body;
        QByteArray m = header(rng, i, "=?GBK?B?" + gbk->fromUnicode(s).toBase64() + "?=");
        m += "Content-Type: text/plain; charset=GBK\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray b64 = gbk->fromUnicode(b).toBase64();
        for (int k = 0; k < b64.size(); k += 76)
            m += b64.mid(k, 76) + "\r\n";
        return m;
    }
    // ISO-8859-1, quoted-printable
    QByteArray m = header(rng, i, "=?ISO-8859-1?Q?Caf=E9_" + subject.toLatin1().replace(' ', '_') + "?=");
    m += "Content-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nCaf=E9 cr=E8me.\r\n";
    m += body.toLatin1();
    return m;
}

double cpuSeconds()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double loadAverage()
{
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

qint64 peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

void figure(const char* name, double value, const char* unit, const char* target)
{
    std::printf("%-34s %12.3f %-8s (target %s)\n", name, value, unit, target);
    std::fflush(stdout);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
    QTemporaryDir root;
    qputenv("ZEDO_HOME", root.path().toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int id = AccountMgr::Instance()->addAccountUnchecked(account);
    const int inbox = IMailFolder::Instance()->inboxID(id);

    // Messages as files, like an import from disk.
    const QString gen = root.path() + QStringLiteral("/generated");
    QDir().mkpath(gen);
    QRandomGenerator rng(20240601);
    QStringList files;
    files.reserve(n);
    qint64 bytes = 0;
    for (int i = 0; i < n; ++i) {
        const QString path = QStringLiteral("%1/%2.eml").arg(gen).arg(i);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray m = makeMessage(rng, i);
        bytes += m.size();
        f.write(m);
        files << path;
    }
    std::printf("messages                           %12d          (%.1f MB generated)\n", n, bytes / 1048576.0);

    QElapsedTimer t;
    const double cpuBefore = cpuSeconds();
    t.start();
    Singleton<IWork>::instance()->startImport(files, inbox);
    Singleton<IWork>::instance()->waitForIdle(24 * 3600 * 1000);
    const double importS = t.nsecsElapsed() / 1e9;
    const int stored = IMailFolder::Instance()->mailNumber(inbox);
    figure("import rate", stored / importS, "mails/s", ">= 3000");
    std::printf("  import CPU time %.0f us per mail (all threads; wall %.1f s, load average %.1f)\n",
                (cpuSeconds() - cpuBefore) * 1e6 / std::max(1, stored), importS, loadAverage());
    if (stored != n)
        std::printf("(only %d of %d stored)\n", stored, n);

    IMailList* list = Singleton<IMailList>::instance();
    const int drafts = IMailFolder::Instance()->GetAccountSystemFolderID(id, 4);
    // The machine may be busy: each figure is measured several times; median and best are printed.
    auto measure = [&](const char* name, const char* target, int runs, const std::function<void()>& before,
                       const std::function<void()>& op) {
        QVector<double> ms;
        for (int r = 0; r < runs; ++r) {
            if (before)
                before();
            QElapsedTimer timer;
            timer.start();
            op();
            ms << timer.nsecsElapsed() / 1e6;
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%-34s %12.3f ms       (best %.3f ms; target %s)\n", name, ms[ms.size() / 2], ms.first(), target);
        std::fflush(stdout);
    };
    measure("folder switch (inbox), median", "<= 100 ms", 7, [&]() { list->setCurrentMailFolder(drafts); },
            [&]() { list->setCurrentMailFolder(inbox); });
    for (int sortId : {5, 3, 7, 6}) {
        const QByteArray name = "sort by id " + QByteArray::number(sortId) + " (toggle), median";
        measure(name.constData(), "<= 100 ms", 7, nullptr, [&]() { list->sortBy(sortId); });
    }
    measure("subject search, median", "-", 7, [&]() { list->search({}); },
            [&]() { list->search({qMakePair(QStringLiteral("zebrafish"), SEARCH_SUBJECT)}); });
    std::printf("  hits %d\n", list->totalMailNumber());
    measure("body text (FTS) search, median", "<= 50 ms", 7, [&]() { list->search({}); },
            [&]() { list->search({qMakePair(QStringLiteral("quokkaline"), SEARCH_TEXT)}); });
    std::printf("  hits %d\n", list->totalMailNumber());
    measure("body text (FTS) search CJK, median", "-", 7, [&]() { list->search({}); },
            [&]() { list->search({qMakePair(QStringLiteral("销售额"), SEARCH_TEXT)}); });
    std::printf("  hits %d\n", list->totalMailNumber());
    list->search({});
    if (list->sortingColumn() != 6 || !list->sortingOrder())
        list->sortBy(6);

    const QVector<int> ids = list->allMails();
    IMail* mail = Singleton<IMail>::instance();
    qint64 sink = 0;
    const int calls = 1000000;
    t.restart();
    for (int i = 0; i < calls; ++i) {
        const int mid = ids[i % ids.size()];
        switch (i % 5) {
        case 0: sink += mail->Subject(mid).size(); break;
        case 1: sink += mail->Sender(mid).size(); break;
        case 2: sink += mail->isReaded(mid); break;
        case 3: sink += mail->Size(mid); break;
        default: sink += mail->Time(mid).isValid(); break;
        }
    }
    figure("accessor call", t.nsecsElapsed() / 1e3 / calls, "us", "<= 1 us");
    figure("peak RSS", peakRssKb() / 1024.0, "MB", "<= 200 MB");
    std::printf("(checksum %lld)\n", sink);
    ShutdownMarrowEnv();
    return 0;
}
