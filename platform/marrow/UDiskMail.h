#pragma once
// The portable-drive service: the removable drives a copy can go onto, the copy of the program and of
// chosen accounts' mail onto one of them (on a thread of its own, reported on NOTIFY_UDISK), the capacity
// count of a copy, the serial number that binds a drive to an account, and the mail that failed to send
// while the client was offline.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UDiskCopy.h"

// One removable drive as the drive page lists it.
struct U_STORAGE {
    char driveLetter = 0;
    std::string volumeName;             // local 8-bit text
    unsigned long long totalBytes = 0;
    unsigned long long freeBytes = 0;
    QString rootPath;                   // where it is mounted
};

// One chosen account of a copy.
struct UMIAL_EXPORT {
    int accountId = -1;
    int mailCount = 0;                  // its mails within the date range
    bool download = false;              // the engine was online when the copy was prepared
    int days = 0;                       // the date range in days
};

// The capacity count's answer (EV_UDISK_CAPACITY): bytes a sync copies, bytes free on the drive.
struct CHECK_CAPACITY {
    unsigned long long total = 0;
    unsigned long long free = 0;
};

// A download report (EV_UDISK_DOWNLOAD_SPEED): bytes per second, bytes since the previous report.
struct sUdiskDownLoadSpeed {
    int speed = 0;
    int bytes = 0;
};

// Kinds of the install progress record.
enum UDiskInstallKind {
    UDISK_INSTALL_COPYING = 1,          // total and done in KiB
    UDISK_INSTALL_STEP = 3,             // a step began; nothing to show
    UDISK_INSTALL_FINISHED = 7          // the copy is in place on the drive
};

// The data of EV_UDISK_BACKUP_FAILED (the pointer's own value).
enum UDiskBackupFailure {
    UDISK_BACKUP_FAILED = 1,            // the copy already on the drive could not be moved aside
};

class UDiskMail {
public:
    // The whole order of an install.
    struct UDISK_PARAMS {
        char driveLetter = 0;
        unsigned int mode = 2;
        std::vector<UMIAL_EXPORT> downloadList;
        int loginAccountId = -1;
        std::vector<UMIAL_EXPORT> copyList;
        bool copyOnly = false;
    };
    // A progress report (EV_UDISK_INSTALL_PROGRESS).
    struct UDISK_INSTALL_PARAMS {
        int kind = 0;
        int step = 0;
        int steps = 0;
        int total = 0;
        int done = 0;
    };
    // How the last install ended, for the words of the progress dialog.
    // Incomplete: not every file was read or written whole; the drive keeps what it held.
    enum Outcome { None, Running, Finished, Cancelled, Failed, DiskFull, NotEnoughSpace, DriveRemoved, BackupFailed, Incomplete };

    // The free space the drive page asks of a drive (500 MiB).
    static constexpr unsigned long long kMinimumFreeBytes = 524288000ULL;

    static UDiskMail* instance();
    ~UDiskMail();

    // ---- drives
    // The installable drives present now; their number.
    int driverlist(std::vector<U_STORAGE>& out);
    // The mount point of a drive letter handed out by driverlist; empty when unknown.
    static QString drivePath(char driveLetter);
    // Whether the drive of the letter is still plugged in.
    static bool isDrivePresent(char driveLetter);
    // The folder of the copy on a drive, and the program to start there.
    static QString copyFolder(char driveLetter);
    static QString copyProgram(char driveLetter);

    // Serial number of the volume holding path (see UDiskDrives::serialOf). 0 when unknown.
    static unsigned long GetDiskSerialNo(const QString& path);
    // The serial of a drive letter handed out by driverlist; any other letter means the volume of the
    // program folder (the drive a portable copy runs from).
    static unsigned long GetDiskSerialNo(char driveLetter);
    // The file system's UUID of the volume holding path, read as a serial; 0 when none is known.
    static unsigned long volumeSerial(const QString& path);
    // A UUID text ("ABCD-1234", "0f3c...-...") as a serial number; 0 when it has no hex digits.
    static unsigned long serialFromUuid(const QString& uuid);
    // The UUID of the block device (via /dev/disk/by-uuid); empty when none is listed.
    static QString uuidOfDevice(const QString& device);

    // ---- the install
    // Clears the previous install's results (not a running copy).
    void resetData();
    // Stops a running copy or count and waits for it; the install's state is cleared.
    void resetThreadAndTask();
    // Whether the mail servers were reachable at the last attempt (true while not known).
    bool checknetwork();
    // Bytes to download before the copy: the engine keeps every stored mail whole, so always 0.
    unsigned long long preDownloadMail(int days, const std::vector<UMIAL_EXPORT>& accounts);
    // Computes the bytes a copy writes (read back with getCopyFileSize).
    void calculateCopyFileSize(std::vector<UMIAL_EXPORT>& accounts, bool copyOnly);
    unsigned long long getCopyFileSize() const { return m_copyBytes; }
    // Takes the order; without a download first, the copy starts at once.
    void setup(UDISK_PARAMS params, bool withDownload);
    // The download before a copy: nothing to fetch, so it reports its end at once.
    void downLoad();
    // Skips the rest of the download and starts the copy.
    void jumpDownLoad();
    // Stops whatever runs and releases the install. wait: block until the copy thread ended.
    void cancel(bool wait);
    void cancel() { cancel(true); }
    bool isCancelled() const { return m_cancelled; }
    Outcome lastOutcome() const { return m_outcome; }
    QString lastError() const;
    // The older copies the last copy kept on the drive because they held mail this computer lacks.
    QVector<UDiskCopy::KeptCopy> keptCopies() const;
    // Waits until no copy or count runs (tests); false on time-out.
    bool waitIdle(int msecs);

    // Counts what a sync of the account's last mailCount mails to the drive would copy and the drive's free
    // space; answers EV_UDISK_CAPACITY or EV_UDISK_COUNT_FAILED.
    void countCapacity(char driveLetter, int accountId, int mailCount);

    // ---- the running client
    // Whether an account of the mail service's own domain (setting "ServiceMailDomain") exists.
    bool isNimboExist();
    // Mail waiting in the outbox whose last sending attempt failed.
    int getFaildMail();
    // Hands that mail to the sender again; returns how many were queued again.
    int sendFaildMail();

private:
    void startCopy();
    void joinThread();
    void runCopy(UDISK_PARAMS params, std::shared_ptr<UDiskCopy> copy);

    std::atomic<bool> m_cancelled{false};
    std::atomic<Outcome> m_outcome{None};
    UDISK_PARAMS m_params;
    unsigned long long m_copyBytes = 0;
    mutable std::mutex m_mutex;
    std::thread m_thread;
    std::shared_ptr<UDiskCopy> m_copy;
    QString m_lastError;
    QVector<UDiskCopy::KeptCopy> m_kept;
};
