#include "MailListPaneLogic.h"

#include <QCoreApplication>

namespace MailListPane {

static QString trPane(const char* s)
{
    return QCoreApplication::translate("MailList", s);
}

static QString trBar(const char* s)
{
    return QCoreApplication::translate("MailListHeaderAbv", s);
}

QString titleText(const QString& folderName, int count, int folderType, bool keysEmpty, const QString& contactName,
                  bool inContact)
{
    if (!contactName.isEmpty() && inContact)
        return trPane("Contact: ") + contactName;
    if (count == 0 && folderType == 1 && keysEmpty)
        return folderName;
    return folderName + QLatin1Char('(') + trPane("total") + QString::number(count) + trPane("package")
           + QLatin1Char(')');
}

SyncOldBar syncOldBar(bool keysEmpty, bool atAccount, bool scrolledToEnd, int n)
{
    SyncOldBar bar;
    if (!keysEmpty || atAccount || !scrolledToEnd || n <= 0)
        return bar;
    bar.visible = true;
    bar.text = QString::number(n) + trPane("Mails are not collect");
    bar.moreVisible = n > 100;
    return bar;
}

QList<int> syncOldMenuCounts(int n)
{
    QList<int> counts{-1};
    for (int step : {600, 200, 100})
        if (n >= step)
            counts << step;
    return counts;
}

int syncOldClickCount(int n)
{
    return n < 100 ? n : 100;
}

bool useCompactLayout(int orientation, int paneWidth)
{
    return orientation == 1 && paneWidth <= 530;
}

SortBarTexts sortBarTexts(int col, bool desc)
{
    SortBarTexts t;
    t.known = true;
    switch (col) {
    case 0: t.column = trBar("Is Readed"); t.order = desc ? trBar("Readed") : trBar("UnReaded"); break;
    case 2: t.column = trBar("Attachment"); t.order = desc ? trBar("Yes") : trBar("No"); break;
    case 3:
    case 4: t.column = trBar("Contact"); t.order = desc ? trBar("From Z to A") : trBar("From A to Z"); break;
    case 5: t.column = trBar("Subject"); t.order = desc ? trBar("From Z to A") : trBar("From A to Z"); break;
    case 6: t.column = trBar("Time"); t.order = desc ? trBar("Newest") : trBar("Oldest"); break;
    case 7: t.column = trBar("Size"); t.order = desc ? trBar("Biggest") : trBar("Smallest"); break;
    default: t.known = false; break;
    }
    return t;
}

int contactSortColumn(bool showSenderColumn)
{
    return showSenderColumn ? 3 : 4;
}

}
