#include "MessageFiles.h"

#include "ParallelFor.h"
#include "tessel/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MessageFiles {

QString pathFor(const QString& mailRoot, int mailId)
{
    return QStringLiteral("%1/%2/%3.eml").arg(mailRoot).arg(mailId / 1000).arg(mailId);
}

namespace {
QString errnoText()
{
    return QString::fromLocal8Bit(strerror(errno));
}

// write() until all is written or an error that is not an interruption.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}
}

bool writeAtomically(const QString& path, const QByteArray& data, bool durable, QString* error)
{
    const QByteArray target = QFile::encodeName(path);
    // Each write has its own temporary file: two threads replacing one message (a draft saved while it is
    // being sent) must not write into the same file and rename a mix of both.
    static std::atomic<unsigned> writes{0};
    const QByteArray temp = target + '.' + QByteArray::number(qint64(::getpid())) + '-'
        + QByteArray::number(++writes) + ".part";
    // Plain system calls: an import writes thousands of these, and each Qt file object costs a few more.
    int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("cannot create folder %1").arg(folder);
            return false;
        }
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(QFile::decodeName(temp), errnoText());
        return false;
    }
    // A stale temporary file keeps its old mode through O_TRUNC: the message is the owner's only.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, data.constData(), data.size());
    QString why = ok ? QString() : QStringLiteral("cannot write %1: %2").arg(QFile::decodeName(temp), errnoText());
    if (ok && durable && ::fdatasync(fd) != 0) {
        ok = false;
        why = QStringLiteral("cannot sync %1: %2").arg(QFile::decodeName(temp), errnoText());
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = QStringLiteral("cannot write %1: %2").arg(QFile::decodeName(temp), errnoText());
    }
    if (!ok) {
        ::unlink(temp.constData());
        if (error)
            *error = why;
        return false;
    }
    // Tests stop here to prove that a crash before the rename keeps the old message.
    if (const char* pause = std::getenv("ZEDO_TEST_PAUSE_BEFORE_RENAME")) {
        if (*pause) {
            fprintf(stdout, "paused-before-rename\n");
            fflush(stdout);
            ::sleep(60);
        }
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot rename %1: %2").arg(QFile::decodeName(temp), errnoText());
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void writeFresh(std::vector<FreshFile>& files, int threads)
{
    // Open files are bounded: a long list goes in parts.
    constexpr int kOpenAtOnce = 256;
    const int total = int(files.size());
    for (int from = 0; from < total; from += kOpenAtOnce) {
        const int n = std::min(kOpenAtOnce, total - from);
        std::vector<int> fds(size_t(n), -1);
        parallelFor(n, threads, [&](int k) {
            FreshFile& f = files[size_t(from + k)];
            const QByteArray name = QFile::encodeName(f.path);
            int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == ENOENT) {
                const QString folder = QFileInfo(f.path).absolutePath();
                if (!QDir().mkpath(folder)) {
                    f.error = QStringLiteral("cannot create folder %1").arg(folder);
                    return;
                }
                fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            }
            // The leftover of a batch a crash cut off: its id came again. It is nobody's message, and it
            // keeps its old mode through O_TRUNC.
            if (fd < 0 && errno == EEXIST) {
                fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
                    ::close(fd);
                    fd = -1;
                }
            }
            if (fd < 0) {
                f.error = QStringLiteral("cannot write %1: %2").arg(f.path, errnoText());
                return;
            }
            if (!writeAll(fd, f.data.constData(), f.data.size())) {
                f.error = QStringLiteral("cannot write %1: %2").arg(f.path, errnoText());
                ::close(fd);
                ::unlink(name.constData());
                return;
            }
            // Starts the write to the disk without waiting for it; the sync below waits. Where the file
            // system has no such call, the sync does all of it.
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            fds[size_t(k)] = fd;
        }, ParallelPool::Kind::Disk);
        parallelFor(n, threads, [&](int k) {
            const int fd = fds[size_t(k)];
            if (fd < 0)
                return;
            FreshFile& f = files[size_t(from + k)];
            f.ok = ::fdatasync(fd) == 0;
            if (!f.ok)
                f.error = QStringLiteral("cannot sync %1: %2").arg(f.path, errnoText());
            if (::close(fd) != 0 && f.ok) {
                f.ok = false;
                f.error = QStringLiteral("cannot write %1: %2").arg(f.path, errnoText());
            }
            if (!f.ok)
                ::unlink(QFile::encodeName(f.path).constData());
        }, ParallelPool::Kind::Disk);
    }
}

