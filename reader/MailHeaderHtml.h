#pragma once
// The HTML of the reading pane's header block: sender, recipients, CC, BCC, time and size, each address
// a link chip whose target carries "address,name". Every value taken from the mail is HTML-escaped and
// every attribute value quoted, so a name like `"><script>` stays text. Pure functions over plain
// values; the header widget only feeds them what the engine says.
#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

namespace MailHeaderHtml {

// What the header shows of one mail, as the engine gives it ("Name <address>" entries).
struct Fields {
    QString sender;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QDateTime time;
    qint64 size = 0;
};

// Sizes the chips are fitted to: the view's width and the width of its show/hide button.
struct Layout {
    int viewWidth = 600;
    int buttonWidth = 0;
    QFont font;
    // Room for one chip's text: view width - 28 - button width.
    int chipWidth() const { return viewWidth - 28 - buttonWidth; }
};

// The style and opening tags that start both blocks.
QString pageTemplate();
// The font the page's text is drawn in, for measuring what fits.
QFont pageFont();

// "Name <a@b>" -> "a@b"; a bare address is returned trimmed.
QString addressOf(const QString& entry);
// "Name <a@b>" -> "Name" (quotes dropped); empty when the entry is a bare address.
QString nameOf(const QString& entry);

// One address chip: <a href="address,name">entry</a>, the entry elided to `width` pixels.
QString chip(const QString& entry, int width, const QFont& font);
// "<br>label : " followed by the chips of the non-empty entries; empty when there are none. The break
// and label are left out when the label is empty.
QString addressLine(const QString& label, const QStringList& entries, int width, const QFont& font);
// How the one-line header fits its recipients into the room it has: the first `whole` entries whole;
// when not even the first fits whole, that one cut at its end to `elidedWidth` pixels of text (0: not
// shown); " ..." after them when any entry is left out. The widths are the entries' text widths; a chip
// adds its frame to each, and " ..." (`dotsWidth`) is kept free only where an entry is left out.
struct CompactFit {
    int whole = 0;
    int elidedWidth = 0;
    bool more = false;
};
CompactFit fitCompact(const QList<int>& textWidths, int availableWidth, int chipWidth, int dotsWidth, int minElidedWidth);
// The chips of fitCompact's answer, then " ..." once where entries are left out, in one span whose tool
// tip lists every recipient.
QString compactRecipients(const QStringList& entries, int availableWidth, int chipWidth, const QFont& font);
// The tool tip of the one-line header's recipients: every entry, in order.
QString recipientsToolTip(const QStringList& entries);

// Recipients, CC and BCC in that order, empty entries removed.
QStringList allRecipients(const Fields& fields);
// "yyyy/MM/dd(dddd)hh:mm".
QString timeText(const QDateTime& time);
// A short size text: "512 B", "1.5 KB", "2.0 MB", "1.2 GB".
QString sizeText(qint64 bytes, int decimals = 1);

// The full block: every field, closed with "</body></html>".
QString fullHtml(const Fields& fields, const Layout& layout);
// The text width the one-line block gives the sender's chip: its whole text where the first recipient's
// chip fits whole beside it; else the two share the room, the shorter one whole where it needs less than
// half of it. Never less than a few characters, nor more than a chip may be. `lineWidth` is what the line
// has after the time, its words and any " ..."; `firstRecipientWidth` is 0 without recipients.
int compactSenderWidth(int senderWidth, int firstRecipientWidth, int lineWidth, int chipWidth, int minElidedWidth);
// The one-line block: sender, time and the recipients that fit.
QString compactHtml(const Fields& fields, const Layout& layout);

// Reading chips back (contact card, "write mail", copy).
struct ChipTarget {
    QString address;
    QString name;
    // "name<address>", or "<address>" without a name.
    QString entry() const;
};
// The link target of a chip ("address,name", entities already decoded) split at its first comma, so a
// name holding a comma stays whole.
ChipTarget parseChipTarget(const QString& target);
// The entries of every chip in a piece of selected HTML, in order.
QStringList entriesInHtml(const QString& html);
// The "application/x-addressList" encoding: the entries as consecutive QStrings of a default QDataStream.
QByteArray encodeAddressList(const QStringList& entries);
QStringList decodeAddressList(const QByteArray& bytes);

} // namespace MailHeaderHtml
