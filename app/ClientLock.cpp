/*
 * Locks the client by storing "isLock" in the settings store, hiding the visible top-level windows
 * and relabelling the lock action, and unlocks by reversing those steps. askPassword checks the
 * typed password through the account manager. unlock() shows exactly the windows that the last
 * lock() recorded.
 */
#include "ClientLock.h"

#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "tessel/Singleton.h"

// The texts keep the main window's translation context, where they were first translated.

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QWidget>

namespace {
const char* const kLockKey = "isLock";
}

ClientLock::ClientLock(QObject* parent)
    : QObject(parent)
{
}

bool ClientLock::isLocked()
{
    // Only the exact text "true" counts as locked; any other stored value, or none, reads as
    // unlocked.
    return Singleton<CConfigMgr>::instance()->get(QString::fromLatin1(kLockKey)) == QLatin1String("true");
}

void ClientLock::lock()
{
    Singleton<CConfigMgr>::instance()->set(QString::fromLatin1(kLockKey), QStringLiteral("true"));
    // Only the windows visible at this moment are recorded, so a window that was already hidden
    // stays hidden after unlock().
    m_hiddenWindows.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            m_hiddenWindows.append(widget);
            widget->hide();
        }
    }
    Action(ACTION_LOCK_CLIENT)->setText(QCoreApplication::translate("MainWindow", "Unlock Password"));
}

void ClientLock::unlock()
{
    Singleton<CConfigMgr>::instance()->set(QString::fromLatin1(kLockKey), QStringLiteral("false"));
    Action(ACTION_LOCK_CLIENT)->setText(QCoreApplication::translate("MainWindow", "Lock Client"));
    // The guarded pointers skip windows that were destroyed while the client was locked.
    for (const QPointer<QWidget>& widget : m_hiddenWindows) {
        if (widget)
            widget->show();
    }
    m_hiddenWindows.clear();
}

bool ClientLock::askPassword()
{
    // The lock action stays disabled while the password box is open, so it is not triggered again
    // meanwhile.
    Action(ACTION_LOCK_CLIENT)->setEnabled(false);
    bool ok = false;
    const QString title = QCoreApplication::translate("MainWindow", "System Lock Password");
    const QString password = QInputDialog::getText(nullptr, title, QCoreApplication::translate("MainWindow", "Lock password:"),
                                                    QLineEdit::Password, QString(), &ok);
    Action(ACTION_LOCK_CLIENT)->setEnabled(true);
    // Cancelling returns false without any warning; only a password that was given but is wrong
    // gets the warning box.
    if (!ok)
        return false;
    if (AccountMgr::Instance()->verifyLockPassword(password))
        return true;
    Messagebox::warning(title, QCoreApplication::translate("MainWindow", "The password is wrong."));
    return false;
}
