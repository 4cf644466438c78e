/*
 * Gives the names the folder views show. typeName translates the fixed types in the
 * MailFolderModel context; shownName chooses between that name, an account's display name and the
 * stored name. shown reads type and stored name from the IMailFolder instance and the display name
 * from AccountMgr, and shownPath climbs the parents through shown. Nothing is cached: each call
 * asks the engine again.
 */
#include "FolderNames.h"

#include "FolderTypes.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"

#include <QCoreApplication>
#include <QStringList>

namespace FolderNames {

QString typeName(int type)
{
    switch (type) {
    case FolderTypes::Inbox: return QCoreApplication::translate("MailFolderModel", "Inbox");
    case FolderTypes::Drafts: return QCoreApplication::translate("MailFolderModel", "Drafts");
    case FolderTypes::Sent: return QCoreApplication::translate("MailFolderModel", "Sent");
    case FolderTypes::Deleted: return QCoreApplication::translate("MailFolderModel", "Deleted");
    case FolderTypes::Junk: return QCoreApplication::translate("MailFolderModel", "Junk");
    case FolderTypes::Group: return QCoreApplication::translate("MailFolderModel", "Common Folders");
    case FolderTypes::CommonFolder: return QCoreApplication::translate("MailFolderModel", "Common Folder");
    case FolderTypes::Star: return QCoreApplication::translate("MailFolderModel", "Star Mail");
    case FolderTypes::LabelNode: return QCoreApplication::translate("MailFolderModel", "Labels");
    default: return QString();
    }
}

QString shownName(int type, const QString& storedName, const QString& accountName)
{
    // A display name of only spaces counts as empty, so the stored name shows.
    if (type == FolderTypes::Account)
        return accountName.trimmed().isEmpty() ? storedName : accountName.trimmed();
    const QString name = typeName(type);
    return name.isEmpty() ? storedName : name;
}

QString shown(int folderId)
{
    IMailFolder* mf = IMailFolder::Instance();
    // Ids -1 and 1 give an empty name; shownPath's loop never passes 1.
    if (!mf || folderId == -1 || folderId == 1)
        return QString();
    const int type = mf->GetType(folderId);
    // A negative type marks a folder the engine does not know.
    if (type < 0)
        return QString();
    QString accountName;
    if (type == FolderTypes::Account) {
        AccountMgr* accounts = AccountMgr::Instance();
        MailAccount account;
        // If the account lookup fails, accountName stays empty and the stored name shows.
        if (accounts && accounts->Get(accounts->toAccountID(folderId), account))
            accountName = account.displayName;
    }
    return shownName(type, mf->GetName(folderId), accountName);
}

QString shownPath(int folderId)
{
    IMailFolder* mf = IMailFolder::Instance();
    if (!mf)
        return QString();
    QStringList parts;
    int guard = 0;
    // Climbs toward the root, prepending each name so the path reads top-down; it stops at id 1,
    // an empty name or after 64 steps. Example: a user folder below an account's inbox gives
    // "display name/Inbox/folder".
    for (int id = folderId; id > 1 && guard < 64; id = mf->GetParent(id), ++guard) {
        const QString name = shown(id);
        if (name.isEmpty())
            break;
        parts.prepend(name);
    }
    return parts.join(QLatin1Char('/'));
}

}
