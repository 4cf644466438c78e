/*
 * Holds stateless helpers the composer uses to build and check a mail. They split, check,
 * deduplicate and merge recipient lists, prefix subjects, build the quoted header and original as
 * HTML, and choose the recipients, subject, quote and attachment flag for each writer mode. They
 * also build the signature block and the MAIL_INFO handed on, read mailto links, turn plain text
 * and clipboard file lists into composer input, and keep typed text within a length. Text taken
 * from a mail or from settings is escaped before it enters HTML; the user's signature is inserted
 * as it is.
 */
#include "ComposerRules.h"

#include "gantry/TextHelpers.h"
#include "marrow/SettingsReaders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QHostAddress>
#include <QLocale>
#include <QMimeData>
#include <QRegExp>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUrlQuery>

namespace Composer {

namespace {
// The "MailWriter" context lets these strings share the composer's translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("MailWriter", text);
}

// A source entry as a mailto link showing its display name; both parts escaped.
QString addressLink(const QString& entry)
{
    // The href carries the bare address and the link shows only the name.
    const QString address = MailAddress(entry);
    return QStringLiteral("<a href=\"mailto:%1\">%2</a>")
        .arg(address.toHtmlEscaped(), MailAddressName(entry).toHtmlEscaped());
}

QString quoteLine(const QString& caption, const QString& value)
{
    // The value is inserted as given, so callers pass it already escaped or built of escaped
    // links.
    return tr("<div style =\"color:#333333; font-Size:12pt;font-family:DejaVu Sans, Noto Sans CJK SC, sans-serif;\">") + caption
        + QStringLiteral(": ") + value + tr("</div>");
}

QString paragraphs(const QString& templ, const QString& colour, const QString& size, const QString& family)
{
    // The values come from the user's settings; escaping keeps a stray quote from ending the attribute.
    return templ.arg(colour.toHtmlEscaped(), size.toHtmlEscaped(), family.toHtmlEscaped());
}
}

