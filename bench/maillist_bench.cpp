// maillist_bench [N]: fills a temporary store with N mails (100,000 by default) in one folder and
// times the mail list view on it: showing the folder, scrolling it end to end in both layouts,
// a flag change, a re-sort and the selection of every mail. Run offscreen; one line per figure.
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "maillist/MailListViewState.h"
#include "maillist/IdSelectionModel.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {
// Sixteen words, picked by i % 16 and (i / 16) % 16 in message, so subjects run through 256 word
// pairs before repeating; the array must keep sixteen entries or those indexes run past its end.
const char* kWords[] = {"meeting", "invoice", "project", "report", "budget", "travel", "review", "release",
                        "customer", "contract", "weekly", "summary", "design", "server", "order", "plan"};

// Builds a small plain-text mail with CRLF line ends. Each mail is dated 900 s before the one
// before it, so mail 4 is one hour older than mail 0. Senders cycle through 97 addresses, and the
// number i makes each subject and Message-ID distinct.
QByteArray message(int i)
{
    const QDateTime date = QDateTime::currentDateTimeUtc().addSecs(-qint64(i) * 900);
    QByteArray m;
    m += "From: Sender " + QByteArray::number(i % 97) + " <s" + QByteArray::number(i % 97) + "@example.com>\r\n";
    m += "To: me@example.com\r\nSubject: ";
    m += QByteArray(kWords[i % 16]) + " " + kWords[(i / 16) % 16] + " " + QByteArray::number(i) + "\r\n";
    // The C locale keeps day and month names in English whatever the machine's locale is.
    m += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " +0000\r\n";
    m += "Message-ID: <lb-" + QByteArray::number(i) + "@example.com>\r\nMIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=utf-8\r\n\r\nBody of mail " + QByteArray::number(i) + ".\r\n";
    return m;
}

// Wall time can mislead on a busy machine; the process's CPU time is printed next to it.
std::clock_t g_cpuStart = 0;
// Each figure's CPU time counts from the latest call here, so every measured step calls it beside
// restarting its timer.
void startCpu()
{
    g_cpuStart = std::clock();
}
void figure(const char* what, qint64 ms)
{
    // Clock ticks divided by CLOCKS_PER_SEC give seconds, and the factor 1000 turns them into
    // milliseconds to match the wall figure.
    const double cpu = 1000.0 * double(std::clock() - g_cpuStart) / CLOCKS_PER_SEC;
    std::printf("%-44s %8lld ms wall %8.0f ms cpu\n", what, static_cast<long long>(ms), cpu);
    std::fflush(stdout);
}

// Pages through the whole list, painting each page; returns the number of pages.
int scrollEndToEnd(MailListView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(0);
    int pages = 0;
    while (true) {
        // repaint paints at once rather than queuing an update, so each page's painting falls
        // inside the timed span.
        view.viewport()->repaint();
        ++pages;
        // The page at the maximum is painted before the loop stops, so the count includes both the
        // first and the last page.
        if (bar->value() >= bar->maximum())
            break;
        // A page step of zero would leave the value unchanged forever; qMax forces at least one
        // step.
        bar->setValue(bar->value() + qMax(1, bar->pageStep()));
    }
    return pages;
}
}

int main(int argc, char** argv)
{
    // A platform set by the caller is kept; otherwise offscreen lets the benchmark run without a
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A non-numeric or non-positive argument reads as 0 from toInt and is raised to 1.
    const int n = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 100000;
    QTemporaryDir dir;
    qputenv("ZEDO_HOME", dir.path().toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "engine did not start: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    account.password = QStringLiteral("secret");
    QString error;
    const int accountId = AccountMgr::Instance()->addAccountUnchecked(account, &error);
    const int inbox = IMailFolder::Instance()->inboxID(accountId);

    QElapsedTimer t;
    t.start();
    startCpu();
    // Mails are stored in batches of 5000. The flag is chosen after each batch is built, from the
    // running count: at 5000 the remainder is 2, so the batch is read; at 15000 it is 0, so the
    // batch is unread.
    for (int done = 0; done < n;) {
        QList<QByteArray> batch;
        for (int i = 0; i < 5000 && done < n; ++i, ++done)
            batch << message(done);
        MarrowCore::get()->storeMessages(inbox, batch, done % 3 ? MAIL_READ : 0, nullptr);
    }
    // Queued notifications from storing are handled before the folder's count is read.
    QCoreApplication::processEvents();
    std::printf("mails in the folder: %d\n", IMailFolder::Instance()->mailNumber(inbox));
    figure("store the mails (setup)", t.elapsed());

    IMailList* list = Singleton<IMailList>::instance();
    t.restart();
    startCpu();
    list->setCurrentMailFolder(inbox);
    figure("engine: make the folder current", t.elapsed());

    t.restart();
    startCpu();
    MailListView view;
    view.resize(1000, 700);
    view.show();
    view.initAfterShown();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    figure("show the folder (view built, first paint)", t.elapsed());

    t.restart();
    startCpu();
    view.resetNow();
    view.viewport()->repaint();
    figure("reset with the list unchanged (repaint only)", t.elapsed());

    t.restart();
    startCpu();
    int pages = scrollEndToEnd(view);
    qint64 ms = t.elapsed();
    figure("scroll end to end, column layout", ms);
    std::printf("  %d pages, %.2f ms per page (wall)\n", pages, pages ? double(ms) / pages : 0.0);
    std::fflush(stdout);

    // This is the first mail of the first group, which exists because n is at least 1.
    const int someMail = list->mailAt(list->groupAt(0), 0);
    t.restart();
    startCpu();
    // Inverting the current state guarantees a real change whatever the mail held before.
    Singleton<IMail>::instance()->SetReaded(someMail, !Singleton<IMail>::instance()->isReaded(someMail));
    QCoreApplication::processEvents();
    view.resetNow();
    view.viewport()->repaint();
    figure("read flag toggled (engine + view)", t.elapsed());
    // These counters tell whether the flag change forced a full reset or only a repaint.
    std::printf("  full resets %d, repaint-only updates %d\n", view.fullResetCount(), view.repaintOnlyCount());

    t.restart();
    startCpu();
    MailListModel::instance()->sortBy(5);
    QCoreApplication::processEvents();
    view.resetNow();
    view.viewport()->repaint();
    figure("sort by subject (engine + view)", t.elapsed());

    t.restart();
    startCpu();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    // sendEvent delivers the key press synchronously, so the whole selection is handled before the
    // timer is read.
    QCoreApplication::sendEvent(&view, &selectAll);
    figure("Ctrl+A over the folder", t.elapsed());
    std::printf("  selected %d\n", view.selectedMailIDs().size());

    t.restart();
    startCpu();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &down);
    view.viewport()->repaint();
    figure("Down after Ctrl+A (anchor search)", t.elapsed());

    t.restart();
    startCpu();
    view.setLayoutMode(1);
    view.viewport()->repaint();
    figure("switch to the two-line layout", t.elapsed());

    t.restart();
    startCpu();
    pages = scrollEndToEnd(view);
    ms = t.elapsed();
    figure("scroll end to end, two-line layout", ms);
    std::printf("  %d pages, %.2f ms per page (wall)\n", pages, pages ? double(ms) / pages : 0.0);
    std::fflush(stdout);

    // The view is hidden before the engine shuts down, so it stops painting from the engine's data
    // first.
    view.hide();
    ShutdownMarrowEnv();
    return 0;
}
