#include "MarrowCore.h"

#include "AccountKeyring.h"
#include "AccountThreads.h"
#include "EngineLocks.h"
#include "EngineEvents.h"
#include "IMailList.h"
#include "ImapSync.h"
#include "MailListLogic.h"
#include "MailParsing.h"
#include "MessageFiles.h"
#include "ParallelFor.h"
#include "SearchText.h"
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
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

// `items` in the order `ids` names them (each once), then the ones `ids` leaves out, in their old order.
template <typename T, typename IdOf>
QVector<T> inGivenOrder(const QVector<int>& ids, const QVector<T>& items, IdOf idOf)
{
    QVector<T> ordered;
    QSet<int> taken;
    for (int id : ids) {
        if (taken.contains(id))
            continue;
        for (const T& item : items) {
            if (idOf(item) == id) {
                ordered.append(item);
                taken.insert(id);
                break;
            }
        }
    }
    for (const T& item : items)
        if (!taken.contains(idOf(item)))
            ordered.append(item);
    return ordered;
}
std::atomic<MarrowCore*> g_core{nullptr};
// Raised by every change of the mails or folders in memory (see changeGeneration).
std::atomic<quint64> g_changeGeneration{0};

// How long shut-down waits for the network works of the accounts once they were asked to stop.
constexpr int kNetworkStopWaitMs = 10000;
// What the keyring was handed before the engine stops may finish (its outcome still reaches the store).
constexpr int kKeyringStopWaitMs = 3000;
// Threads that write (and sync) an import batch's message files.
constexpr int kFileWriters = 4;

