/*
 * Makes a portable copy of the program onto a drive and, unless the plan is copyOnly, a store
 * holding the chosen accounts' mail. run leads the steps. It removes a cut-off staging folder and
 * checks free space against plannedBytes, then writes everything into a hidden staging folder,
 * first through copyProgram and then through copyStore. After that it syncs the drive, reads every
 * written file back against its MD5, and finally putInPlace renames the staging folder to
 * folderName(). The copy already on the drive becomes ".bak", and an older backup is removed only
 * with a WholeRead proof. Any failing step goes through failure(), which deletes the staging
 * folder and turns the flags m_cancel, m_diskFull and m_driveGone, plus the m_notWhole count, into
 * an Outcome. Older copies that hold mail this computer lacks are renamed to a ".kept-" name
 * rather than removed.
 */
#include "UDiskCopy.h"

#include "MailStore.h"
#include "MarrowCore.h"
#include "MessageFiles.h"
#include "StoreWriter.h"
#include "UDiskDrives.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Room the copy's store takes beyond the message files: its tables and the row of each mail.
constexpr quint64 kStoreBaseBytes = 256 * 1024;
// Also the progress step for each mail, so progress moves even for a mail whose file was not read.
constexpr quint64 kStoreBytesPerMail = 2048;
// Below this much free space after a failed write, the write failed because the drive is full.
constexpr quint64 kFullBelowBytes = 1024 * 1024;
// Mail rows are committed in batches of this many; a failure rolls back only the open batch.
constexpr int kMailsPerTransaction = 200;

QString stagingName()
{
    // The leading dot hides the unfinished copy in most file listings.
    return QStringLiteral(".") + UDiskCopy::folderName() + QStringLiteral(".partial");
}

QString backupName()
{
    return UDiskCopy::folderName() + QStringLiteral(".bak");
}

// Where the older backup waits while the new copy takes its place: back to ".bak" if that fails, removed
// once the new copy is in place.
QString retiringName()
{
    // Exists only during putInPlace; a run cut off at the wrong moment can leave it behind, and
    // the next putInPlace removes it.
    return QStringLiteral(".") + UDiskCopy::folderName() + QStringLiteral(".bak.old");
}