bool sync(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fdatasync(fd) == 0;
    ::close(fd);
    if (!ok)
        LOG_ERROR(1, "store: cannot sync %s: %s", qPrintable(path), strerror(errno));
    return ok;
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        LOG_ERROR(1, "store: cannot open %s to sync it: %s", qPrintable(folder), strerror(errno));
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        LOG_ERROR(1, "store: cannot sync the folder %s: %s", qPrintable(folder), strerror(errno));
    ::close(fd);
    return ok;
}

QByteArray read(const QString& path, bool* ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return f.readAll();
}

bool remove(const QString& path)
{
    return !QFile::exists(path) || QFile::remove(path);
}

namespace {
// Calls each(folder, name) for every entry of the folders right below mailRoot, where the message files
// live ("<id / 1000>/<id>.eml"). Names only: a store of 100,000 mails is looked through without a stat
// per file.
template <class F>
void forEachStoredName(const QString& mailRoot, F each)
{
    const QByteArray root = QFile::encodeName(mailRoot);
    DIR* top = ::opendir(root.constData());
    if (!top)
        return;
    while (const dirent* d = ::readdir(top)) {
        if (d->d_name[0] == '.' || (d->d_type != DT_DIR && d->d_type != DT_UNKNOWN))
            continue;
        const QByteArray folderName(d->d_name);
        const QByteArray folder = root + '/' + folderName;
        DIR* inner = ::opendir(folder.constData());
        if (!inner)
            continue;
        while (const dirent* e = ::readdir(inner)) {
            if (e->d_name[0] != '.')
                each(folderName, folder, e->d_name);
        }
        ::closedir(inner);
    }
    ::closedir(top);
}

bool endsWith(const char* name, const char* suffix)
{
    const size_t n = std::strlen(name);
    const size_t k = std::strlen(suffix);
    return n >= k && std::memcmp(name + n - k, suffix, k) == 0;
}

bool removeName(const QByteArray& folder, const char* name)
{
    return ::unlink((folder + '/' + name).constData()) == 0;
}

// The id of a message file name this store gives itself in that folder: "<id>.eml" in "<id / 1000>";
// 0 for any other name.
int storedId(const QByteArray& folderName, const char* name)
{
    if (!endsWith(name, ".eml"))
        return 0;
    const QByteArray base = QByteArray(name).chopped(4);
    bool isNumber = false;
    const int id = base.toInt(&isNumber);
    if (!isNumber || id <= 0 || base != QByteArray::number(id) || folderName != QByteArray::number(id / 1000))
        return 0;
    return id;
}
}

int removeStaleTemporaries(const QString& mailRoot)
{
    return sweep(mailRoot, nullptr).temporaries;
}

Sweep sweep(const QString& mailRoot, const std::function<bool(int)>& isStored)
{
    Sweep out;
    forEachStoredName(mailRoot, [&](const QByteArray& folderName, const QByteArray& folder, const char* name) {
        if (endsWith(name, ".part")) {
            if (removeName(folder, name))
                ++out.temporaries;
            return;
        }
        const int id = storedId(folderName, name);
        if (id <= 0)
            return;
        out.highestId = std::max(out.highestId, id);
        if (isStored && !isStored(id))
            out.withoutMail.push_back(id);
    });
    if (out.temporaries)
        LOG_INFO(1, "store: removed %d unfinished message files", out.temporaries);
    return out;
}

