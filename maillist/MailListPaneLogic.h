#pragma once
// Texts and rules of the list pane and its sort bar that need no window: the title, the bar of
// older mails not yet collected and its menu, the layout chosen by width, the sort bar's texts.
#include <QList>
#include <QString>

namespace MailListPane {

// Title of the pane. contactName/inContact: a contact search is shown; otherwise the folder's name
// with the count, or the name alone for an empty account node without search keys.
QString titleText(const QString& folderName, int count, int folderType, bool keysEmpty,
                  const QString& contactName = QString(), bool inContact = false);

struct SyncOldBar {
    bool visible = false;
    bool moreVisible = false;
    QString text;
};
// The older-mail bar for: model search keys empty, current folder an account node, list scrolled to
// its end (or not scrollable), and n older mails waiting.
SyncOldBar syncOldBar(bool keysEmpty, bool atAccount, bool scrolledToEnd, int n);
// Counts the "fetch older" menu offers: -1 (all) first, then 600, 200, 100 as n reaches them.
QList<int> syncOldMenuCounts(int n);
// How many older mails one click of the bar collects.
int syncOldClickCount(int n);

// The compact two-line layout with the sort bar (true) or the column layout with the header.
bool useCompactLayout(int orientation, int paneWidth);

// Sort bar texts for the engine's sort column and order; known is false for columns the bar does not
// name (its texts then stay as they were).
struct SortBarTexts {
    bool known = false;
    QString column;
    QString order;
};
SortBarTexts sortBarTexts(int sortColumn, bool descending);
// The sort column behind the "Contact" choice.
int contactSortColumn(bool showSenderColumn);

}
