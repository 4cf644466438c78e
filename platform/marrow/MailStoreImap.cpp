// The store's part for the IMAP mirror: server folders, the UID of each mail, and local changes that
// wait to be written to the server.
#include "MailStore.h"
#include "EngineLocks.h"

#include "tessel/Log.h"

#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Qt binds a null QString as SQL NULL, so a null string is turned into an empty one and the path
// and text columns get empty text instead.
QString text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// Runs a prepared query. On failure it stores the driver's error text in *lastError, which must
// not be null, logs it under `what`, and returns false, so each caller can simply return this
// result.
bool run(QSqlQuery& q, QString* lastError, const char* what)
{
    if (q.exec())
        return true;
    *lastError = q.lastError().text();
    LOG_ERROR(1, "store: %s failed: %s", what, qPrintable(*lastError));
    return false;
}

// A queued server change's columns from account on: account, kind, mail, path, new_path, uid, flags,
// flags_set.
void bindOpFields(QSqlQuery& q, const ImapPendingOp& op)
{
    // The caller's column list must match this order. typeImapOps binds the id before these values
    // and addImapOp binds the uidvalidity after them, so the placeholders line up in both
    // statements.
    q.addBindValue(op.account);
    q.addBindValue(int(op.kind));
    q.addBindValue(op.mail);
    q.addBindValue(text(op.path));
    q.addBindValue(text(op.newPath));
    // The UID is widened to qint64 so that a quint32 above the int range is stored as a positive
    // number and not as a negative one.
    q.addBindValue(qint64(op.uid));
    q.addBindValue(op.flags);
    q.addBindValue(op.set ? 1 : 0);
}

// Expects the columns in the order mail, account, path, uid, state. Both statements that use it
// select exactly that order.
ImapBinding bindingFrom(const QSqlQuery& q)
{
    ImapBinding b;
    b.mail = q.value(0).toInt();
    b.account = q.value(1).toInt();
    b.path = q.value(2).toString();
    b.uid = q.value(3).toUInt();
    b.state = q.value(4).toInt();
    return b;
}
}

// Reads under the write mutex so that it does not interleave with a writer on the same connection.
// On failure it returns an empty list with m_lastError set, which the caller cannot tell apart
// from an account with no folders.
QVector<ImapFolderRow> MailStore::imapFolders(int account)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT account, folder, path, uidvalidity, last_uid, first_uid, older FROM imap_folders"
                             " WHERE account=?"));
    q.addBindValue(account);
    QVector<ImapFolderRow> out;
    if (!run(q, &m_lastError, "reading IMAP folders"))
        return out;
    while (q.next()) {
        ImapFolderRow r;
        r.account = q.value(0).toInt();
        r.folder = q.value(1).toInt();
        r.path = q.value(2).toString();
        r.uidValidity = q.value(3).toUInt();
        r.lastUid = q.value(4).toUInt();
        r.firstUid = q.value(5).toUInt();
        r.older = q.value(6).toInt();
        out.append(r);
    }
    return out;
}

bool MailStore::saveImapFolder(const StoreWrite&, const ImapFolderRow& r)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // OR REPLACE makes a row that clashes with an existing one on a unique constraint replace it,
    // so saving the same folder again updates it instead of failing.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO imap_folders(account, folder, path, uidvalidity, last_uid,"
                             " first_uid, older) VALUES(?,?,?,?,?,?,?)"));
    q.addBindValue(r.account);
    q.addBindValue(r.folder);
    q.addBindValue(text(r.path));
    // The 32-bit UID values are widened to qint64 here for the same reason as in bindOpFields.
    q.addBindValue(qint64(r.uidValidity));
    q.addBindValue(qint64(r.lastUid));
    q.addBindValue(qint64(r.firstUid));
    q.addBindValue(r.older);
    return run(q, &m_lastError, "saving an IMAP folder");
}

bool MailStore::deleteImapFolder(const StoreWrite&, int account, const QString& path)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM imap_folders WHERE account=? AND path=?"));
    q.addBindValue(account);
    q.addBindValue(text(path));
    return run(q, &m_lastError, "removing an IMAP folder");
}

