#pragma once
// One reading of every stored user setting, shared by all windows that read it. Each setting has a rule
// over its stored text (what an empty or odd value means) and a reader that applies the rule to the
// engine's store. A switch is off for "false" in any letter case and for "0"; empty means the setting's
// default; any other text is on.
#include "CConfigMgr.h"

#include <QRect>
#include <QString>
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
// "RemotePictureSenders": whether the list holds the address (trimmed, in any letter case); text that
// is no single address (empty, without "@", with a blank or a ";") is never listed.
bool senderListHas(const QString& value, const QString& address);
// The list with the address added (unchanged when it is there already, or is no single address).
QString senderListWith(const QString& value, const QString& address);

// ---- readers of the engine's store (each reads its item afresh) -------------------------------

bool exitOnClose();              // SET_EXIT_ON_CLOSE, default off: closing hides to the tray
bool popupRemind();              // SET_POPUP_REMIND, default on
bool playSound();                // SET_PLAY_SOUND, default on
QString fontFamily();            // SET_FONT_FAMILY
QString fontSize();              // SET_FONT_SIZE
QString fontColor();             // SET_FONT_COLOR
bool autoRefer();                // SET_AUTO_REFER, default on
bool translatedPrefixes();       // SET_REPLY_PREFIX_LANGUAGE
bool autoSaveDraft();            // SET_AUTO_SAVE_DRAFT, default on
int autoSaveMinutes();           // SET_AUTO_SAVE_MINUTES
bool useSign();                  // SET_USE_SIGN, default on
// SET_MAX_MAIL_SIZE; a blank item is written back as "50".
qint64 maxMailSize();
bool olderMailAsksUser(int waiting);   // SET_HISTORY_ASK_THRESHOLD
bool clientLocked();             // "isLock", default off
int mailListWidth();             // default 284
int mailListHeight();            // default 220
bool previewShown();             // "CONFIGFILE_MAIL_PREVIEW", default on
bool listAboveReader();          // "CONFIGFILE_MAILLISTVIEW", default off (side by side)
bool addressBookVertical();      // "ADDRESS_CONFIGFILE_MAILLISTVIEW", default off
bool sendFailedWithoutAsking();  // "NoRemind"
bool skipSendConfirmation();     // "NoRemindAgain", default off
QRect composerGeometry();        // "posAndSize"
// "RemotePictureSenders": mail from this address shows its remote pictures without asking.
bool remotePicturesTrusted(const QString& address);
// Adds the address to "RemotePictureSenders"; false when it could not be stored.
bool trustRemotePictures(const QString& address);

// Writes a switch as "true" or "false".
bool setSwitch(SET_ITEM item, bool on);
bool setSwitch(const char* key, bool on);

} // namespace SettingsReaders
