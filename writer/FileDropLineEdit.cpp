/*
 * Turns files dropped on a line edit, or pasted with Ctrl+V from a clipboard holding file URLs,
 * into one sigAddAttachmentList emission per drop or paste, while plain text still goes through
 * QLineEdit. dragEnterEvent admits only URI lists, so dropEvent only sees file drags.
 */
#include "FileDropLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

FileDropLineEdit::FileDropLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

// The list keeps one entry per URL in the same order; a URL that is not a local file gives an
// empty string in its place rather than being skipped.
void FileDropLineEdit::emitFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls)
        files << (url.isLocalFile() ? url.toLocalFile() : QString());
    emit sigAddAttachmentList(files);
}

void FileDropLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier)) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (data && data->hasFormat(QStringLiteral("text/uri-list"))) {
            // Copied files attach; a list without a URL does nothing. No text is pasted either way.
            if (!data->urls().isEmpty())
                emitFiles(data->urls());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void FileDropLineEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileDropLineEdit::dragMoveEvent(QDragMoveEvent* event)
{
    // Overridden with no action, so QLineEdit's own drag-move handling does not run during a file
    // drag.
    Q_UNUSED(event);
}

void FileDropLineEdit::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty())
        emitFiles(urls);
    // The drop is accepted even when it carried no URL, so the base class never inserts its text.
    event->acceptProposedAction();
}
