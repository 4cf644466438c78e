// The store's part for the address book, the local calendar and the upkeep of the text index.
#include "MailStore.h"
#include "EngineLocks.h"

#include "tessel/Log.h"

#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Swaps a null QString for an empty one before binding, so the value bound is never a null string,
// only empty or filled text.
QString nonNull(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

QString addressKey(const QString& email)
{
    return email.trimmed().toLower();
}
}

// ---- address book

QVector<ContactRecord> MailStore::loadContacts()
{
    QVector<ContactRecord> out;
    QSqlQuery q(db());
    // A failed read is logged and gives an empty list, which the caller cannot tell apart from an
    // empty address book.
    if (!q.exec(QStringLiteral("SELECT id, kind, name, email, account, uses, last_used, collected FROM contacts"
                               " ORDER BY id"))) {
        LOG_ERROR(1, "store: reading the address book failed: %s", qPrintable(q.lastError().text()));
        return out;
    }
    while (q.next()) {
        ContactRecord c;
        c.id = q.value(0).toInt();
        c.kind = q.value(1).toInt();
        c.name = q.value(2).toString();
        c.email = q.value(3).toString();
        c.account = q.value(4).toInt();
        c.uses = q.value(5).toInt();
        c.lastUsed = q.value(6).toLongLong();
        // The flag is stored as an integer: any non-zero value reads as true.
        c.collected = q.value(7).toInt() != 0;
        out.append(c);
    }
    return out;
}

QVector<QPair<int, int>> MailStore::loadContactMembers()
{
    QVector<QPair<int, int>> out;
    QSqlQuery q(db());
    // Pairs come back grouped by group id, and within a group in the seq order setContactMembers
    // wrote, so the stored member order survives; a failed query gives an empty list without a
    // log.
    if (q.exec(QStringLiteral("SELECT grp, member FROM contact_members ORDER BY grp, seq, member")))
        while (q.next())
            out.append(qMakePair(q.value(0).toInt(), q.value(1).toInt()));
    return out;
}

// The columns of one contact, in the order the insert and the update name them.
static void bindContactFields(QSqlQuery& q, const ContactRecord& c)
{
    // The eight values must follow the column order of both the insert and the update statement;
    // updateContact binds the id after them for its WHERE clause.
    q.addBindValue(c.kind);
    q.addBindValue(nonNull(c.name));
    q.addBindValue(nonNull(c.email));
    // email_key is not taken from the record: it is worked out here from the email each time, so
    // it always matches the email written in the same row.
    q.addBindValue(nonNull(addressKey(c.email)));
    q.addBindValue(c.account);
    q.addBindValue(c.uses);
    q.addBindValue(c.lastUsed);
    q.addBindValue(c.collected ? 1 : 0);
}

// The columns of one calendar event, in the order the insert and the update name them.
static void bindEventFields(QSqlQuery& q, const CalendarEvent& e)
{
    q.addBindValue(e.calendar);
    q.addBindValue(nonNull(e.title));
    q.addBindValue(nonNull(e.location));
    q.addBindValue(nonNull(e.notes));
    q.addBindValue(e.start);
    q.addBindValue(e.end);
    q.addBindValue(e.remind);
    q.addBindValue(e.allDay ? 1 : 0);
}

int MailStore::insertContact(const StoreWrite&, const ContactRecord& c)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO contacts(kind, name, email, email_key, account, uses, last_used, collected)"
                             " VALUES(?,?,?,?,?,?,?,?)"));
    // On failure the reason goes to m_lastError and the caller gets -1; on success the new row's
    // id.
    bindContactFields(q, c);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return -1;
    }
    return q.lastInsertId().toInt();
}

bool MailStore::updateContact(const StoreWrite&, const ContactRecord& c)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE contacts SET kind=?, name=?, email=?, email_key=?, account=?, uses=?, last_used=?,"
                             " collected=? WHERE id=?"));
    bindContactFields(q, c);
    q.addBindValue(c.id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    // A successful statement that matched no row gives false without touching m_lastError, so an
    // unknown id and a failure look alike to the caller.
    return q.numRowsAffected() == 1;
}

bool MailStore::deleteContact(const StoreWrite&, int id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM contacts WHERE id=?"));
    q.addBindValue(id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    // As with the update, an id with no row gives false while m_lastError keeps its earlier text.
    return q.numRowsAffected() == 1;
}

// Replaces a group's whole member list in one transaction: the old rows go, then each member is
// inserted with its index as seq. An empty list leaves the group with no members.
bool MailStore::setContactMembers(const StoreWrite& w, int group, const QVector<int>& members)
{
    if (!begin(w))
        return false;
    QSqlQuery d(db());
    d.prepare(QStringLiteral("DELETE FROM contact_members WHERE grp=?"));
    d.addBindValue(group);
    bool ok = d.exec();
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO contact_members(grp, member, seq) VALUES(?,?,?)"));
    // The loop stops at the first failed insert because ok is checked before each step.
    for (int i = 0; ok && i < members.size(); ++i) {
        q.addBindValue(group);
        q.addBindValue(members[i]);
        q.addBindValue(i);
        ok = q.exec();
    }
    if (!ok) {
        // The reason is the delete's error when it has one, otherwise the insert's: if the delete
        // succeeded and the third insert failed, d.lastError() is not valid and q's text is kept.
        m_lastError = (d.lastError().isValid() ? d.lastError() : q.lastError()).text();
        rollback(w);
        return false;
    }
    return commit(w);
}

QVector<int> MailStore::mailsNotCollected(int afterId)
{
    QVector<int> out;
    QSqlQuery q(db());
    // Ids come back ascending, so the last id of one call can be passed as afterId to the next to
    // go on from there.
    q.prepare(QStringLiteral("SELECT m.id FROM mails m WHERE m.id>? AND NOT EXISTS"
                             " (SELECT 1 FROM contact_collected c WHERE c.mail=m.id) ORDER BY m.id"));
    q.addBindValue(afterId);
    if (q.exec())
        while (q.next())
            out.append(q.value(0).toInt());
    return out;
}

bool MailStore::markCollected(const StoreWrite& w, const QVector<int>& mails)
{
    if (mails.isEmpty())
        return true;
    if (!begin(w))
        return false;
    QSqlQuery q(db());
    // The SELECT makes the insert conditional: an id with no row in mails inserts nothing, and OR
    // IGNORE skips a row that conflicts with an existing one instead of failing the whole batch.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO contact_collected(mail) SELECT id FROM mails WHERE id=?"));
    for (int id : mails) {
        q.addBindValue(id);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            rollback(w);
            return false;
        }
    }
    return commit(w);
}

