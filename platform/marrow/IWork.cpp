#include "IWork.h"
#include "EngineTexts.h"
#include "WorkEvents.h"

#include "EngineEvents.h"
#include "MailParsing.h"
#include "MarrowCore.h"
#include "ParallelFor.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/WorkInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMultiHash>
#include <QThread>

#include <deque>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>

namespace {
constexpr qint64 kMaxMessageBytes = 200ll * 1024 * 1024;

// One batch of an import, read and parsed on several threads, its message files written.
struct LoadedBatch {
    QStringList names;            // the paths of the readable files, in the order given
    QStringList unreadable;       // paths that are no readable mail file
    MarrowCore::StagedBatch staged;
};

// An import's batches were parsed on many threads, each with a heap of its own that keeps what it freed.
// Handing that back costs a system call per free run of pages that stops every core of the process for a
// moment: after every batch it took a third of an import's time, so it is done once, at the end.
void releaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

LoadedBatch loadBatch(const QStringList& paths, int folder)
{
    const int n = paths.size();
    std::vector<QByteArray> data(static_cast<size_t>(n));
    std::vector<char> ok(static_cast<size_t>(n), 0);
    parallelFor(n, computeThreads(), [&](int i) {
        const QString& path = paths.at(i);
        const QFileInfo info(path);
        QFile f(path);
        if (!info.isFile() || info.size() == 0 || info.size() > kMaxMessageBytes || !f.open(QIODevice::ReadOnly))
            return;
        data[size_t(i)] = f.readAll();
        ok[size_t(i)] = 1;
    });
    LoadedBatch b;
    QList<QByteArray> raws;
    for (int i = 0; i < n; ++i) {
        if (ok[size_t(i)]) {
            raws.append(data[size_t(i)]);
            b.names.append(paths.at(i));
        } else {
            b.unreadable.append(paths.at(i));
        }
    }
    data.clear();
    MarrowCore* core = MarrowCore::get();
    b.staged = core->stageFiles(folder, raws, core->prepareMany(raws), MAIL_READ);
    b.staged.mirrorToServer = true;
    return b;
}

// The mails already in the folders an import writes to, so that an import run again after a crash cut it
// off stores nothing twice: a mail counts as there when one of the folder has its Message-ID (or, without
// one, its size and subject) and the very same bytes.
class StoredMails {
public:
    explicit StoredMails(MarrowCore* core) : m_core(core) {}

    bool contains(int folder, const QByteArray& raw, const MailRecord& r)
    {
        const Index& index = folderIndex(folder);
        const quint64 key = keyOf(r.messageId, raw.size(), r.subject);
        for (auto it = index.constFind(key); it != index.cend() && it.key() == key; ++it)
            if (m_core->mail(it.value()).size == raw.size() && m_core->rawMessage(it.value()) == raw)
                return true;
        return false;
    }
    void add(int folder, int id, const QByteArray& raw, const MailRecord& r)
    {
        folderIndex(folder).insert(keyOf(r.messageId, raw.size(), r.subject), id);
    }

private:
    // A fingerprint of the key, not its text: the index holds every mail of a folder, and a match is
    // confirmed on the bytes anyway.
    using Index = QMultiHash<quint64, int>;
    MarrowCore* m_core;
    QHash<int, Index> m_folders;

    static quint64 keyOf(const QString& messageId, qint64 size, const QString& subject)
    {
        const QString text = messageId.isEmpty() ? QStringLiteral("%1\n%2").arg(size).arg(subject)
                                                 : QStringLiteral("id\n") + messageId;
        return (quint64(qHash(text, 0x9e3779b9u)) << 32) | quint64(qHash(text, 0x85ebca6bu));
    }
    Index& folderIndex(int folder)
    {
        auto it = m_folders.find(folder);
        if (it != m_folders.end())
            return *it;
        Index& index = m_folders[folder];
        for (int id : m_core->viewIds(folder)) {
            const MailRecord r = m_core->mail(id);
            if (r.folder == folder)
                index.insert(keyOf(r.messageId, r.size, r.subject), id);
        }
        return index;
    }
};

void raiseText(int event, const QString& text)
{
    QString t = text;
    ExecNotify(NOTIFY_MAIL, event, &t);
}
}

int IWork::at(int row) const
{
    const auto w = WorkInfoAt(row);
    return w ? w->id : -1;
}

