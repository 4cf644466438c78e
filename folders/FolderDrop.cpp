/*
 * Encodes and decodes the mail list's drag payload and decides whether a drop may move mail; both
 * directions set big-endian order, so encodeMailIds and decodeMailIds undo each other.
 */
#include "FolderDrop.h"

#include "FolderTypes.h"

#include <QDataStream>
#include <QObject>

namespace FolderDrop {

const char* mimeType()
{
    return "application/x-emailIDs";
}

QVector<int> decodeMailIds(const QByteArray& data)
{
    QVector<int> ids;
    QDataStream in(data);
    in.setByteOrder(QDataStream::BigEndian);
    // Example: 9 bytes give two ids; reading from the last byte sets the status past Ok and the
    // loop stops.
    while (!in.atEnd()) {
        qint32 id = 0;
        in >> id;
        if (in.status() != QDataStream::Ok)
            break;   // fewer than four bytes were left
        ids << id;
    }
    return ids;
}

QByteArray encodeMailIds(const QVector<int>& ids)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    for (int id : ids)
        out << qint32(id);
    return data;
}

bool dropAllowed(const Situation& s)
{
    // A drop over no folder (targetId -1) fails first.
    return s.targetId != -1 && FolderTypes::isMailFolder(s.targetType) && FolderTypes::isMailFolder(s.currentType)
        && s.targetId != s.currentId && s.targetAccount == s.currentAccount && !s.searchMode;
}

bool isOwnMailListSource(const QObject* source)
{
    // Walks up the parents, so a drag started in a child of the list, such as its viewport, counts
    // too.
    for (const QObject* o = source; o; o = o->parent())
        if (o->inherits("MailListView"))
            return true;
    return false;
}

}
