#pragma once
// The migration of an older client version's data: the one object the main program creates at
// start-up (instance) and asks later whether the migration has finished.
#include <QObject>
#include <QString>

// A passing cause that kept older mails (or lists) from moving at several starts in a row.
enum class LastingCause {
    None = 0,
    StoreNotRead = 1,    // Cistern could not open or read the older store (memory or open files short, the file away)
    CisternFailed = 2,   // Cistern could not be started, ended or did not answer
    EngineRefused = 3    // this computer's mail store refused them (a full disk, the engine stopping)
};

// What the end of the message stage has to tell the person; the box's facts.
struct MigrationEnd {
    int givenUp = 0;        // mails not moved for good (the log names each and why)
    int cutShort = 0;       // of those: IMAP mails whose message file is shorter than the older version recorded
                            // (a download cut short, or the older version's own deletion): kept, no damage
    int leftForLater = 0;   // mails asked again at the next start
    qint64 rowsNotRead = 0; // rows of the older lists not read; negative: some, how many is not known
    bool storeKept = false;
    // The cause that kept mails or lists back at `lastingStarts` starts in a row; None until that count
    // reaches the number at which it is told.
    LastingCause lasting = LastingCause::None;
    int lastingStarts = 0;
    // True when something in it was not shown at an earlier end (setEndTold marks it shown).
    bool news = false;
};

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
    // What the end of the message stage tells, known once it has ended. A passing cause is not told before
    // it lasted several starts; what was shown at an earlier end is no news.
    virtual MigrationEnd migrationEnd() const { return MigrationEnd(); }
    // The end was shown to the person: the same end is no news at a later start. GUI thread.
    virtual void setEndTold() {}

signals:
    void progressChanged();
    void sigInitFinished();
    void sigMigrateFinished();
};