bool isVirtualType(int type)
{
    return type == MF_ACCOUNT || type == MF_GROUP || type == MF_COMMON || type == MF_STAR || type == MF_LABEL_NODE
        || type == MF_LABEL || type == 0;
}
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
            writer->post([this, id, inKeyring, password, member]() {
                storeAccountSecrets(id, inKeyring, password, member);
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
    if (core->m_accountThreads->stop(kNetworkStopWaitMs))
        delete core;
    else
        LOG_ERROR(1, "engine stopped with network work still running");
    // Sessions opened from now on (by the next start, or outside the engine) work again.
    marrow::net::OperationGuard::allowAll();
}

bool MarrowCore::open(QString* error)
{
    m_mailRoot = GetDataRoot() + QStringLiteral("/marrow/mails");
    m_cacheRoot = GetDataRoot() + QStringLiteral("/cache");
    QDir().mkpath(m_mailRoot);
    QDir().mkpath(m_cacheRoot);
    QFile::setPermissions(GetDataRoot() + QStringLiteral("/marrow"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QElapsedTimer phase;
    phase.start();
    if (!m_store.open(DataPath(QStringLiteral("marrow/store.db")), error))
        return false;
    const qint64 opened = phase.restart();
    loadAll();
    // A shard of the word index that holds too many words of removed mail rebuilds itself from the files.
    m_store.words().setTextSource([this](const QVector<int>& ids) { return wordsOf(ids); });
    m_textSearch.reset(new TextSearch(m_store));
    const qint64 loaded = phase.restart();
    // The keyring is asked in the background: start-up never waits for it.
    m_keyring->loaded(m_accounts, m_secretsInKeyring);
    // Nothing writes yet: every file without its row is left over from a batch a crash cut off, and
    // every temporary file from a write a crash cut off.
    MessageFiles::removeLeftovers(m_mailRoot, [this](int id) { return m_mails.contains(id); });
    LOG_INFO(1, "store: opened in %lld ms, mails loaded in %lld ms, message files checked in %lld ms",
             static_cast<long long>(opened), static_cast<long long>(loaded), static_cast<long long>(phase.elapsed()));
    MailStore* store = &m_store;
    m_writer->start(nullptr, [store]() { store->releaseThisThread(); });
    m_store.setWriter(m_writer.get(), [this](const std::function<void()>& fn) { runOnWriter(fn); });
    m_worker = new QThread();
    m_worker->setObjectName(QStringLiteral("marrow-worker"));
    m_workerObject = new QObject();
    m_workerObject->moveToThread(m_worker);
    m_worker->start();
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

bool MarrowCore::onWriter() const
{
    return m_writer->isCurrent();
}

void MarrowCore::runOnWriter(const std::function<void()>& fn)
{
    // A change the sync makes from the server stays one from the server on the writer.
    const bool fromServer = ImapSync::inServerScope();
    QCoreApplication* app = QCoreApplication::instance();
    const bool ownerWaits = !app || QThread::currentThread() == app->thread();
    m_writer->call(
        [&]() {
            if (fromServer) {
                ImapSync::ServerChangeScope scope;
                fn();
            } else {
                fn();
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

void MarrowCore::attachChild(int id)
{
    FolderNode& n = m_folders[id];
    auto pit = m_folders.find(n.row.parent);
    if (pit == m_folders.end())
        return;
    QVector<int>& ch = pit->children;
    ch.removeAll(id);
    auto pos = std::lower_bound(ch.begin(), ch.end(), id, [this](int a, int b) {
        const FolderRow& ra = m_folders[a].row;
        const FolderRow& rb = m_folders[b].row;
        return ra.seq != rb.seq ? ra.seq < rb.seq : a < b;
    });
    ch.insert(pos, id);
}

QVector<FolderRow> MarrowCore::nodesInOrder(const QVector<int>& folderIds) const
{
    QVector<FolderRow> nodes;
    for (int i = 0; i < folderIds.size(); ++i) {
        auto it = m_folders.constFind(folderIds[i]);
        if (it != m_folders.cend()) {
            nodes.append(it->row);
            nodes.last().seq = i;
        }
    }
    return nodes;
}

bool MarrowCore::writeOrder(int count, const std::function<bool(int)>& writeRow, const QVector<FolderRow>& nodes)
{
    if (!m_store.begin())
        return false;
    bool ok = true;
    for (int i = 0; ok && i < count; ++i)
        ok = writeRow(i);
    for (const FolderRow& node : nodes)
        ok = ok && m_store.updateFolder(node);
    if (!ok) {
        m_store.rollback();
        return false;
    }
    return m_store.commit();
}

void MarrowCore::applyNodeOrder(const QVector<FolderRow>& nodes)
{
    for (const FolderRow& node : nodes) {
        auto it = m_folders.find(node.id);
        if (it == m_folders.end())
            continue;
        it->row.seq = node.seq;
        attachChild(node.id);
    }
}

void MarrowCore::detachChild(int id)
{
    auto it = m_folders.find(id);
    if (it == m_folders.end())
        return;
    auto pit = m_folders.find(it->row.parent);
    if (pit != m_folders.end())
        pit->children.removeAll(id);
}

int MarrowCore::insertFolderLocked(FolderRow row)
{
    const int id = m_store.insertFolder(row);
    if (id < 0)
        return -1;
    row.id = id;
    FolderNode n;
    n.row = row;
    m_folders.insert(id, n);
    attachChild(id);
    return id;
}

void MarrowCore::createCommonFolders()
{
    FolderRow root;
    root.id = 1;
    root.parent = 0;
    root.type = 0;
    root.name = QStringLiteral("root");
    if (!m_folders.contains(1)) {
        if (m_store.insertFolder(root) == 1) {
            FolderNode n;
            n.row = root;
            m_folders.insert(1, n);
        }
    }
    FolderRow g;
    g.parent = 1;
    g.type = MF_GROUP;
    g.seq = 1000000;
    g.name = QStringLiteral("Common Folders");
    const int group = insertFolderLocked(g);
    FolderRow c;
    c.parent = group;
    c.type = MF_COMMON;
    c.seq = 0;
    c.name = QStringLiteral("Common Folder");
    insertFolderLocked(c);
    c.type = MF_STAR;
    c.seq = 1;
    c.name = QStringLiteral("Star Mail");
    insertFolderLocked(c);
    c.type = MF_LABEL_NODE;
    c.seq = 2;
    c.name = QStringLiteral("Labels");
    insertFolderLocked(c);
}

void MarrowCore::loadAll()
{
    EngineWriteLocker lock(&m_lock);
    m_folders.clear();
    m_mails.clear();
    for (const FolderRow& r : m_store.loadFolders()) {
        FolderNode n;
        n.row = r;
        m_folders.insert(r.id, n);
    }
    if (!m_folders.contains(1)) {
        m_store.begin();
        createCommonFolders();
        m_store.commit();
    }
    // children in order
    QVector<int> ids = m_folders.keys().toVector();
    std::sort(ids.begin(), ids.end());
    for (int id : qAsConst(ids))
        if (id != 1)
            attachChild(id);
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
        switch (it->row.type) {
        case MF_GROUP: m_commonGroup = it.key(); break;
        case MF_COMMON: m_common = it.key(); break;
        case MF_STAR: m_star = it.key(); break;
        case MF_LABEL_NODE: m_labelNode = it.key(); break;
        default: break;
        }
    }
    m_secretsInKeyring.clear();
    m_accounts = m_store.loadAccounts(&m_secretsInKeyring);
    m_labels = m_store.loadLabels();
    const QHash<int, QVector<int>> refs = m_store.loadLabelRefs();
    std::vector<MailRecord> rows;
    rows.reserve(1024);
    m_store.loadMails([&](MailRecord& r) {
        auto rit = refs.find(r.id);
        if (rit != refs.end())
            r.labels = *rit;
        rows.push_back(std::move(r));
    });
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
    m_mails.reserve(n);
    for (int i = 0; i < n; ++i) {
        MailRecord& r = rows[size_t(i)];
        r.senderKey = senderHandles[size_t(i)];
        r.subjectKey = subjectHandles[size_t(i)];
        shareTexts(r);
        m_mails.insert(r.id, r);
    }
    for (const MailRecord& r : qAsConst(m_mails))
        addToCounts(r, +1);
    m_nextMailId = m_store.lastMailId() + 1;
    LOG_INFO(1, "store: %d folders, %d accounts, %d mails loaded", int(m_folders.size()), int(m_accounts.size()),
             int(m_mails.size()));
}

void MarrowCore::addToCounts(const MailRecord& r, int sign)
{
    if (r.has(MAIL_TEMP))
        return;
    auto it = m_folders.find(r.folder);
    if (it == m_folders.end())
        return;
    it->total += sign;
    if (!r.has(MAIL_READ))
        it->unread += sign;
    m_viewCounts.clear();
}

void MarrowCore::invalidateViewCounts()
{
    m_viewCounts.clear();
}

// ---------------------------------------------------------------- reads

const MailRecord* MarrowCore::mailUnlocked(int id) const
{
    auto it = m_mails.constFind(id);
    return it == m_mails.cend() ? nullptr : &*it;
}

const FolderNode* MarrowCore::folderUnlocked(int id) const
{
    auto it = m_folders.constFind(id);
    return it == m_folders.cend() ? nullptr : &*it;
}

bool MarrowCore::hasMail(int id) const
{
    EngineReadLocker lock(&m_lock);
    return m_mails.contains(id);
}

MailRecord MarrowCore::mail(int id) const
{
    EngineReadLocker lock(&m_lock);
    auto it = m_mails.constFind(id);
    return it == m_mails.cend() ? MailRecord() : *it;
}

FolderNode MarrowCore::folder(int id) const
{
    EngineReadLocker lock(&m_lock);
    auto it = m_folders.constFind(id);
    if (it == m_folders.cend()) {
        FolderNode n;
        n.row.id = -1;
        return n;
    }
    return *it;
}

bool MarrowCore::folderExists(int id) const
{
    EngineReadLocker lock(&m_lock);
    return m_folders.contains(id);
}

int MarrowCore::folderType(int id) const
{
    EngineReadLocker lock(&m_lock);
    auto it = m_folders.constFind(id);
    return it == m_folders.cend() ? -1 : it->row.type;
}

int MarrowCore::accountOfFolder(int id) const
{
    EngineReadLocker lock(&m_lock);
    auto it = m_folders.constFind(id);
    if (it == m_folders.cend())
        return -1;
    if (it->row.type == MF_ACCOUNT)
        return id;
    return it->row.account;
}

int MarrowCore::systemFolder(int accountId, int type) const
{
    EngineReadLocker lock(&m_lock);
    auto it = m_folders.constFind(accountId);
    if (it == m_folders.cend() || it->row.type != MF_ACCOUNT)
        return -1;
    for (int c : it->children) {
        auto cit = m_folders.constFind(c);
        if (cit != m_folders.cend() && cit->row.type == type)
            return c;
    }
    return -1;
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
    auto fit = m_folders.constFind(folderId);
    if (fit == m_folders.cend())
        return;
    const int type = fit->row.type;
    int label = -1;
    if (type == MF_LABEL) {
        for (const MailLabel& l : m_labels)
            if (l.mfID == folderId)
                label = l.id;
    }
    auto outOfTrash = [this](const MailRecord& r) {
        auto f = m_folders.constFind(r.folder);
        return f != m_folders.cend() && f->row.type != MF_DELETED && f->row.type != MF_JUNK;
    };
    for (auto it = m_mails.cbegin(); it != m_mails.cend(); ++it) {
        const MailRecord& r = *it;
        if (r.flags & (MAIL_TEMP | MAIL_UNSAVED))
            continue;
        bool take = false;
        switch (type) {
        case MF_ACCOUNT: take = r.account == folderId; break;
        case MF_GROUP: break;
        case MF_COMMON: {
            auto f = m_folders.constFind(r.folder);
            take = f != m_folders.cend() && f->row.type == MF_INBOX;
            break;
        }
        case MF_STAR: take = r.has(MAIL_STAR) && outOfTrash(r); break;
        case MF_LABEL_NODE: take = !r.labels.isEmpty() && outOfTrash(r); break;
        case MF_LABEL: take = label > 0 && r.labels.contains(label) && outOfTrash(r); break;
        default: take = r.folder == folderId; break;
        }
        if (take)
            fn(r);
    }
}

quint64 MarrowCore::changeGeneration()
{
    return g_changeGeneration.load(std::memory_order_acquire);
}

QString MarrowCore::folderPath(int folderId) const
{
    EngineReadLocker lock(&m_lock);
    QStringList parts;
    int id = folderId;
    int guard = 0;
    while (id > 1 && guard++ < 64) {
        auto it = m_folders.constFind(id);
        if (it == m_folders.cend())
            break;
        parts.prepend(it->row.name);
        id = it->row.parent;
    }
    return parts.join(QLatin1Char('/'));
}

int MarrowCore::totalOfView(int folderId) const
{
    {
        EngineReadLocker lock(&m_lock);
        auto it = m_folders.constFind(folderId);
        if (it == m_folders.cend())
            return 0;
        if (!isVirtualType(it->row.type))
            return it->total;
        auto c = m_viewCounts.constFind(folderId);
        if (c != m_viewCounts.cend())
            return c->first;
    }
    unreadOfView(folderId);
    EngineReadLocker lock(&m_lock);
    return m_viewCounts.value(folderId).first;
}

int MarrowCore::unreadOfView(int folderId) const
{
    {
        EngineReadLocker lock(&m_lock);
        auto it = m_folders.constFind(folderId);
        if (it == m_folders.cend())
            return 0;
        if (!isVirtualType(it->row.type))
            return it->unread;
        auto c = m_viewCounts.constFind(folderId);
        if (c != m_viewCounts.cend())
            return c->second;
    }
    const QVector<int> ids = viewIds(folderId);
    EngineWriteLocker lock(&m_lock);
    int unread = 0;
    for (int id : ids) {
        auto it = m_mails.constFind(id);
        if (it != m_mails.cend() && !it->has(MAIL_READ))
            ++unread;
    }
    m_viewCounts.insert(folderId, qMakePair(int(ids.size()), unread));
    return unread;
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

// ---------------------------------------------------------------- accounts

int MarrowCore::createAccount(MailAccount& account, QString* error)
{
    // The keyring's part is decided before the command and done after it, on the keyring's thread.
    AccountKeyring::Plan plan = m_keyring->planSave(account, MailAccount());
    const int id = written([&]() { return createAccountRows(account, plan.inKeyring, error); });
    if (id > 0) {
        plan.accountId = id;
        m_keyring->saved(plan);
    }
    return id;
}

int MarrowCore::createAccountRows(MailAccount& account, bool secretsInKeyring, QString* error)
{
    Q_ASSERT_X(onWriter(), "MarrowCore::createAccountRows", "rows are written by the writer only");
    account.address = account.address.trimmed();
    if (account.address.isEmpty() || !account.address.contains(QLatin1Char('@'))) {
        if (error)
            *error = QStringLiteral("The address \"%1\" is not a mail address.").arg(account.address);
        return -1;
    }
    int seq = 0;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailAccount& a : m_accounts)
            if (a.address.compare(account.address, Qt::CaseInsensitive) == 0) {
                if (error)
                    *error = QStringLiteral("The account %1 exists already.").arg(account.address);
                return -1;
            }
        seq = m_accounts.size();
    }
    // The rows first (only this thread writes), then memory under the lock for a moment.
    QVector<FolderRow> rows;
    if (!m_store.begin()) {
        if (error)
            *error = m_store.lastError();
        return -1;
    }
    FolderRow node;
    node.parent = 1;
    node.type = MF_ACCOUNT;
    node.seq = seq;
    node.name = account.address;
    node.id = m_store.insertFolder(node);
    node.account = node.id;
    const int id = node.id;
    bool ok = id > 0 && m_store.updateFolder(node);
    rows.append(node);
    const struct { int type; const char* name; } sys[] = {
        {MF_INBOX, "Inbox"}, {MF_DRAFTS, "Drafts"}, {MF_SENT, "Sent"}, {MF_DELETED, "Deleted"}, {MF_JUNK, "Junk"}};
    int folderSeq = 0;
    for (const auto& s : sys) {
        if (!ok)
            break;
        FolderRow f;
        f.parent = id;
        f.account = id;
        f.type = s.type;
        f.seq = folderSeq++;
        f.name = QString::fromLatin1(s.name);
        f.id = m_store.insertFolder(f);
        ok = f.id > 0;
        rows.append(f);
    }
    account.id = id;
    ok = ok && m_store.saveAccount(account, seq, secretsInKeyring);
    if (!ok)
        m_store.rollback();
    if (!ok || !m_store.commit()) {
        if (error)
            *error = QStringLiteral("The account could not be stored: %1").arg(m_store.lastError());
        account.id = -1;
        return -1;
    }
    {
        EngineWriteLocker lock(&m_lock);
        for (const FolderRow& row : qAsConst(rows)) {
            FolderNode n;
            n.row = row;
            m_folders.insert(row.id, n);
            attachChild(row.id);
        }
        m_accounts.append(account);
    }
    LOG_INFO(1, "account %d (%s) created", id, qPrintable(account.address));
    treeChanged();
    return id;
}

bool MarrowCore::saveAccount(const MailAccount& account)
{
    const MailAccount stored = this->account(account.id);
    if (stored.id < 0)
        return false;
    const AccountKeyring::Plan plan = m_keyring->planSave(account, stored);
    const bool ok = written([&]() { return saveAccountRow(account, plan.inKeyring); });
    if (ok)
        m_keyring->saved(plan);
    return ok;
}

bool MarrowCore::saveAccountRow(const MailAccount& account, bool secretsInKeyring)
{
    Q_ASSERT_X(onWriter(), "MarrowCore::saveAccountRow", "rows are written by the writer only");
    int seq = -1;
    FolderRow node;
    {
        EngineReadLocker lock(&m_lock);
        for (int i = 0; i < m_accounts.size(); ++i)
            if (m_accounts[i].id == account.id)
                seq = i;
        auto it = m_folders.constFind(account.id);
        if (it != m_folders.cend())
            node = it->row;
    }
    if (seq < 0 || !m_store.begin())
        return false;
    bool ok = m_store.saveAccount(account, seq, secretsInKeyring);
    const bool renamed = node.id > 0 && node.name != account.address;
    node.name = account.address;
    ok = ok && (!renamed || m_store.updateFolder(node));
    if (!ok)
        m_store.rollback();
    if (!ok || !m_store.commit())
        return false;
    EngineWriteLocker lock(&m_lock);
    for (MailAccount& a : m_accounts)
        if (a.id == account.id)
            a = account;
    auto it = m_folders.find(account.id);
    if (renamed && it != m_folders.end())
        it->row.name = account.address;
    return true;
}

void MarrowCore::storeAccountSecrets(int id, bool inKeyring, const QString& password, const QString& member)
{
    Q_ASSERT_X(onWriter(), "MarrowCore::storeAccountSecrets", "rows are written by the writer only");
    MailAccount a;
    int seq = -1;
    {
        EngineReadLocker lock(&m_lock);
        for (int i = 0; i < m_accounts.size(); ++i)
            if (m_accounts[i].id == id) {
                seq = i;
                a = m_accounts[i];
            }
    }
    if (seq < 0)
        return;
    if (!inKeyring) {
        a.password = password;
        a.memberPassword = member;
    }
    if (!m_store.saveAccount(a, seq, inKeyring))
        return;
    if (!inKeyring) {
        EngineWriteLocker lock(&m_lock);
        for (MailAccount& each : m_accounts)
            if (each.id == id) {
                each.password = password;
                each.memberPassword = member;
            }
    }
}

bool MarrowCore::waitForKeyring(int waitMs)
{
    return m_keyring->waitIdle(waitMs);
}

void MarrowCore::fillSecrets(MailAccount& account) const
{
    m_keyring->fill(account);
}

bool MarrowCore::saveAccountOrder(const QVector<int>& ids)
{
    if (!onWriter())
        return written([&]() { return saveAccountOrder(ids); });
    EngineReadLocker readLock(&m_lock);
    const QVector<MailAccount> ordered = inGivenOrder(ids, m_accounts, [](const MailAccount& a) { return a.id; });
    QVector<int> accountNodes;
    for (const MailAccount& a : ordered)
        accountNodes.append(a.id);
    const QVector<FolderRow> nodes = nodesInOrder(accountNodes);
    readLock.unlock();
    if (!writeOrder(ordered.size(), [&](int i) {
            return m_store.saveAccount(ordered[i], i, m_keyring->inKeyring(ordered[i].id));
        }, nodes))
        return false;
    EngineWriteLocker lock(&m_lock);
    // Accounts saved meanwhile keep what they got: only the order changes.
    QVector<MailAccount> now;
    for (const MailAccount& o : qAsConst(ordered))
        for (const MailAccount& a : qAsConst(m_accounts))
            if (a.id == o.id)
                now.append(a);
    m_accounts = now;
    applyNodeOrder(nodes);
    lock.unlock();
    treeChanged();
    return true;
}

bool MarrowCore::deleteAccount(int id)
{
    if (!onWriter())
        return written([&]() { return deleteAccount(id); });
    QVector<int> mails;
    QVector<int> folders;
    {
        EngineReadLocker lock(&m_lock);
        if (!std::any_of(m_accounts.begin(), m_accounts.end(), [id](const MailAccount& a) { return a.id == id; }))
            return false;
        for (const MailRecord& r : m_mails)
            if (r.account == id && !r.has(MAIL_TEMP))
                mails.append(r.id);
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it)
            if (it->row.account == id || it.key() == id)
                folders.append(it.key());
    }
    {
        // Removing an account from this computer leaves its mail on the server.
        ImapSync::ServerChangeScope localOnly;
        if (!removeMails(mails))
            return false;
    }
    ImapSync::forgetAccount(id);
    if (!m_store.begin())
        return false;
    bool ok = m_store.deleteAccount(id);
    // children before parents
    std::sort(folders.begin(), folders.end(), std::greater<int>());
    for (int f : qAsConst(folders))
        ok = ok && m_store.deleteFolder(f);
    if (!ok) {
        m_store.rollback();
        return false;
    }
    if (!m_store.commit())
        return false;
    m_keyring->removed(id);
    EngineWriteLocker lock(&m_lock);
    for (int f : qAsConst(folders)) {
        detachChild(f);
        m_folders.remove(f);
    }
    for (int i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i].id == id) {
            m_accounts.removeAt(i);
            break;
        }
    lock.unlock();
    LOG_INFO(1, "account %d deleted with %d mails", id, int(mails.size()));
    treeChanged();
    mailsChanged(ListMailsRemoved, mails, true, true);
    return true;
}

// ---------------------------------------------------------------- folders

int MarrowCore::addFolder(int parent, const QString& name, int type, const QString& extra, QString* error)
{
    if (!onWriter())
        return written([&]() { return addFolder(parent, name, type, extra, error); });
    const QString clean = name.trimmed();
    if (clean.isEmpty() || clean.contains(QLatin1Char('/')) || clean.size() > 255) {
        if (error)
            *error = QStringLiteral("The folder name \"%1\" is not allowed.").arg(name);
        return -1;
    }
    EngineWriteLocker lock(&m_lock);
    auto pit = m_folders.find(parent);
    if (pit == m_folders.end() || parent == 1) {
        if (error)
            *error = QStringLiteral("The parent folder does not exist.");
        return -1;
    }
    const int ptype = pit->row.type;
    const bool labelChild = type == MF_LABEL && ptype == MF_LABEL_NODE;
    if (!labelChild && (ptype == MF_GROUP || ptype == MF_COMMON || ptype == MF_STAR || ptype == MF_LABEL_NODE
                        || ptype == MF_LABEL)) {
        if (error)
            *error = QStringLiteral("No folder can be made inside \"%1\".").arg(pit->row.name);
        return -1;
    }
    for (int c : pit->children)
        if (m_folders[c].row.name.compare(clean, Qt::CaseInsensitive) == 0) {
            if (error)
                *error = QStringLiteral("A folder named \"%1\" exists already.").arg(clean);
            return -1;
        }
    FolderRow f;
    f.parent = parent;
    f.account = ptype == MF_ACCOUNT ? parent : pit->row.account;
    f.type = type;
    f.seq = 100 + pit->children.size();
    f.name = clean;
    f.extra = extra;
    const int id = insertFolderLocked(f);
    lock.unlock();
    if (id < 0) {
        if (error)
            *error = m_store.lastError();
        return -1;
    }
    treeChanged();
    return id;
}

bool MarrowCore::renameFolder(int id, const QString& name)
{
    if (!onWriter())
        return written([&]() { return renameFolder(id, name); });
    const QString clean = name.trimmed();
    if (clean.isEmpty() || clean.contains(QLatin1Char('/')))
        return false;
    EngineWriteLocker lock(&m_lock);
    auto it = m_folders.find(id);
    if (it == m_folders.end() || (it->row.type != MF_USER && it->row.type != MF_ARCHIVE && it->row.type != MF_LABEL))
        return false;
    auto pit = m_folders.find(it->row.parent);
    if (pit != m_folders.end())
        for (int c : pit->children)
            if (c != id && m_folders[c].row.name.compare(clean, Qt::CaseInsensitive) == 0)
                return false;
    FolderRow row = it->row;
    row.name = clean;
    if (!m_store.updateFolder(row))
        return false;
    it->row = row;
    lock.unlock();
    treeChanged();
    return true;
}

bool MarrowCore::deleteFolder(int id)
{
    if (!onWriter())
        return written([&]() { return deleteFolder(id); });
    QVector<int> subtree;
    int deleted = -1;
    {
        EngineReadLocker lock(&m_lock);
        auto it = m_folders.constFind(id);
        if (it == m_folders.cend() || (it->row.type != MF_USER && it->row.type != MF_ARCHIVE))
            return false;
        QVector<int> stack{id};
        while (!stack.isEmpty()) {
            const int f = stack.takeLast();
            subtree.append(f);
            stack += m_folders.value(f).children;
        }
    }
    deleted = systemFolder(accountOfFolder(id), MF_DELETED);
    // The folder's mail is kept: it goes to the account's deleted folder.
    QVector<int> mails;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailRecord& r : m_mails)
            if (subtree.contains(r.folder))
                mails.append(r.id);
    }
    if (!mails.isEmpty() && (deleted < 0 || !moveMails(mails, deleted, nullptr)))
        return false;
    EngineWriteLocker lock(&m_lock);
    if (!m_store.begin())
        return false;
    bool ok = true;
    for (int i = subtree.size() - 1; i >= 0; --i)
        ok = ok && m_store.deleteFolder(subtree[i]);
    if (!ok) {
        m_store.rollback();
        return false;
    }
    if (!m_store.commit())
        return false;
    for (int i = subtree.size() - 1; i >= 0; --i) {
        detachChild(subtree[i]);
        m_folders.remove(subtree[i]);
    }
    lock.unlock();
    treeChanged();
    return true;
}

// ---------------------------------------------------------------- mails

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

bool MarrowCore::indexParsed(int id, const MailRecord& r, const MailParsing::Parsed& p, bool fresh)
{
    const IndexedText t = indexedText(r, p);
    return m_store.replaceAttachments(id, p.attachments, fresh)
        && m_store.indexText(id, r.subject, r.from, t.recipients, t.body, t.attachmentNames, fresh);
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
        runOnWriter([&]() {
            QElapsedTimer timer;
            timer.start();
            if (!m_store.begin()) {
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
                if (m_store.indexWords(id, r.subject, r.from, t.recipients, t.body, t.attachmentNames))
                    ++added;
            }
            if (m_store.commit())
                done += added;
        });
    }
    return done;
}

static bool isMailFolderType(int type)
{
    return !isVirtualType(type);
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
        auto it = m_folders.constFind(folderId);
        if (it == m_folders.cend() || !isMailFolderType(it->row.type)) {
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
    const int id = replaceId > 0 ? replaceId : written([this]() { return reserveMailIds(1); });
    const QString path = MessageFiles::pathFor(m_mailRoot, id);
    // The window does not wait for the disk (a draft saved while typing): its file is synced right after,
    // on the worker. Everyone else syncs before the row is written.
    QCoreApplication* app = QCoreApplication::instance();
    const bool windowThread = app && QThread::currentThread() == app->thread();
    QString why;
    if (!MessageFiles::writeAtomically(path, raw, !windowThread, &why)) {
        if (error)
            *error = QStringLiteral("The message could not be stored: %1").arg(why);
        LOG_ERROR(1, "store: storing a message failed: %s", qPrintable(why));
        return -1;
    }
    if (windowThread)
        post([path]() { MessageFiles::sync(path); });
    const bool stored = written([&]() {
        const MailRecord old = replaceId > 0 ? mail(replaceId) : MailRecord();
        if (replaceId > 0 && old.id < 0)
            return false;
        fillSortKeys(r);
        r.id = id;
        if (replaceId > 0) {
            r.labels = old.labels;
            r.groupSent = old.groupSent;
            r.flags |= old.flags & MAIL_STAR;   // a draft saved again stays starred
        }
        if (!m_store.begin())
            return false;
        const bool ok = (replaceId > 0 ? m_store.updateMail(r) : m_store.insertMail(r) == id) && indexParsed(id, r, p)
                        && (!sameCommit || sameCommit(id, r));
        if (!ok) {
            m_store.rollback();
            return false;
        }
        if (!m_store.commit())
            return false;
        EngineWriteLocker lock(&m_lock);
        if (old.id > 0)
            addToCounts(old, -1);
        m_mails.insert(id, r);
        addToCounts(r, +1);
        return true;
    });
    if (!stored) {
        if (error)
            *error = QStringLiteral("The message could not be stored: %1").arg(m_store.lastError());
        LOG_ERROR(1, "store: storing a message failed: %s", qPrintable(m_store.lastError()));
        if (replaceId <= 0)
            MessageFiles::remove(path);
        return -1;
    }
    if (notify)
        mailsChanged(replaceId > 0 ? ListMailsChanged : ListMailsAdded, {id}, !r.has(MAIL_READ), true);
    return id;
}

int MarrowCore::reserveMailIds(int count)
{
    Q_ASSERT_X(onWriter(), "MarrowCore::reserveMailIds", "mail ids are handed out by the writer only");
    const int first = m_nextMailId;
    m_nextMailId += std::max(count, 0);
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
    QVector<PreparedMail> prepared = prepareMany(raws, preParsed);
    return storePrepared(folderId, raws, prepared, flags, errors);
}

QVector<int> MarrowCore::storePrepared(int folderId, const QList<QByteArray>& raws, QVector<PreparedMail>& prepared,
                                       quint32 flags, QStringList* errors)
{
    QVector<int> out;
    int account = -1;
    {
        EngineReadLocker lock(&m_lock);
        auto it = m_folders.constFind(folderId);
        if (it == m_folders.cend() || !isMailFolderType(it->row.type)) {
            if (errors)
                errors->append(QStringLiteral("Mail cannot be stored in folder %1.").arg(folderId));
            return out;
        }
        account = it->row.account;
    }
    const int n = raws.size();
    if (prepared.size() != n)
        prepared = prepareMany(raws);
    out = QVector<int>(n, -1);
    SliceBatch b{prepared, std::vector<QString>(static_cast<size_t>(n)), out, {}};
    QVector<int> usable;
    usable.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (!prepared[i].ok) {
            b.why[i] = prepared[i].why;
            continue;
        }
        MailRecord& r = prepared[i].rows.record;
        r.folder = folderId;
        r.account = account;
        r.flags |= flags;
        usable.append(i);
    }
    // Ids first: they name the files, and the files are on disk, synced, before a row names them. None of
    // this holds the writer: only the rows are its work.
    const int first = usable.isEmpty() ? 0 : written([&]() { return reserveMailIds(usable.size()); });
    std::vector<char> fileWritten(static_cast<size_t>(n), 0);
    for (int k = 0; k < usable.size(); ++k)
        prepared[usable[k]].rows.record.id = first + k;
    // Each writer syncs the data of its files; then the folders that name them are synced once each. When
    // the system refuses either, no row of the batch names a file that may not survive a crash.
    parallelFor(usable.size(), kFileWriters, [&](int k) {
        const int i = usable.at(k);
        QString error;
        fileWritten[i] = MessageFiles::writeAtomically(MessageFiles::pathFor(m_mailRoot, prepared[i].rows.record.id),
                                                       raws[i], true, &error);
        if (!fileWritten[i])
            b.why[i] = error;
    });
    bool synced = true;
    QSet<QString> folders;
    for (int i : qAsConst(usable))
        if (fileWritten[i])
            folders.insert(QFileInfo(MessageFiles::pathFor(m_mailRoot, prepared[i].rows.record.id)).path());
    if (!folders.isEmpty()) {
        // The mail root too: a folder made for this batch is named there.
        folders.insert(m_mailRoot);
        for (const QString& f : qAsConst(folders))
            synced = MessageFiles::syncFolder(f) && synced;
    }
    QVector<int> ready;
    ready.reserve(usable.size());
    for (int i : qAsConst(usable)) {
        if (!fileWritten[i])
            continue;
        if (!synced) {
            b.why[i] = QStringLiteral("its message file could not be synced");
            continue;   // the file is removed with the other rows that did not go in
        }
        ready.append(i);
    }
    // The rows go in short slices, each its own command of the writer: what the window asks for runs
    // between two slices.
    // The word index takes their text after each commit; the caller waits, not the writer, while it has
    // more than it can take.
    int pos = 0;
    while (pos < ready.size()) {
        if (!onWriter())
            m_store.words().waitForRoom();
        pos = written([&]() { return insertSlice(b, ready, pos); });
    }
    for (int i : qAsConst(usable))
        if (out[i] < 0 && fileWritten[i])
            MessageFiles::remove(MessageFiles::pathFor(m_mailRoot, prepared[i].rows.record.id));
    if (errors)
        for (int i = 0; i < n; ++i)
            if (out[i] < 0)
                errors->append(QStringLiteral("message %1: %2").arg(i + 1).arg(b.why[i]));
    if (!b.added.isEmpty())
        mailsChanged(ListMailsAdded, b.added, true, true);
    return out;
}

int MarrowCore::insertSlice(SliceBatch& b, const QVector<int>& ready, int pos)
{
    Q_ASSERT_X(onWriter(), "MarrowCore::insertSlice", "rows are written by the writer only");
    QElapsedTimer timer;
    timer.start();
    if (!m_store.begin()) {
        for (int k = pos; k < ready.size(); ++k)
            b.why[ready[k]] = m_store.lastError();
        return ready.size();
    }
    QVector<int> done;
    int k = pos;
    for (; k < ready.size() && (k == pos || timer.elapsed() < kWriterSliceMs); ++k) {
        const int i = ready[k];
        // One bad message must not cost the slice: it leaves nothing behind and the others go on.
        if (!m_store.insertReady(b.prepared[i].rows)) {
            b.why[i] = m_store.lastError();
            continue;
        }
        done.append(i);
    }
    if (!m_store.commit()) {
        for (int i : qAsConst(done))
            b.why[i] = m_store.lastError();
        return k;
    }
    EngineWriteLocker lock(&m_lock);
    for (int i : qAsConst(done)) {
        ReadyRows& rows = b.prepared[i].rows;
        m_mails.insert(rows.record.id, rows.record);
        addToCounts(rows.record, +1);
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
    // Temporary mails take ids from the top of the mail range, below the group ids.
    r.id = m_nextTempId--;
    m_mails.insert(r.id, r);
    return r.id;
}

int MarrowCore::addBlankRecord(int accountId)
{
    MailRecord r;
    r.flags = MAIL_TEMP | MAIL_UNSAVED | MAIL_READ;
    r.account = accountId;
    r.time = QDateTime::currentMSecsSinceEpoch();
    EngineWriteLocker lock(&m_lock);
    r.id = m_nextTempId--;
    m_mails.insert(r.id, r);
    return r.id;
}

QString MarrowCore::rawPath(int id) const
{
    EngineReadLocker lock(&m_lock);
    auto it = m_mails.constFind(id);
    if (it == m_mails.cend())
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
    if (!onWriter())
        return written([&]() { return reparse(id); });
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
    r.sourcePath = old.sourcePath;
    if (r.bcc.isEmpty())
        r.bcc = old.bcc;   // a draft's Bcc lives in its record only
    fillSortKeys(r);
    if (!old.has(MAIL_TEMP)) {
        if (!m_store.begin())
            return false;
        if (!m_store.updateMail(r) || !indexParsed(id, r, p)) {
            m_store.rollback();
            return false;
        }
        if (!m_store.commit())
            return false;
    }
    {
        EngineWriteLocker lock(&m_lock);
        m_mails.insert(id, r);
    }
    int mid = id;
    toOwnerThread([mid]() {
        int v = mid;
        ExecNotify(NOTIFY_MAIL, EV_MAIL_CHANGED, &v);
    });
    mailsChanged(ListMailsChanged, {id}, false, false);
    return true;
}

bool MarrowCore::setFlags(const QVector<int>& ids, quint32 flag, bool on, const std::function<bool()>& sameCommit)
{
    if (!onWriter())
        return written([&]() { return setFlags(ids, flag, on, sameCommit); });
    if (ids.isEmpty() && !sameCommit)
        return true;
    // The change is a delta: these bits go on (or off), whatever else changed since the caller looked.
    const quint32 setBits = on ? flag : 0;
    const quint32 clearBits = on ? 0 : flag;
    QVector<int> changed;
    QVector<bool> temp;
    {
        EngineReadLocker lock(&m_lock);
        for (int id : ids) {
            auto it = m_mails.constFind(id);
            if (it == m_mails.cend())
                continue;
            if (((it->flags | setBits) & ~clearBits) != it->flags) {
                changed.append(id);
                temp.append(it->has(MAIL_TEMP));
            }
        }
    }
    if (changed.isEmpty() && !sameCommit)
        return true;
    if (!m_store.begin())
        return false;
    for (int i = 0; i < changed.size(); ++i) {
        if (temp[i])
            continue;
        if (!m_store.changeFlags(changed[i], setBits, clearBits)) {
            m_store.rollback();
            return false;
        }
    }
    // The server's part of the change (IMAP operations) commits with it, so a kill cannot leave a local
    // change that the next sync undoes.
    QVector<int> stored;
    for (int i = 0; i < changed.size(); ++i)
        if (!temp[i])
            stored.append(changed[i]);
    if ((!stored.isEmpty() && !ImapSync::localFlagsChanged(stored, flag, on)) || (sameCommit && !sameCommit())) {
        m_store.rollback();
        return false;
    }
    if (!m_store.commit())
        return false;
    if (changed.isEmpty())
        return true;
    {
        EngineWriteLocker lock(&m_lock);
        for (int id : qAsConst(changed)) {
            auto it = m_mails.find(id);
            if (it == m_mails.end())
                continue;
            addToCounts(*it, -1);
            it->flags = (it->flags | setBits) & ~clearBits;
            addToCounts(*it, +1);
        }
        invalidateViewCounts();
    }
    const bool unread = (flag & MAIL_READ) != 0;
    mailsChanged(ListMailsChanged, changed, unread, unread || (flag & MAIL_STAR));
    toOwnerThread([]() { ExecNotify(NOTIFY_MAIL, EV_READERS_UPDATE_HEADER, nullptr); });
    return true;
}

bool MarrowCore::setGroupSent(int id, const QString& sent)
{
    if (!onWriter())
        return written([&]() { return setGroupSent(id, sent); });
    bool temp = false;
    {
        EngineReadLocker lock(&m_lock);
        auto it = m_mails.constFind(id);
        if (it == m_mails.cend())
            return false;
        temp = it->has(MAIL_TEMP);
    }
    // Only this column: flags and folder changed meanwhile stay as they are.
    if (!temp && !m_store.setMailGroupSent(id, sent))
        return false;
    EngineWriteLocker lock(&m_lock);
    auto it = m_mails.find(id);
    if (it != m_mails.end())
        it->groupSent = sent;
    return true;
}

bool MarrowCore::setBcc(int id, const QStringList& bcc)
{
    if (!onWriter())
        return written([&]() { return setBcc(id, bcc); });
    bool temp = false;
    {
        EngineReadLocker lock(&m_lock);
        auto it = m_mails.constFind(id);
        if (it == m_mails.cend())
            return false;
        temp = it->has(MAIL_TEMP);
    }
    if (!temp && !m_store.setMailBcc(id, bcc))
        return false;
    EngineWriteLocker lock(&m_lock);
    auto it = m_mails.find(id);
    if (it != m_mails.end()) {
        it->bcc = bcc;
        m_sharedTexts.share(it->bcc);
    }
    return true;
}

bool MarrowCore::moveMails(const QVector<int>& ids, int folderId, QString* error)
{
    if (!onWriter())
        return written([&]() { return moveMails(ids, folderId, error); });
    if (ids.isEmpty())
        return true;
    int account = -1;
    QVector<int> moving;
    QVector<int> from;
    {
        EngineReadLocker lock(&m_lock);
        auto fit = m_folders.constFind(folderId);
        if (fit == m_folders.cend() || !isMailFolderType(fit->row.type)) {
            if (error)
                *error = QStringLiteral("Mail cannot be moved into that folder.");
            return false;
        }
        account = fit->row.account;
        for (int id : ids) {
            auto it = m_mails.constFind(id);
            if (it == m_mails.cend() || it->has(MAIL_TEMP))
                continue;
            // Mail stays with its account: its server copy belongs to that account.
            if (it->account != account) {
                if (error)
                    *error = QStringLiteral("Mail cannot be moved to a folder of another account.");
                LOG_ERROR(1, "move of mail %d to folder %d of another account refused", id, folderId);
                return false;
            }
            if (it->folder != folderId) {
                moving.append(id);
                from.append(it->folder);
            }
        }
    }
    if (moving.isEmpty())
        return true;
    if (!m_store.begin())
        return false;
    for (int id : qAsConst(moving))
        if (!m_store.updateFolderOf(id, folderId, account)) {
            m_store.rollback();
            return false;
        }
    if (!ImapSync::localMoved(moving, from, folderId)) {
        m_store.rollback();
        return false;
    }
    if (!m_store.commit())
        return false;
    {
        EngineWriteLocker lock(&m_lock);
        for (int id : qAsConst(moving)) {
            auto it = m_mails.find(id);
            addToCounts(*it, -1);
            it->folder = folderId;
            addToCounts(*it, +1);
        }
    }
    mailsChanged(ListMailsChanged, moving, true, true);
    return true;
}

QVector<int> MarrowCore::copyMails(const QVector<int>& ids, int folderId, const std::function<void(int, int)>& progress)
{
    QVector<int> out;
    int done = 0;
    for (int id : ids) {
        const MailRecord r = mail(id);
        const QByteArray raw = rawMessage(id);
        int nid = -1;
        if (r.id > 0 && !raw.isEmpty())
            nid = storeMessage(folderId, raw, r.flags & (MAIL_READ | MAIL_STAR | MAIL_REPLIED | MAIL_FORWARDED), nullptr, false);
        out.append(nid);
        ++done;
        if (progress)
            progress(done, ids.size());
    }
    QVector<int> added;
    for (int id : qAsConst(out))
        if (id > 0)
            added.append(id);
    if (!added.isEmpty())
        mailsChanged(ListMailsAdded, added, true, true);
    return out;
}

bool MarrowCore::removeMails(const QVector<int>& ids)
{
    if (!onWriter())
        return written([&]() { return removeMails(ids); });
    if (ids.isEmpty())
        return true;
    QVector<int> stored;
    QVector<int> temps;
    {
        EngineReadLocker lock(&m_lock);
        for (int id : ids) {
            auto it = m_mails.constFind(id);
            if (it == m_mails.cend())
                continue;
            (it->has(MAIL_TEMP) ? temps : stored).append(id);
        }
    }
    if (!stored.isEmpty()) {
        if (!m_store.begin())
            return false;
        for (int id : qAsConst(stored))
            if (!m_store.deleteMail(id)) {
                m_store.rollback();
                return false;
            }
        if (!ImapSync::localRemoved(stored)) {
            m_store.rollback();
            return false;
        }
        if (!m_store.commit())
            return false;
    }
    {
        EngineWriteLocker lock(&m_lock);
        for (int id : qAsConst(stored)) {
            auto it = m_mails.find(id);
            addToCounts(*it, -1);
            m_mails.erase(it);
        }
        for (int id : qAsConst(temps))
            m_mails.remove(id);
        invalidateViewCounts();
    }
    // Files go after the rows: a crash in between leaves a stray file, never a row without its message.
    for (int id : qAsConst(stored)) {
        MessageFiles::remove(MessageFiles::pathFor(m_mailRoot, id));
        QDir(m_cacheRoot + QStringLiteral("/attachments/") + QString::number(id)).removeRecursively();
    }
    mailsChanged(ListMailsRemoved, stored + temps, true, true);
    return true;
}

// ---------------------------------------------------------------- labels

int MarrowCore::addLabel(const QString& name, const QString& color)
{
    if (!onWriter())
        return written([&]() { return addLabel(name, color); });
    const QString clean = name.trimmed();
    if (clean.isEmpty())
        return -1;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailLabel& l : m_labels)
            if (l.name.compare(clean, Qt::CaseInsensitive) == 0)
                return -1;
    }
    const int folderId = addFolder(m_labelNode, clean, MF_LABEL, color, nullptr);
    if (folderId < 0)
        return -1;
    MailLabel l;
    l.name = clean;
    l.color = color;
    l.mfID = folderId;
    {
        EngineReadLocker lock(&m_lock);
        l.order = m_labels.size();
    }
    l.id = m_store.insertLabel(l);
    if (l.id < 0) {
        deleteFolder(folderId);
        return -1;
    }
    {
        EngineWriteLocker lock(&m_lock);
        m_labels.append(l);
    }
    toOwnerThread([]() { ExecNotify(NOTIFY_LABEL, EV_LABELS_CHANGED, nullptr); });
    return l.id;
}

