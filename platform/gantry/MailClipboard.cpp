/*
 * After each change to the clipboard or selection, puts copied HTML back with this program's
 * picture addresses as data: again. follow() connects once, and the handler defers restore() to
 * the next event-loop turn.
 */
#include "MailClipboard.h"

#include "MailContentNetwork.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace MailClipboard {

namespace {

void restore(QClipboard::Mode mode)
{
    if (!QGuiApplication::focusWindow())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData(mode);
    if (!data || !data->hasHtml())
        return;
    const QString html = data->html();
    const QString restored = MailContentNetwork::withDataPicturesRestored(html);
    // Stops the loop: setting the clipboard below fires changed again, and the HTML restored then
    // comes back unchanged.
    if (restored == html)
        return;
    // Every original format is copied first so plain text and the others survive, and setHtml then
    // replaces only the HTML. The clipboard takes ownership.
    auto* copy = new QMimeData;
    for (const QString& format : data->formats())
        copy->setData(format, data->data(format));
    copy->setHtml(restored);
    clipboard->setMimeData(copy, mode);
}

}

void follow()
{
    static bool following = false;
    // A core-only application has no clipboard to follow.
    if (following || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    following = true;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, QCoreApplication::instance(),
                     [](QClipboard::Mode mode) {
                         if (mode != QClipboard::Clipboard && mode != QClipboard::Selection)
                             return;
                         // Once the view that wrote the clipboard is done with what it wrote.
                         QTimer::singleShot(0, QCoreApplication::instance(), [mode]() { restore(mode); });
                     });
}

} // namespace MailClipboard