QStringList parseRecipients(const QString& text)
{
    QStringList out;
    for (const QString& entry : SplitEmailAddress(text)) {
        const QString t = entry.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString addressToCheck(const QString& entry)
{
    QRegExp brackets(QStringLiteral("<(.*)>"));
    if (brackets.lastIndexIn(entry) >= 0)
        return brackets.cap(1);
    return entry;
}

namespace {
// RFC 5321's atext: what a local part may hold outside quotes.
bool isAtext(QChar c)
{
    const ushort u = c.unicode();
    // Any non-ASCII character is refused in the local part.
    if (u >= 0x80)
        return false;
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
        || QByteArray("!#$%&'*+-/=?^_`{|}~").contains(char(u));
}

// A Dot-string: atoms of atext joined by single dots, at most 64 octets (RFC 5321 4.1.2, 4.5.3.1.1). A
// quoted local part is not taken: the transport refuses quotes in an envelope address.
bool isLocalPart(const QString& local)
{
    if (local.isEmpty() || local.size() > 64)
        return false;
    bool afterDot = true;   // no dot first, none twice
    for (const QChar c : local) {
        if (c == QLatin1Char('.')) {
            if (afterDot)
                return false;
            afterDot = true;
        } else if (isAtext(c)) {
            afterDot = false;
        } else {
            return false;
        }
    }
    // "a..b" fails at the second dot and "a." fails here because it ends after a dot.
    return !afterDot;
}

// A domain of 1 to 64 labels, each starting and ending in a letter or digit with letters, digits, "-"
// and "_" between (the underscore as this check always took it); a single label ("localhost") too.
bool isDomain(const QString& domain)
{
    if (domain.isEmpty() || domain.size() > 255)
        return false;
    // An empty label, as in "x..org" or a trailing "x.org.", is refused below.
    const QStringList labels = domain.split(QLatin1Char('.'));
    if (labels.size() > 64)
        return false;
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63)
            return false;
        for (int i = 0; i < label.size(); ++i) {
            const ushort u = label.at(i).unicode();
            const bool letDig = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
            // "-" and "_" are allowed only between a label's first and last characters, so a
            // one-character label must be a letter or digit.
            const bool inner = i > 0 && i < label.size() - 1;
            if (!letDig && !(inner && (u == '-' || u == '_')))
                return false;
        }
    }
    return true;
}

// An address literal: "[192.0.2.1]" or "[IPv6:2001:db8::1]". RFC 5321's general form names a tag
// registered for it; none is registered but IPv6, so any other is refused.
bool isAddressLiteral(const QString& domain)
{
    if (domain.size() < 3 || !domain.startsWith(QLatin1Char('[')) || !domain.endsWith(QLatin1Char(']')))
        return false;
    const QString inner = domain.mid(1, domain.size() - 2);
    static const QString v6Tag = QStringLiteral("IPv6:");
    if (inner.startsWith(v6Tag, Qt::CaseInsensitive)) {
        const QString text = inner.mid(v6Tag.size());
        QHostAddress a;
        // A "%" zone suffix is refused, since QHostAddress would otherwise accept a scoped
        // address.
        return !text.contains(QLatin1Char('%')) && a.setAddress(text) && a.protocol() == QAbstractSocket::IPv6Protocol;
    }
    // Four decimal parts of 1 to 3 digits, each at most 255 (QHostAddress would also take "127.1").
    static const QRegularExpression v4(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = v4.match(inner);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}
}

bool isValidAddress(const QString& address)
{
    // The last "@" splits the address. "@x.org" (empty local part) and "a@" (empty domain) fail at
    // once, and an earlier "@" is then refused by isLocalPart.
    const int at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1)
        return false;
    QString domain = address.mid(at + 1);
    // An address literal skips the conversion to ASCII below.
    if (isAddressLiteral(domain))
        return isLocalPart(address.left(at));
    // An internationalised domain ("bücher.de") is checked in its ASCII form ("xn--bcher-kva.de").
    bool plain = true;
    for (const QChar c : domain)
        plain = plain && c.unicode() < 0x80;
    if (!plain) {
        // toAce gives an empty result when the name cannot be converted, and that counts as
        // invalid.
        const QByteArray ace = QUrl::toAce(domain);
        if (ace.isEmpty())
            return false;
        domain = QString::fromLatin1(ace);
    }
    return isLocalPart(address.left(at)) && isDomain(domain);
}

QByteArray encodeAddressList(const QStringList& entries)
{
    QByteArray data;
    // The result is a plain sequence of QDataStream strings with no count in front, which
    // decodeAddressList reads until the data ends.
    QDataStream out(&data, QIODevice::WriteOnly);
    for (const QString& e : entries)
        out << e;
    return data;
}

QStringList decodeAddressList(const QByteArray& data)
{
    QStringList out;
    QDataStream in(data);
    while (!in.atEnd()) {
        QString value;
        in >> value;
        // Any other stream error stops reading without adding an entry.
        if (in.status() != QDataStream::Ok) {
            // A truncated last value still counts as one (empty) entry.
            if (in.status() == QDataStream::ReadPastEnd)
                out << QString();
            break;
        }
        out << value;
    }
    return out;
}

// Returns the index of the first bad entry, or -1 when all are valid (and for an empty list).
int firstInvalidEntry(const QStringList& entries)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (!isValidAddress(addressToCheck(entries.at(i))))
            return i;
    }
    return -1;
}

QString addressKey(const QString& entry)
{
    // Entries are compared by this key. hasAddress compares keys exactly, while removeAddresses
    // case-folds them.
    return ChangeEmailToStandardAddress(entry, true);
}

void removeAddresses(QStringList& list, const QString& text)
{
    // Mail services take a mailbox name in any letter case, and mailers write the person's own address
    // as they were given it: "Me@Example.com" in a mail is the same person as the account "me@example.com".
    const QString key = addressKey(text).toCaseFolded();
    // An entry that yields no key removes nothing. Walking backwards keeps removeAt from skipping
    // the element after each removal.
    if (key.isEmpty())
        return;
    for (int i = list.size() - 1; i >= 0; --i) {
        if (addressKey(list.at(i)).toCaseFolded() == key)
            list.removeAt(i);
    }
}

