#include "MailSearchLogic.h"

#include <QCoreApplication>

namespace MailSearch {

static QString tr(const char* s)
{
    return QCoreApplication::translate("MailSearchEdit", s);
}

static const int kRangeDays[] = {0, 1, 3, 7, 14, 30, 60, 180, 365};

QString scopeName(int scope)
{
    switch (scope) {
    case 0: return tr("sender");
    case 1: return tr("recipients");
    case 2: return tr("subject");
    case 3: return tr("text");
    case 4: return tr("attachment");
    case 5: return tr("date");
    default: return QString();
    }
}

QStringList scopeNames()
{
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << scopeName(i);
    return names;
}

int rangeCount()
{
    return int(sizeof(kRangeDays) / sizeof(kRangeDays[0]));
}

int daysOfRange(int index)
{
    return index >= 0 && index < rangeCount() ? kRangeDays[index] : 0;
}

QString dateLabel(const QString& days)
{
    bool ok = false;
    const int n = days.trimmed().toInt(&ok);
    if (!ok)
        return QString();
    switch (n) {
    case 0: return tr("no limit");
    case 1: return tr("in one day");
    case 3: return tr("in three day");
    case 7: return tr("in onw week");
    case 14: return tr("in two week");
    case 30: return tr("in one month");
    case 60: return tr("in two month");
    case 180: return tr("in six month");
    case 365: return tr("in one year");
    default: return QString();
    }
}

QString tokenText(const QPair<QString, SearchScope_e>& key)
{
    const int scope = key.second;
    if (scope < 0 || scope >= 6)
        return QString();
    const QString shown = scope == SEARCH_DATE ? dateLabel(key.first) : key.first;
    return scopeName(scope) + QLatin1Char(':') + shown + QLatin1Char(' ');
}

QString keysText(const KeyList& keys, const QString& fragment)
{
    QString text;
    for (const auto& key : keys)
        text += tokenText(key);
    return text + fragment;
}

bool parseEditedText(EditState& s, const QString& t, int cursor)
{
    const QString& d = s.shownText;
    // A space typed at the end commits what is typed.
    if (t == d + QLatin1Char(' '))
        return !d.isEmpty();
    // The space after the last token was deleted: that key becomes editable text again.
    if (!s.keys.isEmpty() && s.fragment.isEmpty() && t + QLatin1Char(' ') == d) {
        s.fragment = s.keys.takeLast().first;
        return false;
    }
    // Typing after the tokens edits the fragment. The advanced panel's summary is shown in words of
    // its own; typing after it counts the same as typing after the tokens.
    QString prefix = keysText(s.keys, QString());
    if (!t.startsWith(prefix) && s.fragment.isEmpty() && !d.isEmpty() && t.startsWith(d))
        prefix = d;
    if (t.startsWith(prefix)) {
        s.fragment = t.mid(prefix.length()).trimmed();
        return false;
    }
    // One character deleted inside the tokens removes the whole key. Positions follow the tokens as
    // shown (a date key shows its label, not its day count; unshown keys take no room).
    if (t.length() == d.length() - 1) {
        int p = 0;
        for (int i = 0; i < s.keys.size(); ++i) {
            const int len = tokenText(s.keys.at(i)).length();
            if (len == 0)
                continue;
            p += len;
            if (cursor < p) {
                s.keys.removeAt(i);
                return true;
            }
        }
        return false;
    }
    return false;
}

KeyList committedKeys(const KeyList& keys, bool* oneShot)
{
    KeyList out;
    bool contact = false;
    for (const auto& key : keys) {
        if (key.second == SEARCH_CONTACT)
            contact = true;
        const QString text = key.first.trimmed();
        if (!text.isEmpty())
            out.append(qMakePair(text, key.second));
    }
    if (oneShot)
        *oneShot = contact;
    return out;
}

QMap<int, QString> syncMap(const KeyList& keys)
{
    QMap<int, QString> map;
    for (const auto& key : keys)
        if (key.second >= 0 && key.second <= 4)
            map.insert(key.second, key.first);
    return map;
}

QString dropdownRowText(int scope, const QString& fragment)
{
    // One indent for every row: the names line up in each language.
    return QStringLiteral("  ") + scopeName(scope) + QStringLiteral("    ") + fragment;
}

}
