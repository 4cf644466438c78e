/*
 * Works out the texts and choices behind the main window's boxes and placement as plain functions
 * that touch no widget: the end-of-migration messages, built from sentences joined through one
 * translatable pattern; the title and text of a login failure box; the service-domain test; the
 * window geometry at first showing; what closing does; the split of an asynchronous result; the
 * steps after a re-entry question; and the preview page's text. Each result depends only on the
 * arguments and the loaded translations.
 */
#include "MainWindowRules.h"

#include "gantry/TextHelpers.h"
#include "marrow/MarrowTypes.h"
#include "migrate/IFerrow.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace MainWindowRules {

// Uses the "MainWindow" context, so these strings share the window's translations.
static QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Two sentences of one message, one after the other: English puts a space between them, Chinese none.
static QString twoSentences(const QString& first, const QString& second)
{
    return QCoreApplication::translate("MainWindow", "%1 %2", "two sentences of one message, one after the other")
        .arg(first, second);
}

// Combines up to three sentences: mails not moved, rows not read and the kept store. The result is
// empty when notMoved <= 0, rowsNotRead == 0 and storeKept is false.
QString mailsNotMovedText(int notMoved, qint64 rowsNotRead, bool storeKept)
{
    const QString keptText = tr("The older version's mail store and message files are kept as they are.");
    // A count no store can hold, or none at all, is not shown: the person learns that rows are missing.
    const bool rowsCounted = rowsNotRead >= 0 && rowsNotRead <= std::numeric_limits<int>::max();
    // The bound checked above lets rowsNotRead be handed to the %n form below as an int.
    QString rowsText;
    if (!rowsCounted)
        rowsText = tr("Some rows of the older version's folders, rules, labels and labels of mails could not be read; "
                      "the log names what is damaged.");
    else if (rowsNotRead > 0)
        rowsText = QCoreApplication::translate("MainWindow",
                                               "%n row(s) of the older version's folders, rules, labels and labels of "
                                               "mails could not be read; the log names what is damaged.",
                                               nullptr, int(rowsNotRead));
    // With no mail failing, rows that were not read are followed by the kept-store sentence. A
    // store kept for another reason gets its own sentence, and otherwise there is nothing to tell.
    if (notMoved <= 0) {
        if (!rowsText.isEmpty())
            return twoSentences(rowsText, keptText);
        return storeKept ? twoSentences(tr("Every mail of the older version was moved, but its mail store could not be "
                                           "read whole; the log says what was met."),
                                        keptText)
                         : QString();
    }
    const QString mailsText = QCoreApplication::translate("MainWindow",
                                                          "%n mail(s) of the older version could not be moved. The "
                                                          "log names each and says why. The older version's mail "
                                                          "store and message files are kept as they are.",
                                                          nullptr, notMoved);
    // The mails sentence already says the store is kept, so keptText is not added again here.
    return rowsText.isEmpty() ? mailsText : twoSentences(mailsText, rowsText);
}

QString migrationEndText(const MigrationEnd& end)
{
    // Mails given up, less those only cut short, never below zero: givenUp 5 and cutShort 2 give 3
    // damaged.
    const int damaged = std::max(0, end.givenUp - end.cutShort);
    const bool lasting = end.lasting != LastingCause::None;
    QStringList parts;
    // Damage (or a store kept on what it met) is told as before; a store kept only for what is told below
    // needs no sentence of its own about damage.
    if (damaged > 0 || end.rowsNotRead != 0 || (end.storeKept && end.cutShort == 0 && !lasting && end.leftForLater == 0))
        parts << mailsNotMovedText(damaged, end.rowsNotRead, end.storeKept);
    if (end.cutShort > 0)
        parts << QCoreApplication::translate("MainWindow",
                                             "%n IMAP mail(s) of the older version were not moved because their message "
                                             "file is shorter than the older version recorded: a download cut short, or "
                                             "a mail the older version deleted itself. This is no damage; their files "
                                             "are kept.",
                                             nullptr, end.cutShort);
    if (lasting) {
        // The %n form takes leftForLater, and the following arg() then fills %1 with
        // lastingStarts. With nothing left for later, the sentence is about the folders, rules and
        // labels instead.
        QString lead = end.leftForLater > 0
                           ? QCoreApplication::translate("MainWindow",
                                                         "%n mail(s) of the older version could not be moved at the "
                                                         "last %1 starts, for the same cause.",
                                                         nullptr, end.leftForLater)
                                 .arg(end.lastingStarts)
                           : tr("The older version's folders, rules and labels could not be read at the last %1 starts, "
                                "for the same cause.")
                                 .arg(end.lastingStarts);
        // Cause and advice would stay empty only for None, which `lasting` excludes here.
        QString cause, advice;
        switch (end.lasting) {
        case LastingCause::StoreNotRead:
            cause = tr("The older mail store could not be opened or read: memory or open files ran short, or the file "
                       "was away.");
            advice = tr("Close programs that use much memory, make sure the file mailDb.fdb is in the data folder, and "
                        "start Zedo again; the move goes on by itself.");
            break;
        case LastingCause::CisternFailed:
            cause = tr("The program that reads the older store (cistern) could not be started or stopped answering.");
            advice = tr("Make sure the program cistern installed with Zedo is in place and may run, and start Zedo "
                        "again; the move goes on by itself.");
            break;
        case LastingCause::EngineRefused:
            cause = tr("This computer's mail store refused them, for example because the disk is full.");
            advice = tr("Free some disk space and start Zedo again; the move goes on by itself.");
            break;
        case LastingCause::None:
            break;
        }
        parts << twoSentences(twoSentences(lead, cause), advice);
    }
    if (parts.isEmpty())
        return QString();
    // The sentence that the older store is kept closes the box when no part above said it.
    if (damaged == 0 && end.rowsNotRead == 0 && (end.cutShort > 0 || lasting))
        parts << tr("The older version's mail store and message files are kept as they are.");
    // Joins the parts from left to right, each pair through twoSentences, so every gap follows the
    // language's separator.
    QString text = parts.takeFirst();
    for (const QString& part : qAsConst(parts))
        text = twoSentences(text, part);
    return text;
}

