// Messages on their way into the store: parsed and made ready off the writer (on all cores), their files
// written and synced before the rows that name them, the rows inserted in short slices of the writer, and
// the text handed to the word index.
#include "MarrowCore.h"

#include "EngineEvents.h"
#include "EngineLocks.h"
#include "ImapSync.h"
#include "MailParsing.h"
#include "MessageFiles.h"
#include "ParallelFor.h"
#include "SearchText.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <limits>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
// Threads that write (and sync) an import batch's message files.
constexpr int kFileWriters = 4;

// Tests stop a store of one mail at a point to prove what a crash there leaves: "before-row" (its file
// written, its row not committed) or "after-row" (its row committed, its record not removed yet).
void pauseForTest(const char* point)
{
    const char* at = std::getenv("ZEDO_TEST_PAUSE_STORE");
    if (!at || std::strcmp(at, point) != 0)
        return;
    std::fprintf(stdout, "paused-%s\n", point);
    std::fflush(stdout);
    ::sleep(60);
}
}

MailRecord MarrowCore::recordFromParse(const MailParsing::Parsed& p, qint64 rawSize) const
{
    MailRecord r;
    r.subject = p.subject;
    r.from = p.from;
    r.to = p.to;
    r.cc = p.cc;
    r.bcc = p.bcc;
    r.messageId = p.messageId;
    r.time = p.date.isValid() ? p.date.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    r.size = rawSize;
    for (const AttachmentRecord& a : p.attachments)
        if (!a.isInline)
            ++r.attachments;
    if (p.readReceiptRequested)
        r.flags |= MAIL_RECEIPT_REQUESTED;
    if (!p.error.isEmpty() && r.subject.isEmpty() && r.from.isEmpty())
        r.flags |= MAIL_PARSE_FAILED;
    return r;
}

namespace {
// What the text index holds of a mail: the body as far as a search needs it, the attachments' names.
struct IndexedText {
    QString recipients;
    QString body;
    QString attachmentNames;
};

IndexedText indexedText(const MailRecord& r, const MailParsing::Parsed& p)
{
    IndexedText t;
    QStringList names;
    for (const AttachmentRecord& a : p.attachments)
        names << a.name;
    t.recipients = (r.to + r.cc + r.bcc).join(QLatin1Char(' '));
    t.body = p.text;
    if (t.body.size() > 256 * 1024)
        t.body.truncate(256 * 1024);
    t.attachmentNames = names.join(QLatin1Char(' '));
    return t;
}
}

bool MarrowCore::indexParsed(const StoreWrite& w, int id, const MailRecord& r, const MailParsing::Parsed& p, bool fresh)
{
    const IndexedText t = indexedText(r, p);
    return m_store.replaceAttachments(w, id, p.attachments, fresh)
        && m_store.indexText(w, id, r.subject, r.from, t.recipients, t.body, t.attachmentNames, fresh);
}

QVector<WordIndex::Doc> MarrowCore::wordsOf(const QVector<int>& ids)
{
    // A shard's rebuild in the background: two threads read and parse, the others stay for the window and
    // the imports.
    QVector<WordIndex::Doc> docs(ids.size());
    QVector<bool> found(ids.size(), false);
    auto one = [&](int i) {
        MailRecord r = mail(ids[i]);
        // A mail whose row committed a moment ago may not be in memory yet: its file tells the same.
        const QString path = r.id < 0 ? MessageFiles::pathFor(m_mailRoot, ids[i]) : rawPath(ids[i]);
        const QByteArray raw = QFileInfo::exists(path) ? MessageFiles::read(path) : QByteArray();
        if (raw.trimmed().isEmpty())
            return;
        const MailParsing::Parsed p = MailParsing::parse(raw);
        if (!p.ok)
            return;
        if (r.id < 0)
            r = recordFromParse(p, raw.size());
        const IndexedText t = indexedText(r, p);
        docs[i] = MailStore::wordDoc(ids[i], r.subject, r.from, t.recipients, t.body, t.attachmentNames);
        found[i] = true;
    };
    // The first parse runs alone so that the MIME library's one-time set-up never races.
    if (!ids.isEmpty())
        one(0);
    if (ids.size() > 1)
        parallelFor(ids.size() - 1, std::min(2, computeThreads()), [&](int i) { one(i + 1); });
    QVector<WordIndex::Doc> out;
    out.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        if (found[i])
            out.append(std::move(docs[i]));
    return out;
}