namespace {
bool hasAddress(const QStringList& list, const QString& entry)
{
    const QString key = addressKey(entry);
    for (const QString& e : list) {
        if (addressKey(e) == key)
            return true;
    }
    return false;
}
}

QStringList massToSingleList(const QStringList& to, const QStringList& cc, const QStringList& bcc)
{
    QStringList merged;
    // Every To entry stays, even a repeated one, while Cc and Bcc entries are added only when
    // their key is not already merged. To [a], Cc [a, b] and Bcc [b, c] give [a, b, c].
    for (const QStringList* list : {&to, &cc, &bcc}) {
        for (const QString& entry : *list) {
            if (!entry.trimmed().isEmpty() && (list == &to || !hasAddress(merged, entry)))
                merged << entry;
        }
    }
    return merged;
}

// Undoes the merge. To stays, then each mass entry not in `last` and not already merged is added.
// To [a], mass [a, b, c] and last [c] give [a, b].
QStringList toAfterMassToSingle(const QStringList& to, const QStringList& mass, const QStringList& last)
{
    QStringList merged;
    for (const QString& entry : to) {
        if (!entry.trimmed().isEmpty())
            merged << entry;
    }
    for (const QString& entry : mass) {
        if (!entry.trimmed().isEmpty() && !hasAddress(last, entry) && !hasAddress(merged, entry))
            merged << entry;
    }
    return merged;
}

QString replyPrefix(const QString& prefixLanguage)
{
    // The translated prefix is used only when the settings ask for it for that language; otherwise
    // "Re:" is used as it is.
    return SettingsReaders::translatedPrefixesValue(prefixLanguage) ? tr("Re:") : QStringLiteral("Re:");
}

QString forwardPrefix(const QString& prefixLanguage)
{
    return SettingsReaders::translatedPrefixesValue(prefixLanguage) ? tr("Fw:") : QStringLiteral("Fw:");
}

QString prefixedSubject(const QString& prefix, const QString& subject)
{
    // "Re: Re:" helps nobody: a subject that already starts with the prefix keeps the one it has.
    const QString bare = prefix.trimmed();
    // With "Re:", "re: hi" comes back trimmed as "re: hi" and "hi" becomes "Re: hi".
    if (!bare.isEmpty() && subject.trimmed().startsWith(bare, Qt::CaseInsensitive))
        return subject.trimmed();
    return QStringLiteral("%1 %2").arg(prefix, subject);
}

QString safeSourceBody(const QByteArray& bytes, const QString& charset)
{
    // Empty bytes give an empty body without calling CompatHtml.
    if (bytes.isEmpty())
        return QString();
    return CompatHtml(bytes, charset);
}

