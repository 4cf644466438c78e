/*
 * Connects the wizard's calls to the drive list, the portable copy and the mail sender, and
 * answers through NOTIFY_UDISK events. Long work runs on the single m_thread: the copy, the
 * instant download and the capacity count. Every method that starts such work first calls
 * joinThread, which cancels a running copy and waits, because assigning to a still joinable
 * std::thread ends the program. m_mutex guards the thread, the current UDiskCopy, the parameters,
 * the last error and the kept copies. m_outcome is Running from startCopy until runCopy stores its
 * result.
 */
#include "UDiskMail.h"

#include "SettingsReaders.h"
#include "EngineEvents.h"
#include "IMailSender.h"
#include "MarrowCore.h"
#include "MessageFiles.h"
#include "NetworkState.h"
#include "UDiskCopy.h"
#include "UDiskDrives.h"
#include "tessel/Notify.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFileInfo>
#include <QStorageInfo>

UDiskMail* UDiskMail::instance()
{
    return Singleton<UDiskMail>::instance();
}

UDiskMail::~UDiskMail()
{
    // Cancels and waits, so no thread still uses this object once it is gone.
    cancel(true);
}

int UDiskMail::driverlist(std::vector<U_STORAGE>& out)
{
    out.clear();
    for (const UDiskDrive& d : UDiskDrives::list()) {
        U_STORAGE s;
        s.driveLetter = d.letter;
        s.volumeName = d.label.toLocal8Bit().toStdString();
        s.totalBytes = d.totalBytes;
        s.freeBytes = d.freeBytes;
        s.rootPath = d.rootPath;
        out.push_back(s);
    }
    return int(out.size());
}

QString UDiskMail::drivePath(char driveLetter)
{
    return UDiskDrives::rootOf(driveLetter);
}

bool UDiskMail::isDrivePresent(char driveLetter)
{
    return UDiskDrives::present(driveLetter);
}

QString UDiskMail::copyFolder(char driveLetter)
{
    const QString root = drivePath(driveLetter);
    return root.isEmpty() ? QString() : QDir(root).filePath(UDiskCopy::folderName());
}

QString UDiskMail::copyProgram(char driveLetter)
{
    const QString folder = copyFolder(driveLetter);
    if (folder.isEmpty())
        return QString();
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return QDir(folder).filePath(QFileInfo(exe).fileName());
}

unsigned long UDiskMail::serialFromUuid(const QString& uuid)
{
    // Keeps hex digits, drops '-' and refuses any other character, then reads the first eight hex
    // digits. '1234-ABCD' gives 0x1234ABCD, and a UUID starting '0a1b2c3d-' gives 0x0a1b2c3d. A
    // result of 0 means no serial.
    QString hex;
    for (const QChar c : uuid)
        if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            hex.append(c);
        else if (c != QLatin1Char('-'))
            return 0;
    if (hex.isEmpty())
        return 0;
    bool ok = false;
    const unsigned long v = hex.left(8).toULong(&ok, 16);
    return ok ? v : 0;
}

QString UDiskMail::uuidOfDevice(const QString& device)
{
    // Resolves the device node, then returns the name of the by-uuid link that resolves to the
    // same node; the result is empty when no link does.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    const QDir dir(QStringLiteral("/dev/disk/by-uuid"));
    for (const QFileInfo& link : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (link.canonicalFilePath() == target)
            return link.fileName();
    return QString();
}

unsigned long UDiskMail::volumeSerial(const QString& path)
{
    const QStorageInfo volume(path);
    if (!volume.isValid())
        return 0;
    const unsigned long serial = serialFromUuid(uuidOfDevice(QString::fromLocal8Bit(volume.device())));
    if (serial == 0)
        LOG_INFO(0, "no serial number known for the volume of %s", qPrintable(path));
    return serial;
}

unsigned long UDiskMail::GetDiskSerialNo(const QString& path)
{
    return UDiskDrives::serialOf(path);
}

unsigned long UDiskMail::GetDiskSerialNo(char driveLetter)
{
    const QString root = UDiskDrives::rootOf(driveLetter);
    // A letter never handed out falls back to the volume holding the program's own path.
    return GetDiskSerialNo(root.isEmpty() ? GetAppPath() : root);
}

bool UDiskMail::isNimboExist()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    const QString domain = SettingsReaders::serviceMailDomain();
    if (domain.isEmpty())
        return false;
    // True when any account address, trimmed, ends with '@' and that domain, ignoring case. It is
    // false when there is no core or no domain.
    const QString suffix = QLatin1Char('@') + domain;
    for (const MailAccount& a : core->accounts())
        if (a.address.trimmed().endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

int UDiskMail::getFaildMail()
{
    if (!MarrowCore::get())
        return 0;
    IMailSender* sender = Singleton<IMailSender>::instance();
    int n = 0;
    // Counts the outbox entries that carry a send error.
    for (int id : sender->outbox())
        if (!sender->sendError(id).isEmpty())
            ++n;
    return n;
}

int UDiskMail::sendFaildMail()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    IMailSender* sender = Singleton<IMailSender>::instance();
    int n = 0;
    // Only mails with a send error are queued again, and the count covers just those that
    // continueSend accepted.
    for (int id : sender->outbox()) {
        if (sender->sendError(id).isEmpty())
            continue;
        if (sender->continueSend(core->mail(id).account, id, true))
            ++n;
        else
            LOG_ERROR(1, "failed mail %d could not be queued again", id);
    }
    LOG_INFO(1, "%d failed mail(s) queued again", n);
    return n;
}


void UDiskMail::resetData()
{
    m_cancelled = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A running copy keeps Running, so waitIdle still waits for it.
    if (m_outcome != Running)
        m_outcome = None;
    m_lastError.clear();
}

void UDiskMail::joinThread()
{
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_copy)
            m_copy->cancel();
        // The thread is taken out under the lock and joined outside it, because runCopy locks
        // m_mutex before it ends; joining while holding the lock would wait forever.
        t.swap(m_thread);
    }
    if (t.joinable())
        t.join();
}