bool MailStore::isCollected(int mail)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT 1 FROM contact_collected WHERE mail=?"));
    q.addBindValue(mail);
    // True only when the query ran and found a row; a failed query reads the same as not
    // collected.
    return q.exec() && q.next();
}

// ---- calendar

QVector<CalendarGroup> MailStore::loadCalendarGroups()
{
    QVector<CalendarGroup> out;
    QSqlQuery q(db());
    // Groups come back in id order; a failed query gives an empty list without a log or
    // m_lastError.
    if (q.exec(QStringLiteral("SELECT id, account, type, name FROM calendar_groups ORDER BY id")))
        while (q.next()) {
            CalendarGroup g;
            g.id = q.value(0).toInt();
            g.account = q.value(1).toInt();
            g.type = q.value(2).toInt();
            g.name = q.value(3).toString();
            out.append(g);
        }
    return out;
}

int MailStore::insertCalendarGroup(const StoreWrite&, const CalendarGroup& g)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO calendar_groups(account, type, name) VALUES(?,?,?)"));
    q.addBindValue(g.account);
    q.addBindValue(g.type);
    q.addBindValue(nonNull(g.name));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return -1;
    }
    return q.lastInsertId().toInt();
}

bool MailStore::deleteCalendarGroup(const StoreWrite&, int id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM calendar_groups WHERE id=?"));
    q.addBindValue(id);
    // Unlike the contact delete, a failed statement does not set m_lastError here; both a failure
    // and an unknown id give false.
    return q.exec() && q.numRowsAffected() == 1;
}

QVector<CalendarEvent> MailStore::loadCalendarEvents()
{
    QVector<CalendarEvent> out;
    QSqlQuery q(db());
    if (q.exec(QStringLiteral("SELECT id, calendar, title, location, notes, start, end, remind, all_day"
                              " FROM calendar_events ORDER BY start, id")))
        while (q.next()) {
            CalendarEvent e;
            e.id = q.value(0).toInt();
            e.calendar = q.value(1).toInt();
            e.title = q.value(2).toString();
            e.location = q.value(3).toString();
            e.notes = q.value(4).toString();
            // Start, end and the reminder are read as 64-bit values, matching the types the insert
            // binds.
            e.start = q.value(5).toLongLong();
            e.end = q.value(6).toLongLong();
            e.remind = q.value(7).toLongLong();
            e.allDay = q.value(8).toInt() != 0;
            out.append(e);
        }
    return out;
}

int MailStore::insertCalendarEvent(const StoreWrite&, const CalendarEvent& e)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO calendar_events(calendar, title, location, notes, start, end, remind,"
                             " all_day) VALUES(?,?,?,?,?,?,?,?)"));
    bindEventFields(q, e);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return -1;
    }
    return q.lastInsertId().toInt();
}

bool MailStore::updateCalendarEvent(const StoreWrite&, const CalendarEvent& e)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE calendar_events SET calendar=?, title=?, location=?, notes=?, start=?, end=?,"
                             " remind=?, all_day=? WHERE id=?"));
    bindEventFields(q, e);
    q.addBindValue(e.id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return q.numRowsAffected() == 1;
}

bool MailStore::deleteCalendarEvent(const StoreWrite&, int id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM calendar_events WHERE id=?"));
    q.addBindValue(id);
    // Returns false for a failed statement and for an id with no row alike, leaving m_lastError
    // unchanged.
    return q.exec() && q.numRowsAffected() == 1;
}

// ---- text index

marrow::ReadResult<QVector<int>> MailStore::mailsWithoutText()
{
    using Read = marrow::ReadResult<QVector<int>>;
    // Collects the mails that have no mail_docs row and that the word index does not list either,
    // in ascending id order.
    QVector<int> out;
    QSqlQuery q(db());
    // A query that does not run gives a failed result carrying the SQL error text and no ids.
    if (!q.exec(QStringLiteral("SELECT m.id FROM mails m WHERE NOT EXISTS (SELECT 1 FROM mail_docs d WHERE d.mail=m.id)"
                               " ORDER BY m.id")))
        return Read::failed(q.lastError().text());
    // Words in this file are from its earlier layout; the others are in the word index's files.
    const QSet<int> indexed = m_words.indexedMails();
    while (q.next()) {
        const int id = q.value(0).toInt();
        // A mail with no mail_docs row but whose words the word index already holds is skipped, so
        // only mails with no text anywhere are returned.
        if (!indexed.contains(id))
            out.append(id);
    }
    // next() answers false at the end and at an error alike.
    if (q.lastError().isValid())
        return Read::partial(std::move(out), q.lastError().text());
    // Reached only when no error was recorded, so the list covers every row the query returned.
    return Read::complete(std::move(out));
}