namespace {
// The source's header lines (sender, time, recipients, Cc, subject); every text from the mail escaped.
QString quoteHeaderLines(const SourceMail& source)
{
    // Blank To entries are skipped. The Cc line appears only when the source has Cc entries, and
    // those are linked without a blank check.
    QString header = quoteLine(tr("sender"), addressLink(source.sender));
    // The time is written in the current locale, with the weekday in brackets.
    header += quoteLine(tr("time"), QLocale().toString(source.time, QStringLiteral("yyyy/MM/dd(dddd)hh:mm")).toHtmlEscaped());
    QString to;
    for (const QString& entry : source.to) {
        if (!entry.trimmed().isEmpty())
            to += addressLink(entry) + QLatin1Char(';');
    }
    header += quoteLine(tr("recipient"), to);
    if (!source.cc.isEmpty()) {
        QString cc;
        for (const QString& entry : source.cc)
            cc += addressLink(entry) + QLatin1Char(';');
        header += quoteLine(tr("ccipient"), cc);
    }
    header += quoteLine(tr("subject"), source.subject.toHtmlEscaped());
    return header;
}

// What stands inside the <body> of a whole document (the document itself when it has none); the
// head goes, so the original's styles cannot restyle the answer.
QString bodyInner(const QString& html)
{
    // "<html><head>…</head><body class=x>Hi</body></html>" gives "Hi". With no closing tag,
    // everything after the opening tag is kept.
    static const QRegularExpression open(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression close(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch start = open.match(html);
    if (!start.hasMatch())
        return html;
    const int from = start.capturedEnd();
    const QRegularExpressionMatch end = close.match(html, from);
    return html.mid(from, end.hasMatch() ? end.capturedStart() - from : -1);
}
}

QString quoteHtml(const SourceMail& source)
{
    // Only the header lines are quoted here, wrapped as a document of their own with the source's
    // charset; the body is not included.
    const QString head = QStringLiteral("<head><meta  charset=%1></head>").arg(source.charset.toHtmlEscaped());
    const QString header = QStringLiteral("<html>%1<body>%2</body></html>").arg(head, quoteHeaderLines(source));
    return QStringLiteral("<blockquote style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0.5em;\"><div>&nbsp;</div>"
                          "<div style=\"border:none;border-top:solid #B5C4DF 1.0pt;padding:3.0pt 0cm 0cm 0cm\">%1</blockquote>")
        .arg(header);
}

QString quotedOriginal(const SourceMail& source)
{
    // The header lines sit in a bordered block, followed by the original's body content, inside
    // one blockquote that carries a fixed id.
    return QStringLiteral("<blockquote id=\"ZEDOQUOTE\" style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0.5em;\">"
                          "<div>&nbsp;</div>"
                          "<div style=\"border:none;border-top:solid #B5C4DF 1.0pt;padding:3.0pt 0cm 0cm 0cm\">%1</div>"
                          "<div>&nbsp;</div><div>%2</div></blockquote>")
        .arg(quoteHeaderLines(source), bodyInner(source.body));
}

QString composedDocument(const QString& paragraphs, const QString& signature, const QString& quote)
{
    // The answer first, where the caret starts; the signature as a block of its own after it (a sender
    // change rebuilds only that block); then the quoted original.
    return QStringLiteral("<html><body>%1%2%3</body></html>").arg(paragraphs, signature, quote);
}

QStringList replyAllTo(const QString& sender, const QStringList& to)
{
    // The sender goes first unless the To list already holds that exact string.
    if (to.contains(sender))
        return to;
    return QStringList{sender} + to;
}

InitialContent initialContent(int mode, const SourceMail& source, const QString& ownAddress, bool autoQuote,
                              const QString& prefixLanguage)
{
    InitialContent c;
    // Reply goes to the sender only. Reply all takes the sender plus To, and Cc, without the
    // user's own address. Forward sets no recipients and always takes the attachments. Edit again
    // and open draft copy the fields and the body and switch the signature off, and only a draft
    // brings Bcc. Any other mode gets a default InitialContent.
    switch (mode) {
    case WriterReply:
    case WriterReplyWithAttachments:
    case WriterReplyAll:
    case WriterReplyAllWithAttachments: {
        if (mode == WriterReply || mode == WriterReplyWithAttachments) {
            c.to = QStringList{source.sender};
        } else {
            c.to = replyAllTo(source.sender, source.to);
            c.cc = source.cc;
            // The removal runs after the sender is added, so the user's own address goes even when
            // the user was the sender.
            removeAddresses(c.to, ownAddress);
            removeAddresses(c.cc, ownAddress);
        }
        c.subject = prefixedSubject(replyPrefix(prefixLanguage), source.subject);
        if (autoQuote)
            c.quote = quotedOriginal(source);
        c.sourceAttachments = mode == WriterReplyWithAttachments || mode == WriterReplyAllWithAttachments;
        break;
    }
    case WriterForward:
        c.subject = prefixedSubject(forwardPrefix(prefixLanguage), source.subject);
        if (autoQuote)
            c.quote = quotedOriginal(source);
        c.sourceAttachments = true;
        break;
    case WriterEditAgain:
    case WriterOpenDraft:
        c.to = source.to;
        c.cc = source.cc;
        if (mode == WriterOpenDraft)
            c.bcc = source.bcc;
        c.subject = source.subject;
        c.body = source.body;
        c.sourceAttachments = true;
        c.signature = false;
        break;
    default:
        break;
    }
    return c;
}

QString newMailParagraphs(const QString& colour, const QString& size, const QString& family)
{
    // One outer block holds two empty lines for the caret, and each %1, %2 and %3 takes the
    // escaped colour, size and family.
    return paragraphs(QStringLiteral(
                          "<div  style=\"color:%1; font-Size:%2pt; font-family:%3; word-wrap:break-word;x-overflow:hidden;\">"
                          "<div  style=\"color:%1; font-Size:%2pt; font-family:%3; word-wrap:break-word;x-overflow:hidden;\"><br></div>"
                          "<div  style=\"color:%1; font-Size:%2pt; font-family:%3; word-wrap:break-word;x-overflow:hidden;\"><br></div></div>"),
                      colour, size, family);
}

QString replyParagraphs(const QString& colour, const QString& size, const QString& family)
{
    return paragraphs(QStringLiteral(
                          "<div class=\"rich_html_content\" style=\"color:%1; font-Size:%2pt; font-family:%3; "
                          "word-wrap:break-word;x-overflow:hidden;\"><br></div><div class=\"rich_html_content\" "
                          "style=\"color:%1; font-Size:%2pt; font-family:%3; word-wrap:break-word;x-overflow:hidden;\"><br></div>"),
                      colour, size, family);
}

QString signatureHtml(int mailId, const QString& address, const QString& userSign, const QString& link,
                      const QString& linkText)
{
    const QString id = QString::number(mailId);
    if (!userSign.isEmpty()) {
        // The user's own signature is inserted as HTML without escaping, and both ids carry the
        // mail id.
        return QStringLiteral("<div id='SIGNNAME%2'><hr id='QXSigSeperator' style='WIDTH: 210px; HEIGHT: 1px' color='#b5c4df' "
                              "size='1' align='left'></div><div><span id='_TARVIKNAME%2' "
                              "style='font-size:12pt;font-family:DejaVu Sans, Noto Sans CJK SC, sans-serif;'>"
                              "%1</span></div>")
            .arg(userSign, id);
    }
    // Only whitespace, placed inside the tags through %3.
    const QString tabs = QStringLiteral("\t\t\t\t\t\t\t\t\t   ");
    const QString inner = QStringLiteral("<span style=\"font-family:DejaVu Sans, Noto Sans CJK SC, sans-serif; font-size:12pt; color:#333333;\">%1</span>")
                              .arg(address.toHtmlEscaped());
    QString block = QStringLiteral("<div id='SIGNNAME%2'><hr id='QXSigSeperator' style='WIDTH: 210px; HEIGHT: 1px' %3color='#b5c4df' "
                                   "size='1' align='left'></div><div><span id='_TARVIKNAME%2'><div style='MARGIN: 10px; %3FONT-FAMILY: "
                                   "DejaVu Sans, Noto Sans CJK SC, sans-serif; FONT-SIZE: 12pt; ' color='#000000'><div><font color='#000000'>%1</font></div></div>"
                                   "</span></div>")
                        .arg(inner, id, tabs);
    // The link line is added only when both the link and its text are set.
    if (!link.isEmpty() && !linkText.isEmpty()) {
        block += QStringLiteral("<div id='AUTOSIGNNAME%1' ><div  style='MARGIN: 10px; FONT-FAMILY: DejaVu Sans, Noto Sans CJK SC, sans-serif; FONT-SIZE: 10pt;'>"
                                "<a href='%2'>%3</a></div></div>")
                     .arg(id, link.toHtmlEscaped(), linkText.toHtmlEscaped());
    }
    return block;
}

QString senderText(const QString& name, const QString& address)
{
    QString n = name;
    if (n.isEmpty()) {
        const int at = address.indexOf(QLatin1Char('@'));
        n = at < 0 ? address : address.left(at);
    }
    return n + tr("<") + address + tr(">");
}

bool mentionsAttachment(const QString& text, const QString& subject, const QString& word)
{
    // An empty word would be found in any text, so it counts as no mention.
    if (word.isEmpty())
        return false;
    return text.contains(word, Qt::CaseInsensitive) || subject.contains(word, Qt::CaseInsensitive);
}

MAIL_INFO toMailInfo(const Fields& fields, bool forSend, const QDateTime& now)
{
    MAIL_INFO info;
    info.subject = fields.subject;
    // A sent mail names the sender as "name<address>" and a saved one uses the bare address. A
    // read receipt is asked only when sending.
    info.sender = forSend ? senderText(fields.senderName, fields.senderAddress) : fields.senderAddress;
    info.to = fields.to;
    info.cc = fields.cc;
    info.bcc = fields.bcc;
    info.massToSingle = fields.massToSingle;
    info.encrypted = false;
    info.time = now;
    info.attachments = fields.attachments;
    info.body = fields.body;
    info.mailId = fields.mailId;
    info.accountId = fields.accountId;
    info.readReceipt = forSend && fields.readReceipt;
    info.pictureSources = fields.pictureSources;
    return info;
}

Mailto parseMailto(const QUrl& url)
{
    Mailto m;
    // Anything but a mailto link gives an empty Mailto.
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0)
        return m;
    m.to = parseRecipients(url.path(QUrl::FullyDecoded));
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        const QString key = item.first.toLower();
        if (key == QLatin1String("to"))
            m.to << parseRecipients(item.second);
        else if (key == QLatin1String("cc"))
            m.cc << parseRecipients(item.second);
        else if (key == QLatin1String("bcc"))
            m.bcc << parseRecipients(item.second);
        else if (key == QLatin1String("subject"))
            m.subject = item.second;
        else if (key == QLatin1String("body"))
            m.body = item.second;
    }
    return m;
}