int MarrowCore::indexWords(const QVector<int>& ids)
{
    // Reading and parsing happen on the calling thread (and its helpers); the writer only inserts.
    QList<QByteArray> raws;
    QVector<int> kept;
    for (int id : ids) {
        QByteArray raw = rawMessage(id);
        if (raw.isEmpty()) {
            LOG_ERROR(1, "word index: the message file of mail %d is missing", id);
            continue;
        }
        raws << raw;
        kept << id;
    }
    const QVector<MailParsing::Parsed> parsed = parseMany(raws);
    raws.clear();
    int done = 0;
    int pos = 0;
    while (pos < kept.size()) {
        const bool ran = runOnWriter([&](const StoreWrite& w) {
            QElapsedTimer timer;
            timer.start();
            if (!m_store.begin(w)) {
                pos = kept.size();
                return;
            }
            int added = 0;
            for (; pos < kept.size() && (added == 0 || timer.elapsed() < kWriterSliceMs); ++pos) {
                const int id = kept[pos];
                const MailRecord r = mail(id);
                if (r.id < 0 || !parsed[pos].ok)
                    continue;   // removed meanwhile, or no longer readable as mail
                const IndexedText t = indexedText(r, parsed[pos]);
                if (m_store.indexWords(w, id, r.subject, r.from, t.recipients, t.body, t.attachmentNames))
                    ++added;
            }
            if (m_store.commit(w))
                done += added;
        });
        if (!ran)
            break;
    }
    return done;
}