bool MarrowCore::updateLabel(const MailLabel& label)
{
    if (!onWriter())
        return written([&]() { return updateLabel(label); });
    const QString clean = label.name.trimmed();
    if (clean.isEmpty())
        return false;
    MailLabel l;
    {
        EngineReadLocker lock(&m_lock);
        bool found = false;
        for (const MailLabel& x : m_labels) {
            if (x.id == label.id) {
                l = x;
                found = true;
            } else if (x.name.compare(clean, Qt::CaseInsensitive) == 0) {
                return false;
            }
        }
        if (!found)
            return false;
    }
    l.name = clean;
    l.color = label.color;
    if (!m_store.updateLabel(l))
        return false;
    {
        EngineWriteLocker lock(&m_lock);
        for (MailLabel& x : m_labels)
            if (x.id == l.id)
                x = l;
        auto fit = m_folders.find(l.mfID);
        if (fit != m_folders.end()) {
            fit->row.name = clean;
            fit->row.extra = l.color;
            m_store.updateFolder(fit->row);
        }
    }
    treeChanged();
    toOwnerThread([]() {
        ExecNotify(NOTIFY_LABEL, EV_LABELS_CHANGED, nullptr);
        ExecNotify(NOTIFY_MAIL, EV_READERS_UPDATE_HEADER, nullptr);
    });
    return true;
}

