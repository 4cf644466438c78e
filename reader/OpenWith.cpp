/*
 * Opens attachments with outside programs: openFile takes the desktop default, while
 * fillOpenWithMenu and OpenFileBySelectDefault let the user pick, and all three end in launch.
 * Every route passes refuseRunnable before a program starts, which turns a runnable file into an
 * offer to save it. launch hands the program a private read-only copy made by programCopy and
 * starts it through start, which uses the starter given to setStarter or else ProgramStart::start.
 * A failure at once or one reported later through the done callback ends in offerChooser, which
 * may open the chooser dialog.
 */
#include "OpenWith.h"
#include "ProgramStart.h"

#include "gantry/Dialog.h"
#include "gantry/FileHelpers.h"
#include "gantry/Messagebox.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <utility>

namespace OpenWith {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("OpenWith", text);
}

// Function-local static, so it exists on first use; it stays empty until setStarter, and start
// then falls back to ProgramStart::start.
Starter& starter()
{
    static Starter s;
    return s;
}

// A replacement starter gets only the program and its arguments: context and done are dropped, so
// no late failure is reported through it.
bool start(const QString& program, const QStringList& arguments, QObject* context,
           const std::function<void(ProgramStart::Outcome)>& done)
{
    if (starter())
        return starter()(program, arguments);
    return ProgramStart::start(program, arguments, context, done);
}

// An absolute icon path is loaded as a file, any other non-empty value is looked up in the icon
// theme, and an empty one gives a null icon.
QIcon iconOf(const DesktopApps::App& app)
{
    if (app.icon.isEmpty())
        return QIcon();
    if (QFileInfo(app.icon).isAbsolute())
        return QIcon(app.icon);
    return QIcon::fromTheme(app.icon);
}

// Item role holding the row's index into the chooser's apps list, read back once the dialog
// closes.
const int kAppRole = Qt::UserRole + 1;

} // namespace

void setStarter(Starter s)
{
    starter() = std::move(s);
}

void fillOpenWithMenu(QMenu* menu, const QString& fileName, const PathSource& path)
{
    if (!menu)
        return;
    for (const DesktopApps::App& app : DesktopApps::programsFor(DesktopApps::mimeTypeOfName(fileName))) {
        QAction* entry = menu->addAction(iconOf(app), QStringLiteral("      ") + app.name);
        entry->setData(app.id);
        // The menu's parent widget is taken now, so the messages of launch have a window to belong
        // to.
        QWidget* parent = menu->parentWidget();
        // The lambda holds copies of app and path; path is called only on the click, so extraction
        // happens only for a chosen entry, and an empty result starts nothing.
        QObject::connect(entry, &QAction::triggered, menu, [app, path, parent] {
            const QString file = path ? path() : QString();
            if (!file.isEmpty())
                launch(app, file, parent);
        });
    }
}

bool refuseRunnable(const QString& path, QWidget* parent)
{
    if (!IsRunnableFile(path))
        return false;
    LOG_INFO(0, "OpenWith: %s can run code; offered for saving instead of opening", qPrintable(QFileInfo(path).fileName()));
    Messagebox::warning(tr("tips"),
                        tr("\"%1\" is a program or a script that could harm this computer, so it is not opened. "
                           "Choose where to save it; open it later only when you trust its sender.")
                            .arg(QFileInfo(path).fileName()),
                        QMessageBox::Ok, QMessageBox::Ok, parent);
    // True is returned whatever the save dialog does: callers only need to know the file was not
    // opened.
    SaveAs(path, parent);
    return true;
}

