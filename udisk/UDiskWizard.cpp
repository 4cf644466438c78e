/*
 * Runs the portable-drive install as a loop of modal pages: the drive page, then the account page
 * unless copyOnly is set, then the progress dialog. The exec result of each page decides whether
 * the wizard goes on, goes back to the top of the loop or ends. The install order handed to the
 * UDiskMail instance is built from the choices on the drive and account pages. UDiskWizardState
 * carries copyOnly, firstRun and download across passes and across calls, and Hooks let the caller
 * supply the restart, folder-opening, program-start and quit actions.
 */
#include "UDiskWizard.h"

#include "DetectionDevicesWget.h"
#include "UDiskDloadCopyFile.h"
#include "UDiskSelectUserList.h"

#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"
#include "marrow/UDiskMail.h"
#include "tessel/Log.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <memory>

bool UDiskWizard::startCopiedProgram(const QString& program)
{
    // An empty path, or a file that cannot be executed, returns false without starting anything.
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // The copy finds its data beside itself only when no data root is forced on it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ZEDO_HOME"));
    process.setProcessEnvironment(env);
    // startDetached lets the copy outlive this program, which quits right after it in the Save
    // case of run.
    return process.startDetached();
}

UDiskWizard::Hooks UDiskWizard::defaultHooks(const std::function<void()>& restartFull)
{
    Hooks h;
    h.restartFull = restartFull;
    // The default lambdas capture nothing, so they stay valid after this returns; only restartFull
    // comes from the caller.
    h.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    h.startCopy = [](const QString& program) { return startCopiedProgram(program); };
    h.quit = []() { QCoreApplication::quit(); };
    return h;
}

void UDiskWizard::run(UDiskWizardState& state, const Hooks& hooks)
{
    for (;;) {
        // 1. The drive.
        std::unique_ptr<DetectionDevicesWget> drivePage(new DetectionDevicesWget(state.copyOnly, nullptr));
        const int driveResult = drivePage->exec();
        // No is the drive page's "last step". The page is destroyed first, so its window is gone
        // before restartFull runs.
        if (driveResult == QMessageBox::No) {
            drivePage.reset();
            if (hooks.restartFull)
                hooks.restartFull();
            return;
        }
        // Any other result that is not Ok, such as Cancel or closing the window, ends the wizard.
        if (driveResult != QMessageBox::Ok)
            return;
        UDiskMail* udisk = UDiskMail::instance();
        if (!udisk)
            return;
        // The engine's data are reset on every pass, so a Retry or a return from the account page
        // starts from a clean order.
        udisk->resetData();
        const char letter = drivePage->selectedDrive();

        // 2. The accounts.
        std::unique_ptr<UDiskSelectUserList> accountPage(new UDiskSelectUserList(state.firstRun, nullptr));
        // Cleared after the first construction, so every later pass builds the account page with
        // firstRun false.
        state.firstRun = false;
        int days = 0;
        QString loginAccount;
        // In copy-only mode the account page is built but never shown. As a result, days stays 0,
        // loginAccount stays empty and the selection lists below stay empty.
        if (!state.copyOnly) {
            const int accountResult = accountPage->exec();
            // The range and the login account are read before the result is tested, while the page
            // still exists.
            days = accountPage->dateRangeDays();
            loginAccount = accountPage->loginAccountName();
            // Save returns to the top of the loop, which shows the drive page again.
            if (accountResult == QMessageBox::Save)
                continue;
            if (accountResult != QMessageBox::Ok)
                return;
        }

        // 3. Preparation.
        udisk->resetThreadAndTask();
        bool online = true;
        // Offline sets online to false, which is passed to selectedAccounts. It also clears
        // state.download, so step 7 takes the branch without a download.
        if (!state.copyOnly && !udisk->checknetwork()) {
            Messagebox::warning(tr("tips"), tr("current off line"), QMessageBox::Ok, QMessageBox::Ok, nullptr);
            online = false;
            state.download = false;
        }

        // 4. The selection.
        int loginAccountId = -1;
        std::vector<UMIAL_EXPORT> exports;
        std::vector<int> accountIds;
        if (!state.copyOnly)
            accountPage->selectedAccounts(loginAccountId, exports, accountIds, online);
        // Without an explicit login account, the first exported account is used; with no exports
        // the id stays -1.
        if (loginAccountId < 0 && !exports.empty())
            loginAccountId = exports.front().accountId;
        // The filter is saved with the first export's days, together with all the chosen account
        // ids.
        if (!exports.empty())
            AccountMgr::Instance()->savaFilterAccount(letter, exports.front().days, accountIds);

        // 5.-7. The order, its sizes and the start.
        UDiskMail::UDISK_PARAMS order;
        order.driveLetter = letter;
        order.mode = 2;
        order.downloadList = exports;
        order.loginAccountId = loginAccountId;
        order.copyList = exports;
        order.copyOnly = state.copyOnly;
        // The byte total from preDownloadMail decides below whether there is anything to download.
        // It is also the size handed to the progress dialog.
        const unsigned long long size = udisk->preDownloadMail(days, exports);
        udisk->calculateCopyFileSize(exports, state.copyOnly);
        // A download runs only for a full install with state.download still set and a non-zero
        // size. Otherwise setup runs without a download and state.download is cleared, and the
        // progress dialog receives that value.
        if (!state.copyOnly && state.download && size > 0) {
            udisk->setup(order, true);
            udisk->downLoad();
            state.download = true;
        } else {
            udisk->setup(order, false);
            state.download = false;
        }

        // 8. The progress.
        std::unique_ptr<UDiskDloadCopyFile> progress(
            new UDiskDloadCopyFile(order, qint64(size), state.download, state.copyOnly, loginAccount, nullptr));
        LOG_INFO(0, "start install udisk.");
        const int result = progress->exec();
        // Set back to true after the progress dialog, so the next pass or call downloads again
        // unless it finds the network offline.
        state.download = true;
        // The pages are destroyed in reverse order of creation, before the engine is cancelled or
        // a hook runs.
        progress.reset();
        accountPage.reset();
        drivePage.reset();

        // 9. The user's last decision.
        switch (result) {
        // Cancel and Ok both cancel the engine and reset copyOnly, so the next run is a full
        // install. Ok also opens the drive's copy folder first.
        case QMessageBox::Cancel:
            udisk->cancel(true);
            state.copyOnly = false;
            return;
        case QMessageBox::Ok:
            if (hooks.openFolder)
                hooks.openFolder(UDiskMail::copyFolder(letter));
            udisk->cancel(true);
            state.copyOnly = false;
            return;
        case QMessageBox::Save:
            state.copyOnly = false;
            // A copy that cannot be started is only logged; the engine is cancelled and the quit
            // hook runs either way.
            if (hooks.startCopy && !hooks.startCopy(UDiskMail::copyProgram(letter)))
                LOG_ERROR(0, "the copied program %s could not be started", qPrintable(UDiskMail::copyProgram(letter)));
            udisk->cancel(true);
            if (hooks.quit)
                hooks.quit();
            return;
        // Retry cancels the engine and starts again at the drive page with the same state.
        case QMessageBox::Retry:
            udisk->cancel(true);
            continue;
        default:
            return;
        }
    }
}