ImapBinding MailStore::imapBinding(int mail)
{
    StoreWriteLocker lock(&m_writeMutex);
    // prepared() hands back a query kept for reuse, so it is bound afresh on each call. finish()
    // then releases its result while the statement stays prepared for the next caller. With no
    // row, or on failure, the default ImapBinding is returned.
    QSqlQuery& q = prepared(QStringLiteral("SELECT mail, account, path, uid, state FROM imap_uids WHERE mail=?"));
    q.addBindValue(mail);
    ImapBinding b;
    if (run(q, &m_lastError, "reading a UID") && q.next())
        b = bindingFrom(q);
    q.finish();
    return b;
}

QVector<ImapBinding> MailStore::imapBindings(int account, const QString& path)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // Returns every mail bound to one server folder. On failure the list is empty and m_lastError
    // is set.
    q.prepare(QStringLiteral("SELECT mail, account, path, uid, state FROM imap_uids WHERE account=? AND path=?"));
    q.addBindValue(account);
    q.addBindValue(text(path));
    QVector<ImapBinding> out;
    if (!run(q, &m_lastError, "reading UIDs"))
        return out;
    while (q.next())
        out.append(bindingFrom(q));
    return out;
}

bool MailStore::bindImap(const StoreWrite&, const ImapBinding& b)
{
    StoreWriteLocker lock(&m_writeMutex);
    // Uses the same reused-query pattern as imapBinding. OR REPLACE lets a mail's binding be
    // rewritten in one step.
    QSqlQuery& q = prepared(QStringLiteral("INSERT OR REPLACE INTO imap_uids(mail, account, path, uid, state)"
                                           " VALUES(?,?,?,?,?)"));
    q.addBindValue(b.mail);
    q.addBindValue(b.account);
    q.addBindValue(text(b.path));
    q.addBindValue(qint64(b.uid));
    q.addBindValue(b.state);
    const bool ok = run(q, &m_lastError, "storing a UID");
    q.finish();
    return ok;
}

bool MailStore::setImapBindingState(const StoreWrite&, int mail, int state)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // Touches only the state column, so the mail's path and UID stay as they were.
    q.prepare(QStringLiteral("UPDATE imap_uids SET state=? WHERE mail=?"));
    q.addBindValue(state);
    q.addBindValue(mail);
    return run(q, &m_lastError, "changing a UID's state");
}

bool MailStore::unbindImap(const StoreWrite&, int mail)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM imap_uids WHERE mail=?"));
    q.addBindValue(mail);
    return run(q, &m_lastError, "removing a UID");
}

bool MailStore::unbindImapPath(const StoreWrite&, int account, const QString& path)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // Matches only the exact path, so folders below it keep their UIDs.
    q.prepare(QStringLiteral("DELETE FROM imap_uids WHERE account=? AND path=?"));
    q.addBindValue(account);
    q.addBindValue(text(path));
    return run(q, &m_lastError, "removing the UIDs of a folder");
}

bool MailStore::renameImapPath(const StoreWrite&, int account, const QString& oldPath, const QString& newPath)
{
    StoreWriteLocker lock(&m_writeMutex);
    // Moves the path and every path below it. With old path A and new path B, a row at A becomes B
    // and a row at A<sep>x becomes B<sep>x, while a sibling AB is left alone, because it is
    // neither A nor starts with A<sep>. Queued changes are not touched.
    return rePrefixImapPaths({QStringLiteral("UPDATE imap_folders SET path=? || substr(path, length(?) + 1) WHERE account=? AND (path=? OR substr(path, 1, length(?))=?)"),
                              QStringLiteral("UPDATE imap_uids SET path=? || substr(path, length(?) + 1) WHERE account=? AND (path=? OR substr(path, 1, length(?))=?)")},
                             account, oldPath, newPath, "renaming an IMAP folder");
}

