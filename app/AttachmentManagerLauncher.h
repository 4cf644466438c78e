#pragma once
// The main tool bar's way into the attachment manager: at most one manager window; a visible one
// is brought to the front, otherwise the old one (closed, so only hidden) is freed and a new one
// opens maximized.
class AttachmentManageWindow;
class QWidget;

namespace AttachmentManagerLauncher {

// Adds the "Attachments" button to a tool bar page (its layout) and connects it.
void addButton(QWidget* page);
// Opens or raises the manager; returns its window.
AttachmentManageWindow* open();
// The current window, null before the first opening.
AttachmentManageWindow* window();

} // namespace AttachmentManagerLauncher
