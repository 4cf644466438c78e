// The store's part in taking over an older version's mail: ids kept back for the mails that keep
// their older ids.
#include "MailStore.h"
#include "EngineLocks.h"

#include "tessel/Log.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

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
