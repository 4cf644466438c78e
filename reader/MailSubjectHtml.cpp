#include "MailSubjectHtml.h"

#include <QColor>

namespace MailSubjectHtml {

namespace {

bool isLetterRange(QChar c)
{
    return c.unicode() >= 65 && c.unicode() <= 122;   // 'A' to 'z', the signs between included
}

bool needsBreaking(const QStringList& words)
{
    for (const QString& word : words) {
        if (word.size() <= 100)
            continue;
        int run = 0;
        for (QChar c : word) {
            if (run > 100)
                return true;
            run = isLetterRange(c) ? run + 1 : 0;
        }
    }
    return false;
}

} // namespace

QString breakLongWords(const QString& subject, const TextWidth& width)
{
    if (subject.size() < 100)
        return subject;
    const QStringList words = subject.split(QLatin1Char(' '));
    if (!needsBreaking(words))
        return subject;
    QString out;
    for (const QString& word : words) {
        if (word.size() >= 100 && width && width(word) >= 720) {
            int run = 0;
            for (QChar c : word) {
                out += c;
                if (run > 100) {
                    out += QLatin1Char(' ');
                    run = 0;
                } else {
                    run = isLetterRange(c) ? run + 1 : 0;
                }
            }
        } else {
            out += word;
        }
        out += QLatin1Char(' ');
    }
    return out;
}

QString highlight(const QString& subject, const QStringList& keys)
{
    // Matching runs on the plain subject and each piece is escaped on the way out, so a key can never
    // match inside an entity ("lt" in "&lt;") and cut it apart.
    QStringList live;
    for (const QString& k : keys)
        if (!k.isEmpty())
            live << k;
    QString out;
    int pos = 0;
    while (pos < subject.size() && !live.isEmpty()) {
        int best = -1;
        int bestLength = 0;
        for (int i = 0; i < live.size();) {
            const int at = subject.indexOf(live[i], pos, Qt::CaseInsensitive);
            if (at < 0) {
                live.removeAt(i);
                continue;
            }
            if (best < 0 || at < best) {
                best = at;
                bestLength = live[i].size();
            }
            ++i;
        }
        if (best < 0)
            break;
        out += subject.mid(pos, best - pos).toHtmlEscaped();
        out += QStringLiteral("<span style='background-color:#FFFF00;'>%1</span>")
                   .arg(subject.mid(best, bestLength).toHtmlEscaped());
        pos = best + bestLength;
    }
    out += subject.mid(pos).toHtmlEscaped();
    return out;
}

QString labelChips(const QList<Label>& labels)
{
    QString out;
    for (const Label& label : labels) {
        // The colour lands inside a style attribute: only a colour QColor understands (a name or #hex,
        // never a quote or a semicolon) gets there.
        const QString given = label.color.trimmed();
        const QString colorText = QColor(given).isValid() ? given : QStringLiteral("#808080");
        out += QStringLiteral("<span>          </span><span style='marign-left:10px;color:#ffffff;"
                              "background-color:%1;' marign-right:'5px';>&nbsp;%2&nbsp;</span>")
                   .arg(colorText, label.name.toHtmlEscaped());
    }
    return out;
}

QString build(const QString& subject, const QStringList& subjectKeys, const QStringList& textKeys,
              const QList<Label>& labels, const TextWidth& width)
{
    return highlight(breakLongWords(subject, width), subjectKeys + textKeys) + labelChips(labels);
}

} // namespace MailSubjectHtml