bool MailStore::moveImapPath(const StoreWrite&, int account, const QString& oldPath, const QString& newPath)
{
    StoreWriteLocker lock(&m_writeMutex);
    // This also rewrites the queue's paths, so the renames mark is bracketed around it.
    // imap_folders uses UPDATE OR REPLACE so that a folder moved onto a path that already has a
    // row replaces that row.
    imapRenamesChanging();
    const bool ok = rePrefixImapPaths(
        {QStringLiteral("UPDATE OR REPLACE imap_folders SET path=? || substr(path, length(?) + 1) WHERE account=? AND (path=? OR substr(path, 1, length(?))=?)"),
         QStringLiteral("UPDATE imap_uids SET path=? || substr(path, length(?) + 1) WHERE account=? AND (path=? OR substr(path, 1, length(?))=?)"),
         QStringLiteral("UPDATE imap_ops SET path=? || substr(path, length(?) + 1) WHERE account=? AND (path=? OR substr(path, 1, length(?))=?)"),
         QStringLiteral("UPDATE imap_ops SET new_path=? || substr(new_path, length(?) + 1) WHERE account=? AND (new_path=? OR substr(new_path, 1, length(?))=?)")},
        account, oldPath, newPath, "moving an IMAP path");
    imapRenamesSettled();
    return ok;
}

// Runs each statement with the bound values of a path change: the new path, the old path (its length says
// where the rest of a path starts), the account, the old path, and twice the old path's prefix of the
// folders below it. SQLite measures the lengths in the characters its substr() counts: a letter beyond the
// basic plane is one character there and two units in a QString.
bool MailStore::rePrefixImapPaths(const QStringList& statements, int account, const QString& oldPath,
                                  const QString& newPath, const char* what)
{
    // Adding the separator means the prefix test matches only folders below oldPath, not other
    // folders whose names merely begin with the same text.
    const QString below = oldPath + ImapFolderRow::kPathSep;
    // Each statement is its own query. The first failure stops the loop, and any statements before
    // it have already run.
    for (const QString& sql : statements) {
        QSqlQuery q(db());
        q.prepare(sql);
        q.addBindValue(text(newPath));
        q.addBindValue(text(oldPath));
        q.addBindValue(account);
        q.addBindValue(text(oldPath));
        q.addBindValue(below);
        q.addBindValue(below);
        if (!run(q, &m_lastError, what))
            return false;
    }
    return true;
}

QSet<QString> MailStore::imapPathsInUse(int account)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // UNION drops duplicate paths. It gathers both the source and the target paths of queued
    // changes, so a folder named only by a pending rename is counted as in use.
    q.prepare(QStringLiteral("SELECT path FROM imap_uids WHERE account=? UNION SELECT path FROM imap_ops WHERE account=?"
                             " UNION SELECT new_path FROM imap_ops WHERE account=?"));
    q.addBindValue(account);
    q.addBindValue(account);
    q.addBindValue(account);
    QSet<QString> out;
    if (!run(q, &m_lastError, "reading the IMAP paths in use"))
        return out;
    while (q.next()) {
        const QString path = q.value(0).toString();
        // A change with no new path stores empty text, as text() does, so empty values are skipped
        // here.
        if (!path.isEmpty())
            out.insert(path);
    }
    return out;
}

qint64 MailStore::addImapOp(const StoreWrite&, const ImapPendingOp& op)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO imap_ops(account, kind, mail, path, new_path, uid, flags, flags_set,"
                             " uidvalidity) VALUES(?,?,?,?,?,?,?,?,?)"));
    bindOpFields(q, op);
    q.addBindValue(qint64(op.uidValidity));
    // Only a queued rename changes the queue's renames, so only that kind moves the mark.
    const bool rename = op.kind == ImapOpKind::RenameFolder;
    if (rename)
        imapRenamesChanging();
    const bool ok = run(q, &m_lastError, "queueing a server change");
    if (rename)
        imapRenamesSettled();
    // Returns the new row's id, which later calls use to find the change, or -1 if the insert
    // failed.
    return ok ? q.lastInsertId().toLongLong() : -1;
}

