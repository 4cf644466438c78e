#include "OrlenMigrate.h"

#include "marrow/AccountMgr.h"
#include "marrow/CImapRecordInfo.h"
#include "marrow/MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QReadLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QWriteLocker>
#include <algorithm>
#include <vector>

namespace {
const QString kStateTable = QStringLiteral("sta_state");
const QString kProgressTable = QStringLiteral("message_progress");
}

void OrlenMigrateThread::run()
{
    qWarning() << "OrlenMigrateThread::run" << "Thread ID:" << QThread::currentThreadId();
    if (m_owner->isInitFinished())
        m_owner->migrateMessage();
    else
        m_owner->recordMessageList();
    // The engine's calls of this thread left it a store connection of its own.
    if (MarrowCore* core = MarrowCore::get())
        core->store().releaseThisThread();
}

OrlenMigrate::OrlenMigrate(const MigrateLocations& locations)
    : m_loc(locations)
    , m_thread(this)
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
    m_stopRequested = true;
    m_thread.wait();
    if (m_connectionName.isEmpty())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    m_stageDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool OrlenMigrate::openStatusDb()
{
    // A connection of its own: the default connection may belong to someone else in this process.
    static std::atomic<int> s_connections{0};
    m_connectionName = QStringLiteral("orlenmigrate-%1").arg(++s_connections);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_loc.statusDatabase);
    m_stageDb = m_db;
    // Only a file (or nothing yet) can be the database; a folder in its place is not opened.
    if (QFileInfo::exists(m_loc.statusDatabase) && !QFileInfo(m_loc.statusDatabase).isFile())
        return false;
    return m_db.open();
}

void OrlenMigrate::initStatusDb()
{
    using MigrateDecision::Start;
    if (!QFileInfo::exists(m_loc.oldStoreFile())) {
        m_decision = Start::NothingToMigrate;
        {
            QMutexLocker lock(&m_mutex);
            m_total = 0;
            m_finished = 0;
        }
        m_initFinished = true;
        Singleton<CImapRecordInfo>::instance()->SetMigrateFinished(true);
        LOG_INFO(0, "migration: no older mail store at %s, nothing to migrate", qPrintable(m_loc.oldStoreFile()));
        return;
    }

    QString notAStore;
    if (!MigrateDecision::isOlderClientStore(m_loc.oldStoreFile(), &notAStore)) {
        takeAccountsOfUnreadableStore(notAStore);
        return;
    }

    const bool opened = openStatusDb();
    int tables = 0;
    int recordState = 0;
    if (opened) {
        tables = m_db.tables(QSql::Tables).size();
        if (tables == 2)
            recordState = countRows(m_db, QStringLiteral("SELECT recordMessageState FROM %1;").arg(kStateTable));
    }
    m_decision = MigrateDecision::decide(true, opened, tables, recordState);
    if (tables == 2)
        addFindingColumns(m_db);

    switch (m_decision) {
    case Start::StatusDbUnavailable:
        LOG_ERROR(0, "migration: status database %s cannot be opened: %s", qPrintable(m_loc.statusDatabase),
                  qPrintable(m_db.lastError().text()));
        break;
    case Start::MessagesPending:
        // A cause that keeps coming back is not met at every start: this one may leave what waits for it.
        if (triesThisStart(m_db)) {
            if (askAgainLeftForLater(m_db))
                LOG_INFO(0, "migration: older mails an earlier start could not move for a passing cause are asked again");
            // Lists an earlier start could not read are asked again by the message stage, before any mail.
            if (listsNotRead() != 0) {
                QSqlQuery q(m_db);
                q.exec(QStringLiteral("UPDATE %1 SET messageStageEnded = 0, fastdbCrashNumberSta = 0 WHERE id == 1;")
                           .arg(kStateTable));
            }
        }
        m_stageEnded = countRows(m_db, QStringLiteral("SELECT messageStageEnded FROM %1 WHERE id == 1;").arg(kStateTable)) != 0;
        recountProgress(m_db);
        m_initFinished = true;
        LOG_INFO(0, "migration: %d older mail(s) wait to be moved", totalCount());
        break;
    case Start::ListPending:
        LOG_INFO(0, "migration: the list of older mail was not completed; listing again");
        m_thread.start(QThread::InheritPriority);
        break;
    case Start::FirstRun: {
        LOG_INFO(0, "migration: older data found in %s; taking over accounts, folders, rules and labels",
                 qPrintable(m_loc.oldFolder));
        m_db.transaction();
        createTables();
        recordAccountList();
        migrateAccount();
        m_db.commit();
        // The older version's text index is set aside: the engine builds its own.
        QFile::rename(m_loc.oldFolder + QStringLiteral("/fts.fdb"), m_loc.oldFolder + QStringLiteral("/fts_del.fdb"));
        m_thread.start(QThread::InheritPriority);
        break;
    }
    case Start::NothingToMigrate:
    case Start::UnreadableStore:
        break;
    }
}