void UDiskMail::resetThreadAndTask()
{
    // The flag is raised only for the join. Afterwards the copy, its outcome and its error are
    // forgotten.
    m_cancelled = true;
    joinThread();
    m_cancelled = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_copy.reset();
    m_outcome = None;
    m_lastError.clear();
}

bool UDiskMail::checknetwork()
{
    return NetworkState::current() != 0;
}

unsigned long long UDiskMail::preDownloadMail(int days, const std::vector<UMIAL_EXPORT>& accounts)
{
    Q_UNUSED(days);
    Q_UNUSED(accounts);
    return 0;
}

void UDiskMail::calculateCopyFileSize(std::vector<UMIAL_EXPORT>& accounts, bool copyOnly)
{
    UDiskCopy::Plan plan;
    plan.copyOnly = copyOnly;
    for (const UMIAL_EXPORT& e : accounts)
        plan.accounts.append({e.accountId, e.days});
    m_copyBytes = UDiskCopy::plannedBytes(plan);
}

void UDiskMail::setup(UDISK_PARAMS params, bool withDownload)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_params = params;
    }
    // With a download first, the copy starts later through jumpDownLoad, using the parameters
    // stored here.
    if (!withDownload)
        startCopy();
}

void UDiskMail::downLoad()
{
    // Every stored mail is whole already: the download ends at once, on a thread as a real one would.
    joinThread();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reports zero bytes downloaded and zero skipped mails.
    m_thread = std::thread([]() {
        unsigned long long none = 0;
        ExecNotify(NOTIFY_UDISK, EV_UDISK_DOWNLOAD_BYTES, &none);
        int skipped = 0;
        ExecNotify(NOTIFY_UDISK, EV_UDISK_DOWNLOAD_FINISHED, &skipped);
    });
}

void UDiskMail::jumpDownLoad()
{
    joinThread();
    int skipped = 0;
    // Tells the wizard the download was skipped, then starts the copy.
    ExecNotify(NOTIFY_UDISK, EV_UDISK_JUMP_DOWNLOAD, &skipped);
    startCopy();
}

void UDiskMail::cancel(bool wait)
{
    m_cancelled = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_copy)
            m_copy->cancel();
    }
    // Without wait, the thread may still be running when this returns.
    if (wait)
        joinThread();
}

QString UDiskMail::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

QVector<UDiskCopy::KeptCopy> UDiskMail::keptCopies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept;
}

bool UDiskMail::waitIdle(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 10 ms. On timeout it returns false and leaves the thread alone; otherwise it
    // joins the finished thread.
    while (m_outcome == Running) {
        if (timer.elapsed() > msecs)
            return false;
        QThread::msleep(10);
    }
    joinThread();
    return true;
}

void UDiskMail::startCopy()
{
    joinThread();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = false;
    UDiskCopy::Plan plan;
    plan.driveRoot = UDiskDrives::rootOf(m_params.driveLetter);
    plan.copyOnly = m_params.copyOnly;
    for (const UMIAL_EXPORT& e : m_params.copyList)
        plan.accounts.append({e.accountId, e.days});
    m_copy = std::make_shared<UDiskCopy>(plan);
    m_outcome = Running;
    m_lastError.clear();
    // The thread gets the parameters by value and a reference of its own to the copy, so resetting
    // m_copy or changing m_params does not touch the running work.
    m_thread = std::thread(&UDiskMail::runCopy, this, m_params, m_copy);
}