QVector<ImapPendingOp> MailStore::imapOps(int account)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT id, account, kind, mail, path, new_path, uid, flags, flags_set, uidvalidity,"
                             " progress, made_uid, made_validity, lifted_path, lifted_uids, lifted_validity"
                             " FROM imap_ops WHERE account=? ORDER BY id"));
    q.addBindValue(account);
    QVector<ImapPendingOp> out;
    if (!run(q, &m_lastError, "reading queued server changes"))
        return out;
    while (q.next()) {
        ImapPendingOp o;
        o.id = q.value(0).toLongLong();
        o.account = q.value(1).toInt();
        const int kind = q.value(2).toInt();
        // Any stored value outside the range from Flags to Append reads as Unknown, so a damaged
        // or foreign row never yields an out-of-range enum.
        o.kind = kind >= int(ImapOpKind::Flags) && kind <= int(ImapOpKind::Append) ? ImapOpKind(kind)
                                                                                        : ImapOpKind::Unknown;
        o.mail = q.value(3).toInt();
        o.path = q.value(4).toString();
        o.newPath = q.value(5).toString();
        o.uid = q.value(6).toUInt();
        o.flags = q.value(7).toInt();
        o.set = q.value(8).toInt() != 0;
        o.uidValidity = q.value(9).toUInt();
        const int progress = q.value(10).toInt();
        // Only the two recorded states are kept, and any other value reads as NotSent.
        o.progress = progress == int(ImapOpProgress::AnswerLost) || progress == int(ImapOpProgress::CopyMade)
            ? ImapOpProgress(progress)
            : ImapOpProgress::NotSent;
        o.madeUid = q.value(11).toUInt();
        o.madeValidity = q.value(12).toUInt();
        o.liftedPath = q.value(13).toString();
        // lifted_uids holds the comma-joined list written by noteImapOpLifted. toUInt returns 0
        // for text it cannot parse, so "5,,x,7" yields 5 and 7.
        for (const QString& uid : q.value(14).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const uint n = uid.toUInt())
                o.liftedUids.append(n);
        o.liftedValidity = q.value(15).toUInt();
        out.append(o);
    }
    return out;
}

bool MailStore::typeImapOps()
{
    // A store whose queue is typed already (its version set back and opened again) keeps it as it is.
    QSqlQuery columns(db());
    bool earlier = false;
    // Column 1 of table_info is the column name. An "op" column marks the earlier form of the
    // queue, which needs converting.
    if (!columns.exec(QStringLiteral("PRAGMA table_info(imap_ops)")))
        return false;
    while (columns.next())
        earlier = earlier || columns.value(1).toString() == QLatin1String("op");
    columns.finish();
    if (!earlier)
        return exec(QStringLiteral("DROP TABLE IF EXISTS imap_ops_typed"));
    QSqlQuery read(db());
    if (!read.exec(QStringLiteral("SELECT id, account, op, mail, arg FROM imap_ops ORDER BY id"))) {
        m_lastError = read.lastError().text();
        return false;
    }
    QVector<ImapPendingOp> rows;
    while (read.next())
        rows.append(ImapPendingOp::fromEarlierForm(read.value(0).toLongLong(), read.value(1).toInt(),
                                                   read.value(2).toString(), read.value(3).toInt(),
                                                   read.value(4).toString()));
    // All rows are read and the read is finished before anything is written, so the inserts never
    // run while the old table's query is still open.
    read.finish();
    for (const ImapPendingOp& op : qAsConst(rows)) {
        if (op.kind == ImapOpKind::Unknown)
            LOG_ERROR(1, "store: a queued server change of an unknown kind (row %lld) is kept and dropped when the"
                         " queue is written", static_cast<long long>(op.id));
        QSqlQuery q(db());
        // Writes into imap_ops_typed, which must already exist. Each row keeps its id, so the
        // queue order is unchanged. uidvalidity is not bound and takes the column's default.
        q.prepare(QStringLiteral("INSERT INTO imap_ops_typed(id, account, kind, mail, path, new_path, uid, flags,"
                                 " flags_set) VALUES(?,?,?,?,?,?,?,?,?)"));
        q.addBindValue(op.id);
        bindOpFields(q, op);
        if (!run(q, &m_lastError, "typing a queued server change"))
            return false;
    }
    // The old table is replaced only after every row has been copied. A failed copy returns early
    // and leaves imap_ops as it was.
    return exec(QStringLiteral("DROP TABLE imap_ops"))
           && exec(QStringLiteral("ALTER TABLE imap_ops_typed RENAME TO imap_ops"))
           && exec(QStringLiteral("CREATE INDEX IF NOT EXISTS imap_ops_account ON imap_ops(account, id)"));
}