int IWork::totalNumber() const
{
    return WorkInfoCount();
}

int IWork::account(int id) const
{
    const auto w = WorkInfoById(id);
    return w ? w->accountID : -1;
}

QString IWork::currentWorkDescription(int id) const
{
    const auto w = WorkInfoById(id);
    if (!w)
        return QString();
    return w->status.load() == WorkInfo::Working ? w->getDescription(true) : w->getDescription(false);
}

int IWork::currentWorkStatus(int id) const
{
    const auto w = WorkInfoById(id);
    return w ? w->status.load() : -1;
}

int IWork::currentWorkType(int id) const
{
    const auto w = WorkInfoById(id);
    return w ? w->type : -1;
}

QDateTime IWork::currentWorkDateTime(int id) const
{
    const auto w = WorkInfoById(id);
    return w ? w->dateTime() : QDateTime();
}

bool IWork::currentProgress(int id, int& done, int& total, QString& text, int& failed) const
{
    const auto w = WorkInfoById(id);
    if (!w)
        return false;
    done = w->currentProgress.load();
    total = w->totalProgress.load();
    failed = w->failMailNum.load();
    text = w->getDescription(false);
    return true;
}

void IWork::stop(int id, bool wait)
{
    const auto w = WorkInfoById(id);
    if (!w)
        return;
    w->stopRequested = true;
    w->paused = false;
    if (wait) {
        QElapsedTimer t;
        t.start();
        while (w->status.load() == WorkInfo::Working && t.elapsed() < 30000)
            QThread::msleep(10);
    }
}

void IWork::pauseOrKeepOn(int id)
{
    const auto w = WorkInfoById(id);
    if (w && w->status.load() == WorkInfo::Working)
        w->paused = !w->paused.load();
}

void IWork::showFailedDetail(int id)
{
    const auto w = WorkInfoById(id);
    if (!w)
        return;
    const QString text = w->failedDetail().isEmpty() ? EngineTexts::noMailFailed() : w->failedDetail();
    MarrowCore::toOwnerThread([text]() {
        QString t = text;
        ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_INFO, &t);
    });
}

void IWork::stopAll()
{
    for (int i = 0; i < WorkInfoCount(); ++i)
        if (const auto w = WorkInfoAt(i))
            w->stopRequested = true;
}

bool IWork::updateActive() const
{
    return statusNeedCheck();
}

void IWork::dropFinished()
{
    QList<QSharedPointer<WorkInfo>> done;
    for (int i = 0; i < WorkInfoCount(); ++i)
        if (const auto w = WorkInfoAt(i))
            if (w->status.load() != WorkInfo::Working)
                done.append(w);
    for (const auto& w : qAsConst(done)) {
        raiseWorkEvent(WorkRemoved, w);
        RemoveWorkInfo(w->id);
    }
}

QString IWork::currentTitleDescription() const
{
    const int id = getActiveWorkId();
    if (id < 0)
        return QString();
    const auto w = WorkInfoById(id);
    return w ? w->getDescription(true) : QString();
}

bool IWork::HasAchiveProcessDoing() const
{
    for (int i = 0; i < WorkInfoCount(); ++i)
        if (const auto w = WorkInfoAt(i))
            if (w->type == WorkArchive && w->status.load() == WorkInfo::Working)
                return true;
    return false;
}

int IWork::startImport(const QStringList& paths, int folderId, int type)
{
    QMap<QString, int> map;
    for (const QString& p : paths)
        map.insert(p, folderId);
    return startImportMap(map, type);
}

