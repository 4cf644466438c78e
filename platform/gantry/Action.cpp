/*
 * Keeps one QAction per id for the life of the program, created lazily in a function-local hash
 * and never freed, so every caller asking for an id gets the same pointer. The text overload sets
 * the label on that shared object, and ActionName supplies the object name that Action stamps on
 * each action when it creates it.
 */
#include "Action.h"

#include <QAction>
#include <QHash>

namespace {
QHash<int, QAction*>& registry()
{
    // Keyed by the id's int value; the ids have gaps (after 28 and after 34), so a hash serves
    // rather than an array.
    static QHash<int, QAction*> actions;
    return actions;
}
} // namespace

QAction* Action(ActionType_e id)
{
    // operator[] inserts a null pointer for an unseen id, and the reference lets the new action be
    // stored straight into that entry.
    QAction*& slot = registry()[int(id)];
    if (!slot) {
        // No parent: the action outlives every window that shows it.
        slot = new QAction(nullptr);
        // The object name is the enumerator's name, e.g. "ACTION_DELETE" for id 3.
        slot->setObjectName(QString::fromLatin1(ActionName(id)));
    }
    return slot;
}

QAction* Action(ActionType_e id, const QString& text)
{
    QAction* action = Action(id);
    // This changes the shared action, so every menu and tool bar showing this id shows the new
    // text.
    action->setText(text);
    return action;
}

const char* ActionName(ActionType_e id)
{
    // Every enumerator has a case; only a value cast from an int that is no enumerator falls out
    // of the switch.
    switch (id) {
    case ACTION_REPLY: return "ACTION_REPLY";
    case ACTION_REPLY_ALL: return "ACTION_REPLY_ALL";
    case ACTION_FORWARD: return "ACTION_FORWARD";
    case ACTION_DELETE: return "ACTION_DELETE";
    case ACTION_COMPLETELY_DELETE: return "ACTION_COMPLETELY_DELETE";
    case ACTION_SPAM: return "ACTION_SPAM";
    case ACTION_MARK_READ: return "ACTION_MARK_READ";
    case ACTION_MARK_STAR: return "ACTION_MARK_STAR";
    case ACTION_MOVE_TO_FOLDER: return "ACTION_MOVE_TO_FOLDER";
    case ACTION_COPY_TO_FOLDER: return "ACTION_COPY_TO_FOLDER";
    case ACTION_RULES: return "ACTION_RULES";
    case ACTION_CREATE_RULE: return "ACTION_CREATE_RULE";
    case ACTION_LABEL: return "ACTION_LABEL";
    case ACTION_NEW_FOLDER: return "ACTION_NEW_FOLDER";
    case ACTION_RENAME_FOLDER: return "ACTION_RENAME_FOLDER";
    case ACTION_DELETE_FOLDER: return "ACTION_DELETE_FOLDER";
    case ACTION_MARK_ALL_READ: return "ACTION_MARK_ALL_READ";
    case ACTION_CLEAR_FOLDER: return "ACTION_CLEAR_FOLDER";
    case ACTION_IMPORT_MAIL: return "ACTION_IMPORT_MAIL";
    case ACTION_EXPORT_MAIL: return "ACTION_EXPORT_MAIL";
    case ACTION_FILE_MAIL: return "ACTION_FILE_MAIL";
    case ACTION_VIEW_CONTACT_MAILS: return "ACTION_VIEW_CONTACT_MAILS";
    case ACTION_NEW_LABEL: return "ACTION_NEW_LABEL";
    case ACTION_MANAGE_LABEL: return "ACTION_MANAGE_LABEL";
    case ACTION_PREVIEW_PANE: return "ACTION_PREVIEW_PANE";
    case ACTION_OPEN_NEW_WINDOW: return "ACTION_OPEN_NEW_WINDOW";
    case ACTION_READER_LAYOUT: return "ACTION_READER_LAYOUT";
    case ACTION_ADDRESSBOOK_LAYOUT: return "ACTION_ADDRESSBOOK_LAYOUT";
    case ACTION_FEEDBACK: return "ACTION_FEEDBACK";
    case ACTION_LOCK_CLIENT: return "ACTION_LOCK_CLIENT";
    case ACTION_SELECT_MAIL: return "ACTION_SELECT_MAIL";
    case ACTION_OPEN_ATTACHMENT: return "ACTION_OPEN_ATTACHMENT";
    case ACTION_SAVE_ATTACHMENT: return "ACTION_SAVE_ATTACHMENT";
    case ACTION_FORWARD_ATTACHMENT: return "ACTION_FORWARD_ATTACHMENT";
    case ACTION_DELETE_ATTACHMENT: return "ACTION_DELETE_ATTACHMENT";
    case ACTION_OPEN_ATTACHMENT_MAIL: return "ACTION_OPEN_ATTACHMENT_MAIL";
    case ACTION_DELETE_ARCHIVE: return "ACTION_DELETE_ARCHIVE";
    case ACTION_ARCHIVE_IMPORT: return "ACTION_ARCHIVE_IMPORT";
    case ACTION_ARCHIVE_EXPORT: return "ACTION_ARCHIVE_EXPORT";
    case ACTION_ARCHIVE_SUB_IMPORT: return "ACTION_ARCHIVE_SUB_IMPORT";
    case ACTION_ARCHIVE_SUB_EXPORT: return "ACTION_ARCHIVE_SUB_EXPORT";
    case ACTION_IN_ARCHIVE_FOLDER: return "ACTION_IN_ARCHIVE_FOLDER";
    case ACTION_DELETE_IS_COMPLETE: return "ACTION_DELETE_IS_COMPLETE";
    }
    return "";
}
