/*
 * Keeps at most one attachment manager window in a guarded pointer, and lets the tool bar button
 * open it or bring it to the front.
 */
#include "AttachmentManagerLauncher.h"
#include "ToolBarButton.h"

#include "reader/AttachmentManageWindow.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPointer>

namespace AttachmentManagerLauncher {

namespace {
// A QPointer becomes null by itself when the window is destroyed elsewhere, so open() and window()
// never hand out a dangling pointer.
QPointer<AttachmentManageWindow> s_window;
}

void addButton(QWidget* page)
{
    // The button is placed by adding it to the page's layout, so a page without a layout gets no
    // button.
    if (!page || !page->layout())
        return;
    auto* button = new ToolBarButton(QCoreApplication::translate("ToolBar", "Attachments"));
    button->setObjectName(QStringLiteral("m_attachmentManageButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QCoreApplication::translate("ToolBar", "The attachments of all mail"));
    page->layout()->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, button, [] { open(); });
}

AttachmentManageWindow* open()
{
    if (s_window && s_window->isVisible()) {
        s_window->raise();
        s_window->activateWindow();
        return s_window;
    }
    // A window that exists but is not visible (closed, so only hidden) is freed before a new one
    // takes its place; on the first call the pointer is null and the delete does nothing.
    delete s_window.data();
    s_window = new AttachmentManageWindow();
    s_window->showMaximized();
    return s_window;
}

AttachmentManageWindow* window()
{
    return s_window.data();
}

} // namespace AttachmentManagerLauncher