bool MarrowCore::deleteLabel(int id)
{
    if (!onWriter())
        return written([&]() { return deleteLabel(id); });
    MailLabel l;
    QVector<int> mails;
    {
        EngineReadLocker lock(&m_lock);
        for (const MailLabel& x : m_labels)
            if (x.id == id)
                l = x;
        if (!l.isValid())
            return false;
        for (const MailRecord& r : m_mails)
            if (r.labels.contains(id))
                mails.append(r.id);
    }
    if (!m_store.deleteLabel(id))
        return false;
    {
        EngineWriteLocker lock(&m_lock);
        for (int i = 0; i < m_labels.size(); ++i)
            if (m_labels[i].id == id)
                m_labels.removeAt(i--);
        for (int m : qAsConst(mails))
            m_mails[m].labels.removeAll(id);
        if (m_folders.contains(l.mfID)) {
            m_store.deleteFolder(l.mfID);
            detachChild(l.mfID);
            m_folders.remove(l.mfID);
        }
        invalidateViewCounts();
    }
    treeChanged();
    mailsChanged(ListMailsChanged, mails, false, true);
    toOwnerThread([]() {
        ExecNotify(NOTIFY_LABEL, EV_LABELS_CHANGED, nullptr);
        ExecNotify(NOTIFY_MAIL, EV_READERS_UPDATE_HEADER, nullptr);
    });
    return true;
}