QString plainTextHtml(const QString& text)
{
    QString html;
    // CRLF becomes LF before splitting. Each line becomes an escaped div, and an empty line
    // becomes <br> so it keeps its height.
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        html += QStringLiteral("<div>%1</div>").arg(line.isEmpty() ? QStringLiteral("<br>") : line.toHtmlEscaped());
    return html;
}

QStringList copiedFiles(const QMimeData* data)
{
    QList<QUrl> urls;
    if (data && data->hasFormat(QStringLiteral("text/uri-list"))) {
        // A URI list is preferred. In the GNOME format the first line names the action and is
        // skipped, and each further line is a URL.
        urls = data->urls();
    } else if (data && data->hasFormat(QStringLiteral("x-special/gnome-copied-files"))) {
        const QList<QByteArray> lines = data->data(QStringLiteral("x-special/gnome-copied-files")).split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            if (!line.isEmpty())
                urls << QUrl::fromEncoded(line);
        }
    }
    QStringList files;
    // A URL that is not a local file gives an empty string, which keeps one entry per URL;
    // AttachmentEdit::addFiles skips blank entries.
    for (const QUrl& url : qAsConst(urls))
        files << (url.isLocalFile() ? url.toLocalFile() : QString());
    return files;
}

namespace {
// The nearest grapheme boundary at or before pos.
int boundaryAtOrBefore(const QString& text, int pos)
{
    // A cut at a grapheme boundary never splits a surrogate pair or a base character from its
    // combining marks.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    if (finder.isAtBoundary())
        return pos;
    const int before = finder.toPreviousBoundary();
    return before < 0 ? 0 : before;
}
}

// A max of zero or less means no limit.
QString limitedText(const QString& text, int cursor, int max, int* cursorAt)
{
    const int count = text.size();
    cursor = qBound(0, cursor, count);
    if (max <= 0 || count <= max) {
        if (cursorAt)
            *cursorAt = cursor;
        return text;
    }
    const int excess = count - max;
    // The excess is taken from just before the cursor, where new text was typed. "abcdef" with the
    // cursor at 6 and max 4 gives "abcd" with the cursor at 4. Moving back to a boundary can
    // remove more than the excess.
    if (cursor >= excess) {
        const int from = boundaryAtOrBefore(text, cursor - excess);
        QString kept = text;
        kept.remove(from, cursor - from);
        if (cursorAt)
            *cursorAt = from;
        return kept;
    }
    // When the cursor lies within the excess, the tail is cut instead. "abcdef" with the cursor at
    // 1 and max 4 gives "abcd" with the cursor at 0.
    if (cursorAt)
        *cursorAt = 0;
    return text.left(boundaryAtOrBefore(text, max));
}

}
