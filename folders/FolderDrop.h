#pragma once
// Mail dropped on the folder tree: the "application/x-emailIDs" payload and the rule that decides
// where a drop is allowed.
#include <QByteArray>
#include <QVector>

class QObject;

namespace FolderDrop {

// The drag format of the mail list: mail ids as consecutive big-endian signed 32-bit integers,
// with no count.
const char* mimeType();
// Reads ids until the data ends; a truncated last integer is dropped, never read as 0.
QVector<int> decodeMailIds(const QByteArray& data);
QByteArray encodeMailIds(const QVector<int>& ids);

struct Situation {
    int targetId = -1;          // folder under the drop position
    int targetType = -1;
    int targetAccount = -1;
    int currentId = -1;         // folder the list shows
    int currentType = -1;
    int currentAccount = -1;
    bool searchMode = false;    // the list shows a search result
};

// A drop moves mail only between two different mail folders of one account, and never from a
// search result.
bool dropAllowed(const Situation& s);

// Whether a drag started in this program's mail list (drags from other programs have no source).
bool isOwnMailListSource(const QObject* source);

}
