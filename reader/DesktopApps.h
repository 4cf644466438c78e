#pragma once
// The programs of a Linux desktop that open a file type, from the XDG desktop entries
// (applications/*.desktop under the data folders) and the mimeapps.list files: the user's default
// first, then the added associations, then every other program that names the type or one of its
// parents. Also the argument vector an entry's Exec line gives for one file; programs are started
// with that vector, never through a shell.
#include <QList>
#include <QString>
#include <QStringList>

namespace DesktopApps {

struct App {
    QString id;            // desktop file id ("org.gnome.Evince.desktop", sub-folders joined by "-")
    QString name;
    QString exec;          // the Exec value as written (string escapes undone)
    QString icon;
    QString path;          // the .desktop file
    QStringList mimeTypes;
};

// $XDG_DATA_HOME then $XDG_DATA_DIRS (with their defaults), each + "/applications".
QStringList applicationDirs();
// The mimeapps.list files in the order of precedence.
QStringList mimeAppsFiles();

// Reads one desktop entry; false when it is no usable application (wrong type, hidden, no Exec,
// a TryExec or Exec program that is not installed, or one that needs a terminal).
bool readDesktopFile(const QString& path, const QString& id, App* app);
// The MIME type a file name stands for (by its suffix); "application/octet-stream" when unknown.
QString mimeTypeOfName(const QString& fileName);
// The programs for a MIME type, the default first; each program once.
QList<App> programsFor(const QString& mimeType);
// Every installed application that takes files and shows in the desktop's menus, by name.
QList<App> allPrograms();
// The "choose a program" list for a file of this type: the type's own programs as the "Open with" list
// has them (the default first, also one the desktop keeps out of its menus, such as a viewer marked
// NoDisplay), then every other program of allPrograms(); each once.
QList<App> chooserPrograms(const QString& mimeType);

// Splits an Exec value into its arguments (double quotes, backslash escapes inside them).
QStringList splitExec(const QString& exec);
// The argument vector (program first) that opens `file`: %f %F %u %U become the file (appended at
// the end when the line has none), %i the icon option, %c the name, %k the desktop file, %% a
// percent sign; deprecated codes are dropped. Empty when the line is empty or malformed.
QStringList execArguments(const App& app, const QString& file);
// The program of an argument vector as a runnable path (searched on PATH); empty when missing.
QString resolveProgram(const QString& program);

} // namespace DesktopApps