namespace {
constexpr char kBatchMagic[] = "zedo message batch 1";
constexpr char kBatchEnd[] = "end";
// The record of one mail stored alone: its id line carries its own checksum (see singleRecordText).
constexpr char kSingleMagic[] = "zedo message single 1";
constexpr int kSingleIdDigits = 10;

QByteArray checksumOf(const QByteArray& idLine)
{
    return QCryptographicHash::hash(idLine, QCryptographicHash::Md5).toHex().left(8);
}
}

QString recordBatch(const QString& recordRoot, const std::vector<int>& ids, bool durable, QString* error)
{
    if (ids.empty())
        return QString();
    // One line per id between a head with their count and an end: a record a crash cut short is known as such.
    QByteArray text;
    text.reserve(int(ids.size()) * 8 + 64);
    text += kBatchMagic;
    text += '\n';
    text += QByteArray::number(qint64(ids.size()));
    text += '\n';
    for (int id : ids) {
        text += QByteArray::number(id);
        text += '\n';
    }
    text += kBatchEnd;
    text += '\n';
    // Each record has a name of its own: two commands never write into one record.
    static std::atomic<unsigned> records{0};
    const QString path = QStringLiteral("%1/%2-%3-%4-%5.batch")
                             .arg(recordRoot)
                             .arg(ids.front())
                             .arg(ids.size())
                             .arg(qint64(::getpid()))
                             .arg(++records);
    const QByteArray name = QFile::encodeName(path);
    // The folder is made once: a mail stored alone writes a record too, and looks for nothing more.
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT && QDir().mkpath(recordRoot))
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && writeAll(fd, text.constData(), text.size()) && (!durable || ::fdatasync(fd) == 0);
    QString why = ok ? QString() : QStringLiteral("cannot write %1: %2").arg(path, errnoText());
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        why = QStringLiteral("cannot write %1: %2").arg(path, errnoText());
    }
    // The record's name is on disk too before any file it names.
    if (ok && durable && !syncFolder(recordRoot)) {
        ok = false;
        why = QStringLiteral("cannot sync the folder %1").arg(recordRoot);
    }
    if (!ok) {
        ::unlink(name.constData());
        if (error)
            *error = why;
        return QString();
    }
    return path;
}

namespace {
// The pool of single-mail records: open files written over in place, each held by one store at a time.
struct SingleSlot {
    QString root;
    int fd = -1;
};
QMutex g_singleLock;
std::vector<SingleSlot> g_singleSlots;
std::vector<int> g_freeSingles;

// A single record and a cleared one have the same length, so that one write over the other leaves
// nothing of it: "<magic>\n<id in ten digits>\n<checksum of the id line>\n<end>\n", the id 0 when cleared.
// A write torn between the two (a crash in the middle of it) leaves an id line that its checksum does not
// match: such a record names nothing, and the file it might have named is kept.
QByteArray singleRecordText(int id)
{
    const QByteArray idLine = QByteArray::number(std::max(id, 0)).rightJustified(kSingleIdDigits, '0');
    QByteArray text = kSingleMagic;
    text += '\n';
    text += idLine;
    text += '\n';
    text += checksumOf(idLine);
    text += '\n';
    text += kBatchEnd;
    text += '\n';
    return text;
}

bool writeAt(int fd, const QByteArray& text)
{
    return ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
}
}

int recordSingle(const QString& recordRoot, int id, QString* error)
{
    const QByteArray text = singleRecordText(id);
    QMutexLocker lock(&g_singleLock);
    int slot = -1;
    for (auto it = g_freeSingles.begin(); it != g_freeSingles.end(); ++it)
        if (g_singleSlots[size_t(*it)].root == recordRoot) {
            slot = *it;
            g_freeSingles.erase(it);
            break;
        }
    if (slot < 0) {
        static std::atomic<unsigned> made{0};
        const QString path = QStringLiteral("%1/single-%2-%3.batch").arg(recordRoot).arg(qint64(::getpid())).arg(++made);
        const QByteArray name = QFile::encodeName(path);
        int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 && errno == ENOENT && QDir().mkpath(recordRoot))
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(path, errnoText());
            return -1;
        }
        g_singleSlots.push_back({recordRoot, fd});
        slot = int(g_singleSlots.size()) - 1;
    }
    if (!writeAt(g_singleSlots[size_t(slot)].fd, text)) {
        if (error)
            *error = QStringLiteral("cannot write a record in %1: %2").arg(recordRoot, errnoText());
        g_freeSingles.push_back(slot);
        return -1;
    }
    return slot;
}