int MarrowCore::storeMessage(int folderId, const QByteArray& raw, quint32 flags, QString* error, bool notify,
                             int replaceId, bool keepUnreadable, const SameCommit& sameCommit)
{
    if (raw.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("The message is empty.");
        return -1;
    }
    int account = -1;
    {
        EngineReadLocker lock(&m_lock);
        const FolderNode* it = m_index.folder(folderId);
        if (!it || MailIndex::isView(it->row.type)) {
            if (error)
                *error = QStringLiteral("Mail cannot be stored in folder %1.").arg(folderId);
            return -1;
        }
        account = it->row.account;
    }
    // Parsing and the file happen on the caller's thread, outside the writer's transaction: the row that
    // names the file is written only once the file is complete.
    MailParsing::Parsed p = MailParsing::parse(raw);
    if (!p.ok && keepUnreadable) {
        LOG_ERROR(1, "store: message kept as source only: %s", qPrintable(p.error));
        p = MailParsing::unreadable(p.error);
    }
    if (!p.ok) {
        if (error)
            *error = QStringLiteral("Not a mail message: %1").arg(p.error);
        LOG_ERROR(1, "store: message refused: %s", qPrintable(p.error));
        return -1;
    }
    MailRecord r = recordFromParse(p, raw.size());
    r.folder = folderId;
    r.account = account;
    r.flags |= flags;
    const int id =
        replaceId > 0 ? replaceId : written([this](const StoreWrite& w) { return reserveMailIds(w, 1); }, -1);
    if (id < 0) {
        if (error)
            *error = id == kNoMailIdLeft ? QStringLiteral("No mail id is left in this store: it holds the largest one.")
                                         : QStringLiteral("The mail engine has stopped.");
        return -1;
    }
    const QString path = MessageFiles::pathFor(m_mailRoot, id);
    // A new mail's record goes before its file, not synced: a crash before its row leaves a file the next
    // start knows as cut off. Lost (with the power), the file is only kept and told; left while the row
    // was committed, the row keeps the file. A draft saved again keeps its row: no record.
    int record = -1;
    if (replaceId <= 0) {
        QString why;
        record = MessageFiles::recordSingle(m_batchRoot, id, &why);
        if (record < 0)
            LOG_ERROR(1, "store: no record of message file %d (a crash before its row keeps it): %s", id,
                      qPrintable(why));
    }
    // The window does not wait for the disk (a draft saved while typing): its file is synced right after,
    // on the worker. Everyone else syncs before the row is written.
    QCoreApplication* app = QCoreApplication::instance();
    const bool windowThread = app && QThread::currentThread() == app->thread();
    QString why;
    if (!MessageFiles::writeAtomically(path, raw, !windowThread, &why)) {
        if (error)
            *error = QStringLiteral("The message could not be stored: %1").arg(why);
        LOG_ERROR(1, "store: storing a message failed: %s", qPrintable(why));
        MessageFiles::releaseSingle(record);
        return -1;
    }
    {
        QMutexLocker lock(&m_unsyncedLock);
        m_unsyncedFolders.insert(QFileInfo(path).absolutePath());
        if (windowThread)
            m_unsyncedFiles.append(path);
    }
    if (windowThread)
        post([path]() { MessageFiles::sync(path); });
    pauseForTest("before-row");
    const bool stored = written([&](const StoreWrite& w) {
        const MailRecord old = replaceId > 0 ? mail(replaceId) : MailRecord();
        if (replaceId > 0 && old.id < 0)
            return false;
        fillSortKeys(r);
        r.id = id;
        if (replaceId > 0) {
            r.labels = old.labels;
            r.groupSent = old.groupSent;
            r.sendError = old.sendError;        // its outbox row stays (a send clears it in sameCommit)
            r.flags |= old.flags & MAIL_STAR;   // a draft saved again stays starred
        }
        const bool committed = commitMail(w, r, [&]() {
            return (replaceId > 0 ? m_store.updateMail(w, r) : m_store.insertMail(w, r) == id)
                   && indexParsed(w, id, r, p) && (!sameCommit || sameCommit(w, id, r));
        });
        // The row names the file once the outermost transaction committed (a caller's own may still take
        // it back): then the record has done its work.
        if (committed && record >= 0)
            m_store.afterCommit(w, [record]() {
                pauseForTest("after-row");
                MessageFiles::releaseSingle(record);
            });
        return committed;
    });
    if (!stored) {
        if (error)
            *error = QStringLiteral("The message could not be stored: %1").arg(m_store.lastError());
        LOG_ERROR(1, "store: storing a message failed: %s", qPrintable(m_store.lastError()));
        // A file that would not go stays named by its record: the next start removes it.
        if (replaceId <= 0 && MessageFiles::remove(path))
            MessageFiles::releaseSingle(record);
        return -1;
    }
    if (notify)
        mailsChanged(replaceId > 0 ? ListMailsChanged : ListMailsAdded, {id}, !r.has(MAIL_READ), true);
    return id;
}

bool MarrowCore::syncCommitted(QString* why)
{
    QSet<QString> folders;
    QStringList files;
    {
        QMutexLocker lock(&m_unsyncedLock);
        folders.swap(m_unsyncedFolders);
        files.swap(m_unsyncedFiles);
    }
    QString reason;
    // A file removed since (a draft saved again) needs no sync.
    for (const QString& f : qAsConst(files))
        if (reason.isEmpty() && QFileInfo::exists(f) && !MessageFiles::sync(f))
            reason = QStringLiteral("cannot sync %1").arg(f);
    // The mail root names the folders, which may be new.
    if (!folders.isEmpty())
        folders.insert(m_mailRoot);
    for (const QString& f : qAsConst(folders))
        if (reason.isEmpty() && !MessageFiles::syncFolder(f))
            reason = QStringLiteral("cannot sync the folder %1").arg(f);
    if (!reason.isEmpty()) {
        QMutexLocker lock(&m_unsyncedLock);
        folders.remove(m_mailRoot);
        m_unsyncedFolders += folders;
        m_unsyncedFiles += files;
        LOG_ERROR(1, "store: what was stored is not on the disk for sure: %s", qPrintable(reason));
    } else {
        m_store.syncCommitted(&reason);   // the rows that name the files
    }
    if (!reason.isEmpty() && why)
        *why = reason;
    return reason.isEmpty();
}

