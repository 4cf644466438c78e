/*
 * Builds the queue's rows. Each factory fills only the fields its kind uses, through one shared
 * helper, and leaves the rest at their defaults. under() stamps a copy with the UIDVALIDITY its
 * UID was read under. fromEarlierForm turns an earlier store's word and joined text into the same
 * shape. kindName, sameChange and operator== serve logging and the batching of consecutive rows.
 */
#include "ImapOpRow.h"

namespace {
// Every other field keeps its default: uid 0, uidValidity 0 (so the change is not made until
// under() sets one), and progress NotSent.
ImapPendingOp row(int account, ImapOpKind kind, int mail, const QString& path = QString())
{
    ImapPendingOp o;
    o.account = account;
    o.kind = kind;
    o.mail = mail;
    o.path = path;
    return o;
}

// The earlier form joined two fields with this character.
constexpr QChar kEarlierSep = QChar(0x1e);
}

ImapPendingOp ImapPendingOp::flagsChange(int account, int mail, int flags, bool set)
{
    ImapPendingOp o = row(account, ImapOpKind::Flags, mail);
    o.flags = flags;
    o.set = set;
    return o;
}

ImapPendingOp ImapPendingOp::move(int account, int mail, const QString& target)
{
    return row(account, ImapOpKind::Move, mail, target);
}

ImapPendingOp ImapPendingOp::removal(int account, int mail, const QString& path, quint32 uid)
{
    ImapPendingOp o = row(account, ImapOpKind::Delete, mail, path);
    o.uid = uid;
    return o;
}

ImapPendingOp ImapPendingOp::draft(int account, int mail)
{
    return row(account, ImapOpKind::Draft, mail);
}

ImapPendingOp ImapPendingOp::createFolder(int account, int folder, const QString& path)
{
    return row(account, ImapOpKind::CreateFolder, folder, path);
}

ImapPendingOp ImapPendingOp::renameFolder(int account, int folder, const QString& oldPath, const QString& newPath)
{
    ImapPendingOp o = row(account, ImapOpKind::RenameFolder, folder, oldPath);
    o.newPath = newPath;
    return o;
}

ImapPendingOp ImapPendingOp::deleteFolder(int account, const QString& path)
{
    // Mail is -1 because a folder removal names no local folder.
    return row(account, ImapOpKind::DeleteFolder, -1, path);
}

ImapPendingOp ImapPendingOp::append(int account, int mail, const QString& path)
{
    return row(account, ImapOpKind::Append, mail, path);
}

ImapPendingOp ImapPendingOp::under(quint32 validity) const
{
    // A copy, so the row it is called on keeps its own validity.
    ImapPendingOp o = *this;
    o.uidValidity = validity;
    return o;
}

ImapPendingOp ImapPendingOp::fromEarlierForm(qint64 id, int account, const QString& op, int mail, const QString& arg)
{
    // It starts as Unknown, so a word matching none of the branches stays Unknown and the row is
    // dropped when the queue is written.
    ImapPendingOp o = row(account, ImapOpKind::Unknown, mail);
    o.id = id;
    if (op == QLatin1String("flags")) {
        o.kind = ImapOpKind::Flags;
        // The first character is the sign: "+5" gives flags 5 with set true, and any other first
        // character clears them.
        o.flags = arg.mid(1).toInt();
        o.set = arg.startsWith(QLatin1Char('+'));
    } else if (op == QLatin1String("move")) {
        o.kind = ImapOpKind::Move;
        o.path = arg;
    } else if (op == QLatin1String("delete")) {
        // Folder and UID of the copy; a text without them names no copy (the delete then removes nothing).
        o.kind = ImapOpKind::Delete;
        // The last separator is used, so a folder path holding that character stays whole. at > 0
        // also requires a non-empty folder; for example "INBOX" + sep + "42" gives path INBOX and
        // uid 42.
        const int at = arg.lastIndexOf(kEarlierSep);
        bool ok = false;
        const quint32 uid = at > 0 ? arg.mid(at + 1).toUInt(&ok) : 0;
        if (ok && uid > 0) {
            o.path = arg.left(at);
            o.uid = uid;
        }
    } else if (op == QLatin1String("draft")) {
        o.kind = ImapOpKind::Draft;
    } else if (op == QLatin1String("mkdir")) {
        o.kind = ImapOpKind::CreateFolder;
        o.path = arg;
    } else if (op == QLatin1String("rename")) {
        o.kind = ImapOpKind::RenameFolder;
        // The first separator splits old from new. Without one, path stays empty, and renamesOf
        // skips the row.
        const int at = arg.indexOf(kEarlierSep);
        if (at > 0) {
            o.path = arg.left(at);
            o.newPath = arg.mid(at + 1);
        }
    } else if (op == QLatin1String("rmdir")) {
        o.kind = ImapOpKind::DeleteFolder;
        o.path = arg;
    }
    return o;
}

const char* ImapPendingOp::kindName(ImapOpKind kind)
{
    switch (kind) {
    case ImapOpKind::Flags: return "flags";
    case ImapOpKind::Move: return "move";
    case ImapOpKind::Delete: return "delete";
    case ImapOpKind::Draft: return "draft";
    case ImapOpKind::CreateFolder: return "folder creation";
    case ImapOpKind::RenameFolder: return "folder rename";
    case ImapOpKind::DeleteFolder: return "folder removal";
    case ImapOpKind::Append: return "append";
    // Unknown, like any number outside the enum, falls through to "unknown".
    case ImapOpKind::Unknown: break;
    }
    return "unknown";
}

bool ImapPendingOp::sameChange(const ImapPendingOp& o) const
{
    // Only the change itself is compared. uidValidity, progress and the made and lifted fields are
    // not, and takeSameChange checks validity and progress itself.
    return kind == o.kind && path == o.path && newPath == o.newPath && uid == o.uid && flags == o.flags && set == o.set;
}

bool ImapPendingOp::operator==(const ImapPendingOp& o) const
{
    // Progress, madeUid, madeValidity and the lifted fields are not compared.
    return id == o.id && account == o.account && mail == o.mail && uidValidity == o.uidValidity && sameChange(o);
}
