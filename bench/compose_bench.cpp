// Building the message of a mail the person sends or saves as a draft (the MIME layer's build, as
// IMailSender runs it for every send, draft save and size estimate): a reply that quotes each realistic mail
// (RealisticMail, ~19 KB on average) with its HTML, no attachment. What every sent mail and every draft
// save pays for looking for the body's local pictures.
// Usage: compose_bench [REALISTIC MAILS, default 1000] [RUNS, default 3]
#include "RealisticMail.h"

#include "marrow/mime/MimeMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    RealisticMail corpus;
    QList<marrow::mime::OutgoingMail> mails;
    qint64 htmlBytes = 0;
    for (int i = 0; i < count; ++i) {
        const marrow::mime::ParsedMail source = marrow::mime::parse(corpus.message(i));
        marrow::mime::OutgoingMail m;
        m.from = QStringLiteral("Anna Meyer <anna.meyer@example.com>");
        m.to = QStringList{source.from};
        m.subject = QStringLiteral("Re: ") + source.subject;
        m.html = QStringLiteral("<html><body><p>Thanks, see below.</p><blockquote>%1</blockquote></body></html>")
                     .arg(source.htmlBody);
        htmlBytes += m.html.toUtf8().size();
        mails << m;
    }
    std::vector<double> times;
    qint64 sink = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        for (const marrow::mime::OutgoingMail& m : mails)
            sink += marrow::mime::build(m).size();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("median of %d runs\n", runs);
    std::printf("%d replies quoting realistic mail (%.1f KB of HTML on average): built in %8.3f ms per mail\n", count,
                double(htmlBytes) / count / 1024.0, times[times.size() / 2] / count);
    std::printf("(checksum %lld)\n", sink);
    return 0;
}
