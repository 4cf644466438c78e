#pragma once
// One portable copy onto a drive, run on a thread of its own: the program's files and, unless only the
// program is wanted, the chosen accounts' folders and their mail of the last days, written as a store of
// its own with the portable marker, so that the program started from the drive takes that folder as its
// data root. Everything is written into a hidden staging folder on the drive first and renamed into place
// at the end: a cancel, a full drive or any failure removes the staging folder and leaves the drive as it
// was. The new copy takes the place of the one already there only when it is whole: every file read whole
// from this computer, written, synced and read back the same; the older backup goes only after that. A
// copy that is not whole is an Incomplete copy and changes nothing on the drive. Account passwords are
// never copied: the copy asks for them.
#include "ReadResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

class UDiskCopy {
public:
    // How a copy ended.
    enum Outcome { Finished, Cancelled, Failed, DiskFull, DriveRemoved, BackupFailed, NotEnoughSpace, Incomplete };

    struct AccountPick {
        int accountId = -1;
        int days = 0;            // mail of the last days; 0 or less: all of it
    };

    struct Plan {
        QString driveRoot;       // the drive's mount point (or the folder standing for it)
        bool copyOnly = false;   // the program alone
        QVector<AccountPick> accounts;
    };

    // A program file and where it goes below the copy's folder.
    struct ProgramFile {
        QString source;
        QString target;
    };

    // Progress: bytes written and bytes to write (both in KiB, as the progress event carries them).
    using Progress = std::function<void(int doneKiB, int totalKiB)>;
    // Asked between files; true when the drive is gone.
    using DriveGone = std::function<bool()>;

    // The folder below the drive root that holds the copy.
    static QString folderName() { return QStringLiteral("NimboRadud"); }
    // The files of the running program: its executable, the helper programs beside it, and the program's
    // own shared libraries that this process loaded (the system's libraries are not copied).
    static QVector<ProgramFile> programFiles();
    // The bytes a plan writes: program files, the chosen mail's message files, and room for its store.
    static quint64 plannedBytes(const Plan& plan);
    // Mail ids of an account received in the last days (all when days <= 0), without unsaved or
    // temporary records and without mail still waiting in the outbox.
    static QVector<int> mailsOf(int accountId, int days);
    // The space rule checked before a copy starts: the drive must hold what the copy writes.
    static bool enoughSpace(quint64 freeBytes, quint64 neededBytes);

    explicit UDiskCopy(const Plan& plan);

    // Runs the whole copy on the calling thread. error gets the reason of a failure.
    Outcome run(const Progress& progress, const DriveGone& gone, QString* error);
    // Stops a running copy at its next step (any thread).
    void cancel() { m_cancel = true; }
    QString stagingPath() const { return m_staging; }
    QString targetPath() const;
    // The files a finished or incomplete run could not read whole here, or found otherwise on the drive.
    int filesNotWhole() const { return m_notWhole; }

    // An older copy on the drive that held mail this computer's store lacks (received on the road: its only
    // home when POP3 deleted it on the server): kept under a name of its own instead of removed.
    struct KeptCopy {
        QString path;
        int mails = 0;   // its mails this computer's store lacks
    };
    QVector<KeptCopy> keptCopies() const { return m_kept; }
    // The mails of a copy's folder (its message files) that this computer's store lacks: neither a stored
    // mail with its Message-ID nor the same bytes under its id here.
    static int mailsOnlyIn(const QString& copyFolder);

private:
    bool copyProgram(QString* error);
    bool copyStore(QString* error, std::optional<marrow::WholeRead>* foldersRead);
    bool copyFile(const QString& from, const QString& to, QString* error);
    bool write(const QString& path, const QByteArray& data, QString* error);
    // A file read here is short: counted and logged; the copy goes on but will not take the drive's copy's place.
    void notWhole(const QString& path, const QString& why);
    // Every file written, read back from the drive after the sync: whole when each has its size and bytes.
    marrow::ReadResult<int> verifyWritten();
    bool stopped() const;
    Outcome failure(QString* error);
    Outcome putInPlace(const marrow::WholeRead& proof, QString* error);
    // An older copy about to go: when it holds mail this computer lacks, it takes a name of its own and is
    // kept (told through keptCopies). False when it held such mail but could not be renamed.
    bool keepWhenItHoldsMail(const QString& path);
    void advance(qint64 bytes);

    // A file written to the staging folder and what it must hold.
    struct Written {
        QString path;
        qint64 size = 0;
        QByteArray digest;
    };

    Plan m_plan;
    QString m_staging;
    std::atomic<bool> m_cancel{false};
    quint64 m_total = 0;
    quint64 m_done = 0;
    int m_lastReported = -1;
    Progress m_progress;
    DriveGone m_gone;
    bool m_diskFull = false;
    bool m_driveGone = false;
    QVector<Written> m_written;
    int m_notWhole = 0;
    QString m_firstNotWhole;
    QVector<KeptCopy> m_kept;
};
