/*
 * Computes list-pane texts and choices from plain values, with no widget state: the pane title,
 * the bar offering older mails to sync and its menu counts, the compact-layout switch, and the
 * sort bar's texts. Translations use the "MailList" and "MailListHeaderAbv" contexts, so the texts
 * match what those classes translate with tr().
 */
#include "MailListPaneLogic.h"

#include "marrow/MarrowTypes.h"

#include <QCoreApplication>

namespace MailListPane {



QString titleText(const QString& folderName, int count, int folderType, bool keysEmpty, const QString& contactName,
                  bool inContact)
{
    // A contact title takes priority whenever a contact name is given and the pane is in contact
    // mode.
    if (!contactName.isEmpty() && inContact)
        return QCoreApplication::translate("MailList", "Contact: ") + contactName;
    // An empty folder of type 1 with no search shows just its name, without a count.
    if (count == 0 && folderType == 1 && keysEmpty)
        return folderName;
    // One text for the whole title, so that each language can word it its own way ("Inbox (3 mails)").
    // The count picks the plural form; a text without its translation still carries "%2".
    const QString text = QCoreApplication::translate("MailList", "%1(total%2package)", nullptr, count);
    // Example: a translation "%1 (%2 mails)" with "Inbox" and 3 gives "Inbox (3 mails)". A text
    // without "%2" fills only the folder name.
    return text.contains(QLatin1String("%2")) ? text.arg(folderName, QString::number(count)) : text.arg(folderName);
}

SyncOldBar syncOldBar(bool keysEmpty, bool atAccount, bool scrolledToEnd, int n)
{
    SyncOldBar bar;
    // The bar stays hidden while searching, at the account level, when not scrolled to the end, or
    // when n is zero or below.
    if (!keysEmpty || atAccount || !scrolledToEnd || n <= 0)
        return bar;
    bar.visible = true;
    // The count picks the plural form, and the translation places the count itself ("%n"); a text
    // without its translation is the count followed by the source text.
    const QString text = QCoreApplication::translate("MailList", "Mails are not collect", nullptr, n);
    bar.text = text == QLatin1String("Mails are not collect") ? QString::number(n) + text : text;
    // The extra choices appear only above 100 mails. For example, n = 150 shows them and n = 100
    // does not.
    bar.moreVisible = n > 100;
    return bar;
}

QList<int> syncOldMenuCounts(int n)
{
    // -1 always comes first, followed by each step that n reaches. Example: n = 250 gives {-1,
    // 200, 100} and n = 700 gives {-1, 600, 200, 100}.
    QList<int> counts{-1};
    for (int step : {600, 200, 100})
        if (n >= step)
            counts << step;
    return counts;
}

int syncOldClickCount(int n)
{
    // A click syncs at most 100 mails: n = 40 gives 40 and n = 250 gives 100.
    return n < 100 ? n : 100;
}

bool useCompactLayout(int orientation, int paneWidth)
{
    // The compact layout is used only for orientation 1 with a pane 530 px wide or less.
    return orientation == 1 && paneWidth <= 530;
}

SortBarTexts sortBarTexts(int col, bool desc)
{
    SortBarTexts t;
    t.known = true;
    switch (col) {
    case SORT_READ: t.column = QCoreApplication::translate("MailListHeaderAbv", "Is Readed"); t.order = desc ? QCoreApplication::translate("MailListHeaderAbv", "Readed") : QCoreApplication::translate("MailListHeaderAbv", "UnReaded"); break;
    case SORT_ATTACHMENT: t.column = QCoreApplication::translate("MailListHeaderAbv", "Attachment"); t.order = desc ? QCoreApplication::translate("MailListHeaderAbv", "Yes") : QCoreApplication::translate("MailListHeaderAbv", "No"); break;
    case SORT_SENDER:
    case SORT_RECIPIENTS: t.column = QCoreApplication::translate("MailListHeaderAbv", "Contact"); t.order = desc ? QCoreApplication::translate("MailListHeaderAbv", "From Z to A") : QCoreApplication::translate("MailListHeaderAbv", "From A to Z"); break;
    case SORT_SUBJECT: t.column = QCoreApplication::translate("MailListHeaderAbv", "Subject"); t.order = desc ? QCoreApplication::translate("MailListHeaderAbv", "From Z to A") : QCoreApplication::translate("MailListHeaderAbv", "From A to Z"); break;
    case SORT_TIME: t.column = QCoreApplication::translate("MailListHeaderAbv", "Time"); t.order = desc ? QCoreApplication::translate("MailListHeaderAbv", "Newest") : QCoreApplication::translate("MailListHeaderAbv", "Oldest"); break;
    case SORT_SIZE: t.column = QCoreApplication::translate("MailListHeaderAbv", "Size"); t.order = desc ? QCoreApplication::translate("MailListHeaderAbv", "Biggest") : QCoreApplication::translate("MailListHeaderAbv", "Smallest"); break;
    // Columns not listed leave known false and both texts empty.
    default: t.known = false; break;
    }
    return t;
}

int contactSortColumn(bool showSenderColumn)
{
    // Under the model's header rule, sort id = section + 3, so 3 marks ColSender and 4 marks
    // ColRecipients.
    return showSenderColumn ? 3 : 4;
}

}
