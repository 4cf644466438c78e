#include "WriterHandoff.h"

#include "tessel/Log.h"

#include <QWidget>

namespace {
WriterHandoff::Opener s_opener;
}

void WriterHandoff::setOpener(Opener opener)
{
    s_opener = std::move(opener);
}

bool WriterHandoff::hasOpener()
{
    return static_cast<bool>(s_opener);
}

QWidget* WriterHandoff::open(int mailId, int mode)
{
    if (!s_opener) {
        LOG_ERROR(0, "WriterHandoff: no composer to answer mail %d in mode %d", mailId, mode);
        return nullptr;
    }
    QWidget* writer = s_opener(mailId, mode);
    if (writer)
        writer->activateWindow();
    return writer;
}
