/*
 * Runs the start-up steps that come before and after the main window's life. reportStoreAtStart
 * reports the store's state after the engine starts and returns false when the program must end.
 * ensureFirstAccount reads the accounts, writes their addresses to the "acclist" setting, and runs
 * the new-account dialog only when the read was whole and found none. The text builders compose
 * the message-box words that the report functions also log, and cleanupBeforeExit takes everything
 * down. WindowHooks::instance() is the shared link to the main window; each hook is called only
 * when set.
 */
#include "FirstAccount.h"

#include "CrashRptSetup.h"
#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/StoreRefusal.h"
#include "tessel/AppPaths.h"
#include "marrow/StoreDamage.h"
#include "reader/SourceViewFiles.h"
#include "settings/NewAccountDlg.h"
#include "tessel/Log.h"
#include "tessel/MailAccount.h"
#include "tessel/Notify.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include "marrow/CImapRecordInfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtDebug>

namespace Startup {

namespace {

// Joins the addresses with commas into the single "acclist" value, replacing what was there; two
// accounts "a@x" and "b@y" give "a@x,b@y".
void storeAccountList(const QStringList& addresses)
{
    Singleton<SettingsSingleton>::instance()->setValue(QStringLiteral("acclist"), addresses.join(QLatin1Char(',')));
}

} // namespace

FirstAccountResult ensureFirstAccount(std::vector<MailAccount>& accounts, bool accountsWhole)
{
    // Emptied first, so nothing the caller left in the vector is taken for an account of this
    // read.
    accounts.clear();
    AccountMgr::Instance()->GetAllBySeq(accounts);
    LOG_INFO(0, "after GetAllBySeq.");
    // Accounts the read missed are not gone: asking for a "first" account would store one again and
    // receive its mail twice. The person was told; the list of addresses stays as the last whole read left it.
    if (!accountsWhole) {
        LOG_ERROR(0, "the accounts were not read whole (%d read): no first account is asked for",
                  int(accounts.size()));
        // Locking is disabled as on a fresh start when nothing was read, but no dialog runs and
        // "acclist" keeps its earlier value.
        if (accounts.empty())
            Action(ACTION_LOCK_CLIENT)->setEnabled(false);
        return FirstAccountResult::NotRead;
    }
    // Every whole read with accounts rewrites "acclist" from scratch in the engine's order, so an
    // account removed since the last start drops out of it.
    if (!accounts.empty()) {
        QStringList addresses;
        for (const MailAccount& account : accounts)
            addresses << account.address;
        storeAccountList(addresses);
        return FirstAccountResult::HadAccounts;
    }

    // Nothing to show without an account; locking comes back with the first one.
    Action(ACTION_LOCK_CLIENT)->setEnabled(false);
    LOG_INFO(0, "no mail account: the new-account dialog runs.");
    int result = 0;
    {
        NewAccountDlg dialog(nullptr);
        result = dialog.exec();
    }
    // Any result but Accepted counts as a cancel, including a dialog closed from its title bar.
    if (result != QDialog::Accepted) {
        LOG_INFO(0, "first account not created (dialog result %d).", result);
        return FirstAccountResult::Cancelled;
    }

    // The vector is still empty here, because only the no-account path gets this far, so this read
    // fills it with what the dialog stored.
    AccountMgr::Instance()->GetAllBySeq(accounts);
    qDebug() << "main" << "MailAccount number:" << accounts.size();
    // An accepted dialog that left no account in the engine still returns Created, with "acclist"
    // and the start account left unset.
    if (!accounts.empty()) {
        const MailAccount& first = accounts.front();
        // Only the new account's address is stored; it replaces the whole list.
        storeAccountList({first.address});
        Singleton<CImapRecordInfo>::instance()->setAccountIDAtStart(first.id);
        // With the hook unset, the new account's older mail is not collected.
        if (WindowHooks::instance().collectOldMail)
            WindowHooks::instance().collectOldMail(AccountMgr::Instance()->mailFolder(first.id));
    }
    return FirstAccountResult::Created;
}

void reportEngineStartFailure(const QString& reason)
{
    // qPrintable keeps the converted bytes alive only for this statement, which is enough for the
    // log call.
    LOG_ERROR(0, "the mail engine did not start, the program ends: %s", qPrintable(reason));
    Messagebox::critical(QCoreApplication::translate("main", "tips"),
                         QCoreApplication::translate("main", "The mail store could not be opened.") + QStringLiteral("\n")
                             + reason,
                         QMessageBox::Ok);
}

QString dataRootInUseText(const QString& dataFolder, const QString& holder)
{
    // The holder wrote "<process id> <program>".
    const int blank = holder.indexOf(QLatin1Char(' '));
    // The holder is split at its first blank: "4120 /opt/mail/run" gives pid "4120" and program
    // "/opt/mail/run" in native separators. With no blank, or a blank at position 0 (an empty
    // holder among them), program stays empty and the shorter sentence without pid and program is
    // used.
    const QString pid = blank > 0 ? holder.left(blank) : holder;
    const QString program = blank > 0 ? QDir::toNativeSeparators(holder.mid(blank + 1)) : QString();
    QString first = program.isEmpty()
        ? QCoreApplication::translate("main", "Another copy of the program uses the data folder \"%1\".").arg(dataFolder)
        : QCoreApplication::translate("main", "Another copy of the program (\"%1\", process %2) uses the data folder "
                                              "\"%3\".")
              .arg(program, pid, dataFolder);
    return first + QStringLiteral("\n\n")
        + QCoreApplication::translate("main", "Two copies on one data folder would spoil each other's mail, so this "
                                              "copy ends without opening anything in it. Use the copy that runs, or "
                                              "quit it and start this one again.");
}

void reportDataRootInUse(const QString& dataFolder, const QString& holder)
{
    const QString text = dataRootInUseText(dataFolder, holder);
    // The copy has its line breaks turned into blanks so the log entry stays on one line, while
    // the box still shows the paragraphs.
    LOG_ERROR(0, "another copy of the program uses the data folder; the user is told: %s",
              qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    Messagebox::warning(QCoreApplication::translate("main", "tips"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void reportUnreadableOldStore(const QString& storeFile)
{
    LOG_INFO(0, "the file in the older version's mail store's place is not a store of that version; the user is "
                "told: %s", qPrintable(storeFile));
    Messagebox::warning(QCoreApplication::translate("main", "tips"),
                        QCoreApplication::translate("main",
                                                    "The file \"%1\" is not a mail store of the older version, so "
                                                    "no mail, folders, filter rules or labels could be taken from it. "
                                                    "The accounts of the older version were taken over. The file is "
                                                    "kept as it is.")
                            .arg(storeFile),
                        QMessageBox::Ok, QMessageBox::Ok);
}

QString damagedStoreText(const StoreDamage& damage, const QString& dataFolder, const QString& mailFolder)
{
    QStringList parts;
    // The first branch covers message files with no mail in an otherwise readable store, and the
    // second a store whose reads stopped short. Each branch joins its paragraphs with a blank line
    // between them.
    if (damage.onlyFilesWithoutMail()) {
        // The paragraphs about moved files appear only when at least one file was moved.
        if (damage.filesMoved > 0) {
            const QString movedTo = QDir::toNativeSeparators(damage.movedTo);
            parts << QCoreApplication::translate("main",
                                                 "%n message file(s) belonged to no mail of the mail store. Nothing "
                                                 "was removed: they were moved to the folder \"%1\".",
                                                 nullptr, damage.filesMoved)
                             .arg(movedTo);
            // By name: the folder is named above, and a long box loses its last lines on a small screen.
            QStringList samples;
            // Only the file names of the samples are listed; their folder was already named in the
            // paragraph above.
            for (const QString& path : damage.movedSamples)
                samples << QFileInfo(path).fileName();
            QString named = QCoreApplication::translate("main", "Among them:") + QLatin1Char(' ')
                + samples.join(QStringLiteral(", "));
            // The pointer to the full list is added only when such a list file was written.
            if (!damage.movedList.isEmpty())
                named += QLatin1Char('\n')
                    + QCoreApplication::translate("main", "Each of them, and where it was, is listed in \"%1\".")
                          .arg(QDir::toNativeSeparators(damage.movedList));
            parts << named;
            parts << QCoreApplication::translate("main",
                                                 "To put them into the mail store: select a folder in the folder "
                                                 "list, choose \"%1\" (on the tool bar or in the folder's menu) and "
                                                 "pick the folder named above. This message does not come again for "
                                                 "these files.")
                         .arg(QCoreApplication::translate("MailFolder", "Import mail"));
        }
        // The files still in the mail folder are those kept but not moved. With 5 kept and 2
        // moved, the text names 3. With 5 kept and 5 moved, nothing stayed, and the text ends
        // after the moved-file paragraphs.
        const int stayed = damage.filesKept - damage.filesMoved;
        if (stayed <= 0)
            return parts.join(QStringLiteral("\n\n"));
        parts << QCoreApplication::translate("main",
                                             "%n message file(s) in \"%1\" belong to no mail of the mail store: the "
                                             "store is older than its files (it was put back from a backup, copied "
                                             "without its log file, or a power cut lost its last changes). The files "
                                             "are kept as they are; nothing was removed.",
                                             nullptr, stayed)
                     .arg(mailFolder);
        parts << QCoreApplication::translate("main",
                                             "What you can do: keep the data folder \"%1\" as it is. If you have a "
                                             "newer backup of it, quit the program and put that backup back. You can "
                                             "also copy these files elsewhere and import them as mail files.")
                     .arg(dataFolder);
        parts << QCoreApplication::translate("main", "This message comes again at each start while these files have "
                                                     "no mail in the store.");
        return parts.join(QStringLiteral("\n\n"));
    }
    parts << QCoreApplication::translate("main", "The mail store is damaged: part of it could not be read. "
                                                 "Nothing was removed from it.");
    // The %n forms pick their plural through translate's count argument. The count of mails read
    // is always named here, even when it is 0.
    parts << QCoreApplication::translate("main", "%n mail(s) could be read and are shown.", nullptr, damage.mailsRead);
    // Each of the following paragraphs appears only for a part that was actually affected. The
    // closing advice and the repeat notice follow in every case.
    if (damage.filesKept > 0)
        parts << QCoreApplication::translate("main",
                                             "%n message file(s) of mail that could not be read are kept as they "
                                             "are in \"%1\".",
                                             nullptr, damage.filesKept)
                     .arg(mailFolder);
    if (!damage.foldersWhole)
        parts << QCoreApplication::translate("main", "Some folders could not be read.");
    if (!damage.accountsWhole)
        parts << QCoreApplication::translate("main", "Some accounts could not be read and are not shown. Do not "
                                                     "add them again: their mail would be received a second time.");
    if (!damage.labelsWhole)
        parts << QCoreApplication::translate("main", "Some labels could not be read and are not shown; they stay "
                                                     "in the store.");
    parts << QCoreApplication::translate("main",
                                         "What you can do: keep the data folder \"%1\" as it is (copy it elsewhere "
                                         "before anything else). If you have a backup of it, quit the program and "
                                         "put the backup back; message files newer than the backup are kept and "
                                         "named at the next start.")
                 .arg(dataFolder);
    parts << QCoreApplication::translate("main", "This message comes again at each start while the store is damaged.");
    return parts.join(QStringLiteral("\n\n"));
}

void reportDamagedStore(const StoreDamage& damage, const QString& dataFolder, const QString& mailFolder)
{
    LOG_ERROR(0, "the mail store is damaged; the user is told: %d mail(s) read, %d message file(s) kept, folders "
                 "%s, accounts %s, labels %s",
              damage.mailsRead, damage.filesKept, damage.foldersWhole ? "read whole" : "not read whole",
              damage.accountsWhole ? "read whole" : "not read whole",
              damage.labelsWhole ? "read whole" : "not read whole");
    Messagebox::warning(QCoreApplication::translate("main", "tips"), damagedStoreText(damage, dataFolder, mailFolder),
                        QMessageBox::Ok, QMessageBox::Ok);
}

void reportFullDiskAtStart(const StoreRefusal::Finding& disk, const QString& why)
{
    // available is cast to long long to match %lld whatever its declared type.
    LOG_ERROR(0, "the disk that holds the mail store is full (%lld bytes free); the user is told (the store said: %s)",
              static_cast<long long>(disk.available), qPrintable(why));
    Messagebox::critical(QCoreApplication::translate("main", "tips"), StoreRefusal::startText(disk), QMessageBox::Ok);
}

bool reportStoreAtStart(bool engineStarted, const QString& dataFolder)
{
    // core is fetched only when the engine started, so a failed start never touches it.
    const MarrowCore* core = engineStarted ? MarrowCore::get() : nullptr;
    // Only damage beyond stray message files counts as reads stopping short. Stray files alone
    // come from a store older than its files, not from a failed read, so they never lead to the
    // disk check.
    const bool readShort = core && core->storeDamage().damaged() && !core->storeDamage().onlyFilesWithoutMail();
    // A store that cannot be opened, or read whole, on a full disk is not taken for a damaged one: the person
    // would put a backup back for nothing.
    if (!engineStarted || readShort) {
        // A failed start passes the engine's own error to the disk check; short reads pass a fixed
        // phrase.
        const QString why = engineStarted ? QStringLiteral("reads stopped short") : MarrowStartupError();
        const StoreRefusal::Finding disk = StoreRefusal::examineFolder(GetDataRoot() + QStringLiteral("/marrow"), why);
        // A full disk is reported alone and ends the program, even when the engine started and
        // only its reads stopped short. Any other cause falls through to the reports below.
        if (disk.cause == StoreRefusal::Cause::DiskFull) {
            reportFullDiskAtStart(disk, why);
            return false;
        }
    }
    if (!engineStarted) {
        // Without its store the program has nothing to show, and asking for a "first" account would
        // suggest the accounts were lost: say what happened and end.
        reportEngineStartFailure(MarrowStartupError());
        return false;
    }
    // A store whose reads stopped short, or message files without a mail: the person hears what was kept,
    // once, before anything else.
    if (core && core->storeDamage().damaged())
        reportDamagedStore(core->storeDamage(), dataFolder, QDir::toNativeSeparators(core->mailRoot()));
    return true;
}

void cleanupBeforeExit(bool engineStarted)
{
    // The bus registrations go first, before the window and the engine they could reach are taken
    // down.
    DeleteAllNotify();
    if (WindowHooks::instance().releaseWindow)
        WindowHooks::instance().releaseWindow();
    // The engine is shut down only when it was started, so a failed start skips it.
    if (engineStarted)
        ShutdownMarrowEnv();
    // The readers of the main window live until the process ends: their source views go here.
    SourceViewFiles::removeLeftovers();
    // Runs last, after every other step.
    UninstallCrashRpt();
}

} // namespace Startup
