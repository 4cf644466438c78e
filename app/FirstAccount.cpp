#include "FirstAccount.h"

#include "CrashRptSetup.h"
#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"
#include "marrow/MarrowEnv.h"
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
#include <QStringList>
#include <QtDebug>

namespace Startup {

namespace {

void storeAccountList(const QStringList& addresses)
{
    Singleton<SettingsSingleton>::instance()->setValue(QStringLiteral("acclist"), addresses.join(QLatin1Char(',')));
}

} // namespace

FirstAccountResult ensureFirstAccount(std::vector<MailAccount>& accounts)
{
    accounts.clear();
    AccountMgr::Instance()->GetAllBySeq(accounts);
    LOG_INFO(0, "after GetAllBySeq.");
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
    if (result != QDialog::Accepted) {
        LOG_INFO(0, "first account not created (dialog result %d).", result);
        return FirstAccountResult::Cancelled;
    }

    AccountMgr::Instance()->GetAllBySeq(accounts);
    qDebug() << "main" << "MailAccount number:" << accounts.size();
    if (!accounts.empty()) {
        const MailAccount& first = accounts.front();
        storeAccountList({first.address});
        Singleton<CImapRecordInfo>::instance()->setAccountIDAtStart(first.id);
        if (WindowHooks::instance().collectOldMail)
            WindowHooks::instance().collectOldMail(AccountMgr::Instance()->mailFolder(first.id));
    }
    return FirstAccountResult::Created;
}

void reportEngineStartFailure(const QString& reason)
{
    LOG_ERROR(0, "the mail engine did not start, the program ends: %s", qPrintable(reason));
    Messagebox::critical(QCoreApplication::translate("main", "tips"),
                         QCoreApplication::translate("main", "The mail store could not be opened.") + QStringLiteral("\n")
                             + reason,
                         QMessageBox::Ok);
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

QString damagedStoreText(int mailsRead, int filesKept, bool foldersWhole, const QString& mailFolder)
{
    QStringList parts;
    parts << QCoreApplication::translate("main", "The mail store is damaged: part of it could not be read. "
                                                 "Nothing was removed from it.");
    parts << QCoreApplication::translate("main", "%n mail(s) could be read and are shown.", nullptr, mailsRead);
    if (filesKept > 0)
        parts << QCoreApplication::translate("main",
                                             "%n message file(s) of mail that could not be read are kept as they "
                                             "are in \"%1\".",
                                             nullptr, filesKept)
                     .arg(mailFolder);
    if (!foldersWhole)
        parts << QCoreApplication::translate("main", "Some folders could not be read.");
    return parts.join(QStringLiteral("\n\n"));
}

void reportDamagedStore(int mailsRead, int filesKept, bool foldersWhole, const QString& mailFolder)
{
    LOG_ERROR(0, "the mail store is damaged; the user is told: %d mail(s) read, %d message file(s) kept, folders %s",
              mailsRead, filesKept, foldersWhole ? "read whole" : "not read whole");
    Messagebox::warning(QCoreApplication::translate("main", "tips"),
                        damagedStoreText(mailsRead, filesKept, foldersWhole, mailFolder), QMessageBox::Ok,
                        QMessageBox::Ok);
}

void cleanupBeforeExit(bool engineStarted)
{
    DeleteAllNotify();
    if (WindowHooks::instance().releaseWindow)
        WindowHooks::instance().releaseWindow();
    if (engineStarted)
        ShutdownMarrowEnv();
    // The readers of the main window live until the process ends: their source views go here.
    SourceViewFiles::removeLeftovers();
    UninstallCrashRpt();
}

} // namespace Startup