void OrlenMigrate::takeAccountsOfUnreadableStore(const QString& why)
{
    m_decision = MigrateDecision::Start::UnreadableStore;
    LOG_ERROR(0, "migration: %s is not a mail store of the older version (%s): there is no mail, folder, rule or "
                 "label to take from it; the accounts of config.ini are taken over and the file is kept as it is",
              qPrintable(m_loc.oldStoreFile()), qPrintable(why));
    // The status database marks that the store was met: its accounts come over once, and the person is
    // told once.
    const bool met = QFileInfo::exists(m_loc.statusDatabase);
    if (!met && openStatusDb()) {
        m_db.transaction();
        createTables();
        recordAccountList();
        migrateAccount(false);
        m_db.commit();
        m_unreadableStoreMet = true;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_total = 0;
        m_finished = 0;
    }
    // Nothing will move: the message stage never runs, so the older store is never deleted.
    m_initFinished = true;
    Singleton<CImapRecordInfo>::instance()->SetMigrateFinished(true);
}

void OrlenMigrate::createTables()
{
    QSqlQuery q(m_db);
    // Statements that fail (a table of an earlier, unfinished first run) change nothing.
    q.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, accountMigrateState TEXT DEFAULT '', "
                          "fastdbCrashNumberSta INTEGER DEFAULT 0, recordMessageState INTEGER DEFAULT 0, "
                          "storeDamageMet INTEGER DEFAULT 0, cisternFailureMet INTEGER DEFAULT 0, "
                          "listRowsNotRead INTEGER DEFAULT 0, messageStageEnded INTEGER DEFAULT 1, "
                          "listsNotRead INTEGER DEFAULT 0, lastingCause INTEGER DEFAULT 0, "
                          "lastingStarts INTEGER DEFAULT 0, endTold TEXT DEFAULT '');")
               .arg(kStateTable));
    q.exec(QStringLiteral("INSERT INTO %1 (id) VALUES(1);").arg(kStateTable));
    q.exec(QStringLiteral("CREATE TABLE %1 (mailID INTEGER PRIMARY KEY, path TEXT DEFAULT '', "
                          "state INTEGER DEFAULT 0);").arg(kProgressTable));
    q.exec(QStringLiteral("CREATE INDEX state_index ON %1 (state);").arg(kProgressTable));
}

void OrlenMigrate::addFindingColumns(QSqlDatabase& database)
{
    // A status database of an earlier version lacks them; where they exist the statements fail harmlessly.
    QSqlQuery q(database);
    for (const char* column : {"storeDamageMet", "cisternFailureMet", "listRowsNotRead", "listsNotRead", "lastingCause",
                               "lastingStarts"})
        q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER DEFAULT 0;").arg(kStateTable, QLatin1String(column)));
    q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN endTold TEXT DEFAULT '';").arg(kStateTable));
    // An earlier version ended its message stage when its last row was handled.
    q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN messageStageEnded INTEGER DEFAULT 1;").arg(kStateTable));
}

MigrateDecision::StoreFindings OrlenMigrate::storeFindings(QSqlDatabase& database)
{
    MigrateDecision::StoreFindings f;
    f.mailsNotKnownMoved = mailsNotKnownMoved(database);
    f.damageMet = m_damageNoted;
    f.cisternFailed = m_cisternFailureNoted;
    f.listRowsNotRead = m_damage.rowsNotRead(CisternAnswer::kMailTable);
    // What an earlier start met counts as well.
    QSqlQuery q(database);
    if (q.exec(QStringLiteral("SELECT storeDamageMet, cisternFailureMet, listRowsNotRead FROM %1 WHERE id == 1;")
                   .arg(kStateTable)) &&
        q.next()) {
        f.damageMet = f.damageMet || q.value(0).toInt() != 0;
        f.cisternFailed = f.cisternFailed || q.value(1).toInt() != 0;
        const qint64 stored = q.value(2).toLongLong();
        f.listRowsNotRead = f.listRowsNotRead < 0 || stored < 0 ? MigrateDecision::kRowsNotCounted
                                                                : std::max(f.listRowsNotRead, stored);
    } else {
        // Nothing says the older store was read whole.
        f.damageMet = true;
    }
    f.listsNotRead = listsNotRead() != 0;
    return f;
}

bool OrlenMigrate::triesThisStart(QSqlDatabase& database)
{
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("SELECT lastingCause, lastingStarts FROM %1 WHERE id == 1;").arg(kStateTable)) || !q.next())
        return true;
    const int cause = q.value(0).toInt();
    const int starts = q.value(1).toInt();
    q.finish();
    if (cause == int(LastingCause::None) || MigrateDecision::triesAtStart(starts))
        return true;
    // Left as they are: the mails stay for later, the lists unread, and the start counts for the cause.
    q.exec(QStringLiteral("UPDATE %1 SET lastingStarts = %2 WHERE id == 1;").arg(kStateTable).arg(starts + 1));
    LOG_INFO(0, "migration: what waits for a passing cause met at the last %d starts (cause %d, told) is left at this "
                "start; it is tried again at a later one",
             starts, cause);
    return false;
}