// Reads through imapOps, which takes the lock itself. If the read fails the set is empty.
QSet<int> MailStore::imapMailsWithOps(int account)
{
    QSet<int> out;
    for (const ImapPendingOp& o : imapOps(account))
        out.insert(o.mail);
    return out;
}

bool MailStore::removeImapOp(const StoreWrite&, qint64 id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM imap_ops WHERE id=?"));
    q.addBindValue(id);
    return run(q, &m_lastError, "removing a queued server change");
}

bool MailStore::noteImapOpProgress(const StoreWrite&, qint64 id, ImapOpProgress progress, quint32 madeUid,
                                   quint32 madeValidity)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // Records how far a change got on the server, so that a restart can tell whether its answer
    // was lost or a copy was already made.
    q.prepare(QStringLiteral("UPDATE imap_ops SET progress=?, made_uid=?, made_validity=? WHERE id=?"));
    q.addBindValue(int(progress));
    q.addBindValue(qint64(madeUid));
    q.addBindValue(qint64(madeValidity));
    q.addBindValue(id);
    return run(q, &m_lastError, "noting a server change's progress");
}

bool MailStore::noteImapOpLifted(const StoreWrite&, qint64 id, const QString& path, const QList<quint32>& uids,
                                 quint32 validity)
{
    // The list is built before the lock is taken; only the write itself needs the lock. UIDs {5,
    // 7} are stored as "5,7".
    QStringList set;
    for (quint32 uid : uids)
        set << QString::number(uid);
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE imap_ops SET lifted_path=?, lifted_uids=?, lifted_validity=? WHERE id=?"));
    // An empty list stores an empty path and a validity of 0, so the row holds no partial record
    // of lifted marks.
    q.addBindValue(uids.isEmpty() ? QString(QLatin1String("")) : text(path));
    q.addBindValue(set.join(QLatin1Char(',')));
    q.addBindValue(qint64(uids.isEmpty() ? 0 : validity));
    q.addBindValue(id);
    return run(q, &m_lastError, "noting the marks a server change lifted");
}

bool MailStore::clearImapAccount(const StoreWrite&, int account)
{
    StoreWriteLocker lock(&m_writeMutex);
    imapRenamesChanging();
    bool ok = true;
    // The three deletes run together, and the renames mark brackets them because the queue is
    // among the tables cleared.
    for (const char* sql : {"DELETE FROM imap_folders WHERE account=?", "DELETE FROM imap_uids WHERE account=?",
                            "DELETE FROM imap_ops WHERE account=?"}) {
        QSqlQuery q(db());
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(account);
        // Because run() is written before `&& ok`, every delete runs even after an earlier one
        // fails, and a single failure is still reported as a whole.
        ok = run(q, &m_lastError, "removing an account's IMAP state") && ok;
    }
    imapRenamesSettled();
    return ok;
}

// Called with the write mutex held, around a statement that changes the queue's renames. Inside a
// transaction the mark turns odd once and even again when the transaction ends (commit() and rollback());
// a statement on its own commits as it runs, so the mark settles right after it.
void MailStore::imapRenamesChanging()
{
    // Nested calls inside one transaction move the mark only once.
    if (m_imapRenamesChanging)
        return;
    m_imapRenamesChanging = true;
    // The mark is odd while a rename change is open. For example, a mark of 4 goes to 5 during the
    // change and to 6 once it settles, so a reader that sees an odd mark, or a different mark than
    // it saw before, knows the renames moved.
    ++m_imapRenamesMark;
}

void MailStore::imapRenamesSettled()
{
    // While a transaction is open (m_depth above 0) the mark stays odd. If no change is open there
    // is nothing to settle.
    if (m_depth > 0 || !m_imapRenamesChanging)
        return;
    m_imapRenamesChanging = false;
    ++m_imapRenamesMark;
}