bool MarrowCore::saveLabelOrder(const QVector<int>& ids)
{
    if (!onWriter())
        return written([&]() { return saveLabelOrder(ids); });
    EngineReadLocker readLock(&m_lock);
    QVector<MailLabel> ordered = inGivenOrder(ids, m_labels, [](const MailLabel& l) { return l.id; });
    QVector<int> labelNodes;
    for (int i = 0; i < ordered.size(); ++i) {
        ordered[i].order = i;
        labelNodes.append(ordered[i].mfID);
    }
    const QVector<FolderRow> nodes = nodesInOrder(labelNodes);
    readLock.unlock();
    if (!writeOrder(ordered.size(), [&](int i) { return m_store.updateLabel(ordered[i]); }, nodes))
        return false;
    EngineWriteLocker lock(&m_lock);
    m_labels = ordered;
    applyNodeOrder(nodes);
    lock.unlock();
    treeChanged();
    toOwnerThread([]() { ExecNotify(NOTIFY_LABEL, EV_LABELS_CHANGED, nullptr); });
    return true;
}

bool MarrowCore::attachLabel(const QVector<int>& mails, int label)
{
    return changeLabel(mails, label, true);
}

bool MarrowCore::detachLabel(const QVector<int>& mails, int label)
{
    return changeLabel(mails, label, false);
}

