/*
 * Gives each listed folder one engine type in three passes over the list in server order: a
 * top-level INBOX, then special-use attributes, then well-known names. Each pass changes only
 * folders still at FolderUser and types not yet in `taken`, which all three passes share, so the
 * pass order is what lets an attribute beat a name.
 */
#include "net/FolderTypes.h"

namespace marrow::net {

namespace {

// Only four attributes map to a type; any other value gives FolderUser, which the passes treat as
// no claim.
int typeForSpecialUse(SpecialUse use)
{
    switch (use) {
    case SpecialUse::Drafts: return FolderDrafts;
    case SpecialUse::Sent: return FolderSent;
    case SpecialUse::Trash: return FolderDeleted;
    case SpecialUse::Junk: return FolderJunk;
    default: return FolderUser;
    }
}

bool isInbox(const QStringList& path)
{
    // Only a one-element path counts, in any letter case, so "Archive/INBOX" is not the inbox.
    return path.size() == 1 && path.first().compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0;
}

}

int folderTypeForName(const QString& name)
{
    // Keys are compared after lower-casing, so every English entry must be written in lower case.
    static const QList<QPair<int, QStringList>> names = {
        {FolderDrafts, {"drafts", "draft", QString::fromUtf8("草稿箱"), QString::fromUtf8("草稿")}},
        {FolderSent, {"sent", "sent items", "sent messages", "sent mail", QString::fromUtf8("已发送"),
                      QString::fromUtf8("已发送邮件")}},
        {FolderDeleted, {"trash", "deleted", "deleted items", "deleted messages", "bin",
                         QString::fromUtf8("已删除"), QString::fromUtf8("已删除邮件")}},
        {FolderJunk, {"junk", "spam", "junk e-mail", "junk email", "bulk mail", QString::fromUtf8("垃圾邮件"),
                      QString::fromUtf8("垃圾箱")}},
    };
    // "  Sent Items " becomes "sent items" and so gives FolderSent.
    const QString key = name.trimmed().toLower();
    for (const auto& entry : names)
        if (entry.second.contains(key))
            return entry.first;
    return FolderUser;
}

void assignFolderTypes(QList<RemoteFolder>& folders)
{
    QList<int> taken;
    for (RemoteFolder& f : folders)
        f.type = FolderUser;
    for (RemoteFolder& f : folders) {
        if (isInbox(f.path) && !taken.contains(FolderInbox)) {
            f.type = FolderInbox;
            taken.append(FolderInbox);
        }
    }
    for (RemoteFolder& f : folders) {
        const int t = typeForSpecialUse(f.specialUse);
        // A folder that cannot be selected takes no type from its attribute.
        if (f.type == FolderUser && t != FolderUser && f.selectable && !taken.contains(t)) {
            f.type = t;
            taken.append(t);
        }
    }
    for (RemoteFolder& f : folders) {
        // ["INBOX", "Sent"] counts, while ["Archive", "Sent"] does not.
        const bool nameCounts = f.path.size() == 1 || (f.path.size() == 2 && isInbox(f.path.mid(0, 1)));
        if (f.type != FolderUser || !nameCounts || !f.selectable)
            continue;
        const int t = folderTypeForName(f.name);
        if (t != FolderUser && !taken.contains(t)) {
            f.type = t;
            taken.append(t);
        }
    }
}

}