int MarrowCore::reserveMailIds(const StoreWrite&, int count)
{
    count = std::max(count, 0);
    // An id is an int everywhere (rows, files, the views): past the largest one no mail is taken.
    if (m_nextMailId + count - 1 > std::numeric_limits<int>::max() || m_nextMailId > std::numeric_limits<int>::max()) {
        LOG_ERROR(1, "store: no mail id is left for %d mail(s): the next would be %lld", count,
                  static_cast<long long>(m_nextMailId));
        return kNoMailIdLeft;
    }
    const int first = int(m_nextMailId);
    m_nextMailId += count;
    return first;
}

QVector<MailParsing::Parsed> MarrowCore::parseMany(const QList<QByteArray>& raws)
{
    // Parsing is the costly part: spread it over the cores.
    const int n = raws.size();
    QVector<MailParsing::Parsed> parsed(n);
    auto parseOne = [&](int i) {
        parsed[i] = raws[i].trimmed().isEmpty() ? MailParsing::Parsed() : MailParsing::parse(raws[i]);
    };
    // The first parse runs alone so that the MIME library's one-time set-up never races.
    if (n > 0)
        parseOne(0);
    if (n > 1)
        parallelFor(n - 1, n > 16 ? computeThreads() : 1, [&](int i) { parseOne(i + 1); });
    return parsed;
}

MarrowCore::PreparedMail MarrowCore::prepare(const QByteArray& raw, const MailParsing::Parsed* parsed)
{
    PreparedMail m;
    MailParsing::Parsed own;
    if (!parsed) {
        if (!raw.trimmed().isEmpty())
            own = MailParsing::parse(raw);
        parsed = &own;
    }
    const MailParsing::Parsed& p = *parsed;
    if (!p.ok) {
        m.why = QStringLiteral("not a mail message (%1)").arg(p.error.isEmpty() ? QStringLiteral("empty") : p.error);
        return m;
    }
    m.ok = true;
    ReadyRows& rows = m.rows;
    rows.record = recordFromParse(p, raw.size());
    fillSortKeys(rows.record);
    rows.attachments = p.attachments;
    const IndexedText t = indexedText(rows.record, p);
    rows.subject = SearchText::indexForm(rows.record.subject).toUtf8();
    rows.sender = SearchText::indexForm(rows.record.from).toUtf8();
    rows.recipients = SearchText::indexForm(t.recipients).toUtf8();
    rows.body = SearchText::indexForm(t.body).toUtf8();
    rows.attachmentNames = SearchText::indexForm(t.attachmentNames).toUtf8();
    if (!m_store.wordIndexReady()) {
        rows.plainSubject = rows.record.subject.toUtf8();
        rows.plainSender = rows.record.from.toUtf8();
        rows.plainRecipients = t.recipients.toUtf8();
        rows.plainBody = t.body.toUtf8();
        rows.plainAttachmentNames = t.attachmentNames.toUtf8();
    }
    return m;
}

QVector<MarrowCore::PreparedMail> MarrowCore::prepareMany(const QList<QByteArray>& raws,
                                                          const QVector<MailParsing::Parsed>* parsed)
{
    // Parsing and text extraction are the costly part: spread them over the cores.
    const int n = raws.size();
    if (parsed && parsed->size() != n)
        parsed = nullptr;
    QVector<PreparedMail> out(n);
    auto one = [&](int i) { out[i] = prepare(raws[i], parsed ? &parsed->at(i) : nullptr); };
    // The first parse runs alone so that the MIME library's one-time set-up never races.
    if (n > 0)
        one(0);
    if (n > 1)
        parallelFor(n - 1, n > 16 ? computeThreads() : 1, [&](int i) { one(i + 1); });
    return out;
}

