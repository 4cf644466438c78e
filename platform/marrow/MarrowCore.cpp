// The engine's frame: start and stop, the threads it runs work on (the writer, the worker, the accounts'),
// the load of the store into memory, reads of memory, and the events that follow a change.
#include "MarrowCore.h"

#include "AccountKeyring.h"
#include "AccountThreads.h"
#include "DataRootLock.h"
#include "EngineLocks.h"
#include "EngineEvents.h"
#include "IMailList.h"
#include "ImapSync.h"
#include "KeptFiles.h"
#include "MailListLogic.h"
#include "MessageFiles.h"
#include "ParallelFor.h"
#include "StoreWriter.h"
#include "TextSearch.h"
#include "net/OperationGuard.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QThread>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

std::atomic<MarrowCore*> g_core{nullptr};
// Raised by every change of the mails or folders in memory (see changeGeneration).
std::atomic<quint64> g_changeGeneration{0};

// How long shut-down waits for the network works of the accounts once they were asked to stop.
constexpr int kNetworkStopWaitMs = 10000;
// What the keyring was handed before the engine stops may finish (its outcome still reaches the store).
constexpr int kKeyringStopWaitMs = 3000;
}

void MarrowCore::fillSortKeys(MailRecord& r)
{
    r.senderKey = m_sortKeys.intern(MailListLogic::senderSortKey(r.from));
    r.subjectKey = m_sortKeys.intern(MailListLogic::subjectSortKey(r.subject));
    // Every record on its way into memory passes here (or through the start's load, which shares them
    // too): its addresses join the shared ones.
    shareTexts(r);
}

void MarrowCore::shareTexts(MailRecord& r)
{
    m_sharedTexts.share(r.from);
    m_sharedTexts.share(r.to);
    m_sharedTexts.share(r.cc);
    m_sharedTexts.share(r.bcc);
}
MarrowCore* MarrowCore::get()
{
    return g_core.load(std::memory_order_acquire);
}

MarrowCore::MarrowCore()
    : m_writer(new StoreWriter())
{
    g_changeGeneration.fetch_add(1, std::memory_order_acq_rel);
    MailStore* store = &m_store;
    m_accountThreads.reset(new AccountThreads([store]() { store->releaseThisThread(); }));
    StoreWriter* writer = m_writer.get();
    m_keyring = std::make_shared<AccountKeyring>(
        DataPath(QStringLiteral("marrow/store.db")),
        [this, writer](int id, bool inKeyring, const QString& password, const QString& member) {
            writer->post([this, id, inKeyring, password, member](const StoreWrite& w) {
                storeAccountSecrets(w, id, inKeyring, password, member);
            });
        });
}

MarrowCore::~MarrowCore()
{
    m_textSearch.reset();
    m_keyring->shutdown(kKeyringStopWaitMs);
    m_accountThreads.reset();
    if (m_worker) {
        MailStore* store = &m_store;
        QMetaObject::invokeMethod(m_workerObject, [store]() { store->releaseThisThread(); }, Qt::BlockingQueuedConnection);
        m_worker->quit();
        m_worker->wait();
        delete m_workerObject;
        delete m_worker;
    }
    // What the works queued runs before the store closes.
    m_writer->stop();
    m_store.close();
    if (m_rootLocked)
        DataRootLock::release();
}

bool MarrowCore::start(QString* error)
{
    if (get())
        return true;
    marrow::net::OperationGuard::allowAll();
    auto* core = new MarrowCore();
    if (!core->open(error)) {
        delete core;
        return false;
    }
    g_core.store(core, std::memory_order_release);
    return true;
}

void MarrowCore::stop()
{
    MarrowCore* core = g_core.exchange(nullptr);
    if (!core)
        return;
    // Running sessions end their operation within a socket wait; one stuck past the bound (a name look-up
    // that hangs) keeps the engine's memory, which it may still use, until the process ends.
    marrow::net::OperationGuard::stopAll();
    core->m_stopping.store(true, std::memory_order_release);
    if (core->m_accountThreads->stop(kNetworkStopWaitMs)) {
        delete core;
    } else {
        LOG_ERROR(1, "engine stopped with network work still running");
        // The lock is this process's: the next engine it starts (on this root or another) takes it anew.
        if (core->m_rootLocked) {
            core->m_rootLocked = false;
            DataRootLock::release();
        }
    }
    // Sessions opened from now on (by the next start, or outside the engine) work again.
    marrow::net::OperationGuard::allowAll();
}

