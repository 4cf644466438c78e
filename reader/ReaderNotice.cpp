/*
 * Builds the notice row from the mail's facts: forMail checks group single send for drafts and
 * sent mail first, otherwise a requested read receipt on other mail, and forReceiptStatus maps the
 * later states of the receipt's work. All texts are translated in the MailReader context.
 */
#include "ReaderNotice.h"

#include <QCoreApplication>

namespace ReaderNotice {

namespace {
// n selects Qt's plural form; -1 means no plural.
QString tr(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("MailReader", text, disambiguation, n);
}
} // namespace

QString allSentText() { return tr("The email has been sent via mass single show separately to each recipient"); }
QString undeliveredText(int count)
{
    return tr("This is a single show a mass E-mail, there are %1 recipient undelivered", nullptr, count).arg(count);
}
QString receiptPromptText() { return tr("The sender hope to receive your read receipt, send the receipt?"); }
QString receiptSendingText() { return tr("Is sending has read receipt"); }
QString receiptSentText() { return tr("Have send a read receipt to the sender"); }
QString keepSendButtonText() { return tr("keepSend"); }
QString sendButtonText() { return tr("Send"); }
QString continueSendRefusedText()
{
    return tr("The mail could not be sent on to the remaining recipients, please try again later");
}
QString receiptNotSentText() { return tr("The read receipt could not be sent, please try again later"); }

int undeliveredCount(const QString& sentList, const QStringList& recipients)
{
    // Empty pieces from a trailing or doubled ";" are skipped, so "a;b;" counts 2.
    const QStringList sent = sentList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A sent list longer than the recipients (a repeated entry) means nobody is left, not a negative.
    return qMax(0, recipients.size() - sent.size());
}

Row forMail(const MailFacts& facts)
{
    Row row;
    const bool draftOrSent = facts.folderType == DraftsFolder || facts.folderType == SentFolder;
    // Group single send is only considered in drafts and sent mail; elsewhere the receipt check
    // below runs.
    if (facts.groupSingleSend && draftOrSent) {
        row.undelivered = undeliveredCount(facts.sentList, facts.recipients);
        row.labelVisible = true;
        row.buttonText = keepSendButtonText();
        // Everyone served: the row says so, shows no button and asks for the flag to be cleared.
        if (row.undelivered == 0) {
            row.text = allSentText();
            row.clearGroupSingleSend = true;
        } else {
            row.text = undeliveredText(row.undelivered);
            row.buttonVisible = true;
            row.buttonEnabled = true;
            row.fillerVisible = true;
        }
        return row;
    }
    if (facts.readReceipt && !draftOrSent) {
        if (facts.receiptBeingSent) {
            // Unchanged keeps the progress text that forReceiptStatus put in the row.
            row.unchanged = true;
            return row;
        }
        row.labelVisible = true;
        row.text = receiptPromptText();
        row.buttonText = sendButtonText();
        row.buttonVisible = true;
        row.buttonEnabled = true;
        row.fillerVisible = true;
    }
    // Neither case applies: a default Row with everything hidden, which still replaces the current
    // row.
    return row;
}

ReceiptProgress forReceiptStatus(int status)
{
    ReceiptProgress p;
    switch (status) {
    case WorkRunning:
        p.text = receiptSendingText();
        break;
    case WorkDone:
        p.text = receiptSentText();
        p.buttonEnabled = true;
        p.buttonVisible = false;
        break;
    // WorkFailed, WorkCancelled and any unknown status fall back to the prompt and ask the pane to
    // show the mail again.
    default:
        p.text = receiptPromptText();
        p.showAgain = true;
        break;
    }
    return p;
}

} // namespace ReaderNotice