void UDiskMail::runCopy(UDISK_PARAMS params, std::shared_ptr<UDiskCopy> copy)
{
    const char letter = params.driveLetter;
    UDISK_INSTALL_PARAMS step;
    step.kind = UDISK_INSTALL_STEP;
    ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_PROGRESS, &step);
    QString error;
    // A drive already gone before the copy starts is reported as removed, and nothing is written.
    UDiskCopy::Outcome outcome = UDiskCopy::DriveRemoved;
    if (UDiskDrives::present(letter)) {
        LOG_INFO(1, "portable copy onto %s started", qPrintable(UDiskDrives::rootOf(letter)));
        outcome = copy->run(
            [](int done, int total) {
                UDISK_INSTALL_PARAMS p;
                p.kind = UDISK_INSTALL_COPYING;
                p.total = total;
                p.done = done;
                ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_PROGRESS, &p);
            },
            [letter]() { return !UDiskDrives::present(letter); }, &error);
        // A drive pulled during the last steps is not a finished copy.
        if (outcome == UDiskCopy::Finished && !UDiskDrives::present(letter))
            outcome = UDiskCopy::DriveRemoved;
    }
    if (MarrowCore* core = MarrowCore::get())
        core->store().releaseThisThread();
    // Each UDiskCopy outcome maps to the outcome of the same name here.
    Outcome result = Failed;
    switch (outcome) {
    case UDiskCopy::Finished: result = Finished; break;
    case UDiskCopy::Cancelled: result = Cancelled; break;
    case UDiskCopy::Failed: result = Failed; break;
    case UDiskCopy::DiskFull: result = DiskFull; break;
    case UDiskCopy::NotEnoughSpace: result = NotEnoughSpace; break;
    case UDiskCopy::DriveRemoved: result = DriveRemoved; break;
    case UDiskCopy::BackupFailed: result = BackupFailed; break;
    case UDiskCopy::Incomplete: result = Incomplete; break;
    }
    {
        // The error and kept copies are stored before m_outcome leaves Running, so a caller that
        // sees the change can read them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastError = error;
        m_kept = copy->keptCopies();
    }
    if (result != Finished)
        LOG_ERROR(1, "portable copy ended without a copy (%d): %s", int(result), qPrintable(error));
    else
        LOG_INFO(1, "portable copy finished");
    m_outcome = result;
    // Cancelled sends no event. Failed, DiskFull, NotEnoughSpace and Incomplete all send
    // INSTALL_FAILED, and BackupFailed passes its code as the pointer value itself.
    switch (result) {
    case Finished: {
        UDISK_INSTALL_PARAMS p;
        p.kind = UDISK_INSTALL_FINISHED;
        p.total = p.done = 1;
        ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_PROGRESS, &p);
        break;
    }
    case DriveRemoved: ExecNotify(NOTIFY_UDISK, EV_UDISK_REMOVED, nullptr); break;
    case BackupFailed:
        ExecNotify(NOTIFY_UDISK, EV_UDISK_BACKUP_FAILED, reinterpret_cast<void*>(quintptr(UDISK_BACKUP_FAILED)));
        break;
    case Cancelled: break;
    default: ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_FAILED, nullptr); break;
    }
}

void UDiskMail::countCapacity(char driveLetter, int accountId, int mailCount)
{
    joinThread();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Sends COUNT_FAILED when there is no core, when the account id is negative, or when the root
    // is no folder.
    m_thread = std::thread([driveLetter, accountId, mailCount]() {
        MarrowCore* core = MarrowCore::get();
        QString root = UDiskDrives::rootOf(driveLetter);
        // A letter never handed out measures the volume of the program's own folder.
        if (root.isEmpty())
            root = GetAppPath();
        if (!core || accountId < 0 || !QFileInfo(root).isDir()) {
            ExecNotify(NOTIFY_UDISK, EV_UDISK_COUNT_FAILED, nullptr);
            return;
        }
        QVector<int> ids = UDiskCopy::mailsOf(accountId, 0);
        // The newest mails, as a sync takes them.
        std::sort(ids.begin(), ids.end(), [core](int a, int b) { return core->mail(a).time > core->mail(b).time; });
        CHECK_CAPACITY c;
        // Sums the raw file sizes of the mailCount newest mails: with five mails and mailCount 3,
        // the three newest count. A negative mailCount sums none, and a missing file adds 0.
        for (int i = 0; i < ids.size() && i < qMax(0, mailCount); ++i)
            c.total += quint64(qMax<qint64>(0, QFileInfo(core->rawPath(ids.at(i))).size()));
        c.free = UDiskDrives::freeBytesAt(root);
        core->store().releaseThisThread();
        ExecNotify(NOTIFY_UDISK, EV_UDISK_CAPACITY, &c);
    });
}
