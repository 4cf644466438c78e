/*
 * Turns what the folder tree knows about a folder into two results: the enabled map of the shared
 * actions when the folder becomes current, and the ordered entries of a row's context menu.
 * statesFor first writes false for every id of resetActions, then switches actions on by folder
 * type, common-group membership, IMAP and whether a sub-folder is allowed. menuEntries appends
 * entries through two small lambdas, so their order is the order of the checks. describe flattens
 * a menu into one line, and clearFolderText gives the clear entry's untranslated text; nothing
 * here touches widgets or keeps state between calls.
 */
#include "FolderActions.h"

#include "FolderTypes.h"
#include "gantry/Action.h"

#include <QCoreApplication>
#include <QStringList>

namespace FolderActions {

using namespace FolderTypes;

QList<int> resetActions()
{
    // Every id here gets an explicit false entry in statesFor, so the map names each action the
    // change touches, not only the ones switched on.
    return {ACTION_NEW_FOLDER, ACTION_RENAME_FOLDER, ACTION_DELETE_FOLDER, ACTION_MARK_ALL_READ, ACTION_CLEAR_FOLDER,
            ACTION_EXPORT_MAIL, ACTION_IMPORT_MAIL, ACTION_RULES, ACTION_DELETE, ACTION_SPAM, ACTION_FILE_MAIL,
            ACTION_IN_ARCHIVE_FOLDER, ACTION_DELETE_IS_COMPLETE};
}

States statesFor(const Context& c)
{
    States s;
    for (int id : resetActions())
        s.enabled[id] = false;
    const int t = c.type;

    // Feedback is not among the reset ids; it is written for every type and is on only outside the
    // common group when allowed.
    s.enabled[ACTION_FEEDBACK] = !c.common && c.feedbackAllowed;

    // Account nodes get none of this block. Example: a Junk folder outside the common group
    // holding 5 mails gets export, spam with the "Non Spam" text, delete, mark all read and clear.
    if (t != Account) {
        s.enabled[ACTION_EXPORT_MAIL] = true;
        s.enabled[ACTION_SPAM] = true;
        s.spamTextSet = true;
        s.spamIsNonSpam = t == Junk;
        // Deleted folders lose delete; Archive folders skip mark all read and clear; a Group keeps
        // clear but not mark all read.
        s.enabled[ACTION_DELETE] = t != Deleted;
        if (t != Archive) {
            s.enabled[ACTION_MARK_ALL_READ] = t != Group;
            // Clear needs at least one mail; inside the common group it stays off.
            if (!c.common)
                s.enabled[ACTION_CLEAR_FOLDER] = c.mailNumber != 0;
        }
    }

    if (isMailFolder(t))
        s.enabled[ACTION_IMPORT_MAIL] = true;
    if (t == User) {
        s.enabled[ACTION_RENAME_FOLDER] = true;
        s.enabled[ACTION_DELETE_FOLDER] = true;
    }
    if (t == Archive) {
        s.enabled[ACTION_IN_ARCHIVE_FOLDER] = true;
        s.enabled[ACTION_DELETE_IS_COMPLETE] = true;
    }
    if (t == Deleted)
        s.enabled[ACTION_DELETE_IS_COMPLETE] = true;

    // IMAP accounts get file mail and never rules; other accounts get rules only outside the
    // common group.
    if (c.imap) {
        s.fileMailVisible = true;
        s.enabled[ACTION_FILE_MAIL] = true;
    } else if (!c.common) {
        s.enabled[ACTION_RULES] = true;
    }

    // Written last and for every type, Account included, so the engine's child rule alone decides
    // new folder.
    s.enabled[ACTION_NEW_FOLDER] = c.canNewChild;
    return s;
}

// Example: a Junk folder outside the common group gives mark all read, clear, import; an Account
// row gives receive, setting, file mail, a separator and new folder.
QList<MenuEntry> menuEntries(int t, bool common, int parentType)
{
    QList<MenuEntry> out;
    auto action = [&out](int id) { out << MenuEntry{MenuEntry::SharedAction, id}; };
    auto separator = [&out]() { out << MenuEntry{MenuEntry::Separator, -1}; };

    if (isMailFolder(t) || isServiceOrGroupFolder(t))
        action(ACTION_MARK_ALL_READ);
    if (common) {
        if (t == LabelNode || t == Label) {
            action(ACTION_NEW_LABEL);
            action(ACTION_MANAGE_LABEL);
        }
    } else {
        // A top-level archive (parentType -1) gets no archive entries; one directly below an
        // account gets the root entries, a deeper one the sub entries.
        if (t == Archive && parentType != -1) {
            if (parentType == Account) {
                action(ACTION_ARCHIVE_IMPORT);
                action(ACTION_ARCHIVE_EXPORT);
                action(ACTION_DELETE_ARCHIVE);
            } else {
                action(ACTION_ARCHIVE_SUB_IMPORT);
                action(ACTION_ARCHIVE_SUB_EXPORT);
            }
        } else if (t == Account) {
            out << MenuEntry{MenuEntry::ReceiveMail, -1};
            out << MenuEntry{MenuEntry::AccountSetting, -1};
            action(ACTION_FILE_MAIL);
        }
    }
    if (t == Account || t == User) {
        separator();
        action(ACTION_NEW_FOLDER);
    }
    if (t == User) {
        separator();
        action(ACTION_RENAME_FOLDER);
        action(ACTION_DELETE_FOLDER);
    }
    if (isMailFolder(t)) {
        if (t == Junk || t == Deleted || t == Sent)
            action(ACTION_CLEAR_FOLDER);
        action(ACTION_IMPORT_MAIL);
    }
    return out;
}

const char* clearFolderText(int type)
{
    // QT_TRANSLATE_NOOP only marks the text and returns it unchanged, so the caller gets source
    // text; other types get an empty C string.
    switch (type) {
    // Translated by the folder tree, which shows them; marked so that the translations carry them.
    case Junk: return QT_TRANSLATE_NOOP("MailFolder", "clear junk_folder");
    case Deleted: return QT_TRANSLATE_NOOP("MailFolder", "clear delete_folder");
    case Sent: return QT_TRANSLATE_NOOP("MailFolder", "clear sent_folder");
    default: return "";
    }
}

// Action entries appear as their numeric ids, so the line depends on the ids' values.
QString describe(const QList<MenuEntry>& entries)
{
    QStringList parts;
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::SharedAction: parts << QString::number(e.action); break;
        case MenuEntry::Separator: parts << QStringLiteral("|"); break;
        case MenuEntry::ReceiveMail: parts << QStringLiteral("receive"); break;
        case MenuEntry::AccountSetting: parts << QStringLiteral("setting"); break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

}
