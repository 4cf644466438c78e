#pragma once
// What the engine remembers about the start of a run: the account the program started with and
// whether the migration of an older client's mail has ended (kept in the store, so a restart knows).
#include <QMutex>

class CImapRecordInfo {
public:
    void setAccountIDAtStart(int accountId);
    int accountIDAtStart() const;
    void SetMigrateFinished(bool finished);
    // False until SetMigrateFinished(true) was called in this or an earlier run.
    bool isMigrateFinished() const;

private:
    mutable QMutex m_mutex;
    int m_accountAtStart = -1;
};
