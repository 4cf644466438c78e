// The store's part in taking over an older version's mail: ids kept back for the mails that keep
// their older ids, and the older version's queued IMAP changes, kept for the record. Their table is made
// the first time an older store has any.
#include "MailStore.h"
#include "EngineLocks.h"

#include "tessel/Log.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
const char* const kOlderImapCommandsTable =
    "CREATE TABLE IF NOT EXISTS older_imap_commands(id INTEGER PRIMARY KEY AUTOINCREMENT, account INTEGER NOT NULL,"
    " mail INTEGER NOT NULL, type INTEGER NOT NULL, status INTEGER NOT NULL, uid TEXT NOT NULL,"
    " source_folder INTEGER NOT NULL, target_folder INTEGER NOT NULL, size INTEGER NOT NULL)";
}

bool MailStore::raiseMailSequence(const StoreWrite&, int id)
{
    StoreWriteLocker lock(&m_writeMutex);
    QSqlQuery q(db());
    // The sequence row appears with the first stored mail; before that it is made here.
    bool ok = q.exec(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) SELECT 'mails', 0 WHERE NOT EXISTS "
                                    "(SELECT 1 FROM sqlite_sequence WHERE name = 'mails')"));
    if (ok) {
        q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = 'mails' AND seq < ?"));
        q.addBindValue(id);
        q.addBindValue(id);
        ok = q.exec();
    }
    if (!ok) {
        m_lastError = q.lastError().text();
        LOG_ERROR(1, "store: keeping mail ids back failed: %s", qPrintable(m_lastError));
    }
    return ok;
}

bool MailStore::keepOlderImapCommands(const StoreWrite& w, const QVector<ImapCommandBase>& commands)
{
    if (commands.isEmpty())
        return true;
    StoreWriteLocker lock(&m_writeMutex);
    if (!exec(QString::fromLatin1(kOlderImapCommandsTable)) || !begin(w))
        return false;
    QSqlQuery& q = prepared(QStringLiteral("INSERT INTO older_imap_commands(account, mail, type, status, uid, "
                                           "source_folder, target_folder, size) VALUES(?,?,?,?,?,?,?,?)"));
    for (const ImapCommandBase& c : commands) {
        q.addBindValue(c.accountId);
        q.addBindValue(c.mailId);
        q.addBindValue(c.type);
        q.addBindValue(c.status);
        q.addBindValue(c.uid.isNull() ? QStringLiteral("") : c.uid);
        q.addBindValue(c.sourceFolderId);
        q.addBindValue(c.targetFolderId);
        q.addBindValue(c.size);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            LOG_ERROR(1, "store: keeping the older version's queued IMAP changes failed: %s", qPrintable(m_lastError));
            rollback(w);
            return false;
        }
    }
    return commit(w);
}

QVector<ImapCommandBase> MailStore::olderImapCommands()
{
    QVector<ImapCommandBase> out;
    QSqlQuery q(db());
    // No table: the older store had none.
    if (!q.exec(QStringLiteral("SELECT id, account, mail, type, status, uid, source_folder, target_folder, size "
                               "FROM older_imap_commands ORDER BY id")))
        return out;
    while (q.next()) {
        ImapCommandBase c;
        c.commandId = q.value(0).toInt();
        c.accountId = q.value(1).toInt();
        c.mailId = q.value(2).toInt();
        c.type = q.value(3).toInt();
        c.status = q.value(4).toInt();
        c.uid = q.value(5).toString();
        c.sourceFolderId = q.value(6).toInt();
        c.targetFolderId = q.value(7).toInt();
        c.size = q.value(8).toInt();
        out.append(c);
    }
    return out;
}
