#pragma once
// The folder types of the engine's tree and the groups the folder views treat alike.
#include <QString>

namespace FolderTypes {

// Item roles every folder view of the program reads or offers.
enum Role {
    NameRole = 0,            // Qt::DisplayRole
    IdRole = 256,            // the folder id
    NeverSelectableRole = 261,   // type 20
    UnselectableRole = 262,      // type 16 or 20
    CheckStateRole = 277,        // archive pickers only
    SelectableRole = 280
};

enum Type {
    Account = 1,
    Group = 2,
    Inbox = 3,
    Drafts = 4,
    Sent = 5,
    Deleted = 6,
    Junk = 7,
    CommonFolder = 8,
    Star = 9,
    LabelNode = 10,
    Label = 11,
    Archive = 12,
    User = 13,
    ServiceVip = 15,
    Hidden16 = 16,
    ServiceBills = 17,
    ServiceLife = 18,
    ServiceSubscribe = 19,
    Hidden20 = 20
};

// Inbox, drafts, sent, deleted, junk and user folders: the folders that hold mail of their own.
bool isMailFolder(int type);
// The common-folders group's nodes, labels and the service folders.
bool isServiceOrGroupFolder(int type);
// Every type but 16 and 20.
bool isSelectableType(int type);
// Inbox, user folders and the service and group folders show how many of their mails are unread.
bool hasUnreadCount(int type);
// The icon resource of a service folder (15, 17, 18, 19), empty for any other type.
QString serviceIconPath(int type);
// The icon resource of a common-folders node (8, 9, 10), empty for any other type.
QString commonIconPath(int type);

}
