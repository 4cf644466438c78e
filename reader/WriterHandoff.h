#pragma once
// Where the reader hands an answer over to the composer: the body menu's reply, reply all, forward
// and edit again, the reader window's action bar, and "write mail" on an address of the header.
// The composer's own windows serve unless another opener is set (tests answer with their own).
#include <functional>

class QString;
class QWidget;

namespace WriterHandoff {

// Opens (or brings up) the composer for the mail in the writer mode and returns its window, or null
// when no composer could be opened.
using Opener = std::function<QWidget*(int mailId, int mode)>;
// Another opener; an empty one restores the composer's windows.
void setOpener(Opener opener);
// The composer window for the mail and mode, shown and activated; null when none could be opened.
QWidget* open(int mailId, int mode);
// A new composer addressed to the entry ("name<address>" or an address), shown and activated.
QWidget* newMailTo(const QString& entry);

} // namespace WriterHandoff
