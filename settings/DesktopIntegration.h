#pragma once
// The program's place on a freedesktop.org desktop: the default mail program (message/rfc822 files and
// mailto: links handed to an installed "zedo.desktop" through mimeapps.list) and the start with the
// session (an autostart entry that runs the program with "-autoRun"). Files follow $XDG_CONFIG_HOME and
// $XDG_DATA_HOME, with their standard defaults.
#include <QString>
#include <QStringList>

namespace DesktopIntegration {

inline const char* const kDesktopFileName = "zedo.desktop";
inline const char* const kMailMimeType = "message/rfc822";
inline const char* const kMailtoMimeType = "x-scheme-handler/mailto";

QString configHome();                 // $XDG_CONFIG_HOME, else ~/.config
QString dataHome();                   // $XDG_DATA_HOME, else ~/.local/share
QString mimeappsPath();               // <config home>/mimeapps.list
QString applicationEntryPath();       // <data home>/applications/zedo.desktop
QString autostartEntryPath();         // <config home>/autostart/zedo.desktop

// One program path as an argument of a desktop entry's Exec key (quoted and escaped as desktop entries
// require, so paths with blanks, quotes or percent signs survive).
QString execArgument(const QString& program);
// The first argument of an Exec value, unquoted; empty when the value is malformed.
QString execProgram(const QString& exec);

// The handlers listed for a MIME type in a group of a mimeapps.list text, in order.
QStringList handlers(const QString& mimeappsText, const QString& group, const QString& mimeType);
// The text with `desktopFile` put first (on) or taken out (off) of the MIME type's list in the group;
// every other line stays as it was.
QString withHandler(const QString& mimeappsText, const QString& group, const QString& mimeType,
                    const QString& desktopFile, bool on);

// Whether .eml files open with this program (the default handler of message/rfc822 is zedo.desktop).
bool isDefaultClient();
// Makes the program the default mail program (installs its desktop entry, puts it first for mail files
// and mailto: links) or withdraws it from both. False when a file could not be written.
// previous: the handlers that were the default before the program took over, one "mime type=desktop
// file" per line; becoming the default fills it, withdrawing puts those handlers back first and
// empties it. Nothing is written when nothing changes (no mimeapps.list appears for "off").
bool writeDefaultClient(bool on, const QString& program, QString* previous = nullptr);

// Whether the session starts the program: an enabled autostart entry whose Exec runs `program`.
bool isPowerBoot(const QString& program);
// Writes the autostart entry (program with "-autoRun") or removes it. False when that failed.
bool writePowerBoot(bool on, const QString& program);

} // namespace DesktopIntegration
