#pragma once
// Opening an attachment: with the desktop's program for its type, with a program the user picks
// from the "Open with" list (the desktop entries for the type) or from every installed program.
// Files that can run code (executables, scripts, desktop entries) are never opened: the user is
// warned and asked where to save them instead.
#include "DesktopApps.h"

#include <functional>

class QMenu;
class QWidget;

namespace OpenWith {

// Gives the attachment's file when an entry is chosen (extraction happens only then).
using PathSource = std::function<QString()>;
// How a program is started; the default is ProgramStart::start, which watches for an early failure.
using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
void setStarter(Starter starter);

// Appends one entry per program registered for the file name's type ("      " + the program's name,
// its icon); choosing one starts that program with the file.
void fillOpenWithMenu(QMenu* menu, const QString& fileName, const PathSource& path);

// True when the file would run code if opened; then it has been offered for saving instead.
bool refuseRunnable(const QString& path, QWidget* parent = nullptr);
// The desktop's default program for the file's own type (one set for an alias of the type only when
// the type has none). No program, one that cannot start or one that ends at once with an error: the
// person is told, naming the file, and may choose another program.
bool openFile(const QString& path, QWidget* parent = nullptr);
// A copy of the file of its own for another program, read-only, in a private folder of the data root
// ("cache/opened"): what the program writes never reaches the mail's extracted attachment. Empty
// when it cannot be made.
QString programCopy(const QString& path);
// One program of the list for the file, told like openFile's when it fails; the failure of a program
// that ends at once reaches the person a moment later, while `parent` is still there.
bool launch(const DesktopApps::App& app, const QString& path, QWidget* parent = nullptr);
// Lets the user choose among the installed programs, then starts the chosen one with the file.
bool OpenFileBySelectDefault(const QString& path, QWidget* parent = nullptr);

} // namespace OpenWith
