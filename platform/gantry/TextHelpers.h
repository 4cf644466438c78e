#pragma once
// Text helpers without widgets: HTML escaping for address chips, address forms, first lines,
// size texts and the preparation of a mail body for display.
#include <QString>
#include <QStringList>

class QByteArray;

// HTML-escapes a text so it can stand in element content and in an unquoted attribute value
// (& < > " ' ` = and blanks are written as entities).
QString HtmlEscaped(const QString& text);
// As HtmlEscaped, and a comma becomes a full-width comma, so "address,name" link targets split at
// the one comma that separates the address from the name.
QString HtmlEscapedName(const QString& text);
// Undoes HTML escaping: character and the common named entities are decoded, no-break spaces
// become plain blanks.
QString RestoreHtml(const QString& html);
// As RestoreHtml, and a link target's "%20" blanks (as a URL shows them) become blanks again.
QString RestoreHtmlName(const QString& html);

// "Name <a@b.c>" -> "a@b.c"; a bare address comes back trimmed.
QString MailAddress(const QString& entry);
// "Name <a@b.c>" -> "Name"; without a name the local part of the address ("a").
QString MailAddressName(const QString& entry);
// The display names of several entries, joined by ", ".
QString MailAddressNames(const QStringList& entries);
// bareAddress false: the display form, "Name <a@b.c>" (the name quoted when it holds , ; < > @ : or ")
// or the address alone. bareAddress true: the address key, the address with its domain in lower case,
// so two texts naming one mailbox give one key.
QString ChangeEmailToStandardAddress(const QString& text, bool bareAddress);
// Splits free text into recipient entries at , ; full-width commas and semicolons and line breaks
// (not inside quotes or angle brackets); empty entries are dropped.
QStringList SplitEmailAddress(const QString& text);

// A tool tip that shows the text as it stands: Qt renders a tool tip that looks like markup as
// rich text, so such a text comes back escaped inside a paragraph; any other text unchanged.
QString PlainToolTip(const QString& text);

// The text up to its first line break (CR, LF, U+2028 or U+2029).
QString FirstLineText(const QString& text);
// A byte count as display text with 1024 steps: "512B", "1.5KB", "2.00MB" (decimals = the
// number of digits after the point; bytes never show decimals). Negative counts show as "0B".
QString GetHumanSize(qint64 bytes, int decimals);

// The raw body of a mail as HTML for the reading view: decoded from its charset (the HTML's own
// meta charset, then UTF-8, when the charset is empty or unknown); plain text is escaped and keeps
// its line breaks; scripts, frames, embedded objects, media elements, <base>, event-handler attributes,
// "javascript:" links and meta refreshes are removed, since mail content is hostile. Remote references
// that stay (pictures, style sheets) are refused by the views' MailContentNetwork.
QString CompatHtml(const QByteArray& bytes, const QString& charset);
