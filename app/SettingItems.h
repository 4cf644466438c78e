#pragma once
// The names every subsystem uses for the program's options: the numeric items and string keys of the
// engine's configuration store, and the start-up keys of config/settings.ini.
#include "marrow/CConfigMgr.h"

#include <QString>

namespace SettingItems {

// The numeric items are the engine's own enumeration.
using ::SET_ITEM;

// String keys of the engine's configuration store.
inline const char* const KEY_IS_LOCK = "isLock";
inline const char* const KEY_LAST_MAIL_LIST_WIDTH = "CONFIG_LASTMAILLISTWIDTH";
inline const char* const KEY_LAST_MAIL_LIST_HEIGHT = "CONFIG_LASTMAILLISTHEIGHT";
inline const char* const KEY_NO_REMIND = "NoRemind";
inline const char* const KEY_NO_REMIND_AGAIN = "NoRemindAgain";
inline const char* const KEY_POS_AND_SIZE = "posAndSize";

// Start-up keys of config/settings.ini.
inline const char* const KEY_B_INSTALL = "bInstall";
inline const char* const KEY_RESPOND = "respond";
inline const char* const KEY_ACCLIST = "acclist";

// Reply and forward prefix languages as the settings dialog writes them.
inline const char* const LANGUAGE_CHINESE = "Chinese";
inline const char* const LANGUAGE_ENGLISH = "English";

} // namespace SettingItems

// Program-wide key constants: each value equals its name. The three path keys are defined for
// completeness; nothing reads them.
inline const QString CONFIGFILE_MAIL_PREVIEW = QStringLiteral("CONFIGFILE_MAIL_PREVIEW");
inline const QString CONFIGFILE_MAILLISTVIEW = QStringLiteral("CONFIGFILE_MAILLISTVIEW");
inline const QString ADDRESS_CONFIGFILE_MAILLISTVIEW = QStringLiteral("ADDRESS_CONFIGFILE_MAILLISTVIEW");
inline const QString Attachment_path = QStringLiteral("Attachment_path");
inline const QString Openfile_path = QStringLiteral("Openfile_path");
inline const QString Savefile_path = QStringLiteral("Savefile_path");
inline const QString MailFolder_CURRENTINDEX = QStringLiteral("MailFolder_CURRENTINDEX");