LoginFailureBox loginFailureBox(int code, const QString& accountName, const QString& message)
{
    // In this code range the account name is the title, and the code follows the message directly
    // in parentheses: message "failed" with code 1 gives "failed(1)".
    if (code >= LoginFailedWithCode0 && code <= LoginFailedWithCode2)
        return {accountName, message + QStringLiteral("(%1)").arg(code)};
    if (code == LoginFailedAccountLocked)
        return {tr("Receive mail fail"), tr("account locked!")};
    if (code == LoginFailedForAddress)
        return {accountName, message};
    // Any other code gets the generic title, and an empty message becomes "unknown error!".
    return {tr("Receive mail fail"), message.isEmpty() ? tr("unknown error!") : message};
}

bool isServiceDomainAccount(const QString& address, const QString& serviceDomain)
{
    // Without this check an empty domain would match every address ending in '@'.
    if (serviceDomain.isEmpty())
        return false;
    return address.endsWith(QLatin1Char('@') + serviceDomain, Qt::CaseSensitive);
}

QRect centredIn(const QRect& available, const QSize& wanted, const QSize& minimum)
{
    // The wanted size is clipped to the available area, then raised to the minimum, so the minimum
    // wins. For example, available 1280x720, wanted 1400x900 and minimum 800x600 give 1280x720.
    const QSize size = wanted.boundedTo(available.size()).expandedTo(minimum);
    // When the minimum exceeds the available area, the offset is held at 0, so the window starts
    // at the area's top-left corner and runs over on the right or bottom.
    const int x = qMax(0, (available.width() - size.width()) / 2);
    const int y = qMax(0, (available.height() - size.height()) / 2);
    return QRect(available.topLeft() + QPoint(x, y), size);
}

GeometryChoice chooseGeometry(const QRect& stored, bool storedMaximized, const QRect& available,
                              const QSize& wanted, const QSize& minimum)
{
    GeometryChoice choice;
    // Maximised beats any stored rectangle, and the geometry is left default.
    if (storedMaximized) {
        choice.maximize = true;
        return choice;
    }
    // A stored rectangle is used only when it lies wholly inside the available area, so a window
    // from a removed or smaller screen is centred again.
    if (stored.isValid() && available.contains(stored)) {
        choice.useStored = true;
        choice.geometry = stored;
        return choice;
    }
    choice.geometry = centredIn(available, wanted, minimum);
    return choice;
}

CloseAction closeAction(bool exitOnClose, bool lockPassword, bool locked, bool trayAvailable)
{
    // Closing locks first when a lock password exists and the client is not already locked.
    if (!exitOnClose) {
        if (lockPassword && !locked)
            return CloseAndLock;
        // Without a notification area a hidden window could never be reached again: minimise instead.
        return trayAvailable ? CloseToTray : CloseMinimizes;
    }
    return CloseQuits;
}

QStringList asyncResultParts(const QString& text)
{
    // Splits on ';' and drops empty pieces, and fewer than two pieces yield an empty list: "a;;b"
    // gives ["a","b"], while "a;" gives none.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts : QStringList();
}

ReloginSteps reloginSteps(int type, bool bWait, const QString& sendText, bool dialogShown, bool accepted)
{
    ReloginSteps steps;
    // A waiting contact directory is woken however the report ended, also when it was dropped
    // because another re-entry was open: otherwise it would wait for ever.
    steps.wakeContacts = bWait && type == LoginFailData::ContactsService;
    // Only a shown and accepted question stores the password and resumes work.
    if (!dialogShown || !accepted)
        return steps;
    steps.storePassword = true;
    // A waiting report only wakes its waiter. Resuming is for reports nobody waits on, and a
    // resend happens only for a send service report that carries text.
    if (!bWait) {
        steps.resumeReceive = type == LoginFailData::ReceiveService;
        steps.resumeSend = type == LoginFailData::SendService;
        steps.resend = type == LoginFailData::SendService && !sendText.isEmpty();
    }
    return steps;
}

QString previewText(int count, qint64 totalSize, const QString& accountAddress)
{
    // Two or more mails give a count with their total size. One mail gives empty text, since the
    // mail itself is shown, and zero or fewer give the account address.
    if (count >= 2)
        return tr("You chose ") + QString::number(count) + tr(" mails, a total of ") + GetHumanSize(totalSize, 1) + tr(".");
    return count == 1 ? QString() : accountAddress;
}

} // namespace MainWindowRules
