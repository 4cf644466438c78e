// The attachment manager's part of the store: the attachment rows of all stored mails in one read,
// and the table of attachments the user took out of the manager. That table belongs to the manager
// alone and is created the first time something is taken out.
#include "MailStore.h"
#include "EngineLocks.h"
#include "mime/CidReferences.h"
#include "tessel/Log.h"

#include <QHash>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Whether `stored` is the Content-ID `id` as an earlier version stored it: read as Latin-1 from UTF-8, or
// with the header's comments kept (that version only took off a "<" at the start and a ">" at the end).
bool isEarlierContentId(const QString& stored, const QString& id)
{
    // Example: an id "é@x" whose UTF-8 bytes were read as Latin-1 is stored as "Ã©@x", and this
    // check matches it.
    if (stored == id || stored == QString::fromLatin1(id.toUtf8()))
        return true;
    // Without a "(" the stored text cannot carry a header comment, so only the two direct
    // comparisons above can match.
    if (!stored.contains(QLatin1Char('(')))
        return false;
    const QByteArray bytes = stored.toUtf8();
    // The earlier version may have taken off a "<" at the start or a ">" at the end, so each way
    // of putting them back is parsed as a header, and the id it yields is compared with `id`.
    for (const QByteArray& header : {bytes, "<" + bytes, bytes + ">", "<" + bytes + ">"})
        if (QString::fromUtf8(marrow::mime::messageIdOf(header)) == id)
            return true;
    return false;
}

// Created only when something is first taken out. The primary key (mail, position) lets INSERT OR
// REPLACE overwrite the name of a position taken out again.
const char* const kRemovedTable =
    "CREATE TABLE IF NOT EXISTS attachment_index_removed(mail INTEGER NOT NULL REFERENCES mails(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY(mail, position))";
}

QVector<QPair<int, AttachmentRecord>> MailStore::indexedAttachments()
{
    QVector<QPair<int, AttachmentRecord>> out;
    QSqlQuery q(db());
    // The order keeps each mail's rows together and in message order. A failed read is logged and
    // gives an empty list, just like a store without attachments.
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
    // Keys and names pair up by position, so lists of different lengths are refused before
    // anything is written.
    if (keys.size() != names.size())
        return false;
    StoreWriteLocker lock(&m_writeMutex);
    // The table must exist before the insert below is prepared.
    if (!exec(QString::fromLatin1(kRemovedTable)))
        return false;
    QSqlDatabase d = db();
    // All rows of one call go in together: a failed insert rolls back the rows this call already
    // wrote.
    if (!d.transaction())
        return false;
    QSqlQuery& q = prepared(QStringLiteral("INSERT OR REPLACE INTO attachment_index_removed(mail, position, name) "
                                           "VALUES(?,?,?)"));
    for (int i = 0; i < keys.size(); ++i) {
        q.addBindValue(keys[i].first);
        q.addBindValue(keys[i].second);
        // A null name is bound as "" so that it is not written as NULL into the NOT NULL column.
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

QVector<int> MailStore::mailsToRemark(int after)
{
    QVector<int> out;
    QSqlQuery q(db());
    // `mail>?` lets a caller go on after the last mail it handled, and DISTINCT gives each mail
    // once.
    q.prepare(QStringLiteral("SELECT DISTINCT mail FROM attachments WHERE mail>? AND (inline<>0 OR content_id<>'') "
                             "ORDER BY mail"));
    q.addBindValue(after);
    if (!q.exec()) {
        LOG_ERROR(1, "reading the attachments marked as pictures of the body failed: %s",
                  q.lastError().text().toUtf8().constData());
        return out;
    }
    while (q.next())
        out.append(q.value(0).toInt());
    return out;
}

int MailStore::remarkInlineParts(const StoreWrite&, int mail, const QList<AttachmentRecord>& parts, bool* changed)
{
    // The lock is held from the read of the stored ids through the count, so the rows cannot
    // change in between.
    StoreWriteLocker lock(&m_writeMutex);
    if (changed)
        *changed = false;
    bool any = false;
    QHash<int, QString> storedIds;
    // Reads the stored Content-IDs by index, so each part can be matched against the form an
    // earlier version stored.
    QSqlQuery& ids = prepared(QStringLiteral("SELECT idx, content_id FROM attachments WHERE mail=?"));
    ids.addBindValue(mail);
    if (!ids.exec()) {
        m_lastError = ids.lastError().text();
        LOG_ERROR(1, "store: attachments of mail %d not read: %s", mail, qPrintable(m_lastError));
        return -1;
    }
    while (ids.next())
        storedIds.insert(ids.value(0).toInt(), ids.value(1).toString());
    // Ends the read so the prepared statement can be executed again by a later call.
    ids.finish();
    QSqlQuery& mark = prepared(QStringLiteral("UPDATE attachments SET inline=?, content_id=? WHERE mail=? AND idx=? "
                                              "AND content_id=? AND content_type=? "
                                              "AND (inline<>? OR content_id<>?)"));
    for (const AttachmentRecord& a : parts) {
        const int value = a.isInline ? 1 : 0;
        const QString id = a.contentId.isNull() ? QStringLiteral("") : a.contentId;
        const QString stored = storedIds.value(a.index);
        mark.addBindValue(value);
        mark.addBindValue(id);
        mark.addBindValue(mail);
        mark.addBindValue(a.index);
        // When the stored text is an earlier form of the part's id, the row is matched by that
        // text and rewritten with the part's id. Otherwise the part's own id must be the stored
        // one.
        mark.addBindValue(isEarlierContentId(stored, id) ? stored : id);
        mark.addBindValue(a.contentType.isNull() ? QStringLiteral("") : a.contentType);
        mark.addBindValue(value);
        mark.addBindValue(id);
        if (!mark.exec()) {
            m_lastError = mark.lastError().text();
            LOG_ERROR(1, "store: marks of the attachments of mail %d not changed: %s", mail, qPrintable(m_lastError));
            return -1;
        }
        // Once any part changed a row, `any` stays true.
        any = mark.numRowsAffected() > 0 || any;
    }
    if (any) {
        // The count covers only rows not marked inline, and it is worked out again only when some
        // mark changed.
        QSqlQuery& count = prepared(QStringLiteral("UPDATE mails SET attachments=(SELECT count(*) FROM attachments "
                                                   "WHERE mail=mails.id AND inline=0) WHERE id=?"));
        count.addBindValue(mail);
        if (!count.exec()) {
            m_lastError = count.lastError().text();
            LOG_ERROR(1, "store: attachment count of mail %d not changed: %s", mail, qPrintable(m_lastError));
            return -1;
        }
    }
    // Read even when nothing changed, so the caller always gets the current count. A mail without
    // a row gives -1.
    QSqlQuery& read = prepared(QStringLiteral("SELECT attachments FROM mails WHERE id=?"));
    read.addBindValue(mail);
    if (!read.exec() || !read.next()) {
        m_lastError = read.lastError().text();
        return -1;
    }
    const int listed = read.value(0).toInt();
    read.finish();
    // `changed` is reported only after every statement succeeded; on any -1 it stays false.
    if (changed)
        *changed = any;
    return listed;
}
