/*
 * A plain status window that shows the running version, the data folder and a status line, and
 * answers the show and open requests of a second start; closing it quits the application.
 */
#include "StartupWindow.h"

#include "StartupRules.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

StartupWindow::StartupWindow(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(Startup::programTitle());
    auto* layout = new QVBoxLayout(this);
    auto* running = new QLabel(tr("%1 %2 is running.").arg(Startup::programTitle(), Startup::softVersionFromBuild()), this);
    auto* data = new QLabel(tr("Data folder: %1").arg(GetDataRoot()), this);
    // Selectable so that the data folder path can be copied.
    data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    layout->addWidget(running);
    layout->addWidget(data);
    layout->addWidget(m_status);
    layout->addStretch();
    resize(640, 200);
}

void StartupWindow::onShowRequested()
{
    LOG_INFO(0, "show request received");
    // showNormal restores a minimized window, which show alone would leave minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    // Both calls are needed to bring the window in front; the window manager may still refuse the
    // activation.
    raise();
    activateWindow();
}

void StartupWindow::onOpenPathRequested(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    LOG_INFO(0, "open request received: %s", utf8.constData());
    // A missing file is only logged; the status line reports the request either way.
    if (!QFileInfo(path).isFile())
        LOG_INFO(0, "open request: no such file");
    m_status->setText(tr("Asked to open %1; mail files cannot be opened yet.").arg(path));
}

void StartupWindow::closeEvent(QCloseEvent* event)
{
    // Quitting on the last closed window is off (the full main window hides to the tray); this window
    // has no tray icon, so closing it ends the program.
    event->accept();
    QApplication::quit();
}
