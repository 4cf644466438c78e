#pragma once
// What a mail view copies leaves the program as the mail had it. The views name a mail's data: pictures by a
// scheme of this program's own (MailContentNetwork::withDataPicturesBounded), which no other program can read:
// HTML on the clipboard that names it is put back with those pictures as data: again.

namespace MailClipboard {

// From now on, for this process (the first call; later calls do nothing). On the window's thread. Only a
// change made while one of this program's windows has the focus is read: another program's copy is not.
void follow();

} // namespace MailClipboard
