#pragma once
// Where the program opens its settings: the tool bar's settings button with its menu (system settings,
// account settings, the client lock), the folder tree's "account setting", and the main window's
// services that the settings dialogs call back.
class MainWindow;
class QPushButton;
class QWidget;

namespace SettingsEntry {

// The system settings window (one at a time, brought to the front).
void openSystemSettings();
// The account settings dialog on the account of the current list (or the first account).
void openAccountSettings();
// The tool bar's "Settings" button on a tool bar page.
QPushButton* addToolBarButton(QWidget* page);
// Connects the main window's folder tree and lends its services to the settings dialogs.
void attach(MainWindow* window);

} // namespace SettingsEntry
