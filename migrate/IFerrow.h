#pragma once
// The migration of an older client version's data: the one object the main program creates at
// start-up (instance) and asks later whether the migration has finished.
#include <QObject>
#include <QString>

class IFerrow : public QObject {
    Q_OBJECT
public:
    IFerrow() = default;
    ~IFerrow() override = default;

    // The first call creates the migration object, which decides at once whether there is anything
    // to migrate. No lock: the first call must come from one thread (the GUI thread at start-up).
    static IFerrow* instance();

    virtual bool isInitFinished() = 0;
    virtual bool isMigrateFinished() = 0;
    virtual bool startMigrate() = 0;
    virtual bool stopMigrate() = 0;
    virtual int totalCount() = 0;
    virtual int finishedCount() = 0;
    virtual QString progressText() = 0;
    virtual void setInitJustFinished() = 0;
    virtual bool isInitJustFinished() = 0;
    virtual void removeAccount(int accountId) = 0;
    // True when this start met, for the first time, a file in the older mail store's place that is not a
    // store of the older client.
    virtual bool oldStoreUnreadable() const { return false; }
    // How many older mails could not be moved (the log names each and why); known once the message
    // stage has ended, 0 before.
    virtual int mailsNotMoved() const { return 0; }
    // How many rows of the older lists (folders, rules, labels, labels of mails, ...) could not be read (the
    // log names each damage); negative when some could not and how many is not known; known once the
    // message stage has ended, 0 before.
    virtual qint64 olderRowsNotRead() const { return 0; }
    // Whether the older mail store was kept (something could not be read or moved, or its store was found
    // damaged); known once the message stage has ended, false before.
    virtual bool olderStoreKept() const { return false; }

signals:
    void progressChanged();
    void sigInitFinished();
    void sigMigrateFinished();
};