// An older copy kept because it held mail this computer lacks: "NimboRadud.kept-<when>".
QString keptName(const QDir& root)
{
    // The timestamp is precise to the second; a name already taken gets "-2", then "-3", and so
    // on, until it is free.
    const QString base = UDiskCopy::folderName() + QStringLiteral(".kept-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; root.exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

// The Message-ID of a message file, from its header (unfolded), without its angle brackets; empty when none.
QString plainMessageId(QString id)
{
    // For example, " <abc@host> " gives "abc@host"; an id without both brackets is only trimmed.
    id = id.trimmed();
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
        id = id.mid(1, id.size() - 2).trimmed();
    return id;
}

// Reads header lines up to the first blank one and matches the field name in any letter case. Each
// line is trimmed, so CRLF endings are handled.
QString messageIdOf(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            break;   // the end of the header
        if (!line.toLower().startsWith("message-id:"))
            continue;
        // Drops the 11 characters of "message-id:".
        QByteArray value = line.mid(11);
        // Continuation lines start with a space or a tab; they are trimmed and joined with no
        // space between them.
        for (int k = i + 1; k < lines.size() && lines.at(k).size() > 1 && (lines.at(k)[0] == ' ' || lines.at(k)[0] == '\t'); ++k)
            value += lines.at(k).trimmed();
        return plainMessageId(QString::fromUtf8(value));
    }
    return QString();
}

// The older backup goes only on the proof that the copy replacing it was whole.
bool removeRetired(const marrow::WholeRead&, const QString& path)
{
    // The WholeRead parameter is never read: it only forces callers to hold the proof. A path that
    // does not exist counts as removed.
    return !QFileInfo::exists(path) || QDir(path).removeRecursively();
}

QByteArray digestOf(const QByteArray& data)
{
    // MD5 serves only to compare the bytes written with the bytes read back.
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// A file read whole: a plain file and every byte its size says it holds.
marrow::ReadResult<QByteArray> readWhole(const QString& path)
{
    using Read = marrow::ReadResult<QByteArray>;
    // Complete only when the file opened, no read error occurred, and the number of bytes read
    // equals the size seen at open. Otherwise the result is partial, keeping the bytes read and
    // the reason.
    const QFileInfo info(path);
    if (!info.exists())
        return Read::failed(QStringLiteral("the file is gone"));
    if (!info.isFile())
        return Read::failed(QStringLiteral("not a plain file"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Read::failed(f.errorString());
    // Taken before the read, so a file that grows or shrinks meanwhile comes back partial.
    const qint64 size = f.size();
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Read::partial(std::move(data), f.errorString());
    if (data.size() != size)
        return Read::partial(std::move(data), QStringLiteral("%1 of %2 bytes read").arg(data.size()).arg(size));
    return Read::complete(std::move(data));
}

bool syncFolderVolume(const QString& path)
{
    // syncfs flushes the whole file system holding the folder; with O_DIRECTORY, a path that is
    // not a folder fails to open and gives false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

// The program's own library folders: "lib" beside the program folder (a build or an installation) and
// "lib" inside it (a portable copy copying itself).
QStringList ownLibraryFolders()
{
    // Candidates that do not exist drop out, since canonicalFilePath returns an empty string for
    // them. The trailing '/' keeps a prefix test from matching a sibling such as "lib2".
    QStringList out;
    const QString app = GetAppPath();
    for (const QString& candidate : {app + QStringLiteral("/../lib"), app + QStringLiteral("/lib")}) {
        const QString canonical = QFileInfo(candidate).canonicalFilePath();
        if (!canonical.isEmpty())
            out.append(canonical + QLatin1Char('/'));
    }
    return out;
}
}

// Lists the executable, the helper when it is executable, and every shared library loaded from the
// program's own lib folders. Sources are canonical paths, and targets are relative to the copy
// folder. A target seen before is skipped and the first source wins, which matters because
// /proc/self/maps lists a library once per mapped segment.
QVector<UDiskCopy::ProgramFile> UDiskCopy::programFiles()
{
    QVector<ProgramFile> out;
    QSet<QString> seen;
    auto add = [&](const QString& source, const QString& target) {
        const QString canonical = QFileInfo(source).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(target))
            return;
        seen.insert(target);
        out.append({canonical, target});
    };
    // Without a QCoreApplication instance, the running binary is found through /proc/self/exe.
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    add(exe, QFileInfo(exe).fileName());
    for (const char* helper : {"cistern"}) {
        const QString path = GetAppPath() + QLatin1Char('/') + QLatin1String(helper);
        if (QFileInfo(path).isExecutable())
            add(path, QLatin1String(helper));
    }
    const QStringList libFolders = ownLibraryFolders();
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            // A maps line's path starts at its first '/'; anonymous mappings have none and are
            // skipped.
            const int slash = line.indexOf('/');
            if (slash < 0)
                continue;
            const QString path = QString::fromLocal8Bit(line.mid(slash)).trimmed();
            // Also matches versioned names such as "libx.so.5".
            if (!path.contains(QLatin1String(".so")))
                continue;
            for (const QString& folder : libFolders)
                if (path.startsWith(folder))
                    add(path, QStringLiteral("lib/") + QFileInfo(path).fileName());
        }
    }
    return out;
}

// With days <= 0, since is 0 and every mail of the account counts; otherwise, with days = 30, only
// mails from the last 30 days count. Queued mails and rows of other accounts are left out, and the
// ids come back in ascending order.
QVector<int> UDiskCopy::mailsOf(int accountId, int days)
{
    QVector<int> out;
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return out;
    // The same range as the account page's count (AccountMgr::calMailNumber).
    const qint64 since = days > 0 ? QDateTime::currentDateTime().addDays(-days).toMSecsSinceEpoch() : 0;
    // The account's node lists every mail of the account.
    for (int id : core->viewIds(accountId)) {
        const MailRecord r = core->mail(id);
        if (r.id < 0 || r.account != accountId || r.time < since || r.has(MAIL_QUEUED))
            continue;
        out.append(r.id);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// An estimate that run checks against free space and uses as the progress total. For example, 1000
// mails of 50 KiB each give 262144 + 1000 × (2048 + 51200) bytes, plus the program files.
quint64 UDiskCopy::plannedBytes(const Plan& plan)
{
    quint64 bytes = 0;
    for (const ProgramFile& f : programFiles())
        bytes += quint64(QFileInfo(f.source).size());
    if (plan.copyOnly)
        return bytes;
    bytes += kStoreBaseBytes;
    MarrowCore* core = MarrowCore::get();
    for (const AccountPick& pick : plan.accounts)
        for (int id : mailsOf(pick.accountId, pick.days)) {
            bytes += kStoreBytesPerMail;
            // A missing message file adds nothing, and qMax keeps a negative size out of the
            // unsigned sum.
            if (core)
                bytes += quint64(qMax<qint64>(0, QFileInfo(core->rawPath(id)).size()));
        }
    return bytes;
}

// The margin is 5% of the need, but at least 1 MiB: needing 100 MB asks for 105 MB free, while
// needing 4 MB asks for 4 MB plus 1 MiB.
bool UDiskCopy::enoughSpace(quint64 freeBytes, quint64 neededBytes)
{
    // The copy's own bytes plus a margin for the file system's blocks and the store's journal.
    const quint64 margin = qMax<quint64>(neededBytes / 20, 1024 * 1024);
    return freeBytes >= neededBytes + margin;
}

UDiskCopy::UDiskCopy(const Plan& plan)
    : m_plan(plan)
    , m_staging(QDir(plan.driveRoot).filePath(stagingName()))
{
}

QString UDiskCopy::targetPath() const
{
    // The final copy folder sits directly in the drive's root.
    return QDir(m_plan.driveRoot).filePath(folderName());
}

bool UDiskCopy::stopped() const
{
    // true once any of the three flags is set; the copy loops test it before each file.
    return m_cancel || m_diskFull || m_driveGone;
}

void UDiskCopy::advance(qint64 bytes)
{
    m_done += quint64(qMax<qint64>(0, bytes));
    // The total never falls below what is done, since plannedBytes is only an estimate.
    const quint64 total = qMax<quint64>(m_total, m_done);
    // The +1 KiB keeps the divisor at least 1. For example, a 10 MiB total gives totalKiB 10241;
    // with 5 MiB done, doneKiB is 5120 and percent is 49.
    const int totalKiB = int(qMin<quint64>(total / 1024 + 1, INT_MAX));
    const int doneKiB = int(qMin<quint64>(m_done / 1024, quint64(totalKiB)));
    const int percent = int(quint64(doneKiB) * 100 / quint64(totalKiB));
    // The callback fires only when the whole percent changes, so it runs about a hundred times at
    // most.
    if (percent == m_lastReported || !m_progress)
        return;
    m_lastReported = percent;
    m_progress(doneKiB, totalKiB);
}

bool UDiskCopy::write(const QString& path, const QByteArray& data, QString* error)
{
    // Parent folders are created on demand, as message files sit in subfolders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // flush only hands the bytes to the system; they reach the drive through syncFolderVolume in
    // run.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        // A write failure counts as "drive full" only when less than 1 MiB is free; the flags make
        // stopped() end the loops.
        if (UDiskDrives::freeBytesAt(m_plan.driveRoot) < kFullBelowBytes)
            m_diskFull = true;
        if (m_gone && m_gone())
            m_driveGone = true;
        return false;
    }
    f.close();
    // Recorded for verifyWritten, which reads each file back.
    m_written.append({path, qint64(data.size()), digestOf(data)});
    advance(data.size());
    return true;
}

bool UDiskCopy::copyFile(const QString& from, const QString& to, QString* error)
{
    // A source not read whole is never written, so no truncated file reaches the drive.
    const marrow::ReadResult<QByteArray> in = readWhole(from);
    if (!in.whole) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(from, in.whyNot);
        return false;
    }
    return write(to, in.rows, error);
}

void UDiskCopy::notWhole(const QString& path, const QString& why)
{
    LOG_ERROR(1, "portable copy: %s was not read whole: %s", qPrintable(path), qPrintable(why));
    // Every case is logged, but only the first one is kept for the message shown to the person.
    if (m_notWhole++ == 0)
        m_firstNotWhole = QStringLiteral("%1: %2").arg(path, why);
}

// m_notWhole also counts mail files that copyStore could not read, so the result is partial then,
// even if every written file compares equal.
marrow::ReadResult<int> UDiskCopy::verifyWritten()
{
    int same = 0;
    for (const Written& w : qAsConst(m_written)) {
        const marrow::ReadResult<QByteArray> back = readWhole(w.path);
        if (!back.whole)
            notWhole(w.path, QStringLiteral("read back from the drive: ") + back.whyNot);
        else if (back.rows.size() != w.size || digestOf(back.rows) != w.digest)
            notWhole(w.path, QStringLiteral("the drive holds other bytes than were written (%1 of %2 bytes)")
                                 .arg(back.rows.size())
                                 .arg(w.size));
        else
            ++same;
    }
    if (m_notWhole > 0)
        return marrow::ReadResult<int>::partial(
            same, QStringLiteral("%1 file(s) not copied whole; the first: %2").arg(m_notWhole).arg(m_firstNotWhole));
    return marrow::ReadResult<int>::complete(same);
}

bool UDiskCopy::copyProgram(QString* error)
{
    for (const ProgramFile& f : programFiles()) {
        // Checked before each file, so a cancel or an unplugged drive stops the copy between
        // files.
        if (stopped() || (m_gone && m_gone())) {
            m_driveGone = m_driveGone || (m_gone && m_gone());
            return false;
        }
        const QString to = QDir(m_staging).filePath(f.target);
        if (!copyFile(f.source, to, error))
            return false;
        // Copying the permissions keeps the executable bit on the program and its helper.
        QFile::setPermissions(to, QFile::permissions(f.source));
    }
    // The marker that makes the copied program keep its data beside itself.
    return write(QDir(m_staging).filePath(QString::fromLatin1(PortableMarkerName())), QByteArray(), error);
}

// Copies into a new store in the staging folder. It first writes the folders (same ids), the
// accounts without their passwords, the IMAP folder rows and the labels (new ids, mapped through
// labelIds) in one transaction. Then it copies each mail's message file and its row, attachments,
// labels and IMAP binding in batches. *foldersRead is set whenever the engine is running, even if
// the folder read fell short, so run combines it into the proof.
bool UDiskCopy::copyStore(QString* error, std::optional<marrow::WholeRead>* foldersRead)
{
    MarrowCore* core = MarrowCore::get();
    if (!core) {
        if (error)
            *error = QStringLiteral("the mail engine is not running");
        return false;
    }
    MailStore& from = core->store();
    QSet<int> accountIds;
    QVector<int> mails;
    for (const AccountPick& pick : qAsConst(m_plan.accounts)) {
        accountIds.insert(pick.accountId);
        mails += mailsOf(pick.accountId, pick.days);
    }
    // Folders shared by every account (root, common folders, label folders) and the chosen accounts' own.
    // They decide which mail goes onto the drive: read short, the copy would leave mail out.
    const marrow::ReadResult<QVector<FolderRow>> folderRead = from.loadFolders();
    *foldersRead = folderRead.proof();
    if (!folderRead.whole) {
        const QString why = QStringLiteral("the folders of the store were not read whole");
        notWhole(QStringLiteral("store.db"), why);
        if (error)
            *error = why;
        return false;
    }
    QVector<FolderRow> folderRows;
    QSet<int> folders;
    for (const FolderRow& row : folderRead.rows) {
        // Folders with an account below 0 are shared by every account and always go along.
        if (row.account >= 0 && !accountIds.contains(row.account))
            continue;
        folderRows.append(row);
        folders.insert(row.id);
    }
    const QString mailRoot = QDir(m_staging).filePath(QStringLiteral("marrow/mails"));
    MailStore to;
    QString why;
    if (!to.open(QDir(m_staging).filePath(QStringLiteral("marrow/store.db")), &why)) {
        if (error)
            *error = why;
        // Failing to open the new store counts as a full drive only when under 1 MiB is free.
        if (UDiskDrives::freeBytesAt(m_plan.driveRoot) < kFullBelowBytes)
            m_diskFull = true;
        return false;
    }
    // The drive's store is a store of its own, written by a writer of its own; this thread reads the
    // engine's store and writes the files.
    StoreWriter writer;
    writer.start(nullptr, [&to]() { to.releaseThisThread(); });
    // result is read after writer.call returns, so this wrapper relies on call having run fn by
    // then; it is true only when the call succeeded and fn returned true.
    auto onDriveWriter = [&writer](const std::function<bool(const StoreWrite&)>& fn) {
        bool result = false;
        return writer.call([&](const StoreWrite& w) { result = fn(w); }) && result;
    };
    QVector<MailAccount> accounts;
    QVector<ImapFolderRow> imapFolders;
    for (const MailAccount& account : core->accounts()) {
        if (!accountIds.contains(account.id))
            continue;
        MailAccount copy = account;
        // The drive's store holds no passwords.
        copy.password.clear();
        copy.memberPassword.clear();
        accounts.append(copy);
        imapFolders += from.imapFolders(account.id);
    }
    const QVector<MailLabel> labels = from.loadLabels();
    QHash<int, int> labelIds;
    bool ok = onDriveWriter([&](const StoreWrite& w) {
        bool fine = to.begin(w);
        for (const FolderRow& row : qAsConst(folderRows))
            fine = fine && to.insertFolder(w, row) == row.id;
        int seq = 0;
        for (const MailAccount& account : qAsConst(accounts))
            fine = fine && to.saveAccount(w, account, seq++, false);
        for (const ImapFolderRow& row : qAsConst(imapFolders))
            fine = fine && to.saveImapFolder(w, row);
        for (const MailLabel& label : labels) {
            const int id = to.insertLabel(w, label);
            fine = fine && id > 0;
            // Maps an old label id to the id in the drive's store.
            labelIds.insert(label.id, id);
        }
        return fine && to.commit(w);
    });
    const QHash<int, QVector<int>> labelRefs = from.loadLabelRefs();
    int inTransaction = 0;
    for (int i = 0; ok && i < mails.size(); ++i) {
        if (stopped() || (m_gone && m_gone())) {
            m_driveGone = m_driveGone || (m_gone && m_gone());
            ok = false;
            break;
        }
        const MailRecord r = core->mail(mails.at(i));
        // A mail whose folder was not copied, such as one in another account's folder, is passed
        // over.
        if (r.id < 0 || !folders.contains(r.folder))
            continue;
        const marrow::ReadResult<QByteArray> raw = readWhole(core->rawPath(r.id));
        if (!raw.whole) {
            // Counted and told at the end; the other mails are still read so that the log names every one.
            notWhole(QStringLiteral("the message file of mail %1").arg(r.id), raw.whyNot);
            advance(qint64(kStoreBytesPerMail));
            continue;
        }
        if (!write(MessageFiles::pathFor(mailRoot, r.id), raw.rows, error)) {
            ok = false;
            break;
        }
        const QList<AttachmentRecord> attachments = from.attachments(r.id);
        const ImapBinding binding = from.imapBinding(r.id);
        ok = onDriveWriter([&](const StoreWrite& w) {
            // A transaction is opened only when no batch is open; the row must keep its id so that
            // the message file's path matches it.
            bool fine = inTransaction > 0 || to.begin(w);
            fine = fine && to.insertMail(w, r) == r.id;
            fine = fine && to.replaceAttachments(w, r.id, attachments, true);
            for (int label : labelRefs.value(r.id))
                if (labelIds.contains(label))
                    fine = fine && to.attachLabel(w, labelIds.value(label), r.id);
            // A binding is copied only when it belongs to this mail and its state is 0.
            if (binding.mail == r.id && binding.state == 0)
                fine = fine && to.bindImap(w, binding);
            if (++inTransaction >= kMailsPerTransaction) {
                fine = fine && to.commit(w);
                inTransaction = 0;
            }
            return fine;
        });
        advance(qint64(kStoreBytesPerMail));
    }
    // The last batch, also when its last mails were passed over.
    if (ok && inTransaction > 0) {
        // Commits the last batch, also when the last mails of the list were passed over.
        ok = onDriveWriter([&](const StoreWrite& w) { return to.commit(w); });
        if (ok)
            inTransaction = 0;
    }
    if (!ok) {
        if (error && error->isEmpty())
            *error = to.lastError();
        // Only the open batch is rolled back; run's failure() then deletes the whole staging
        // folder anyway.
        if (inTransaction > 0)
            onDriveWriter([&](const StoreWrite& w) {
                to.rollback(w);
                return true;
            });
        if (UDiskDrives::freeBytesAt(m_plan.driveRoot) < kFullBelowBytes)
            m_diskFull = true;
    }
    // The writer is stopped before the store is released and closed, so no queued write touches a
    // closed store.
    writer.stop();
    to.releaseThisThread();
    to.close();
    return ok;
}

UDiskCopy::Outcome UDiskCopy::failure(QString* error)
{
    // Whatever was written goes; the drive keeps what it held before.
    if (QFileInfo::exists(m_staging) && !QDir(m_staging).removeRecursively())
        LOG_ERROR(1, "portable copy: the unfinished copy %s could not be removed", qPrintable(m_staging));
    // The first matching case decides, in this order: drive removed, cancelled, disk full, not
    // copied whole, then Failed. putInPlace calls this with nullptr just to delete the staging
    // folder.
    if (m_driveGone || (m_gone && m_gone()))
        return DriveRemoved;
    if (m_cancel)
        return Cancelled;
    if (m_diskFull) {
        if (error)
            *error = QStringLiteral("the drive is full");
        return DiskFull;
    }
    if (m_notWhole > 0) {
        if (error)
            *error = QStringLiteral("%1 file(s) not copied whole, the drive keeps what it held; the first: %2")
                         .arg(m_notWhole)
                         .arg(m_firstNotWhole);
        return Incomplete;
    }
    return Failed;
}

// Counts the message files in a copy that this computer lacks. A file's Message-ID is looked up
// among the ids of the common folder and of each account's node. Without a known id, a file still
// counts as here only when a mail with the same number holds the same bytes. Unreadable files
// count as missing, and so does every file when the engine is not running.
int UDiskCopy::mailsOnlyIn(const QString& copyFolder)
{
    const QString mails = QDir(copyFolder).filePath(QStringLiteral("marrow/mails"));
    if (!QFileInfo(mails).isDir())
        return 0;
    MarrowCore* core = MarrowCore::get();
    QSet<QString> here;
    if (core) {
        QVector<int> folders{core->commonFolder()};
        for (const MailAccount& account : core->accounts())
            folders.append(account.id);   // an account's node lists every mail of the account
        for (int folder : qAsConst(folders))
            core->forEachInView(folder, [&here](const MailRecord& r) {
                if (!r.messageId.trimmed().isEmpty())
                    here.insert(plainMessageId(r.messageId));
            });
    }
    int only = 0;
    QDirIterator it(mails, {QStringLiteral("*.eml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ++only;   // unread: taken as mail this computer lacks
            continue;
        }
        // Only the first 64 KiB are read, which is enough for the header in messageIdOf.
        const QString id = messageIdOf(f.read(64 * 1024));
        if (!id.isEmpty() && here.contains(id))
            continue;
        // Without a Message-ID known here: the same bytes under the same id (the copy keeps the ids).
        bool isNumber = false;
        // For example, "123.eml" gives 123.
        const int mailId = QFileInfo(path).completeBaseName().toInt(&isNumber);
        if (core && isNumber && core->hasMail(mailId)) {
            QFile mine(core->rawPath(mailId));
            f.seek(0);
            // Sizes are compared first, so whole files are read only when their lengths match.
            if (mine.open(QIODevice::ReadOnly) && mine.size() == f.size() && mine.readAll() == f.readAll())
                continue;
        }
        ++only;
    }
    return only;
}

// Returns false only when the copy holds such mail and cannot be renamed. A missing path, a copy
// holding nothing extra, or a successful rename gives true, and a rename is recorded in m_kept.
bool UDiskCopy::keepWhenItHoldsMail(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    const int only = mailsOnlyIn(path);
    if (only == 0)
        return true;
    QDir root(m_plan.driveRoot);
    const QString name = keptName(root);
    if (!root.rename(QFileInfo(path).fileName(), name)) {
        LOG_ERROR(1, "portable copy: %s holds %d mail(s) this computer lacks and cannot be renamed; it stays",
                  qPrintable(path), only);
        return false;
    }
    LOG_INFO(1, "portable copy: %s held %d mail(s) this computer lacks: kept as %s", qPrintable(path), only,
             qPrintable(name));
    m_kept.append({root.filePath(name), only});
    return true;
}

UDiskCopy::Outcome UDiskCopy::putInPlace(const marrow::WholeRead& proof, QString* error)
{
    QDir root(m_plan.driveRoot);
    const QString target = targetPath();
    const QString backup = root.filePath(backupName());
    const QString retiring = root.filePath(retiringName());
    // An older copy that goes may be the only home of mail received on the road: such a copy stays under
    // a name of its own, told, and what follows finds no backup to retire.
    if (QFileInfo::exists(target) && (!keepWhenItHoldsMail(retiring) || !keepWhenItHoldsMail(backup))) {
        // The retiring leftover and the backup are both checked before either can be deleted
        // below, and only when a copy is already in place.
        if (error)
            *error = QStringLiteral("an older copy on the drive holds mail this computer lacks and cannot be kept aside");
        failure(nullptr);
        return BackupFailed;
    }
    // The copy already there may hold mail received on the road: it is kept beside the new one. The
    // backup before it steps aside until the new copy is in place.
    bool retired = false;
    bool movedAside = false;
    if (QFileInfo::exists(target)) {
        if (QFileInfo::exists(backup)) {
            // A name left by a run cut off after the older backup stepped aside: that one had to go too.
            retired = removeRetired(proof, retiring) && root.rename(backupName(), retiringName());
            // The older backup is moved aside, after any leftover retiring folder is removed, so
            // that ".bak" is free for the current copy.
            if (!retired) {
                if (error)
                    *error = QStringLiteral("the older backup %1 cannot be moved aside").arg(backup);
                failure(nullptr);
                return BackupFailed;
            }
        }
        movedAside = root.rename(folderName(), backupName());
        if (!movedAside) {
            // Puts the older backup back, so the drive is as it was before.
            if (retired)
                root.rename(retiringName(), backupName());
            if (error)
                *error = QStringLiteral("the copy already on the drive cannot be moved aside");
            failure(nullptr);
            return BackupFailed;
        }
    }
    // On failure, the renames are undone in reverse order before the staging folder is deleted.
    if (!root.rename(stagingName(), folderName())) {
        if (movedAside)
            root.rename(backupName(), folderName());
        if (retired)
            root.rename(retiringName(), backupName());
        if (error)
            *error = QStringLiteral("the new copy cannot be put in place");
        return failure(nullptr) == DriveRemoved ? DriveRemoved : BackupFailed;
    }
    // Without a sync, the new copy may not be on the drive yet, so the older backup is kept as a
    // fallback, while the outcome is still Finished.
    if (!syncFolderVolume(target)) {
        if (m_gone && m_gone())
            return DriveRemoved;
        LOG_ERROR(1, "portable copy: the drive was not synced after the copy was put in place; the older backup stays");
        return Finished;
    }
    if (!removeRetired(proof, retiring))
        LOG_ERROR(1, "portable copy: the older backup %s could not be removed", qPrintable(retiring));
    return Finished;
}

// Resets the list of written files, the not-whole count and the kept list; then it checks the
// drive, clears a cut-off staging folder and checks the space before writing anything.
UDiskCopy::Outcome UDiskCopy::run(const Progress& progress, const DriveGone& gone, QString* error)
{
    m_progress = progress;
    m_gone = gone;
    m_written.clear();
    m_notWhole = 0;
    m_firstNotWhole.clear();
    m_kept.clear();
    if (m_gone && m_gone())
        return DriveRemoved;
    // Left over from a copy that a crash or an unplugged drive cut off.
    if (QFileInfo::exists(m_staging) && !QDir(m_staging).removeRecursively()) {
        if (error)
            *error = QStringLiteral("an unfinished copy on the drive cannot be removed");
        return Failed;
    }
    // Computed before the staging folder exists, so a drive that is too small is left untouched.
    m_total = plannedBytes(m_plan);
    const quint64 free = UDiskDrives::freeBytesAt(m_plan.driveRoot);
    if (!enoughSpace(free, m_total)) {
        if (error)
            *error = QStringLiteral("the copy needs %1 bytes, the drive has %2 free").arg(m_total).arg(free);
        return NotEnoughSpace;
    }
    if (!QDir().mkpath(m_staging)) {
        if (error)
            *error = QStringLiteral("the drive cannot be written");
        return failure(error);
    }
    // Reports 0% at the start.
    advance(0);
    if (!copyProgram(error))
        return failure(error);
    std::optional<marrow::WholeRead> foldersRead;
    // foldersRead is filled only when the store is copied.
    if (!m_plan.copyOnly && !copyStore(error, &foldersRead))
        return failure(error);
    if (stopped() || (m_gone && m_gone()))
        return failure(error);
    if (!syncFolderVolume(m_staging)) {
        if (m_gone && m_gone())
            m_driveGone = true;
        else if (error)
            *error = QStringLiteral("the copy could not be synced to the drive");
        return failure(error);
    }
    // Whole only when every file was read whole here and the drive gives back what was written.
    const marrow::ReadResult<int> written = verifyWritten();
    // The copy counts as whole when every written file compared equal and, unless copyOnly, the
    // folder read was whole too; a missing folder proof means no proof.
    std::optional<marrow::WholeRead> proof = written.proof();
    if (proof && !m_plan.copyOnly)
        proof = foldersRead ? std::optional<marrow::WholeRead>(marrow::wholeReadOfBoth(*proof, *foldersRead))
                            : std::nullopt;
    if (!proof) {
        // Counted here so that failure() reports Incomplete with a reason, not a bare Failed.
        if (m_notWhole == 0)
            notWhole(m_staging, written.whyNot);
        return failure(error);
    }
    return putInPlace(*proof, error);
}