QString programCopy(const QString& path)
{
    const QString folder = GetDataRoot() + QStringLiteral("/cache/opened");
    QDir().mkpath(folder);
    // Copies handed out by an earlier run and not needed any more go after a day.
    static bool swept = false;
    if (!swept) {
        swept = true;
        const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
        for (const QFileInfo& old : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (old.lastModified() < dayAgo)
                QDir(old.absoluteFilePath()).removeRecursively();
    }
    // A fresh random subfolder for each call, so two attachments with the same file name never
    // share a path.
    QTemporaryDir own(folder + QStringLiteral("/XXXXXX"));   // made 0700
    if (!own.isValid())
        return QString();
    // Kept after `own` goes out of scope, because the started program still needs the file; a
    // later run's sweep removes it.
    own.setAutoRemove(false);
    const QString copy = own.path() + QLatin1Char('/') + QFileInfo(path).fileName();
    if (!QFile::copy(path, copy)) {
        LOG_ERROR(0, "OpenWith: no copy of %s for the program", qPrintable(QFileInfo(path).fileName()));
        // A failed copy leaves no empty folder behind.
        own.remove();
        return QString();
    }
    // Owner read only, so a program that writes in place cannot change the copy through its plain
    // permissions.
    QFile::setPermissions(copy, QFileDevice::ReadOwner);
    return copy;
}

namespace {

// The desktop cannot open the file: the person is told why and may pick the program.
bool offerChooser(const QString& path, const QString& why, QWidget* parent)
{
    LOG_INFO(0, "OpenWith: no program opened %s; the chooser is offered", qPrintable(QFileInfo(path).fileName()));
    const auto answer = Messagebox::question(tr("tips"), why + QLatin1Char('\n') + tr("Choose a program to open it with?"),
                                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent);
    // True only when the user accepts and the chooser then starts a program.
    return answer == QMessageBox::Ok && OpenFileBySelectDefault(path, parent);
}

} // namespace

bool openFile(const QString& path, QWidget* parent)
{
    if (path.isEmpty() || refuseRunnable(path, parent))
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return OpenFileByDeskEnv(path);   // says that the file is missing
    // The desktop's default program for the file's own type (a program set for an alias of the type
    // only when the type itself has none).
    const QList<DesktopApps::App> programs = DesktopApps::programsFor(DesktopApps::mimeTypeOfName(info.fileName()));
    if (programs.isEmpty())
        return offerChooser(path, tr("No program on this computer is set to open \"%1\".").arg(info.fileName()), parent);
    // Only the first program of the list is tried; if it fails, launch offers the chooser.
    return launch(programs.first(), path, parent);
}

bool launch(const DesktopApps::App& app, const QString& path, QWidget* parent)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Messagebox::warning(tr("tips"), tr("The attachment could not be read from the mail."), QMessageBox::Ok,
                            QMessageBox::Ok, parent);
        return false;
    }
    if (refuseRunnable(path, parent))
        return false;
    // The program gets a copy of its own: what it changes stays out of the mail's attachment.
    const QString copy = programCopy(path);
    if (copy.isEmpty()) {
        Messagebox::warning(tr("tips"), tr("The attachment could not be read from the mail."), QMessageBox::Ok,
                            QMessageBox::Ok, parent);
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    const QString failed = tr("\"%1\" could not be opened with %2.").arg(fileName, app.name);
    QStringList arguments = DesktopApps::execArguments(app, copy);
    // The first exec argument is the program, resolved to a full path; the rest stay its
    // arguments. An empty list leaves the program empty, which is handled as a failed start below.
    const QString program = arguments.isEmpty() ? QString() : DesktopApps::resolveProgram(arguments.takeFirst());
    // A program that ends at once with an error is told like one that cannot start, a moment later
    // (only while the window that asked is still there).
    auto done = [path, failed, parent](ProgramStart::Outcome outcome) {
        if (outcome == ProgramStart::Outcome::Failed)
            offerChooser(path, failed, parent);
    };
    // Without a parent the application object is the context, so the late report can still arrive.
    if (program.isEmpty() || !start(program, arguments, parent ? static_cast<QObject*>(parent) : qApp, done)) {
        LOG_ERROR(0, "OpenWith: %s could not be started", qPrintable(app.id));
        // A start that fails at once offers the chooser now, and its result is returned.
        return offerChooser(path, failed, parent);
    }
    // True means started, not that the program stayed up; an early failure is reported later
    // through done.
    return true;
}

bool OpenFileBySelectDefault(const QString& path, QWidget* parent)
{
    if (path.isEmpty() || refuseRunnable(path, parent))
        return false;
    Dialog dialog(tr("Choose a program"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent);
    dialog.setObjectName(QStringLiteral("OpenWithChooser"));
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("programList"));
    const QString fileName = QFileInfo(path).fileName();
    const QList<DesktopApps::App> apps = DesktopApps::chooserPrograms(DesktopApps::mimeTypeOfName(fileName));
    for (int i = 0; i < apps.size(); ++i) {
        auto* item = new QListWidgetItem(iconOf(apps[i]), apps[i].name, list);
        item->setData(kAppRole, i);
    }
    // The first row is selected so that OK works without a click.
    if (list->count() > 0)
        list->setCurrentRow(0);
    auto* layout = new QVBoxLayout(dialog.middleWidget());
    layout->setContentsMargins(12, 12, 12, 12);
    if (apps.isEmpty()) {
        // An empty list and a grey OK alone do not say why nothing can be chosen.
        auto* none = new QLabel(tr("There is no program on this computer that can open \"%1\".").arg(fileName));
        none->setObjectName(QStringLiteral("noProgramLabel"));
        none->setWordWrap(true);
        none->setTextFormat(Qt::PlainText);
        layout->addWidget(none);
        LOG_INFO(0, "OpenWith: no program is installed to choose for %s", qPrintable(fileName));
        list->hide();
    }
    layout->addWidget(list);
    if (apps.isEmpty())
        layout->addStretch();
    dialog.resize(420, apps.isEmpty() ? 200 : 460);
    // A double-click accepts as OK would; capturing the dialog by reference holds because exec
    // blocks until it closes.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.done(QMessageBox::Ok); });
    if (QPushButton* ok = dialog.button(QMessageBox::Ok))
        ok->setEnabled(list->count() > 0);
    if (dialog.exec() != QMessageBox::Ok || !list->currentItem())
        return false;
    // Cancel or no current item gives false; otherwise the stored index picks the App, and a
    // failure in launch can bring this chooser up again.
    return launch(apps[list->currentItem()->data(kAppRole).toInt()], path, parent);
}

} // namespace OpenWith
