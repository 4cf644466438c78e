#pragma once
// One reading of every stored user setting, shared by all windows that read it. Each setting has a rule
// over its stored text (what an empty or odd value means), a reader that applies the rule to the
// engine's store and, where the program changes it, a writer. Nothing else names a key of the store or
// reads an item of it (a test looks through the sources). A switch is off for "false" in any letter case
// and for "0"; empty means the setting's default; any other text is on.
#include "CConfigMgr.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace SettingsReaders {

// String keys of the store.
inline const char* const KEY_IS_LOCK = "isLock";
inline const char* const KEY_LAST_MAIL_LIST_WIDTH = "CONFIG_LASTMAILLISTWIDTH";
inline const char* const KEY_LAST_MAIL_LIST_HEIGHT = "CONFIG_LASTMAILLISTHEIGHT";
inline const char* const KEY_MAIL_PREVIEW = "CONFIGFILE_MAIL_PREVIEW";
inline const char* const KEY_MAIL_LIST_VIEW = "CONFIGFILE_MAILLISTVIEW";
inline const char* const KEY_ADDRESS_LIST_VIEW = "ADDRESS_CONFIGFILE_MAILLISTVIEW";
inline const char* const KEY_CURRENT_FOLDER = "MailFolder_CURRENTINDEX";
inline const char* const KEY_NO_REMIND = "NoRemind";
inline const char* const KEY_NO_REMIND_AGAIN = "NoRemindAgain";
inline const char* const KEY_POS_AND_SIZE = "posAndSize";
// The senders whose mail shows its remote pictures: addresses separated by ";".
inline const char* const KEY_REMOTE_PICTURE_SENDERS = "RemotePictureSenders";
inline const char* const KEY_MAIN_WINDOW_GEOMETRY = "mainWindowGeometry";
inline const char* const KEY_MAIN_WINDOW_MAXIMIZED = "mainWindowMaximized";
inline const char* const KEY_READER_GEOMETRY = "readerPosAndSize";
inline const char* const KEY_JAVASCRIPT_ENABLED = "javascriptEnabled";
inline const char* const KEY_DOMAIN_COMBO_EDITABLE = "domainComboBoxEditable";
inline const char* const KEY_SERVICE_MAIL_DOMAIN = "ServiceMailDomain";
inline const char* const KEY_OPERATOR_MAIL_DOMAIN = "operatorMailDomain";
inline const char* const KEY_UDISK_FILTER_ACCOUNT = "UDiskFilterAccount";
inline const char* const KEY_PASSWORD_RESET_URL = "PasswordResetUrl";
inline const char* const KEY_UDISK_HELP_URL = "UDiskHelpUrl";
inline const char* const KEY_SENSITIVE_WORDS = "sensitiveWords";
inline const char* const KEY_PREVIOUS_MAIL_HANDLERS = "previousMailHandlers";

// Every string key above.
QStringList storeKeys();

// The two texts of the reply-prefix language item.
inline const char* const LANGUAGE_CHINESE = "Chinese";
inline const char* const LANGUAGE_ENGLISH = "English";

// ---- rules over a stored text ----------------------------------------------------------------

// A switch: blank -> whenEmpty; "false" (any case) or "0" -> false; anything else -> true.
bool switchValue(const QString& value, bool whenEmpty);
// How a switch is written.
QString switchText(bool on);
// A text setting: the trimmed value, or whenEmpty when blank.
QString textValue(const QString& value, const QString& whenEmpty);
// SET_FONT_FAMILY / SET_FONT_SIZE / SET_FONT_COLOR
QString fontFamilyValue(const QString& value);   // blank = "DejaVu Sans"
QString fontSizeValue(const QString& value);     // blank or not a positive number = "12"
QString fontColorValue(const QString& value);    // blank or not #rrggbb = "#000000"
// SET_REPLY_PREFIX_LANGUAGE: exactly "Chinese" uses the translated prefixes.
bool translatedPrefixesValue(const QString& value);
// SET_AUTO_SAVE_MINUTES: 1 to 99; blank or anything else = 5.
int autoSaveMinutesValue(const QString& value);
// SET_MAX_MAIL_SIZE in bytes: the value in MB; blank or not a positive number = 50 MB.
qint64 maxMailSizeValue(const QString& value);
// SET_HISTORY_ASK_THRESHOLD: whether the older-mail collection asks how many of `waiting` to fetch
// (the threshold as a number, blank or not a number = 0).
bool olderMailAsksUserValue(const QString& threshold, int waiting);
// "CONFIG_LASTMAILLISTWIDTH" / "CONFIG_LASTMAILLISTHEIGHT": a positive number, else the default.
int paneSizeValue(const QString& value, int whenUnset);
// "MailFolder_CURRENTINDEX": the saved folder id, none when blank or not a number.
std::optional<int> currentFolderValue(const QString& value);
// "NoRemind": a non-zero number sends failed mail at once without the send-all dialog.
bool noRemindValue(const QString& value);
// "posAndSize": "x;y;width;height"; an invalid rectangle when it does not hold four parts.
QRect composerGeometryValue(const QString& value);
QString composerGeometryText(const QRect& rect);
// "mainWindowGeometry": "x,y,width,height"; an invalid rectangle when it does not hold four parts.
QRect mainWindowGeometryValue(const QString& value);
// "RemotePictureSenders": whether the list holds the address (trimmed, in any letter case); text that
// is no single address (empty, without "@", with a blank or a ";") is never listed.
bool senderListHas(const QString& value, const QString& address);
// The list with the address added (unchanged when it is there already, or is no single address).
QString senderListWith(const QString& value, const QString& address);