void releaseSingle(int slot)
{
    if (slot < 0)
        return;
    const QByteArray cleared = singleRecordText(0);
    QMutexLocker lock(&g_singleLock);
    if (size_t(slot) >= g_singleSlots.size())
        return;
    // A record that would not clear keeps naming its file: its slot is not used again (the next start
    // finds the row and keeps the file).
    if (!writeAt(g_singleSlots[size_t(slot)].fd, cleared)) {
        LOG_ERROR(1, "store: cannot clear a record of a stored mail: %s", strerror(errno));
        return;
    }
    g_freeSingles.push_back(slot);
}

void forgetSingles(const QString& recordRoot)
{
    QMutexLocker lock(&g_singleLock);
    for (size_t i = 0; i < g_singleSlots.size(); ++i) {
        SingleSlot& slot = g_singleSlots[i];
        if (slot.root != recordRoot || slot.fd < 0)
            continue;
        ::close(slot.fd);
        slot.fd = -1;
        slot.root.clear();   // never handed out again
        g_freeSingles.erase(std::remove(g_freeSingles.begin(), g_freeSingles.end(), int(i)), g_freeSingles.end());
    }
}

void dropBatchRecord(const QString& path)
{
    if (!path.isEmpty() && ::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        LOG_ERROR(1, "store: cannot remove the batch record %s: %s", qPrintable(path), strerror(errno));
}

std::vector<BatchRecord> batchRecords(const QString& recordRoot)
{
    std::vector<BatchRecord> out;
    const QDir dir(recordRoot);
    for (const QString& name : dir.entryList({QStringLiteral("*.batch")}, QDir::Files, QDir::Name)) {
        BatchRecord r;
        r.path = dir.filePath(name);
        QFile f(r.path);
        if (!f.open(QIODevice::ReadOnly)) {
            LOG_ERROR(1, "store: cannot read the batch record %s", qPrintable(r.path));
            continue;   // neither removed nor read: its files stay
        }
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (!lines.isEmpty() && lines.first() == kSingleMagic) {
            // magic, the id, its checksum, end, and the empty rest: whole only when the checksum holds.
            bool isNumber = false;
            const int id = lines.size() == 5 ? lines.at(1).toInt(&isNumber) : -1;
            r.complete = isNumber && id >= 0 && lines.at(1).size() == kSingleIdDigits
                         && lines.at(2) == checksumOf(lines.at(1)) && lines.at(3) == kBatchEnd && lines.at(4).isEmpty();
            if (r.complete && id > 0)
                r.ids.push_back(id);
            if (!r.complete)
                LOG_ERROR(1, "store: the record %s was cut in the middle of a write: it names no file", qPrintable(r.path));
            out.push_back(std::move(r));
            continue;
        }
        // magic, count, the ids, end, and the empty rest after the last line end
        bool countOk = false;
        const qint64 count = lines.size() >= 4 ? lines.at(1).toLongLong(&countOk) : -1;
        r.complete = countOk && lines.at(0) == kBatchMagic && count == lines.size() - 4
                     && lines.at(lines.size() - 2) == kBatchEnd && lines.last().isEmpty();
        for (int i = 2; r.complete && i < lines.size() - 2; ++i) {
            bool isNumber = false;
            const int id = lines.at(i).toInt(&isNumber);
            r.complete = isNumber && id > 0;
            r.ids.push_back(id);
        }
        if (!r.complete)
            r.ids.clear();
        out.push_back(std::move(r));
    }
    return out;
}

int removeIds(const QString& mailRoot, const std::vector<int>& ids, const marrow::WholeRead&)
{
    int n = 0;
    for (int id : ids)
        if (QFile::remove(pathFor(mailRoot, id)))
            ++n;
    if (n)
        LOG_INFO(1, "store: removed %d message files of batches a crash cut off", n);
    return n;
}

}