bool MarrowCore::open(QString* error)
{
    // Another engine on this data root would take the same mail ids and sweep the same files: the lock
    // comes before anything under the root is opened, made or removed.
    QString lockError;
    const DataRootLock::Outcome locked = DataRootLock::acquire(GetDataRoot(), &lockError);
    if (locked != DataRootLock::Outcome::Held) {
        const QString why = locked == DataRootLock::Outcome::InUse
            ? QStringLiteral("another copy of the program uses the data folder %1 (%2)")
                  .arg(QDir::toNativeSeparators(GetDataRoot()), DataRootLock::holder(GetDataRoot()))
            : lockError;
        LOG_ERROR(1, "store: not opened: %s", qPrintable(why));
        if (error)
            *error = why;
        return false;
    }
    m_rootLocked = true;
    m_mailRoot = GetDataRoot() + QStringLiteral("/marrow/mails");
    m_batchRoot = GetDataRoot() + QStringLiteral("/marrow/batches");
    m_cacheRoot = GetDataRoot() + QStringLiteral("/cache");
    QDir().mkpath(m_mailRoot);
    QDir().mkpath(m_cacheRoot);
    QFile::setPermissions(GetDataRoot() + QStringLiteral("/marrow"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QElapsedTimer phase;
    phase.start();
    if (!m_store.open(DataPath(QStringLiteral("marrow/store.db")), error))
        return false;
    // The writer runs before anything writes: a new store's first folders are its first command.
    MailStore* store = &m_store;
    m_writer->start(nullptr, [store]() { store->releaseThisThread(); });
    const qint64 opened = phase.restart();
    const std::optional<marrow::WholeRead> mailsRead = loadAll();
    // A shard of the word index that holds too many words of removed mail rebuilds itself from the files.
    m_store.words().setTextSource([this](const QVector<int>& ids) { return wordsOf(ids); });
    m_textSearch.reset(new TextSearch(m_store));
    const qint64 loaded = phase.restart();
    // The keyring is asked in the background: start-up never waits for it.
    m_keyring->loaded(m_accounts, m_secretsInKeyring);
    // Nothing writes yet. Every temporary file is left over from a write a crash cut off. A message file
    // without a mail read goes only when the record of a batch a crash cut off names it; any other is
    // kept, and told.
    MessageFiles::Sweep swept = MessageFiles::sweep(m_mailRoot, [this](int id) { return m_index.hasMail(id); });
    // No new mail takes the id of a file that stays.
    m_nextMailId = std::max<qint64>(m_nextMailId, qint64(swept.highestId) + 1);
    settleFilesWithoutMail(swept.withoutMail, mailsRead);
    if (m_damage.damaged())
        LOG_ERROR(1, "store: damaged: mails %s (%d read), folders %s, accounts %s, labels %s; %d message file(s) "
                  "without a mail read kept",
                  m_damage.mailsWhole ? "read whole" : "not read whole", m_damage.mailsRead,
                  m_damage.foldersWhole ? "read whole" : "not read whole",
                  m_damage.accountsWhole ? "read whole" : "not read whole",
                  m_damage.labelsWhole ? "read whole" : "not read whole", m_damage.filesKept);
    LOG_INFO(1, "store: opened in %lld ms, mails loaded in %lld ms, message files checked in %lld ms",
             static_cast<long long>(opened), static_cast<long long>(loaded), static_cast<long long>(phase.elapsed()));
    m_worker = new QThread();
    m_worker->setObjectName(QStringLiteral("marrow-worker"));
    m_workerObject = new QObject();
    m_workerObject->moveToThread(m_worker);
    m_worker->start();
    // Attachments an earlier rule hid are looked at again once per store, behind the start.
    startInlineRecheck();
    return true;
}

void MarrowCore::post(const std::function<void()>& fn)
{
    // Once the engine stops, work for the worker is dropped like work for an account's thread.
    if (m_stopping.load(std::memory_order_acquire)) {
        LOG_INFO(1, "engine stopping: work for the worker dropped");
        return;
    }
    QMetaObject::invokeMethod(m_workerObject, fn, Qt::QueuedConnection);
}

void MarrowCore::postForAccount(int accountId, const std::function<void()>& fn)
{
    if (accountId <= 0) {
        post(fn);
        return;
    }
    // Once the accounts' threads stopped, the engine is going: the work is dropped, not run elsewhere.
    if (!m_accountThreads->post(accountId, fn))
        LOG_INFO(1, "engine stopping: work for account %d dropped", accountId);
}

void MarrowCore::postBehindAll(const std::function<void()>& fn)
{
    // One count for each thread that still has to pass the marker, and one held by this call until every
    // marker is posted, so fn cannot run before the last one is.
    auto left = std::make_shared<std::atomic<int>>(1);
    const std::function<void()> arrive = [left, fn]() {
        if (left->fetch_sub(1) == 1)
            fn();
    };
    m_accountThreads->postToAll(arrive, [left]() { left->fetch_add(1); });
    left->fetch_add(1);
    post(arrive);
    arrive();
}

int MarrowCore::accountThreadCount() const
{
    return m_accountThreads->threadCount();
}

bool MarrowCore::setSetting(const QString& key, const QString& value)
{
    return written([&](const StoreWrite& w) { return m_store.setSetting(w, key, value); });
}

bool MarrowCore::onWriter() const
{
    return m_writer->isCurrent();
}

bool MarrowCore::runOnWriter(const std::function<void(const StoreWrite&)>& fn)
{
    // A change the sync makes from the server stays one from the server on the writer.
    const bool fromServer = ImapSync::inServerScope();
    QCoreApplication* app = QCoreApplication::instance();
    const bool ownerWaits = !app || QThread::currentThread() == app->thread();
    // A command waits for nothing its caller holds: an engine lock held here could deadlock it.
    if (!m_writer->isCurrent())
        EngineLocks::checkNoneHeld("a command of the store's writer");
    return m_writer->call(
        [&](const StoreWrite& w) {
            if (fromServer) {
                ImapSync::ServerChangeScope scope;
                fn(w);
            } else {
                fn(w);
            }
        },
        ownerWaits);
}

void MarrowCore::toOwnerThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        fn();
    else if (!StoreWriter::deferToWaitingCaller(fn))
        QMetaObject::invokeMethod(app, fn, Qt::QueuedConnection);
}
// ---------------------------------------------------------------- loading

void MarrowCore::createCommonFolders(const StoreWrite& w)
{
    FolderRow root;
    root.id = 1;
    root.parent = 0;
    root.type = 0;
    root.name = QStringLiteral("root");
    if (!m_index.hasFolder(1)) {
        if (m_store.insertFolder(w, root) == 1)
            m_index.addFolder(root);
    }
    FolderRow g;
    g.parent = 1;
    g.type = MF_GROUP;
    g.seq = 1000000;
    g.name = QStringLiteral("Common Folders");
    const int group = insertFolderLocked(w, g);
    FolderRow c;
    c.parent = group;
    c.type = MF_COMMON;
    c.seq = 0;
    c.name = QStringLiteral("Common Folder");
    insertFolderLocked(w, c);
    c.type = MF_STAR;
    c.seq = 1;
    c.name = QStringLiteral("Star Mail");
    insertFolderLocked(w, c);
    c.type = MF_LABEL_NODE;
    c.seq = 2;
    c.name = QStringLiteral("Labels");
    insertFolderLocked(w, c);
}

std::optional<marrow::WholeRead> MarrowCore::loadAll()
{
    EngineWriteLocker lock(&m_lock);
    m_index.clear();
    const marrow::ReadResult<QVector<FolderRow>> folders = m_store.loadFolders();
    m_index.loadFolders(folders.rows);
    m_damage.foldersWhole = folders.whole;
    // Only a whole read without the root is a new store: a read that stopped short makes no folder anew.
    if (!m_index.hasFolder(1) && folders.whole) {
        // A new store: its first folders are one command of the writer, which takes the lock itself.
        lock.unlock();
        runOnWriter([this](const StoreWrite& w) {
            EngineWriteLocker write(&m_lock);
            if (m_index.hasFolder(1) || !m_store.begin(w))
                return;
            createCommonFolders(w);
            m_store.commit(w);
        });
        lock.relock();
    }
    for (auto it = m_index.folders().cbegin(); it != m_index.folders().cend(); ++it) {
        switch (it->row.type) {
        case MF_GROUP: m_commonGroup = it.key(); break;
        case MF_COMMON: m_common = it.key(); break;
        case MF_STAR: m_star = it.key(); break;
        case MF_LABEL_NODE: m_labelNode = it.key(); break;
        default: break;
        }
    }
    m_secretsInKeyring.clear();
    const marrow::ReadResult<QVector<MailAccount>> accounts = m_store.loadAccounts(&m_secretsInKeyring);
    m_accounts = accounts.rows;
    // Each account has its folder, made in the commit that stores the account: a folder of an account
    // not read says the read missed it, whatever SQLite said.
    QSet<int> accountIds;
    for (const MailAccount& a : qAsConst(m_accounts))
        accountIds.insert(a.id);
    int accountFolders = 0;
    for (auto it = m_index.folders().cbegin(); it != m_index.folders().cend(); ++it)
        if (it->row.type == MF_ACCOUNT && !accountIds.contains(it.key()))
            ++accountFolders;
    m_damage.accountsWhole = accounts.whole && accountFolders == 0;
    if (accountFolders > 0)
        LOG_ERROR(1, "store: %d account folder(s) without an account read", accountFolders);
    const marrow::ReadResult<QVector<MailLabel>> labels = m_store.readLabels();
    m_labels = labels.rows;
    const marrow::ReadResult<QHash<int, QVector<int>>> labelRefs = m_store.readLabelRefs();
    const QHash<int, QVector<int>>& refs = labelRefs.rows;
    m_damage.labelsWhole = labels.whole && labelRefs.whole;
    const QHash<int, QString> sendErrors = m_store.outboxErrors();
    std::vector<MailRecord> rows;
    rows.reserve(1024);
    const marrow::ReadResult<MailStore::MailsRead> read = m_store.loadMails([&](MailRecord& r) {
        auto rit = refs.find(r.id);
        if (rit != refs.end())
            r.labels = *rit;
        if (!sendErrors.isEmpty())
            r.sendError = sendErrors.value(r.id);
        rows.push_back(std::move(r));
    });
    m_damage.mailsWhole = read.whole;
    m_damage.mailsRead = read.rows.rows;
    bool sequenceRead = false;
    const qint64 sequence = m_store.mailSequence(&sequenceRead);
    // The sort keys are the costly part of a large store's start: worked out on all cores, then looked up
    // in the table in one go.
    const int n = int(rows.size());
    std::vector<QString> senderKeys(static_cast<size_t>(n));
    std::vector<QString> subjectKeys(static_cast<size_t>(n));
    parallelFor(n, n > 4096 ? computeThreads() : 1, [&](int i) {
        senderKeys[size_t(i)] = MailListLogic::senderSortKey(rows[size_t(i)].from);
        subjectKeys[size_t(i)] = MailListLogic::subjectSortKey(rows[size_t(i)].subject);
    });
    const std::vector<int> senderHandles = m_sortKeys.internAll(senderKeys);
    const std::vector<int> subjectHandles = m_sortKeys.internAll(subjectKeys);
    m_index.reserveMails(n);
    for (int i = 0; i < n; ++i) {
        MailRecord& r = rows[size_t(i)];
        r.senderKey = senderHandles[size_t(i)];
        r.subjectKey = subjectHandles[size_t(i)];
        shareTexts(r);
        m_index.putMail(r);
    }
    // New mail takes ids above every id a mail ever had (the sequence) and every id read (the open() raises
    // it above every message file too).
    m_nextMailId = std::max<qint64>(sequenceRead ? sequence : 0, rows.empty() ? 0 : rows.back().id) + 1;
    LOG_INFO(1, "store: %d folders, %d accounts, %d mails loaded", int(m_index.folders().size()),
             int(m_accounts.size()), int(m_index.mails().size()));
    return read.proof();
}

void MarrowCore::settleFilesWithoutMail(const std::vector<int>& ids, std::optional<marrow::WholeRead> mailsRead)
{
    // The records of batches a crash cut off before their rows: only the files they name may go.
    MessageFiles::forgetSingles(m_batchRoot);
    const std::vector<MessageFiles::BatchRecord> records = MessageFiles::batchRecords(m_batchRoot);
    QSet<int> recorded;
    for (const MessageFiles::BatchRecord& r : records)
        for (int id : r.ids) {
            recorded.insert(id);
            // No new mail takes an id a record names, whatever becomes of the record.
            m_nextMailId = std::max<qint64>(m_nextMailId, qint64(id) + 1);
        }
    QSet<int> left(ids.cbegin(), ids.cend());
    if (!left.isEmpty()) {
        // A damaged tree can hide rows from a read in order that a seek of their own still finds.
        std::vector<MailRecord> found;
        m_store.loadMailsById(QVector<int>(ids.cbegin(), ids.cend()),
                              [&found](MailRecord& r) { found.push_back(std::move(r)); });
        if (!found.empty()) {
            m_damage.mailsWhole = false;
            mailsRead.reset();
            m_damage.mailsRead += int(found.size());
            const QHash<int, QVector<int>> refs = m_store.loadLabelRefs();
            const QHash<int, QString> sendErrors = m_store.outboxErrors();
            EngineWriteLocker lock(&m_lock);
            for (MailRecord& r : found) {
                left.remove(r.id);
                r.labels = refs.value(r.id);
                r.sendError = sendErrors.value(r.id);
                fillSortKeys(r);
                m_index.putMail(r);
            }
            LOG_ERROR(1, "store: %d mail(s) the read in order passed over found by their ids", int(found.size()));
        }
    }
    // Whether a row has an id, the index of the mails' folders says too: a tree of its own, written in the
    // same commits, that names every mail even where the table's tree is damaged. Read whole (and, where the
    // table was read whole, naming as many mails), it is the proof that a recorded file has no row.
    marrow::ReadResult<QSet<int>> indexRead = marrow::ReadResult<QSet<int>>::failed(QStringLiteral("not read"));
    if (!left.isEmpty() || !recorded.isEmpty()) {
        const marrow::ReadResult<QVector<int>> indexed = m_store.indexedMailIds();
        QSet<int> named(indexed.rows.cbegin(), indexed.rows.cend());
        if (indexed.whole && (!m_damage.mailsWhole || indexed.rows.size() == m_damage.mailsRead))
            indexRead = marrow::ReadResult<QSet<int>>::complete(std::move(named));
        else
            indexRead = marrow::ReadResult<QSet<int>>::partial(std::move(named), QStringLiteral("the index disagrees"));
        bool agree = indexRead.whole;
        for (int id : qAsConst(left))
            agree = agree && !indexRead.rows.contains(id);
        if (m_damage.mailsWhole && !agree) {
            m_damage.mailsWhole = false;
            mailsRead.reset();
            LOG_ERROR(1, "store: the mails read (%d) and their index (%d, %s) disagree", m_damage.mailsRead,
                      int(indexed.rows.size()), indexed.whole ? "read whole" : "not read whole");
        }
    }
    // A file a batch's record names goes when the index, read whole, names no row of its id; every other
    // file without a mail read is kept.
    std::vector<int> cutOff;
    std::vector<int> kept;
    for (int id : qAsConst(left))
        (recorded.contains(id) && !indexRead.rows.contains(id) ? cutOff : kept).push_back(id);
    if (const std::optional<marrow::WholeRead> proof = indexRead.proof()) {
        MessageFiles::removeIds(m_mailRoot, cutOff, *proof);
        cutOff.clear();
        // Every file a record names is now a stored mail's or gone: the records have done their work.
        for (const MessageFiles::BatchRecord& r : records)
            MessageFiles::dropBatchRecord(r.path);
    } else if (recorded.isEmpty()) {
        // Records that name nothing (the cleared records of mails stored alone, one cut short): done with.
        for (const MessageFiles::BatchRecord& r : records)
            MessageFiles::dropBatchRecord(r.path);
    }
    kept.insert(kept.end(), cutOff.begin(), cutOff.end());
    if (kept.empty())
        return;
    m_damage.filesKept = int(kept.size());
    // Read whole and no row of theirs in the index: the files leave the mail folder for one the person is
    // told of, and are not told again at every start.
    if (const std::optional<marrow::WholeRead> proof = indexRead.proof(); proof && mailsRead) {
        const KeptFiles::Moved moved =
            KeptFiles::moveAside(m_mailRoot, GetDataRoot(), kept, marrow::wholeReadOfBoth(*proof, *mailsRead));
        m_damage.filesMoved = moved.count;
        m_damage.movedTo = moved.folder;
        m_damage.movedList = moved.list;
        m_damage.movedSamples = moved.samples;
    }
    LOG_ERROR(1, "store: kept %d message file(s) without a mail read from the store (%s)", m_damage.filesKept,
              m_damage.mailsWhole ? "the mails were read whole: the store is older than its files"
                                  : "the mails were not read whole");
}

// ---------------------------------------------------------------- reads

const MailRecord* MarrowCore::mailUnlocked(int id) const
{
    return m_index.mail(id);
}

const FolderNode* MarrowCore::folderUnlocked(int id) const
{
    return m_index.folder(id);
}

bool MarrowCore::hasMail(int id) const
{
    EngineReadLocker lock(&m_lock);
    return m_index.hasMail(id);
}

MailRecord MarrowCore::mail(int id) const
{
    EngineReadLocker lock(&m_lock);
    const MailRecord* r = m_index.mail(id);
    return r ? *r : MailRecord();
}

FolderNode MarrowCore::folder(int id) const
{
    EngineReadLocker lock(&m_lock);
    if (const FolderNode* n = m_index.folder(id))
        return *n;
    FolderNode n;
    n.row.id = -1;
    return n;
}

bool MarrowCore::folderExists(int id) const
{
    EngineReadLocker lock(&m_lock);
    return m_index.hasFolder(id);
}

int MarrowCore::folderType(int id) const
{
    EngineReadLocker lock(&m_lock);
    const FolderNode* n = m_index.folder(id);
    return n ? n->row.type : -1;
}

int MarrowCore::accountOfFolder(int id) const
{
    EngineReadLocker lock(&m_lock);
    return m_index.accountOfFolder(id);
}

int MarrowCore::systemFolder(int accountId, int type) const
{
    EngineReadLocker lock(&m_lock);
    return m_index.systemFolder(accountId, type);
}

int MarrowCore::commonGroup() const { return m_commonGroup; }
int MarrowCore::starFolder() const { return m_star; }
int MarrowCore::labelNode() const { return m_labelNode; }
int MarrowCore::commonFolder() const { return m_common; }

QVector<int> MarrowCore::viewIds(int folderId) const
{
    QVector<int> out;
    forEachInView(folderId, [&out](const MailRecord& r) { out.append(r.id); });
    return out;
}

void MarrowCore::forEachInView(int folderId, const std::function<void(const MailRecord&)>& fn) const
{
    EngineReadLocker lock(&m_lock);
    int label = -1;
    const FolderNode* n = m_index.folder(folderId);
    if (n && n->row.type == MF_LABEL) {
        for (const MailLabel& l : m_labels)
            if (l.mfID == folderId)
                label = l.id;
    }
    m_index.forEachInView(folderId, label, fn);
}

quint64 MarrowCore::changeGeneration()
{
    return g_changeGeneration.load(std::memory_order_acquire);
}

QString MarrowCore::folderPath(int folderId) const
{
    EngineReadLocker lock(&m_lock);
    return m_index.folderPath(folderId);
}

QPair<int, int> MarrowCore::viewCounts(int folderId) const
{
    {
        EngineReadLocker lock(&m_lock);
        QPair<int, int> counts;
        if (m_index.knownCounts(folderId, &counts))
            return counts;
    }
    // A view is counted once, with the read lock for the pass over the mails, and kept until a change.
    const QVector<int> ids = viewIds(folderId);
    EngineWriteLocker lock(&m_lock);
    return m_index.countView(folderId, ids);
}

int MarrowCore::totalOfView(int folderId) const
{
    return viewCounts(folderId).first;
}

int MarrowCore::unreadOfView(int folderId) const
{
    return viewCounts(folderId).second;
}

QVector<MailAccount> MarrowCore::accounts() const
{
    QVector<MailAccount> out;
    {
        EngineReadLocker lock(&m_lock);
        out = m_accounts;
    }
    for (MailAccount& a : out)
        m_keyring->overlay(a);
    return out;
}

MailAccount MarrowCore::account(int id) const
{
    MailAccount out;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailAccount& a : m_accounts)
            if (a.id == id)
                out = a;
    }
    if (out.id >= 0)
        m_keyring->overlay(out);
    return out;
}

QVector<MailLabel> MarrowCore::labels() const
{
    EngineReadLocker lock(&m_lock);
    return m_labels;
}
// ---------------------------------------------------------------- events

void MarrowCore::mailsChanged(MailListChangeKind kind, const QVector<int>& ids, bool unreadChanged, bool treeChangedToo)
{
    g_changeGeneration.fetch_add(1, std::memory_order_acq_rel);
    toOwnerThread([kind, ids, unreadChanged, treeChangedToo]() {
        if (Singleton<IMailList>::exists())
            Singleton<IMailList>::instance()->onMailsChanged(kind, ids);
        if (unreadChanged)
            ExecNotify(NOTIFY_MAIL, EV_UNREAD_CHANGED, nullptr);
        if (treeChangedToo)
            ExecNotify(NOTIFY_FOLDER, EV_FOLDER_TREE_CHANGED, nullptr);
    });
}

void MarrowCore::treeChanged()
{
    g_changeGeneration.fetch_add(1, std::memory_order_acq_rel);
    {
        EngineWriteLocker lock(&m_lock);
        m_index.invalidateViewCounts();
    }
    toOwnerThread([]() { ExecNotify(NOTIFY_FOLDER, EV_FOLDER_TREE_CHANGED, nullptr); });
}
