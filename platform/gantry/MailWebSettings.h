#pragma once
// The switches of every web page that shows or edits mail content (the reading pane, its header block,
// printing, the composer's body and the signature editor): nothing in the content may run plug-ins,
// Java or media players, open windows, keep storage, prefetch host names or read local files, and all
// loading goes through one MailContentNetwork. Set on a page before anything is loaded into it.
class MailContentNetwork;
class QWebPage;
class QWebSettings;

namespace MailWebSettings {

// The per-page switches; script runs only where `javascriptEnabled` (the user's reader setting; the
// editors switch it on only for the moment of their own commands).
void apply(QWebSettings* settings, bool javascriptEnabled);
// The process-wide switches WebKit reads only from its global settings, and no shared memory cache:
// it is keyed by URL alone, so a part admitted for one mail would reach another without asking that
// page's network.
void applyGlobal();
// Both of the above for the page, plus a new MailContentNetwork (a child of the page) as its network; what
// is copied from the page leaves the program with its pictures as the mail had them (MailClipboard).
MailContentNetwork* guardPage(QWebPage* page, bool javascriptEnabled);

} // namespace MailWebSettings
