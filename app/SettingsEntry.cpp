/*
 * Opens the settings windows and fills ShellHooks with lambdas that call the main window. attach()
 * must run before a settings dialog calls a hook, and the lambdas keep the raw window pointer.
 */
#include "SettingsEntry.h"

#include "MainWindow.h"
#include "ToolBarButton.h"
#include "folders/MailFolder.h"
#include "folders/MailFolderModel.h"
#include "gantry/Action.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailList.h"
#include "settings/ShellHooks.h"
#include "settings/SysSettingDialog.h"
#include "settings/UserSetDlg.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QPushButton>

namespace SettingsEntry {

void openSystemSettings()
{
    SysSettingDialog* dialog = SysSettingDialog::instance();
    dialog->showNormal();
    dialog->raise();
    dialog->activateWindow();
}

void openAccountSettings()
{
    int accountId = Singleton<IMailList>::instance()->currentMailAccountID();
    // A non-positive id, or an engine with no accounts, opens the dialog with -1.
    if (accountId <= 0 || AccountMgr::Instance()->accountCount() == 0)
        accountId = -1;
    // Built on the stack and run modally, so the function returns only after the dialog closes.
    UserSetDlg dialog(accountId, nullptr);
    dialog.exec();
}

QPushButton* addToolBarButton(QWidget* page)
{
    auto* button = new ToolBarButton(QObject::tr("Settings"), page);
    button->setObjectName(QStringLiteral("m_settingsButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // The menu is parented to the button and goes with it.
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("settingsMenu"));
    menu->addAction(QObject::tr("System Settings"), &openSystemSettings);
    menu->addAction(QObject::tr("Account Settings"), &openAccountSettings);
    menu->addSeparator();
    menu->addAction(Action(ACTION_LOCK_CLIENT));
    button->setMenu(menu);
    // A page without a layout still gets the button as a child, but it is not placed in any
    // layout.
    if (page->layout())
        page->layout()->addWidget(button);
    return button;
}

void attach(MainWindow* window)
{
    if (MailFolder* tree = window->getMailFolder())
        QObject::connect(tree, &MailFolder::sigAccountSetting, window, &openAccountSettings);
    ShellHooks& hooks = ShellHooks::instance();
    hooks.setReady = [window](bool ready) { return window->setReady(ready); };
    hooks.tryQuit = [window] { return window->tryQuit(); };
    hooks.collectOldMail = [window](int folderId) { window->collectOldMail(folderId); };
    hooks.reselectCurrentFolder = [window] {
        // Through no folder and back, so that the tree and the list read the folder anew.
        MailFolder* tree = window->getMailFolder();
        if (!tree)
            return;
        const int folder = Singleton<IMailList>::instance()->currentMailFolder();
        // Passing through an invalid index makes the next call a real change even when the folder
        // id is unchanged, so the current-index change is reported again.
        tree->setCurrentIndex(QModelIndex());
        tree->setCurrentIndex(MailFolderModel::folderIndex(folder));
    };
}

} // namespace SettingsEntry