QVector<int> MarrowCore::storeMessages(int folderId, const QList<QByteArray>& raws, quint32 flags, QStringList* errors,
                                       const QVector<MailParsing::Parsed>* preParsed)
{
    StagedBatch batch = stageFiles(folderId, raws, prepareMany(raws, preParsed), flags);
    return insertStaged(batch, errors);
}

MarrowCore::StagedBatch MarrowCore::stageFiles(int folderId, const QList<QByteArray>& raws,
                                               QVector<PreparedMail> prepared, quint32 flags)
{
    const int n = raws.size();
    StagedBatch b;
    b.folder = folderId;
    b.raws = raws;
    b.why = std::vector<QString>(static_cast<size_t>(n));
    b.dropped = std::vector<char>(static_cast<size_t>(n), 0);
    b.fileWritten = std::vector<char>(static_cast<size_t>(n), 0);
    int account = -1;
    {
        EngineReadLocker lock(&m_lock);
        const FolderNode* it = m_index.folder(folderId);
        if (!it || MailIndex::isView(it->row.type)) {
            for (QString& why : b.why)
                why = QStringLiteral("Mail cannot be stored in folder %1.").arg(folderId);
            return b;
        }
        account = it->row.account;
    }
    b.prepared = prepared.size() == n ? std::move(prepared) : prepareMany(raws);
    QVector<int> usable;
    usable.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (!b.prepared[i].ok) {
            b.why[i] = b.prepared[i].why;
            continue;
        }
        MailRecord& r = b.prepared[i].rows.record;
        r.folder = folderId;
        r.account = account;
        r.flags |= flags;
        usable.append(i);
    }
    // Ids first: they name the files, and the files are on disk, synced, before a row names them. None of
    // this holds the writer: only the rows are its work.
    const int first = usable.isEmpty()
        ? 0
        : written([&](const StoreWrite& w) { return reserveMailIds(w, usable.size()); }, -1);
    if (first < 0) {
        for (int i : qAsConst(usable))
            b.why[i] = first == kNoMailIdLeft ? QStringLiteral("no mail id is left in this store")
                                              : QStringLiteral("the mail engine has stopped");
        usable.clear();
    }
    for (int k = 0; k < usable.size(); ++k)
        b.prepared[usable[k]].rows.record.id = first + k;
    // The ids are fresh: each file is written under its own name and synced; then the folders that name
    // them are synced once each. When the system refuses either, no row of the batch names a file that may
    // not survive a crash.
    // The batch's record is on disk before its first file: a crash before the rows leaves files that the
    // next start knows as this batch's. Without it, no file is written.
    if (!usable.isEmpty()) {
        std::vector<int> ids(static_cast<size_t>(usable.size()));
        for (int k = 0; k < usable.size(); ++k)
            ids[size_t(k)] = b.prepared[usable[k]].rows.record.id;
        QString why;
        b.record = MessageFiles::recordBatch(m_batchRoot, ids, true, &why);
        if (b.record.isEmpty()) {
            LOG_ERROR(1, "store: a batch of %d message(s) not written: %s", usable.size(), qPrintable(why));
            for (int i : qAsConst(usable))
                b.why[i] = why;
            usable.clear();
        }
    }
    std::vector<MessageFiles::FreshFile> files(static_cast<size_t>(usable.size()));
    for (int k = 0; k < usable.size(); ++k) {
        files[size_t(k)].path = MessageFiles::pathFor(m_mailRoot, b.prepared[usable[k]].rows.record.id);
        files[size_t(k)].data = raws[usable[k]];
    }
    MessageFiles::writeFresh(files, kFileWriters);
    QSet<QString> folders;
    for (int k = 0; k < usable.size(); ++k) {
        const int i = usable.at(k);
        b.fileWritten[i] = files[size_t(k)].ok;
        if (b.fileWritten[i])
            folders.insert(QFileInfo(files[size_t(k)].path).path());
        else
            b.why[i] = files[size_t(k)].error;
    }
    files.clear();
    bool synced = true;
    if (!folders.isEmpty()) {
        // The mail root too: a folder made for this batch is named there.
        folders.insert(m_mailRoot);
        for (const QString& f : qAsConst(folders))
            synced = MessageFiles::syncFolder(f) && synced;
    }
    // Tests stop here to prove that a crash between a batch's files and its rows leaves no file behind.
    if (const char* pause = std::getenv("ZEDO_TEST_PAUSE_BEFORE_ROWS")) {
        if (*pause && !usable.isEmpty()) {
            std::fprintf(stdout, "paused-before-rows\n");
            std::fflush(stdout);
            ::sleep(60);
        }
    }
    b.ready.reserve(usable.size());
    for (int i : qAsConst(usable)) {
        if (!b.fileWritten[i])
            continue;
        if (!synced) {
            b.why[i] = QStringLiteral("its message file could not be synced");
            continue;   // the file is removed with the other rows that did not go in
        }
        b.ready.append(i);
    }
    return b;
}

