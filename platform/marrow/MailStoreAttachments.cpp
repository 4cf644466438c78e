// The attachment manager's part of the store: the attachment rows of all stored mails in one read,
// and the table of attachments the user took out of the manager. That table belongs to the manager
// alone and is created the first time something is taken out.
#include "MailStore.h"
#include "EngineLocks.h"
#include "tessel/Log.h"

#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
const char* const kRemovedTable =
    "CREATE TABLE IF NOT EXISTS attachment_index_removed(mail INTEGER NOT NULL REFERENCES mails(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY(mail, position))";
}

QVector<QPair<int, AttachmentRecord>> MailStore::indexedAttachments()
{
    QVector<QPair<int, AttachmentRecord>> out;
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT mail, idx, name, size, content_type, content_id, inline FROM attachments "
                               "ORDER BY mail, idx"))) {
        LOG_ERROR(1, "reading the attachment index failed: %s", q.lastError().text().toUtf8().constData());
        return out;
    }
    while (q.next()) {
        AttachmentRecord a;
        a.index = q.value(1).toInt();
        a.name = q.value(2).toString();
        a.size = q.value(3).toLongLong();
        a.contentType = q.value(4).toString();
        a.contentId = q.value(5).toString();
        a.isInline = q.value(6).toInt() != 0;
        out.append(qMakePair(q.value(0).toInt(), a));
    }
    return out;
}

QHash<QPair<int, int>, QString> MailStore::removedAttachments()
{
    QHash<QPair<int, int>, QString> out;
    QSqlQuery q(db());
    // No table yet: nothing was ever taken out.
    if (!q.exec(QStringLiteral("SELECT mail, position, name FROM attachment_index_removed")))
        return out;
    while (q.next())
        out.insert(qMakePair(q.value(0).toInt(), q.value(1).toInt()), q.value(2).toString());
    return out;
}

bool MailStore::removeFromAttachmentIndex(const StoreWrite&, const QVector<QPair<int, int>>& keys,
                                          const QStringList& names)
{
    if (keys.size() != names.size())
        return false;
    StoreWriteLocker lock(&m_writeMutex);
    if (!exec(QString::fromLatin1(kRemovedTable)))
        return false;
    QSqlDatabase d = db();
    if (!d.transaction())
        return false;
    QSqlQuery& q = prepared(QStringLiteral("INSERT OR REPLACE INTO attachment_index_removed(mail, position, name) "
                                           "VALUES(?,?,?)"));
    for (int i = 0; i < keys.size(); ++i) {
        q.addBindValue(keys[i].first);
        q.addBindValue(keys[i].second);
        q.addBindValue(names[i].isNull() ? QStringLiteral("") : names[i]);
        if (!q.exec()) {
            LOG_ERROR(1, "taking attachment %d of mail %d out of the index failed: %s", keys[i].second,
                      keys[i].first, q.lastError().text().toUtf8().constData());
            d.rollback();
            return false;
        }
    }
    return d.commit();
}
