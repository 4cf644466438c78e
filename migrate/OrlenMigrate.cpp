#include "OrlenMigrate.h"

#include "marrow/AccountMgr.h"
#include "tessel/Log.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QReadLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QWriteLocker>
#include <vector>

namespace {
const QString kStateTable = QStringLiteral("sta_state");
const QString kProgressTable = QStringLiteral("message_progress");
}

OrlenMigrate::OrlenMigrate(const QString& oldStoreFile, const QString& statusDatabaseFile)
    : m_oldStoreFile(oldStoreFile)
    , m_statusDatabaseFile(statusDatabaseFile)
{
    initStatusDb();
    if (!isMigrateFinished()) {
        std::vector<int> ids;
        AccountMgr::Instance()->GetAllAccountIDBySeq(ids);
        QWriteLocker lock(&m_accountsLock);
        for (int id : ids)
            m_accountsToMigrate.insert(id);
    }
}

OrlenMigrate::~OrlenMigrate()
{
    if (m_connectionName.isEmpty())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void OrlenMigrate::initStatusDb()
{
    using MigrateDecision::Start;
    const bool oldStore = QFileInfo::exists(m_oldStoreFile);
    if (!oldStore) {
        m_decision = MigrateDecision::decide(false, false, 0, 0);
        {
            QMutexLocker lock(&m_mutex);
            m_total = 0;
            m_finished = 0;
        }
        m_initFinished = true;
        LOG_INFO(0, "migration: no older mail store at %s, nothing to migrate", qPrintable(m_oldStoreFile));
        return;
    }

    // A connection of its own: the default connection may belong to someone else in this process.
    static std::atomic<int> s_connections{0};
    m_connectionName = QStringLiteral("orlenmigrate-%1").arg(++s_connections);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_statusDatabaseFile);
    const bool opened = QFileInfo(m_statusDatabaseFile).isFile() || !QFileInfo::exists(m_statusDatabaseFile)
                            ? m_db.open()
                            : false;
    int tables = 0;
    int recordState = 0;
    if (opened) {
        tables = m_db.tables(QSql::Tables).size();
        if (tables == 2) {
            QSqlQuery q(m_db);
            if (q.exec(QStringLiteral("SELECT recordMessageState FROM %1;").arg(kStateTable)) && q.next())
                recordState = q.value(0).toInt();
        }
    }
    m_decision = MigrateDecision::decide(true, opened, tables, recordState);

    switch (m_decision) {
    case Start::StatusDbUnavailable:
        LOG_ERROR(0, "migration: status database %s cannot be opened: %s", qPrintable(m_statusDatabaseFile),
                  qPrintable(m_db.lastError().text()));
        break;
    case Start::MessagesPending:
        recountProgress();
        m_initFinished = true;
        LOG_INFO(0, "migration: %d older mail(s) wait to be moved", totalCount());
        break;
    case Start::ListPending:
    case Start::FirstRun:
        // The older accounts and the list of old mail would be read here; that part of the migration is
        // not in this build, so nothing is written and the next start decides again.
        LOG_ERROR(0, "migration: older mail store %s found; moving its accounts and mail is not available",
                  qPrintable(m_oldStoreFile));
        break;
    case Start::NothingToMigrate:
        break;
    }
}

int OrlenMigrate::countRows(const QString& statement)
{
    QSqlQuery q(m_db);
    if (!q.exec(statement) || !q.next())
        return 0;
    return q.value(0).toInt();
}

void OrlenMigrate::recountProgress()
{
    const int pending = countRows(QStringLiteral("SELECT count(1) FROM %1 WHERE state == 0;").arg(kProgressTable));
    {
        QMutexLocker lock(&m_mutex);
        m_total = pending;
        m_finished = 0;
    }
    m_alreadyDone = countRows(QStringLiteral("SELECT count(1) FROM %1 WHERE state == 1;").arg(kProgressTable));
}

bool OrlenMigrate::isInitFinished()
{
    return m_initFinished;
}

bool OrlenMigrate::isMigrateFinished()
{
    const bool init = m_initFinished;
    QMutexLocker lock(&m_mutex);
    return init && m_total == m_finished;
}

bool OrlenMigrate::startMigrate()
{
    if (!m_initFinished)
        return false;
    m_stopRequested = false;
    if (isMigrateFinished())
        return true;   // nothing waits
    // The mail itself would move in the background here; that stage is not in this build.
    LOG_ERROR(0, "migration: %d older mail(s) wait, but moving mail is not available", totalCount());
    return false;
}

bool OrlenMigrate::stopMigrate()
{
    m_stopRequested = true;
    return true;
}

int OrlenMigrate::totalCount()
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

int OrlenMigrate::finishedCount()
{
    QMutexLocker lock(&m_mutex);
    return m_finished;
}

QString OrlenMigrate::progressText()
{
    QMutexLocker lock(&m_mutex);
    return m_text;
}

void OrlenMigrate::setInitJustFinished()
{
    m_initJustFinished = true;
}

bool OrlenMigrate::isInitJustFinished()
{
    return m_initJustFinished;
}

void OrlenMigrate::removeAccount(int accountId)
{
    QWriteLocker lock(&m_accountsLock);
    m_accountsToMigrate.remove(accountId);
}

bool OrlenMigrate::isAccountToMigrate(int accountId) const
{
    QReadLocker lock(&m_accountsLock);
    return m_accountsToMigrate.contains(accountId);
}