int IWork::startImportMap(const QMap<QString, int>& fileToFolder, int type)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || fileToFolder.isEmpty())
        return -1;
    for (int f : fileToFolder)
        if (core->folderType(f) < 0)
            return -1;
    QSharedPointer<WorkInfo> w(new WorkInfo());
    w->type = type;
    w->accountID = core->accountOfFolder(fileToFolder.first());
    w->totalProgress = fileToFolder.size();
    w->setDescription(EngineTexts::importingMail(type == WorkArchive));
    AddWorkInfo(w);
    raiseWorkEvent(WorkAdded, w);
    const QMap<QString, int> files = fileToFolder;
    core->post([w, files, core]() {
        raiseText(EV_IMPORT_PROGRESS, QStringLiteral("0/%1").arg(files.size()));
        // Batches keep memory flat. While the rows of one batch go in, the next two are read, parsed and
        // their files written: one batch's parsing overlaps another's waits for the disk, and both the
        // writer's work.
        const int batch = 64;
        QStringList names;
        int folder = -1;
        struct Pending {
            int folder = -1;
            std::future<LoadedBatch> loaded;
        };
        // Batches read, parsed and written to files ahead of the one whose rows go in. More only hold more
        // memory and leave the writer fewer cores.
        constexpr size_t kInFlight = 2;
        std::deque<std::unique_ptr<Pending>> inFlight;
        StoredMails stored(core);
        auto commitPending = [&]() {
            if (inFlight.empty())
                return;
            std::unique_ptr<Pending> pending = std::move(inFlight.front());
            inFlight.pop_front();
            LoadedBatch b = pending->loaded.get();
            MarrowCore::StagedBatch& staged = b.staged;
            std::vector<char> skipped(static_cast<size_t>(staged.raws.size()), 0);
            for (int i = 0; i < staged.raws.size(); ++i) {
                if (!staged.prepared.value(i).ok
                    || !stored.contains(pending->folder, staged.raws[i], staged.prepared[i].rows.record))
                    continue;
                LOG_INFO(1, "import: %s is stored already, passed over", qPrintable(b.names[i]));
                core->dropStaged(staged, i);
                skipped[size_t(i)] = 1;
            }
            for (const QString& path : b.unreadable) {
                w->failMailNum++;
                w->addFailedDetail(path);
                LOG_ERROR(1, "import: %s is not a readable mail file", qPrintable(path));
            }
            QStringList errors;
            const QVector<int> ids = core->insertStaged(staged, &errors);

            for (int i = 0; i < ids.size() && i < b.names.size(); ++i) {
                if (skipped[size_t(i)])
                    continue;
                if (ids[i] < 0) {
                    w->failMailNum++;
                    w->addFailedDetail(b.names[i]);
                } else {
                    stored.add(pending->folder, ids[i], staged.raws[i], staged.prepared[i].rows.record);
                }
            }
            for (const QString& e : qAsConst(errors))
                LOG_ERROR(1, "import: %s", qPrintable(e));
            w->currentProgress += staged.raws.size() + b.unreadable.size();
            pending.reset();
            w->touch();
            raiseWorkEvent(WorkProgress, w);
            raiseText(EV_IMPORT_PROGRESS, QStringLiteral("%1/%2").arg(w->currentProgress.load()).arg(files.size()));
        };
        auto flush = [&]() {
            if (names.isEmpty())
                return;
            auto next = std::make_unique<Pending>();
            next->folder = folder;
            const QStringList toLoad = names;
            const int into = folder;
            next->loaded = std::async(std::launch::async, [toLoad, into]() { return loadBatch(toLoad, into); });
            names.clear();
            inFlight.push_back(std::move(next));
            while (inFlight.size() > kInFlight)
                commitPending();
        };
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            while (w->paused.load() && !w->stopRequested.load())
                QThread::msleep(50);
            if (w->stopRequested.load())
                break;
            if (it.value() != folder) {
                flush();
                folder = it.value();
            }
            names.append(it.key());
            if (names.size() >= batch)
                flush();
        }
        flush();
        while (!inFlight.empty())
            commitPending();
        // Done means found by a search: the word index has committed the text of every mail. Then its files
        // merge what the import left in many pieces, in the background.
        core->store().words().flush();
        core->store().words().tidySoon();
        releaseFreedMemory();
        w->status = w->stopRequested.load() ? WorkInfo::Cancel
            : (w->failMailNum.load() > 0 && w->failMailNum.load() == w->totalProgress.load()) ? WorkInfo::Fail
                                                                                            : WorkInfo::Success;
        w->touch();
        raiseWorkEvent(WorkFinished, w);
        raiseText(EV_IMPORT_FINISHED, QStringLiteral("%1/%2").arg(w->currentProgress.load() - w->failMailNum.load()).arg(files.size()));
    });
    return w->id;
}

bool IWork::waitForIdle(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (getActiveWorkId() != -1) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Let the queued list updates of the finished work arrive.
    QCoreApplication::processEvents();
    return true;
}
