/*
 * Runs the lock password dialog in its different modes and reads its results. askUnlock() moves
 * between the unlock and remove-lock modes until it reaches an outcome. askNewLockPassword()
 * checks a newly set password against the account manager. windowStaysWhileLocked() picks the
 * windows a lock leaves visible, by object name or by window type.
 */
#include "ClientLockPrompts.h"

#include "LockoutPwdDialog.h"
#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"

#include <QCoreApplication>
#include <memory>

namespace ClientLockPrompts {

namespace {
int runDialog(int mode, bool offerQuit = false)
{
    // Each run builds a new dialog with no parent, owned here and deleted when exec() returns, so
    // no state carries over between the password prompt and the removal prompt.
    std::unique_ptr<LockoutPwdDialog> dialog(new LockoutPwdDialog(mode, nullptr));
    dialog->setQuitOffered(offerQuit);
    return dialog->exec();
}
}

UnlockOutcome askUnlock(bool offerQuit)
{
    for (;;) {
        const int result = runDialog(LockoutPwdDialog::ModeUnlock, offerQuit);
        if (result == QDialog::Accepted)
            return UnlockOutcome::Unlocked;
        if (result == LockoutPwdDialog::kQuitResult)
            return UnlockOutcome::Quit;
        // Any other result, such as a cancel, leaves the client locked; only the remove-lock
        // result goes on to the removal dialog.
        if (result != LockoutPwdDialog::kRemoveLockResult)
            return UnlockOutcome::StillLocked;
        if (runDialog(LockoutPwdDialog::ModeRemove) == QDialog::Accepted) {
            Messagebox::warning(QCoreApplication::translate("MainWindow", "tips"),
                                QCoreApplication::translate("MainWindow", "Lock code has been removed"),
                                QMessageBox::Ok, QMessageBox::Ok, nullptr);
            return UnlockOutcome::LockRemoved;
        }
        // A cancelled removal asks for the password again.
    }
}

bool askNewLockPassword()
{
    // An accepted dialog is not enough on its own: the account manager must also report that a
    // lock password now exists.
    return runDialog(LockoutPwdDialog::ModeSet) == QDialog::Accepted && AccountMgr::Instance()->hasLockPassword();
}

bool windowStaysWhileLocked(const QString& objectName, Qt::WindowFlags flags)
{
    if (objectName == QLatin1String("QMenuClassWindow") || objectName == QLatin1String("QComboBoxPrivateContainerClassWindow")
        || objectName == QLatin1String("WContactInfoDialogClassWindow"))
        return true;
    // The window type, not its bits: a tool window (a pushed notice) shares the pop-up's bits and shows
    // the account it belongs to.
    const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    return type == Qt::Popup || type == Qt::ToolTip;
}

} // namespace ClientLockPrompts
