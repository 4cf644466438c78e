#pragma once
// The migration object behind IFerrow: decides at construction, from the older client's mail store
// and the status database, whether anything is left to migrate, and keeps the progress counters.
// Moving the older accounts, folders and mail themselves is not part of this build: where they would
// be needed, the object stays unfinished and says so in the log.
#include "IFerrow.h"
#include "MigrateDecision.h"
#include "MigratePaths.h"

#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QSqlDatabase>
#include <atomic>

class OrlenMigrate : public IFerrow {
    Q_OBJECT
public:
    // oldStoreFile: the older client's mail store; statusDatabaseFile: where the status is kept.
    OrlenMigrate(const QString& oldStoreFile, const QString& statusDatabaseFile);
    ~OrlenMigrate() override;

    bool isInitFinished() override;
    bool isMigrateFinished() override;
    bool startMigrate() override;
    bool stopMigrate() override;
    int totalCount() override;
    int finishedCount() override;
    QString progressText() override;
    void setInitJustFinished() override;
    bool isInitJustFinished() override;
    void removeAccount(int accountId) override;

    // What the construction found.
    MigrateDecision::Start startDecision() const { return m_decision; }
    // Whether an account's older data may still be migrated.
    bool isAccountToMigrate(int accountId) const;

private:
    void initStatusDb();
    int countRows(const QString& statement);
    void recountProgress();

    QString m_oldStoreFile;
    QString m_statusDatabaseFile;
    QString m_connectionName;
    QSqlDatabase m_db;
    MigrateDecision::Start m_decision = MigrateDecision::Start::NothingToMigrate;

    std::atomic<bool> m_initFinished{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_initJustFinished{false};
    int m_total = 0;
    int m_finished = 0;
    int m_alreadyDone = 0;
    QString m_text;
    mutable QMutex m_mutex;   // guards m_total, m_finished and m_text

    QSet<int> m_accountsToMigrate;
    mutable QReadWriteLock m_accountsLock;
};
