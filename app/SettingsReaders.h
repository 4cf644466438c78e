#pragma once
// How each reader of a stored option interprets its text, including the value it assumes when nothing
// was written. Readers of the same item disagree on purpose (an empty text, "0" or blanks mean different
// things to different windows); each function is the rule of exactly one reader.
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace SettingsReaders {

// The settings dialog's reading of a stored boolean: the text as a QVariant bool, so empty, "0" and
// "false" in any letter case are false.
bool valueAsBool(const QString& value);

// SET_EXIT_ON_CLOSE
bool mainWindowQuitsOnClose(const QString& value);       // "false" or blank hides to the tray
bool settingsDialogExitOnClose(const QString& value);    // empty selects the tray option
// SET_POPUP_REMIND
bool popupShowsNewMail(const QString& value);            // only exactly "false" suppresses it
bool settingsDialogPopupRemind(const QString& value);    // empty = on
// SET_PLAY_SOUND
bool popupPlaysSound(const QString& value);              // anything but exactly "false" plays
bool settingsDialogPlaySound(const QString& value);      // empty = on
// SET_FONT_FAMILY
QString composerFontFamily(const QString& value);        // empty = translated "DejaVu Sans"
QString settingsDialogFontFamily(const QString& value);  // empty = "DejaVu Sans"
// SET_FONT_SIZE
QString composerFontSize(const QString& value);          // empty = "12"
QString settingsDialogFontSize(const QString& value, const QString& defaultEntry);
// SET_FONT_COLOR
QString composerFontColor(const QString& value);         // empty = "#000000"
QString settingsDialogFontColor(const QString& value);   // empty = "#000000"
// SET_AUTO_REFER
bool composerAutoRefer(const QString& value);            // empty = "true", then as bool
bool settingsDialogAutoRefer(const QString& value);      // empty = on
// SET_REPLY_PREFIX_LANGUAGE
bool composerUsesTranslatedPrefixes(const QString& value);   // exactly "Chinese"
bool settingsDialogChineseChecked(const QString& value);     // English for anything but "Chinese"
// SET_AUTO_SAVE_DRAFT
bool composerAutoSaveDraft(const QString& value);
bool settingsDialogAutoSaveDraft(const QString& value);
// SET_AUTO_SAVE_MINUTES
int composerAutoSaveIntervalMs(const QString& value);        // empty = 5 minutes
QString settingsDialogAutoSaveMinutes(const QString& value); // empty = "5"
// SET_USE_SIGN
bool composerUseSign(const QString& value);
bool settingsDialogUseSign(const QString& value);
// SET_MAX_MAIL_SIZE: the composer's limit; an empty value means 50 MB and asks for "50" to be stored.
struct MailSizeLimit {
    qint64 bytes = 0;
    bool writeBackDefault = false;
};
MailSizeLimit composerMaxMailSize(const QString& value);
inline const char* defaultMaxMailSizeText() { return "50"; }
// SET_HISTORY_ASK_THRESHOLD: whether the older-mail collection asks how many of `waiting` to fetch.
bool olderMailAsksUser(const QString& value, int waiting);

// "isLock"
bool clientIsLocked(const QString& value);               // "false" and empty are unlocked
// "CONFIG_LASTMAILLISTWIDTH" / "CONFIG_LASTMAILLISTHEIGHT"
int mailListPaneWidth(const QString& value);             // 0 (also empty) = 284
int mailListPaneHeight(const QString& value);            // 0 (also empty) = 220
// "MailFolder_CURRENTINDEX": the saved folder id, none when empty.
std::optional<int> savedCurrentFolderId(const QString& value);
// "CONFIGFILE_MAIL_PREVIEW": the tool bar picks its only-list button for exactly "false".
bool toolBarOnlyList(const QString& value);
// "CONFIGFILE_MAILLISTVIEW": true = up-down layout; "false" or empty = left-right.
bool toolBarUpDownLayout(const QString& value);
// "ADDRESS_CONFIGFILE_MAILLISTVIEW": the data of the address-book layout action.
bool addressBookLayout(const QString& value);
// "NoRemind": a non-zero number sends failed mail at once without the send-all dialog.
bool sendFailedMailWithoutAsking(const QString& value);
// "NoRemindAgain": the composer sends without its confirmation dialog.
bool composerSkipsSendConfirmation(const QString& value);
// "posAndSize": "height;width;top;left"; used only when it gives four numbers and lies inside the screen.
std::optional<QRect> composerGeometry(const QString& value, const QRect& screen);
QString composerGeometryText(const QRect& geometry);

// Start-up key "bInstall": the start-up update check is skipped while it reads true.
bool startupSkipsUpdateCheck(const QVariant& bInstall);
// Start-up key "acclist": the account addresses in engine order joined by ",".
QString acclistValue(const QStringList& addresses);

} // namespace SettingsReaders
