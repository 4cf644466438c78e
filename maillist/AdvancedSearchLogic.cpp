/*
 * Widget-free logic of the advanced search panel. fieldDisplayText and keyList turn each Field
 * into a summary part or a search key, and summary joins the parts. gridFor, rowCount and the two
 * height functions derive the grid and panel sizes from the width and the item count.
 */
#include "AdvancedSearchLogic.h"

#include "MailSearchLogic.h"

#include <QCoreApplication>
#include <QStringList>

namespace AdvancedSearch {

// Types 0..4 are text fields and 5 is the date combo; each label is translated in the context of
// the item widget class named here.
QString fieldLabel(int type)
{
    switch (type) {
    case 0: return QCoreApplication::translate("SearchEditItemWget", "send");
    case 1: return QCoreApplication::translate("SearchEditItemWget", "receive");
    case 2: return QCoreApplication::translate("SearchEditItemWget", "theme");
    case 3: return QCoreApplication::translate("SearchEditItemWget", "email body");
    case 4: return QCoreApplication::translate("SearchEditItemWget", "atta");
    case 5: return QCoreApplication::translate("SearchComboBoxItemWget", "date");
    default: return QString();
    }
}

QStringList rangeTexts()
{
    // These untranslated texts are the lookup keys of the translation and must stay as they are.
    static const char* const texts[] = {"no limit", "in one day", "in three day", "in onw week", "in two week",
                                        "in one month", "in two month", "in six month", "in one year"};
    QStringList out;
    for (const char* t : texts)
        out << QCoreApplication::translate("SearchComboBoxItemWget", t);
    return out;
}

QString fieldDisplayText(const Field& f)
{
    if (f.type == 5) {
        // Index 0 (no limit) and any index at or beyond MailSearch::rangeCount() add nothing to
        // the summary.
        if (f.rangeIndex <= 0 || f.rangeIndex >= MailSearch::rangeCount())
            return QString();
        return QCoreApplication::translate("SearchComboBoxItemWget", "time") + QLatin1Char(':')
               + rangeTexts().value(f.rangeIndex);
    }
    const QString text = f.text.trimmed();
    if (text.isEmpty())
        return QString();
    QString label;
    // Subject and body get their own "search ..." labels; the other text types reuse fieldLabel.
    if (f.type == 2)
        label = QCoreApplication::translate("SearchEditItemWget", "search theme");
    else if (f.type == 3)
        label = QCoreApplication::translate("SearchEditItemWget", "search body");
    else
        label = fieldLabel(f.type);
    return label + QLatin1Char(':') + text;
}

QString summary(const QList<Field>& fields)
{
    QString s;
    for (const Field& f : fields) {
        const QString part = fieldDisplayText(f);
        if (!part.isEmpty())
            s += part + QLatin1Char(' ');
    }
    return s;
}

KeyList keyList(const QList<Field>& fields)
{
    KeyList keys;
    for (const Field& f : fields) {
        if (f.type == 5) {
            // A date key carries the range's day count as text, paired with SEARCH_DATE; the
            // no-limit index adds no key.
            if (f.rangeIndex > 0 && f.rangeIndex < MailSearch::rangeCount())
                keys.append(qMakePair(QString::number(MailSearch::daysOfRange(f.rangeIndex)), SEARCH_DATE));
        } else if (f.type >= 0 && f.type <= 4) {
            // The type is cast straight to SearchScope_e, so types 0..4 must line up with that
            // enum's values; an empty text still adds a pair.
            keys.append(qMakePair(f.text.trimmed(), static_cast<SearchScope_e>(f.type)));
        }
    }
    return keys;
}

Grid gridFor(int w, bool multiColumn, const Grid& current)
{
    Grid g = current;
    // With a single column only the width follows; the column count of current is kept.
    if (!multiColumn) {
        g.itemWidth = w;
        return g;
    }
    // For example, w = 900 gives four columns of 900/4 - 12 = 213 pixels, and w = 500 gives two of
    // 500/2 - 20 = 230.
    if (w > 800) {
        g.itemWidth = w / 4 - 12;
        g.columns = 4;
    } else if (w > 600) {
        g.itemWidth = w / 3 - 20;
        g.columns = 3;
    } else if (w > 400) {
        g.itemWidth = w / 2 - 20;
        g.columns = 2;
    } else {
        g.itemWidth = w;
        g.columns = 1;
    }
    return g;
}

int delegateWidth(int gridWidth, bool stacked)
{
    // The stacked layout hands on nearly the full width, the side layout a quarter of it, both
    // less 12 pixels.
    return stacked ? gridWidth - 12 : gridWidth / 4 - 12;
}

int rowCount(int items, int columns)
{
    // Zero or negative columns give -1 instead of a division by zero.
    if (columns <= 0)
        return -1;
    // Ceiling division: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
    return (items + columns - 1) / columns;
}

int stackedPanelHeight(int rows)
{
    // 33 pixels per row plus 50 fixed, so 2 rows give 116.
    return rows * 33 + 50;
}

int sidePanelHeight(int checkedConditions)
{
    // Up to four checked conditions take 50 pixels; more take 74.
    return checkedConditions <= 4 ? 50 : 74;
}

}