// ---- readers of the engine's store (each reads its item afresh) and their writers ---------------

bool exitOnClose();              // SET_EXIT_ON_CLOSE, default off: closing hides to the tray
bool popupRemind();              // SET_POPUP_REMIND, default on
bool playSound();                // SET_PLAY_SOUND, default on
QString fontFamily();            // SET_FONT_FAMILY
QString fontSize();              // SET_FONT_SIZE
QString fontColor();             // SET_FONT_COLOR
bool setFontFamily(const QString& family);
bool setFontSize(const QString& size);
bool setFontColor(const QString& color);
bool autoRefer();                // SET_AUTO_REFER, default on
QString prefixLanguage();        // SET_REPLY_PREFIX_LANGUAGE as stored
bool translatedPrefixes();       // SET_REPLY_PREFIX_LANGUAGE
bool setTranslatedPrefixes(bool chinese);   // writes "Chinese" or "English"
bool autoSaveDraft();            // SET_AUTO_SAVE_DRAFT, default on
int autoSaveMinutes();           // SET_AUTO_SAVE_MINUTES
bool setAutoSaveMinutes(const QString& minutes);
bool useSign();                  // SET_USE_SIGN, default on
QString version();               // SET_VERSION, empty when never set
QString copyright();             // SET_COPYRIGHT, empty when never set
// SET_MAX_MAIL_SIZE; a blank item is written back as "50".
qint64 maxMailSize();
bool olderMailAsksUser(int waiting);   // SET_HISTORY_ASK_THRESHOLD
// The client is locked: "isLock" is on (default off) and a lock password is set; without one nothing
// could open the lock.
bool clientLocked();
bool setClientLocked(bool locked);
int mailListWidth();             // default 284
int mailListHeight();            // default 220
bool setMailListWidth(int width);
bool setMailListHeight(int height);
bool previewShown();             // "CONFIGFILE_MAIL_PREVIEW", default on
bool setPreviewShown(bool shown);
bool listAboveReader();          // "CONFIGFILE_MAILLISTVIEW", default off (side by side)
bool setListAboveReader(bool above);
bool addressBookVertical();      // "ADDRESS_CONFIGFILE_MAILLISTVIEW", default off
bool setAddressBookVertical(bool vertical);
std::optional<int> currentFolder();   // "MailFolder_CURRENTINDEX"
bool setCurrentFolder(int folderId);
bool sendFailedWithoutAsking();  // "NoRemind"
bool setSendFailedWithoutAsking(bool on);   // writes "1" or "0"
bool skipSendConfirmation();     // "NoRemindAgain", default off
bool setSkipSendConfirmation(bool skip);
QRect composerGeometry();        // "posAndSize"
bool setComposerGeometry(const QRect& rect);
QRect readerGeometry();          // "readerPosAndSize", the same form as "posAndSize"
bool setReaderGeometry(const QRect& rect);
QRect mainWindowGeometry();      // "mainWindowGeometry"
bool setMainWindowGeometry(const QRect& rect);
bool mainWindowMaximized();      // "mainWindowMaximized", default off
bool setMainWindowMaximized(bool maximized);
// "RemotePictureSenders": mail from this address shows its remote pictures without asking.
bool remotePicturesTrusted(const QString& address);
// Adds the address to "RemotePictureSenders"; false when it could not be stored.
bool trustRemotePictures(const QString& address);
bool javascriptEnabled();        // "javascriptEnabled", default off: script in mail does not run
bool domainComboBoxEditable();   // "domainComboBoxEditable", default on: manual server settings offered
QString serviceMailDomain();     // "ServiceMailDomain", trimmed; empty when the service has none
QString operatorMailDomain();    // "operatorMailDomain", trimmed
// "UDiskFilterAccount": the portable copy's drive letter, days and accounts ("X;days;id,id").
bool setUDiskFilterAccount(const QString& value);
QString passwordResetUrl();      // "PasswordResetUrl", trimmed
QString udiskHelpUrl();          // "UDiskHelpUrl", trimmed
QStringList sensitiveWords();    // "sensitiveWords", one word a line
bool setSensitiveWords(const QStringList& words);
// "previousMailHandlers": the desktop's handlers the program took the place of.
QString previousMailHandlers();
bool setPreviousMailHandlers(const QString& handlers);

// Writes a switch item as "true" or "false".
bool setSwitch(SET_ITEM item, bool on);

} // namespace SettingsReaders
