/*
 * Shows result boxes one at a time. show() runs the modal box at once, or, while its own box or
 * any other modal widget is on the screen, queues the text and starts a 200 ms poll. The poll's
 * timeout calls showWaiting(), which hands the oldest waiting result back to show() once no box is
 * visible, so a queued result passes the same repeat check. m_shown keeps, for each text, when its
 * box was last on the screen.
 */
#include "ResultBoxes.h"

#include "gantry/Messagebox.h"
#include "marrow/StoreRefusal.h"
#include "tessel/Log.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

namespace {
// Half an hour, 1,800,000 ms.
constexpr qint64 kRepeatAfterMs = 30 * 60 * 1000;
// How often a waiting result looks whether the box on the screen closed.
constexpr int kPollMs = 200;

void runBox(ResultBoxes::Level level, const QString& text)
{
    // The boxes carry no title: the text says it all.
    const QString title;
    switch (level) {
    case ResultBoxes::Level::Info: Messagebox::information(title, text, QMessageBox::Ok, QMessageBox::Ok); break;
    case ResultBoxes::Level::Warning: Messagebox::warning(title, text, QMessageBox::Ok, QMessageBox::Ok); break;
    case ResultBoxes::Level::Critical: Messagebox::critical(title, text, QMessageBox::Ok, QMessageBox::NoButton); break;
    }
}
}

ResultBoxes::ResultBoxes(QObject* parent, Run run)
    : QObject(parent)
    , m_run(run ? std::move(run) : Run(runBox))
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &ResultBoxes::showWaiting);
}

bool ResultBoxes::boxOnScreen()
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible();
}

void ResultBoxes::show(Level level, const QString& text)
{
    if (m_showing || boxOnScreen()) {
        // A text that already waits is not queued twice.
        for (const Result& r : qAsConst(m_waiting))
            if (r.text == text)
                return;
        LOG_INFO(0, "a result waits for the box on the screen to close");
        m_waiting.append({level, text});
        m_poll.start();
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool awaited = StoreRefusal::awaitsShowing(text);
    // A box closed at minute 0 is skipped at minute 10 and shown again at minute 31, unless the
    // engine still awaits that text.
    if (!awaited && m_shown.contains(text) && now - m_shown.value(text) < kRepeatAfterMs)
        return;
    m_shown.insert(text, now);
    // The box is on the screen from here until the person closes it: the engine counts its text told.
    StoreRefusal::shown(text);
    m_showing = true;
    // The run is modal, so control comes back only when the box closes; the poll can fire
    // meanwhile, but m_showing makes showWaiting return.
    m_run(level, text);
    m_showing = false;
    // Stamped again on close, so the half hour counts from when the box left the screen.
    m_shown.insert(text, QDateTime::currentMSecsSinceEpoch());
}

void ResultBoxes::showWaiting()
{
    if (m_showing || boxOnScreen())
        return;
    if (m_waiting.isEmpty()) {
        m_poll.stop();
        return;
    }
    const Result next = m_waiting.takeFirst();
    if (m_waiting.isEmpty())
        m_poll.stop();
    show(next.level, next.text);
}
