#pragma once
// The reading pane's notice row: what it says and shows for a mail sent one by one to each recipient
// (group single send) and for a mail whose sender asks for a read receipt, and how it follows the
// progress of a receipt being sent. Pure functions over plain values.
#include <QString>
#include <QStringList>

namespace ReaderNotice {

// Engine folder types the row cares about.
enum FolderType { DraftsFolder = 4, SentFolder = 5 };
// Background work states as the work list reports them.
enum WorkStatus { WorkDone = 0, WorkRunning = 1, WorkFailed = 2, WorkCancelled = 3 };

// What the engine says about the mail.
struct MailFacts {
    bool groupSingleSend = false;
    int folderType = 0;
    QString sentList;          // recipients already served, separated by ";"
    QStringList recipients;
    bool readReceipt = false;  // the sender asked for a read receipt
    bool receiptBeingSent = false;
};

// The row's look. `unchanged` means: leave the row as it is (a receipt for the mail is under way).
struct Row {
    bool unchanged = false;
    bool labelVisible = false;
    QString text;
    QString buttonText;
    bool buttonVisible = false;
    bool buttonEnabled = false;
    bool fillerVisible = false;
    int undelivered = 0;
    // Every recipient got the mail: the engine's group-single-send flag is to be cleared.
    bool clearGroupSingleSend = false;
};

// Recipients still waiting in a group single send (never negative).
int undeliveredCount(const QString& sentList, const QStringList& recipients);

Row forMail(const MailFacts& facts);

// The row while a read receipt is being sent, for a status of that work.
struct ReceiptProgress {
    QString text;
    bool buttonEnabled = false;
    bool buttonVisible = true;
    bool showAgain = false;   // the pane shows the mail again (the send failed)
};
ReceiptProgress forReceiptStatus(int status);

// The texts, translated in the reading pane's context.
QString allSentText();
QString undeliveredText(int count);
QString receiptPromptText();
QString receiptSendingText();
QString receiptSentText();
QString keepSendButtonText();
QString sendButtonText();
// The engine refused to send the receipt (no transport, no such mail): the user may try again.
QString receiptNotSentText();
// The engine refused to queue the rest of a mass mail sent one by one.
QString continueSendRefusedText();

} // namespace ReaderNotice
