#include "MailHeaderHtml.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFontMetrics>
#include <QLocale>
#include <QtMath>
#include <QRegularExpression>

namespace MailHeaderHtml {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MailHeader", text);
}

// Text for both element content and quoted attribute values.
QString escape(const QString& text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString decodeEntities(const QString& text)
{
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString out;
    int last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.midRef(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QString decoded;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = (name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X')))
                ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                decoded = QString::fromUcs4(&code, 1);
        } else if (name == QLatin1String("amp")) {
            decoded = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            decoded = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            decoded = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            decoded = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            decoded = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            decoded = QString(QChar(0xA0));
        }
        out += decoded.isNull() ? m.captured(0) : decoded;
        last = m.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

QStringList nonEmpty(const QStringList& entries)
{
    QStringList out;
    for (const QString& e : entries)
        if (!e.trimmed().isEmpty())
            out << e;
    return out;
}

// What the page's style adds around the text: its left border (the right one lies under the room
// kept for the details button), and a chip's padding, border and margin.
constexpr int kPageBorder = 15;
constexpr int kChipFrame = 22;
// Room kept free between the one-line header and the details button.
constexpr int kButtonGap = 6;

int textWidth(const QString& text, const QFont& font)
{
    return qCeil(QFontMetricsF(font).horizontalAdvance(text));
}

// An entry cut shorter than a few characters and the ellipsis says nothing of who it is.
int minElidedWidth(const QFont& font)
{
    return textWidth(QStringLiteral("xxx\u2026"), font);
}

// A label of two translated halves with three blanks between them (the Chinese two-character labels
// line up with the four-character ones); a language whose word is whole in the first half shows it alone.
QString splitLabel(const char* first, const char* second)
{
    const QString tail = tr(second);
    if (tail.trimmed().isEmpty())
        return tr(first);
    return tr(first) + QStringLiteral("<span style=\"font-size:12px;\">&nbsp;&nbsp;&nbsp;</span>") + tail;
}

} // namespace

QFont pageFont()
{
    // The body's font as the page draws it: 10pt is 13.3 CSS pixels, and the web view asks for its
    // fonts in whole pixels, rounded: 13.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(qRound(10 * 96 / 72.0));
    return font;
}

QString pageTemplate()
{
    return QStringLiteral(
        "<html><style type=\"text/css\">a::selection{background-color:yellow;}body{background-color:#f6f6f6;"
        "        font-size: 10pt;        line-height:200%;        color:#666666;        text-decoration:none;"
        "        font-family: DejaVu Sans, Noto Sans CJK SC, sans-serif;        border-left: 15px solid #f2f3f7;        border-right: 15px solid #f2f3f7;"
        "        border-top: none;        border-bottom: none;    margin: 0px;}a{    background-color:#ddebf8;"
        "    padding-left:8px;    padding-right:8px;    padding-bottom:4px;    color:#6d6d6d;"
        "    border: 1px solid #adcde3;    border-radius: 10px;    text-decoration: none;    margin-right: 4px;"
        "    margin-top: 4px;    display: inline-block;    height: 20px;    align: center;}a:hover {"
        "    background-color:#bad9f1;    }a:active {    background-color:#a1c4e5;    }a:focus {    outline:none;}"
        "</style><body>");
}

QString addressOf(const QString& entry)
{
    const int open = entry.lastIndexOf(QLatin1Char('<'));
    const int close = entry.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return entry.mid(open + 1, close - open - 1).trimmed();
    return entry.trimmed();
}

QString nameOf(const QString& entry)
{
    const int open = entry.lastIndexOf(QLatin1Char('<'));
    const int close = entry.lastIndexOf(QLatin1Char('>'));
    if (open < 0 || close < open)
        return QString();
    QString name = entry.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).trimmed();
    return name;
}

QString chip(const QString& entry, int width, const QFont& font)
{
    // Elide the text first and escape after, so an entity is never cut in half.
    const QString shown = QFontMetrics(font).elidedText(entry, Qt::ElideRight, qMax(width, 1));
    return QStringLiteral("<a href=\"%1,%2\">%3</a>")
        .arg(escape(addressOf(entry)), escape(nameOf(entry)), escape(shown));
}

QString addressLine(const QString& label, const QStringList& entries, int width, const QFont& font)
{
    const QStringList list = nonEmpty(entries);
    if (list.isEmpty())
        return QString();
    QString line;
    if (!label.isEmpty())
        line = QStringLiteral("<br>") + escape(label) + QStringLiteral(" : ");
    for (const QString& e : list)
        line += chip(e, width, font);
    return line;
}

CompactFit fitCompact(const QList<int>& textWidths, int availableWidth, int chipWidth, int dotsWidth, int minElidedWidth)
{
    CompactFit fit;
    int total = 0;
    for (int i = 0; i < textWidths.size(); ++i) {
        const bool last = i == textWidths.size() - 1;
        // " ..." is needed after this chip only when entries follow it.
        const int after = last ? 0 : dotsWidth;
        const int chipTotal = qMin(textWidths.at(i), chipWidth) + kChipFrame;
        if (total + chipTotal + after <= availableWidth) {
            ++fit.whole;
            total += chipTotal;
            continue;
        }
        // Not even the first fits whole: its beginning tells more than " ..." alone.
        if (i == 0) {
            const int room = qMin(availableWidth - kChipFrame - after, chipWidth);
            if (room >= minElidedWidth) {
                fit.elidedWidth = room;
                fit.more = !last;
                return fit;
            }
        }
        fit.more = true;
        return fit;
    }
    return fit;
}

QString recipientsToolTip(const QStringList& entries)
{
    return entries.join(QStringLiteral("; "));
}

QString compactRecipients(const QStringList& entries, int availableWidth, int chipWidth, const QFont& font)
{
    if (entries.isEmpty())
        return QString();
    QList<int> widths;
    for (const QString& e : entries)
        widths << textWidth(e, font);
    const CompactFit fit = fitCompact(widths, availableWidth, chipWidth, textWidth(QStringLiteral(" ..."), font),
                                      minElidedWidth(font));
    QString out = QStringLiteral("<span id=\"compactRecipients\" title=\"%1\">").arg(escape(recipientsToolTip(entries)));
    for (int i = 0; i < fit.whole; ++i)
        out += chip(entries.at(i), chipWidth, font);
    if (fit.elidedWidth > 0)
        out += chip(entries.at(fit.whole), fit.elidedWidth, font);
    if (fit.more)
        out += QStringLiteral(" ...");
    return out + QStringLiteral("</span>");
}

QStringList allRecipients(const Fields& fields)
{
    return nonEmpty(fields.to + fields.cc + fields.bcc);
}

QString timeText(const QDateTime& time)
{
    return QLocale().toString(time, QStringLiteral("yyyy/MM/dd(dddd)hh:mm"));
}

QString sizeText(qint64 bytes, int decimals)
{
    if (bytes < 0)
        bytes = 0;
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', decimals), QLatin1String(units[unit]));
}

QString fullHtml(const Fields& fields, const Layout& layout)
{
    const int width = layout.chipWidth();
    QString html = pageTemplate() + escape(tr("sender")) + QStringLiteral(" : ")
        + chip(fields.sender, width, layout.font);
    html += addressLine(tr("recipient"), fields.to, width, layout.font);
    html += addressLine(tr("CC"), fields.cc, width, layout.font);
    html += addressLine(tr("BCC"), fields.bcc, width, layout.font);
    html += QStringLiteral("<br>") + splitLabel(QT_TRANSLATE_NOOP("MailHeader", "shi"), QT_TRANSLATE_NOOP("MailHeader", "jian")) + QStringLiteral(" : ") + escape(timeText(fields.time));
    html += QStringLiteral("<br>") + splitLabel(QT_TRANSLATE_NOOP("MailHeader", "da"), QT_TRANSLATE_NOOP("MailHeader", "xiao")) + QStringLiteral(" : ") + escape(sizeText(fields.size, 1));
    html += QStringLiteral("</body></html>");
    return html;
}

int compactSenderWidth(int senderWidth, int firstRecipientWidth, int lineWidth, int chipWidth, int minElidedWidth)
{
    // The text room of the two chips; where both do not fit whole they share it, the shorter one whole
    // when it needs less than half.
    const int room = lineWidth - kChipFrame - (firstRecipientWidth > 0 ? kChipFrame : 0);
    int width = senderWidth;
    if (senderWidth + firstRecipientWidth > room && 2 * senderWidth > room)
        width = 2 * firstRecipientWidth < room ? room - firstRecipientWidth : room / 2;
    return qMax(qMin(width, chipWidth), qMin(senderWidth, minElidedWidth));
}

QString compactHtml(const Fields& fields, const Layout& layout)
{
    // The line runs from the page's left border to a gap before the details button at the right end;
    // nothing is drawn under that button. In it: the sender's chip, the time, then the recipients that fit.
    const int lineWidth = layout.viewWidth - kPageBorder - layout.buttonWidth - 28 - kButtonGap;
    const QString lead = tr("at") + QLatin1Char(' ') + timeText(fields.time) + QLatin1Char(' ') + tr("send to ") + QLatin1Char(' ');
    const QStringList recipients = allRecipients(fields);
    const int dots = textWidth(QStringLiteral(" ..."), layout.font);
    // The time stays whole where it can; the sender and the first recipient share what is left, so the
    // recipient does not show as nothing but " ..." behind a long sender.
    const int senderWidth = compactSenderWidth(textWidth(fields.sender, layout.font),
                                               recipients.isEmpty() ? 0 : textWidth(recipients.first(), layout.font),
                                               lineWidth - textWidth(lead, layout.font) - (recipients.size() > 1 ? dots : 0),
                                               layout.chipWidth(),
                                               minElidedWidth(layout.font));
    const int available = lineWidth - (senderWidth + kChipFrame) - textWidth(lead, layout.font);
    // Blanks between the words whatever a translation carries: HTML folds a doubled one into one. The line
    // is one line that stops short of the button: should the page's font still run wider than measured,
    // its end is cut off with an ellipsis rather than drawn under the button.
    const int reserved = layout.buttonWidth + 28 + kButtonGap - kPageBorder;
    return pageTemplate() + QStringLiteral("<div id=\"compactLine\" style=\"white-space:nowrap;overflow:hidden;"
                                           "text-overflow:ellipsis;margin-right:%1px;\">").arg(qMax(reserved, 0))
        + chip(fields.sender, senderWidth, layout.font)
        + escape(tr("at"))
        + QLatin1Char(' ') + escape(timeText(fields.time)) + QLatin1Char(' ') + escape(tr("send to "))
        + QStringLiteral("&nbsp;")
        + compactRecipients(recipients, available, layout.chipWidth(), layout.font)
        + QStringLiteral("</div></body></html>");
}

QString ChipTarget::entry() const
{
    return name + QLatin1Char('<') + address + QLatin1Char('>');
}

ChipTarget parseChipTarget(const QString& target)
{
    ChipTarget t;
    const int comma = target.indexOf(QLatin1Char(','));
    t.address = (comma < 0 ? target : target.left(comma)).trimmed();
    t.name = comma < 0 ? QString() : target.mid(comma + 1).trimmed();
    return t;
}

QStringList entriesInHtml(const QString& html)
{
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\"[^>]*>"));
    QStringList out;
    auto it = link.globalMatch(html);
    while (it.hasNext()) {
        const QString target = decodeEntities(it.next().captured(1));
        const ChipTarget t = parseChipTarget(target);
        if (t.address.isEmpty())
            continue;
        // A chip's target always holds the comma; a plain link without one stands for itself.
        out << (target.contains(QLatin1Char(',')) ? t.entry() : t.address);
    }
    return out;
}

QByteArray encodeAddressList(const QStringList& entries)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QString& e : entries)
        stream << e;
    return bytes;
}

QStringList decodeAddressList(const QByteArray& bytes)
{
    QStringList out;
    QDataStream stream(bytes);
    while (!stream.atEnd()) {
        QString e;
        stream >> e;
        if (stream.status() != QDataStream::Ok)
            break;
        out << e;
    }
    return out;
}

} // namespace MailHeaderHtml
