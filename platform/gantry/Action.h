#pragma once
// The registry of shared actions: one QAction per id for the whole run, so the tool bars, menus and
// panes that offer the same operation enable, relabel and trigger one object.
#include <QString>

class QAction;

enum ActionType_e {
    ACTION_REPLY = 0,
    ACTION_REPLY_ALL = 1,
    ACTION_FORWARD = 2,
    ACTION_DELETE = 3,
    ACTION_COMPLETELY_DELETE = 4,
    ACTION_SPAM = 5,
    ACTION_MARK_READ = 6,
    ACTION_MARK_STAR = 7,
    ACTION_MOVE_TO_FOLDER = 8,
    ACTION_COPY_TO_FOLDER = 9,
    ACTION_RULES = 10,
    ACTION_CREATE_RULE = 11,
    ACTION_LABEL = 12,
    ACTION_NEW_FOLDER = 13,
    ACTION_RENAME_FOLDER = 14,
    ACTION_DELETE_FOLDER = 15,
    ACTION_MARK_ALL_READ = 16,
    ACTION_CLEAR_FOLDER = 17,
    ACTION_IMPORT_MAIL = 18,
    ACTION_EXPORT_MAIL = 19,
    ACTION_FILE_MAIL = 20,
    ACTION_VIEW_CONTACT_MAILS = 21,
    ACTION_NEW_LABEL = 22,
    ACTION_MANAGE_LABEL = 23,
    ACTION_PREVIEW_PANE = 24,
    ACTION_OPEN_NEW_WINDOW = 25,
    ACTION_READER_LAYOUT = 26,
    ACTION_ADDRESSBOOK_LAYOUT = 27,
    ACTION_FEEDBACK = 28,
    ACTION_LOCK_CLIENT = 34,
    ACTION_SELECT_MAIL = 37,
    ACTION_OPEN_ATTACHMENT = 38,
    ACTION_SAVE_ATTACHMENT = 39,
    ACTION_FORWARD_ATTACHMENT = 40,
    ACTION_DELETE_ATTACHMENT = 41,
    ACTION_OPEN_ATTACHMENT_MAIL = 42,
    ACTION_DELETE_ARCHIVE = 43,
    ACTION_ARCHIVE_IMPORT = 44,
    ACTION_ARCHIVE_EXPORT = 45,
    ACTION_ARCHIVE_SUB_IMPORT = 46,
    ACTION_ARCHIVE_SUB_EXPORT = 47,
    ACTION_IN_ARCHIVE_FOLDER = 48,
    ACTION_DELETE_IS_COMPLETE = 49,
};

// The one action of an id: created on first use enabled and visible, without text, icon or data;
// the same pointer at every call; never deleted. GUI thread only.
QAction* Action(ActionType_e id);
// The same action, given this text (used once by the side that owns the action).
QAction* Action(ActionType_e id, const QString& text);
// The enumerator's name ("ACTION_DELETE"), empty for a number that is no id.
const char* ActionName(ActionType_e id);