void MarrowCore::dropStaged(StagedBatch& batch, int i)
{
    if (i < 0 || i >= batch.raws.size() || batch.dropped[size_t(i)])
        return;
    batch.dropped[size_t(i)] = 1;
    batch.ready.removeOne(i);
    if (batch.fileWritten[size_t(i)]) {
        MessageFiles::remove(MessageFiles::pathFor(m_mailRoot, batch.prepared[i].rows.record.id));
        batch.fileWritten[size_t(i)] = 0;
    }
}

QVector<int> MarrowCore::insertStaged(StagedBatch& staged, QStringList* errors)
{
    const int n = staged.raws.size();
    QVector<int> out(n, -1);
    SliceBatch b{staged.prepared, std::move(staged.why), out, {}};
    // Only an IMAP account's folders can mirror a server folder (the writer looks which one it is).
    if (staged.mirrorToServer && account(accountOfFolder(staged.folder)).IsImap())
        b.serverFolder = staged.folder;
    // The rows go in short slices, each its own command of the writer: what the window asks for runs
    // between two slices.
    // The word index takes their text after each commit; the caller waits, not the writer, while it has
    // more than it can take.
    int pos = 0;
    while (pos < staged.ready.size()) {
        if (!onWriter())
            m_store.words().waitForRoom();
        pos = written([&](const StoreWrite& w) { return insertSlice(w, b, staged.ready, pos); },
                      int(staged.ready.size()));
    }
    for (int i = 0; i < n; ++i) {
        if (out[i] >= 0)
            continue;
        if (staged.fileWritten[size_t(i)])
            MessageFiles::remove(MessageFiles::pathFor(m_mailRoot, staged.prepared[i].rows.record.id));
        if (b.why[size_t(i)].isEmpty())
            b.why[size_t(i)] = QStringLiteral("the mail engine has stopped");   // the writer refused its slice
    }
    // Every file of the batch is named by a committed row or removed: its record has done its work.
    MessageFiles::dropBatchRecord(staged.record);
    staged.record.clear();
    if (errors)
        for (int i = 0; i < n; ++i)
            if (out[i] < 0 && !staged.dropped[size_t(i)])
                errors->append(QStringLiteral("message %1: %2").arg(i + 1).arg(b.why[size_t(i)]));
    if (!b.added.isEmpty())
        mailsChanged(ListMailsAdded, b.added, true, true);
    staged.ready.clear();
    return out;
}