// Attaches or detaches one label on many mails in one transaction; mails that would not change are skipped.
bool MarrowCore::changeLabel(const QVector<int>& mails, int label, bool attach)
{
    if (!onWriter())
        return written([&]() { return changeLabel(mails, label, attach); });
    QVector<int> candidates;
    {
        QSet<int> seen;
        EngineReadLocker lock(&m_lock);
        for (int id : mails) {
            const MailRecord* r = mailUnlocked(id);
            const bool wanted = attach ? (r && !r->has(MAIL_TEMP) && !r->labels.contains(label))
                                       : (r && r->labels.contains(label));
            if (wanted && !seen.contains(id)) {
                seen.insert(id);
                candidates.append(id);
            }
        }
    }
    QVector<int> changed;
    if (!m_store.begin())
        return false;
    for (int id : qAsConst(candidates)) {
        if (!(attach ? m_store.attachLabel(label, id) : m_store.detachLabel(label, id))) {
            m_store.rollback();
            return false;
        }
        changed.append(id);
    }
    if (!m_store.commit())
        return false;
    {
        // Applied to what memory holds now: a label is added once, or removed; the others stay.
        EngineWriteLocker lock(&m_lock);
        for (int id : qAsConst(changed)) {
            auto it = m_mails.find(id);
            if (it == m_mails.end())
                continue;
            if (!attach)
                it->labels.removeAll(label);
            else if (!it->labels.contains(label))
                it->labels.append(label);
        }
        invalidateViewCounts();
    }
    if (!changed.isEmpty()) {
        mailsChanged(ListMailsChanged, changed, false, true);
        toOwnerThread([]() { ExecNotify(NOTIFY_MAIL, EV_READERS_UPDATE_HEADER, nullptr); });
    }
    return true;
}

bool MarrowCore::clearLabels(const QVector<int>& mails)
{
    if (!onWriter())
        return written([&]() { return clearLabels(mails); });
    bool ok = true;
    for (const MailLabel& l : labels())
        ok = detachLabel(mails, l.id) && ok;
    return ok;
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
        invalidateViewCounts();
    }
    toOwnerThread([]() { ExecNotify(NOTIFY_FOLDER, EV_FOLDER_TREE_CHANGED, nullptr); });
}
