#pragma once
// Decisions of the main window that need no window: the box for a login failure, where the window
// goes when it is restored, what closing the window does, and the texts of the engine's results.
#include <QRect>
#include <QString>
#include <QStringList>

struct MigrationEnd;

namespace MainWindowRules {

// The failure codes of a failed login as the window tells them apart (LoginFailData::PasswordRefused, 5,
// asks for the password again instead of a box).
enum LoginFailureCode {
    LoginFailedWithCode0 = 0,      // 0 to 2: the engine's text with the code after it
    LoginFailedWithCode2 = 2,
    LoginFailedAccountLocked = 4,  // a fixed text
    LoginFailedForAddress = 8,     // titled with the account's address rather than its name
};

// Title and text of the box for a failed login (codes other than 5, which asks for the password again).
struct LoginFailureBox {
    QString title;
    QString text;
};
// accountName: the account's address; message: the engine's text (with the LAN note where it applies).
LoginFailureBox loginFailureBox(int code, const QString& accountName, const QString& message);

// True when an address belongs to the mail service's own domain ("name@" + domain, case-sensitive).
bool isServiceDomainAccount(const QString& address, const QString& serviceDomain);

// Where the window goes when it is shown after start.
struct GeometryChoice {
    bool maximize = false;
    bool useStored = false;
    QRect geometry;   // the stored rectangle, or the wanted size fitted and centred in the available area
};
// available: the available area (without panels) of the screen the window opens on; wanted: the size the
// window would take (its default, or wider to show every tool bar caption whole); minimum: the least size
// its layout allows. A stored rectangle is used when it lies wholly inside the available area.
GeometryChoice chooseGeometry(const QRect& stored, bool storedMaximized, const QRect& available,
                              const QSize& wanted, const QSize& minimum);
// The wanted size cut down to the available area (never below the minimum), centred in that area; a
// window larger than the area starts at its top left corner.
QRect centredIn(const QRect& available, const QSize& wanted, const QSize& minimum);

// What closing the window does.
enum CloseAction { CloseToTray, CloseAndLock, CloseQuits, CloseMinimizes };
// exitOnClose: the SET_EXIT_ON_CLOSE setting; lockPassword: whether one is set; locked: the client is
// locked now; trayAvailable: whether the desktop has a notification area to hide into.
CloseAction closeAction(bool exitOnClose, bool lockPassword, bool locked, bool trayAvailable);

// The text that tells, at the end of the older version's migration, how many of its mails could not be
// moved and how many rows of its other lists (folders, rules, labels, labels of mails) could not be read
// (negative: some, how many is not known), and that the older store is kept; storeKept: the older store
// was kept although every mail moved and every row was read (it was found damaged). Empty when there is
// nothing to tell.
QString mailsNotMovedText(int notMoved, qint64 rowsNotRead = 0, bool storeKept = false);
// The whole end of the migration: mails given up for damage as above, IMAP mails whose message file is
// shorter than the older version recorded told apart from damage, and a passing cause that lasted several
// starts with what to do about it. Empty when there is nothing to tell.
QString migrationEndText(const MigrationEnd& end);

// Title and text of an asynchronous operation's result ("title;text"); empty when fewer than two parts.
QStringList asyncResultParts(const QString& text);

// What follows a password re-entry for a service that failed with a wrong password.
struct ReloginSteps {
    bool storePassword = false;   // the entered password is stored (dialog answered Ok)
    bool resumeReceive = false;   // IMailReceiver::syncAccount(account, -1)
    bool resumeSend = false;      // IMailSender::continueSend(account, mailId, resend)
    bool resend = false;
    bool wakeContacts = false;    // the contact directory waits for the password
};
// type: the LoginFailData::Service that failed; dialogShown: false when the report was dropped because a
// re-entry was already open; accepted: the dialog ended with Ok.
ReloginSteps reloginSteps(int type, bool bWait, const QString& sendText, bool dialogShown, bool accepted);

// The preview page's text for a selection: the count and total size of two or more mails, else the
// current account's address (empty without one). One mail is shown in the reading pane instead.
QString previewText(int count, qint64 totalSize, const QString& accountAddress);

} // namespace MainWindowRules