int MarrowCore::insertSlice(const StoreWrite& w, SliceBatch& b, const QVector<int>& ready, int pos)
{
    QElapsedTimer timer;
    timer.start();
    if (!m_store.begin(w)) {
        for (int k = pos; k < ready.size(); ++k)
            b.why[ready[k]] = m_store.lastError();
        return ready.size();
    }
    QVector<int> done;
    int k = pos;
    for (; k < ready.size() && (k == pos || timer.elapsed() < kWriterSliceMs); ++k) {
        const int i = ready[k];
        // One bad message must not cost the slice: it leaves nothing behind and the others go on.
        if (!m_store.insertReady(w, b.prepared[i].rows)) {
            b.why[i] = m_store.lastError();
            continue;
        }
        done.append(i);
    }
    if (b.serverFolder >= 0 && !done.isEmpty()) {
        QVector<int> ids;
        ids.reserve(done.size());
        for (int i : qAsConst(done))
            ids.append(b.prepared[i].rows.record.id);
        // Their server copies are queued in the same commit: when that fails, the commit below does too.
        ImapSync::localImported(w, ids, b.serverFolder);
    }
    if (!m_store.commit(w)) {
        for (int i : qAsConst(done))
            b.why[i] = m_store.lastError();
        return k;
    }
    EngineWriteLocker lock(&m_lock);
    for (int i : qAsConst(done)) {
        ReadyRows& rows = b.prepared[i].rows;
        m_index.putMail(rows.record);
        b.out[i] = rows.record.id;
        b.added.append(rows.record.id);
        // The text went to the word index: what is left of it goes at once, not with the whole batch.
        rows.plainBody = QByteArray();
        rows.attachments.clear();
    }
    return k;
}

int MarrowCore::addTempMail(const QString& path, const QByteArray& raw)
{
    const MailParsing::Parsed p = MailParsing::parse(raw);
    if (!p.ok)
        return -1;
    MailRecord r = recordFromParse(p, raw.size());
    r.flags |= MAIL_TEMP | MAIL_READ;
    r.sourcePath = path;
    fillSortKeys(r);
    EngineWriteLocker lock(&m_lock);
    return m_index.addTemporary(r);
}

int MarrowCore::addBlankRecord(int accountId)
{
    MailRecord r;
    r.flags = MAIL_TEMP | MAIL_UNSAVED | MAIL_READ;
    r.account = accountId;
    r.time = QDateTime::currentMSecsSinceEpoch();
    EngineWriteLocker lock(&m_lock);
    return m_index.addTemporary(r);
}

QString MarrowCore::rawPath(int id) const
{
    EngineReadLocker lock(&m_lock);
    const MailRecord* it = m_index.mail(id);
    if (!it)
        return QString();
    if (it->has(MAIL_TEMP))
        return it->sourcePath;
    return MessageFiles::pathFor(m_mailRoot, id);
}

QByteArray MarrowCore::rawMessage(int id) const
{
    const QString p = rawPath(id);
    return p.isEmpty() ? QByteArray() : MessageFiles::read(p);
}

bool MarrowCore::reparse(int id)
{
    return written([&](const StoreWrite& w) { return reparse(w, id); });
}

bool MarrowCore::reparse(const StoreWrite& w, int id)
{
    const MailRecord old = mail(id);
    if (old.id < 0)
        return false;
    const QByteArray raw = rawMessage(id);
    if (raw.isEmpty())
        return false;
    const MailParsing::Parsed p = MailParsing::parse(raw);
    if (!p.ok)
        return false;
    MailRecord r = recordFromParse(p, raw.size());
    r.id = id;
    r.folder = old.folder;
    r.account = old.account;
    r.flags = (old.flags & ~(MAIL_PARSE_FAILED | MAIL_RECEIPT_REQUESTED)) | (r.flags & (MAIL_PARSE_FAILED | MAIL_RECEIPT_REQUESTED));
    r.labels = old.labels;
    r.groupSent = old.groupSent;
    r.sendError = old.sendError;
    r.sourcePath = old.sourcePath;
    if (r.bcc.isEmpty())
        r.bcc = old.bcc;   // a draft's Bcc lives in its record only
    fillSortKeys(r);
    if (old.has(MAIL_TEMP)) {
        EngineWriteLocker lock(&m_lock);
        m_index.putMail(r);
    } else if (!commitMail(w, r, [&]() { return m_store.updateMail(w, r) && indexParsed(w, id, r, p); })) {
        return false;
    }
    int mid = id;
    toOwnerThread([mid]() {
        int v = mid;
        ExecNotify(NOTIFY_MAIL, EV_MAIL_CHANGED, &v);
    });
    mailsChanged(ListMailsChanged, {id}, false, false);
    return true;
}
