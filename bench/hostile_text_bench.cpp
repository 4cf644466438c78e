// Hostile header and HTML text: how the time to read it grows with its length. Each case is read at
// N and 4N copies of its repeating piece; text read in linear time takes about four times as long at
// 4N, while the quadratic readings this guards against took sixteen times as long (seconds to minutes
// for a few hundred kilobytes). Exits non-zero when a case grows faster than 8 times.
//   hostile_text_bench [N, default 20000]
#include "gantry/TextHelpers.h"
#include "mime/MimeMessage.h"
#include "tessel/TextUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QByteArray encodedWord(const QByteArray& bytes)
{
    return "=?utf-8?B?" + bytes.toBase64() + "?= ";
}

// The best of three runs, in milliseconds.
double timed(const std::function<void()>& run)
{
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 20000;
    struct Case {
        const char* name;
        std::function<void(int)> run;
    };
    const Case cases[] = {
        {"subject of broken encoded words", [](int count) {
             marrow::mime::decodeHeaderText(encodedWord("\x80").repeated(count));
         }},
        {"subject of words cutting characters", [](int count) {
             marrow::mime::decodeHeaderText(encodedWord("a\xe4") + encodedWord("\xb8\xad\xe4").repeated(count));
         }},
        {"address list with a run of colons", [](int count) {
             marrow::mime::parseHeadersOnly("To: " + QByteArray(count, 'x') + "=?" + QByteArray(count, ':') + "\r\n\r\n");
         }},
        {"HTML text of unclosed head tags", [](int count) { Html2Text(QString("<head>").repeated(count)); }},
        {"HTML text of unclosed mail links", [](int count) {
             Html2Text(QString("<a href='mailto:x@example.org'>").repeated(count));
         }},
        {"shown HTML of unclosed scripts", [](int count) {
             CompatHtml(QByteArray("<p>a</p>") + QByteArray("<script>").repeated(count), "utf-8");
         }},
    };
    int failures = 0;
    for (const Case& c : cases) {
        const double small = timed([&] { c.run(n); });
        const double large = timed([&] { c.run(4 * n); });
        const double growth = large / std::max(small, 0.01);
        const bool linear = growth <= 8.0;
        std::printf("%-40s N: %9.2f ms  4N: %9.2f ms  growth %5.1fx %s\n", c.name, small, large, growth,
                    linear ? "" : "SUPER-LINEAR");
        failures += linear ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