int OrlenMigrate::keepLastingCause(QSqlDatabase& database, bool leftBehind)
{
    QSqlQuery q(database);
    if (!leftBehind) {
        q.exec(QStringLiteral("UPDATE %1 SET lastingCause = 0, lastingStarts = 0 WHERE id == 1;").arg(kStateTable));
        return 0;
    }
    int stored = int(LastingCause::None);
    int starts = 0;
    if (q.exec(QStringLiteral("SELECT lastingCause, lastingStarts FROM %1 WHERE id == 1;").arg(kStateTable)) && q.next()) {
        stored = q.value(0).toInt();
        starts = q.value(1).toInt();
    }
    q.finish();
    // What was left behind without a cause of its own at this start waits for the one met before.
    int cause = int(m_passingCause);
    if (cause == int(LastingCause::None))
        cause = stored != int(LastingCause::None) ? stored : int(LastingCause::StoreNotRead);
    starts = cause == stored ? starts + 1 : 1;
    q.exec(QStringLiteral("UPDATE %1 SET lastingCause = %2, lastingStarts = %3 WHERE id == 1;")
               .arg(kStateTable)
               .arg(cause)
               .arg(starts));
    m_passingCause = LastingCause(cause);
    return starts;
}

MigrationEnd OrlenMigrate::migrationEnd() const
{
    QMutexLocker lock(&m_mutex);
    return m_end;
}

void OrlenMigrate::setEndTold()
{
    QString key;
    {
        QMutexLocker lock(&m_mutex);
        m_end.news = false;
        key = m_endKey;
    }
    if (!m_db.isOpen() || key.isEmpty())
        return;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE %1 SET endTold = ? WHERE id == 1;").arg(kStateTable));
    q.addBindValue(key);
    q.exec();
}

int OrlenMigrate::countRows(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement) || !q.next())
        return 0;
    return q.value(0).toInt();
}

void OrlenMigrate::recountProgress(QSqlDatabase& db)
{
    const int pending = countRows(db, QStringLiteral("SELECT count(1) FROM %1 WHERE state == 0;").arg(kProgressTable));
    {
        QMutexLocker lock(&m_mutex);
        m_total = pending;
        m_finished = 0;
    }
    // Rows given up count as handled: the progress shows how far the list has come.
    m_alreadyDone = countRows(db, QStringLiteral("SELECT count(1) FROM %1 WHERE state != 0;").arg(kProgressTable));
}

bool OrlenMigrate::askAgainLeftForLater(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("UPDATE %1 SET state = %2 WHERE state == %3;")
                    .arg(kProgressTable)
                    .arg(int(MessageState::Pending))
                    .arg(int(MessageState::Later))) ||
        q.numRowsAffected() <= 0)
        return false;
    // The message stage has their end to tell again, and a new Cistern gets its tries.
    q.exec(QStringLiteral("UPDATE %1 SET messageStageEnded = 0, fastdbCrashNumberSta = 0 WHERE id == 1;").arg(kStateTable));
    return true;
}

void OrlenMigrate::setText(const QString& text, bool announce)
{
    {
        QMutexLocker lock(&m_mutex);
        m_text = text;
    }
    if (announce)
        emit progressChanged();
}

int OrlenMigrate::failedCount()
{
    if (!m_db.isOpen() || m_thread.isRunning())
        return 0;
    return countRows(m_db, QStringLiteral("SELECT count(1) FROM %1 WHERE state IN (%2, %3, %4);")
                               .arg(kProgressTable)
                               .arg(int(MessageState::Failed))
                               .arg(int(MessageState::Later))
                               .arg(int(MessageState::CutShort)));
}

bool OrlenMigrate::isInitFinished()
{
    return m_initFinished;
}

bool OrlenMigrate::isMigrateFinished()
{
    const bool init = m_initFinished;
    const bool ended = m_stageEnded;
    QMutexLocker lock(&m_mutex);
    return init && ended && m_total == m_finished;
}

bool OrlenMigrate::startMigrate()
{
    // An unreadable store has nothing to move, and a message stage would count it moved and delete it.
    if (!m_initFinished || m_decision == MigrateDecision::Start::UnreadableStore)
        return false;
    m_stopRequested = false;
    if (!m_thread.isRunning())
        m_thread.start(QThread::InheritPriority);
    return true;
}

bool OrlenMigrate::stopMigrate()
{
    m_stopRequested = true;
    return true;
}

bool OrlenMigrate::waitForStage(unsigned long ms)
{
    return m_thread.wait(ms);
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
