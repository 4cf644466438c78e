/*
 * Maps the older client's folder paths and label names onto the engine's folders and labels.
 * folderByPath walks a path one part at a time below the account node through childNamed, which
 * matches names in any letter case and, only at the first level below the account, falls back to
 * the system folder whose type systemTypeOf gives for a known older name. imapServerPath rewrites
 * a path into the IMAP server form, and labelByName searches every label by name.
 */
#include "FolderPaths.h"

#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "marrow/MailStore.h"
#include "marrow/MarrowTypes.h"

#include <QStringList>

namespace FolderPaths {

namespace {

// The older client's names of the system folders, in any letter case.
int systemTypeOf(const QString& name)
{
    // Trimmed and lowercased first, so " Sent Items " gives MF_SENT.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("inbox") || n == QStringLiteral("收件箱"))
        return MF_INBOX;
    if (n == QLatin1String("sent") || n == QLatin1String("sent items") || n == QLatin1String("sent messages")
        || n == QStringLiteral("已发送"))
        return MF_SENT;
    if (n == QLatin1String("drafts") || n == QStringLiteral("草稿箱"))
        return MF_DRAFTS;
    if (n == QLatin1String("deleted") || n == QLatin1String("trash") || n == QLatin1String("deleted items")
        || n == QStringLiteral("已删除"))
        return MF_DELETED;
    if (n == QLatin1String("junk") || n == QLatin1String("spam") || n == QStringLiteral("垃圾邮件"))
        return MF_JUNK;
    // Any other name has no system type; childNamed then skips its type search.
    return -1;
}

int childNamed(int parent, const QString& name, bool topLevel)
{
    IMailFolder* folders = IMailFolder::Instance();
    const int count = folders->ChildNumber(parent);
    for (int row = 0; row < count; ++row) {
        const int child = folders->ChildAt(parent, row);
        if (folders->GetName(child).compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    // A name match always wins; only when none matched does the top level take the child whose
    // type is the system type, so an older "Trash" finds the account's deleted folder under any
    // name.
    if (topLevel) {
        const int type = systemTypeOf(name);
        for (int row = 0; type > 0 && row < count; ++row) {
            const int child = folders->ChildAt(parent, row);
            if (folders->GetType(child) == type)
                return child;
        }
    }
    return -1;
}

} // namespace

int folderByPath(int accountId, const QString& path)
{
    if (accountId <= 0 || IMailFolder::Instance()->GetType(accountId) != MF_ACCOUNT)
        return -1;
    const QStringList parts = path.split(QLatin1Char('/'));
    // Part 0 names the account and is only checked for being non-empty: a path starting with "/"
    // gives -1, and "Acct" alone gives the account itself.
    if (parts.isEmpty() || parts.first().isEmpty())
        return -1;
    int folder = accountId;
    for (int i = 1; i < parts.size(); ++i) {
        // i == 1 is the level just below the account, the only one where system names are matched
        // by type.
        folder = childNamed(folder, parts.at(i), i == 1);
        if (folder < 0)
            return -1;
    }
    return folder;
}

QString imapServerPath(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    // A path holding only the account part has no server path.
    if (parts.size() < 2)
        return QString();
    parts.removeFirst();
    // Only the first part after the account is renamed: "Acct/inbox/Sub" becomes "INBOX", the
    // separator, then "Sub".
    if (systemTypeOf(parts.first()) == MF_INBOX)
        parts.first() = QStringLiteral("INBOX");
    return parts.join(ImapFolderRow::kPathSep);
}

int labelByName(const QString& name)
{
    IMailLabel labels;
    // Only the searched name is trimmed, and the first label that matches is returned.
    for (const MailLabel& l : labels.allMailLabels())
        if (l.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return l.id;
    return -1;
}

} // namespace FolderPaths
