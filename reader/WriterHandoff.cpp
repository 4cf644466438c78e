/*
 * Routes the reader's requests to the composer. open() uses the opener set through setOpener(), or
 * the composer's own window when none is set, and then activates the window it gets. newMailTo()
 * always asks the composer for a new window.
 */
#include "WriterHandoff.h"

#include "tessel/Log.h"
#include "writer/MailWriterWindow.h"

#include <QString>
#include <QWidget>

namespace {

// Empty until setOpener() is given a non-empty function; while it is empty, open() falls back to
// openComposer().
WriterHandoff::Opener s_opener;

QWidget* openComposer(int mailId, int mode)
{
    MailWriterWindow* writer = MailWriterWindow::openWin(mailId, mode);
    if (writer)
        writer->showWin();
    return writer;
}

} // namespace

void WriterHandoff::setOpener(Opener opener)
{
    s_opener = std::move(opener);
}

QWidget* WriterHandoff::open(int mailId, int mode)
{
    QWidget* writer = s_opener ? s_opener(mailId, mode) : openComposer(mailId, mode);
    if (!writer) {
        LOG_ERROR(0, "WriterHandoff: no composer to answer mail %d in mode %d", mailId, mode);
        return nullptr;
    }
    writer->activateWindow();
    return writer;
}

QWidget* WriterHandoff::newMailTo(const QString& entry)
{
    MailWriterWindow* writer = MailWriterWindow::newWin();
    if (!writer)
        return nullptr;
    writer->setAddressee(entry);
    writer->showWin();
    writer->activateWindow();
    return writer;
}
