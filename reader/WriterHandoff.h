#pragma once
// Where the reader hands an answer over to the composer: the body menu's reply, reply all, forward
// and edit again, and the reader window's action bar. The composer side registers how it opens a
// writer window for a mail and a writer mode; the reader only asks.
#include <functional>

class QWidget;

namespace WriterHandoff {

// Opens (or brings up) the composer for the mail in the writer mode and returns its window, or null
// when no composer could be opened.
using Opener = std::function<QWidget*(int mailId, int mode)>;
void setOpener(Opener opener);
bool hasOpener();
QWidget* open(int mailId, int mode);

} // namespace WriterHandoff
