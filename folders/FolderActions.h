#pragma once
// What the folder tree offers for a folder: the enabled state of the shared actions when the folder
// becomes current, and the entries of its context menu. Computed without widgets.
#include <QList>
#include <QMap>
#include <QString>

namespace FolderActions {

// What the tree knows about the folder that has just become current.
struct Context {
    int type = -1;              // type of the folder the list now shows
    bool common = false;        // inside the common-folders group
    bool imap = false;          // the current account is an IMAP account
    int mailNumber = 0;         // mails in the folder
    bool canNewChild = false;   // the engine allows a sub-folder below it
    bool feedbackAllowed = false;
};

// The state of every shared action the selection change touches (ids of ActionType_e).
struct States {
    QMap<int, bool> enabled;    // action id -> enabled
    bool fileMailVisible = false;   // action 20
    bool spamTextSet = false;       // action 5 gets a new text
    bool spamIsNonSpam = false;     // ... "Non Spam" (junk) rather than "Spam"
    bool isEnabled(int action) const { return enabled.value(action, false); }
};

// The action ids the selection change resets before applying a folder's states.
QList<int> resetActions();
States statesFor(const Context& context);

// One entry of a folder's context menu.
struct MenuEntry {
    enum Kind { SharedAction, Separator, ReceiveMail, AccountSetting };
    Kind kind = SharedAction;
    int action = -1;            // for SharedAction
    bool operator==(const MenuEntry& o) const { return kind == o.kind && action == o.action; }
};

// The menu of a row: its type, whether it lies in the common-folders group, and the type of its
// parent row (-1 for a top-level row).
QList<MenuEntry> menuEntries(int type, bool common, int parentType);
// Source text of the clear entry (action 17) for the sent, deleted and junk folders; empty otherwise.
const char* clearFolderText(int type);
// A readable form of a menu, e.g. "16 | 13 - 14 15 18", for tests and logs.
QString describe(const QList<MenuEntry>& entries);

}
