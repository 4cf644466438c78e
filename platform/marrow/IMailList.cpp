/*
 * Keeps the mail list shown in the window: the mails of one folder or of one contact, filtered by
 * search keys, sorted by one column and split into groups. rebuild is the center. It rereads the
 * rows from MarrowCore only when their source or the engine's change generation moved, then
 * selects them (selectedRows), sorts them (sortedRows, cached per selection) and groups them, and
 * fills m_pos so that a mail id maps to its group and row. Text search runs on a search thread;
 * its answers reach the list through the shared TextInbox and are applied by generation. Changes
 * go out through announce, and the bulk operations forward to the core.
 */
#include "IMailList.h"
#include "AccountMgr.h"
#include "EngineLocks.h"
#include "EngineTexts.h"
#include "IMailReceiver.h"
#include "ImapSync.h"
#include "MailStore.h"
#include "MailTransport.h"

#include "EngineEvents.h"
#include "MailListLogic.h"
#include "MailParsing.h"
#include "MarrowCore.h"
#include "MessageFiles.h"
#include "TextSearch.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/SafeText.h"
#include "tessel/Singleton.h"
#include "tessel/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QMetaObject>
#include <QObject>
#include <QSet>

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace MailListLogic;

namespace {
// The list waits this long at most for the first answer of a new search (from what the word index committed,
// in a few milliseconds); a later answer updates the list when it comes.
constexpr int kFirstTextAnswerWaitMs = 2000;
}

// Where the search thread leaves its answers for the list; context lives on the list's thread.
struct IMailList::TextInbox {
    // Guards answers, awaited, owner and context between the list's thread and the search thread.
    std::mutex mutex;
    std::condition_variable arrived;
    // Cleared by the destructor under the mutex, so a queued callback that runs after the list is
    // gone finds null and does nothing.
    IMailList* owner = nullptr;
    QObject* context = nullptr;
    // The newest generation asked; this shared pointer is handed to the searcher with each
    // question.
    std::shared_ptr<std::atomic<quint64>> latest = std::make_shared<std::atomic<quint64>>(0);
    // Answers not applied yet; applyTextAnswers swaps them out under the mutex.
    std::vector<TextSearch::Answer> answers;
    quint64 awaited = 0;          // the generation the list's thread is waiting for right now (0: none)
};

// The inbox is shared so that it lives on while a search callback still holds it after the list is
// gone.
IMailList::IMailList()
    : m_textInbox(std::make_shared<TextInbox>())
{
    // -1 marks every group code as having no row yet.
    std::fill(std::begin(m_groupRow), std::end(m_groupRow), -1);
    m_textInbox->owner = this;
    // The context is created on the constructing thread, and queued answer callbacks run there.
    m_textInbox->context = new QObject();
}

IMailList::~IMailList()
{
    // The context is taken out under the lock and deleted after it, so the callback can no longer
    // post to it; Qt drops events still queued for a deleted object.
    QObject* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_textInbox->mutex);
        m_textInbox->owner = nullptr;
        std::swap(context, m_textInbox->context);
    }
    delete context;
}

void IMailList::updateTextSearch()
{
    // The word index answers for the sender, the recipients and the subject as well; the trigram index of
    // an earlier store being re-indexed holds them too, but is searched the old way (a scan of memory).
    MarrowCore* core = MarrowCore::get();
    const bool words = core && core->store().wordIndexReady();
    QVector<QPair<QString, QString>> terms;
    for (const auto& k : qAsConst(m_keys)) {
        switch (k.second) {
        case SEARCH_SENDER:
            if (words)
                terms.append(qMakePair(QStringLiteral("sender"), k.first));
            break;
        case SEARCH_RECIPIENTS:
            if (words)
                terms.append(qMakePair(QStringLiteral("recipients"), k.first));
            break;
        case SEARCH_SUBJECT:
            if (words)
                terms.append(qMakePair(QStringLiteral("subject"), k.first));
            break;
        // Body text and attachment names are always asked of the searcher, whichever index is
        // ready.
        case SEARCH_TEXT: terms.append(qMakePair(QStringLiteral("body subject"), k.first)); break;
        case SEARCH_ATTACHMENT: terms.append(qMakePair(QStringLiteral("attachments"), k.first)); break;
        default: break;
        }
    }
    // With no text terms or no engine the text state is emptied and marked final, and the
    // generation is bumped so any answer still on its way is dropped by applyTextAnswers.
    if (terms.isEmpty() || !core) {
        m_textTerms.clear();
        m_textHits.clear();
        m_textQueued.clear();
        m_textFinal = true;
        ++m_textAsked;
        m_textInbox->latest->store(m_textAsked);
        return;
    }
    if (terms != m_textTerms) {
        // The hits of the earlier terms say nothing about the new ones: until the first answer comes, the
        // list shows no text hits rather than a stale result.
        m_textTerms = terms;
        m_textHits.clear();
        m_textQueued.clear();
        askText(true);
        return;
    }
    // Mails that came into the rows after the question are asked about; changes of the others are not.
    if (!m_textFinal || m_textRowsChecked == m_rowsRead)
        return;
    // m_rowsRead counts reads of the rows, so the scan below runs at most once per read.
    m_textRowsChecked = m_rowsRead;
    for (const ListRow& r : qAsConst(m_rows))
        if (m_textCovered.value(r.id) < 0) {
            askText(false);
            return;
        }
}

// Asks the text searcher about m_textTerms under a new generation. With wait it first tries
// answerNow on this thread, then waits for the search thread within kFirstTextAnswerWaitMs in
// total; without wait, answers arrive later through a queued call to takeTextAnswers.
void IMailList::askText(bool wait)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return;
    const quint64 generation = ++m_textAsked;
    // Stored in the shared counter that is handed to ask below.
    m_textInbox->latest->store(generation);
    m_textFinal = false;
    // A snapshot of the rows present now; updateTextSearch compares later rows against it.
    m_textCovered = m_rowOf;
    m_textRowsChecked = m_rowsRead;
    QVector<TextSearch::Term> terms;
    for (const auto& t : qAsConst(m_textTerms))
        terms.append(TextSearch::Term{t.first, t.second});
    std::shared_ptr<TextInbox> inbox = m_textInbox;
    QElapsedTimer waited;
    waited.start();
    if (wait) {
        // Usually every word is committed: the list's thread asks the word index itself, within the time it
        // would wait for the search thread.
        TextSearch::Answer now;
        // answerNow gets the whole time budget; its answer is pushed like a thread answer and
        // applied at once.
        if (core->textSearcher().answerNow(generation, terms, kFirstTextAnswerWaitMs, &now)) {
            {
                std::lock_guard<std::mutex> lock(inbox->mutex);
                inbox->answers.push_back(std::move(now));
            }
            applyTextAnswers();
            if (m_textFinal)
                return;
            // Words came in meanwhile: the search thread answers again once they are committed.
            wait = false;
        }
    }
    // The awaited generation is set before asking, so the callback can skip posting an event for
    // an answer that this thread takes itself.
    if (wait) {
        std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->awaited = generation;
    }
    // The callback runs on the search thread: it only queues the answer and wakes the waiter; the
    // list is touched only on the context's thread through the queued invokeMethod.
    core->textSearcher().ask(generation, terms, inbox->latest, [inbox](const TextSearch::Answer& a) {
        std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->answers.push_back(a);
        inbox->arrived.notify_all();
        // The answer the list's thread waits for is taken by that wait: no event to post (the window's
        // event loop would only find it gone).
        if (a.generation == inbox->awaited)
            return;
        // context is null once the list is destroyed, so nothing is posted then.
        if (inbox->context)
            QMetaObject::invokeMethod(
                inbox->context,
                [inbox]() {
                    IMailList* owner = nullptr;
                    {
                        std::lock_guard<std::mutex> l(inbox->mutex);
                        // The owner is read again under the lock when the event runs, since the
                        // list may have been destroyed between post and delivery.
                        owner = inbox->owner;
                    }
                    if (owner)
                        owner->takeTextAnswers();
                },
                Qt::QueuedConnection);
    });
    if (wait) {
        const auto answered = [&]() {
            for (const TextSearch::Answer& a : inbox->answers)
                if (a.generation == generation)
                    return true;
            return false;
        };
        std::unique_lock<std::mutex> lock(inbox->mutex);
        // The wait gets what answerNow left of the budget, never below 0: 2000 ms with 1500 spent
        // leaves 500.
        const qint64 left = std::max<qint64>(0, kFirstTextAnswerWaitMs - waited.elapsed());
        // The predicate is checked under the mutex, so an answer pushed before the wait began is
        // still seen.
        inbox->arrived.wait_for(lock, std::chrono::milliseconds(left), answered);
        // Cleared so that later answers of this generation are posted as events again.
        inbox->awaited = 0;
    }
    // Applies what arrived, or nothing on a timeout; a late answer comes through takeTextAnswers.
    applyTextAnswers();
}

// Answers are moved out under the lock and applied without it. Only answers of the newest
// generation count, and once a final one is applied the rest are skipped; a non-final answer is
// replaced by any later one. Returns whether any answer was applied.
bool IMailList::applyTextAnswers()
{
    std::vector<TextSearch::Answer> answers;
    {
        std::lock_guard<std::mutex> lock(m_textInbox->mutex);
        answers.swap(m_textInbox->answers);
    }
    bool applied = false;
    for (TextSearch::Answer& a : answers) {
        if (a.generation != m_textAsked || m_textFinal)
            continue;
        m_textHits = std::move(a.hits);
        m_textQueued = std::move(a.queued);
        m_textFinal = a.final;
        m_textAnswered = a.generation;
        applied = true;
    }
    return applied;
}

// Runs on the list's thread from the queued callback. After a new answer the groups are rebuilt
// (the rows are reused unless stale); mails that dropped out are announced as removed, then the
// rebuilt list is announced.
void IMailList::takeTextAnswers()
{
    if (!applyTextAnswers())
        return;
    const QVector<int> before = allMails();
    rebuild();
    QVector<int> gone;
    for (int id : before)
        if (m_pos.value(id) < 0)
            gone.append(id);
    if (!gone.isEmpty())
        announce(ListMailsRemoved, gone);
    announce(ListRebuilt, {});
}

// -1 empties the list; the root and unknown folders are refused and logged.
bool IMailList::setCurrentMailFolder(int folderId)
{
    MarrowCore* core = MarrowCore::get();
    if (folderId != -1 && (!core || !core->folderExists(folderId) || folderId == 1)) {
        LOG_ERROR(1, "list: folder %d does not exist", folderId);
        return false;
    }
    m_folder = folderId;
    // Each change of folder starts again with the star group limited to kRecentStars.
    m_showRecently = true;
    // true rereads the rows even when the source looks unchanged.
    rebuild(true);
    announce(ListRebuilt, {});
    return true;
}

bool IMailList::currentMailFolderExists() const
{
    MarrowCore* core = MarrowCore::get();
    return core && m_folder > 1 && core->folderExists(m_folder);
}

int IMailList::currentMailAccountID() const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    const int a = core->accountOfFolder(m_folder);
    // A folder outside any account, or no folder, falls back to the first account; -1 comes only
    // when there are no accounts.
    if (a > 0)
        return a;
    const auto accounts = core->accounts();
    return accounts.isEmpty() ? -1 : accounts.first().id;
}

int IMailList::MailAccountIDByFolderID(int folderId) const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->accountOfFolder(folderId) : -1;
}

bool IMailList::isCurrentAtAccount() const
{
    MarrowCore* core = MarrowCore::get();
    return core && core->folderType(m_folder) == MF_ACCOUNT;
}

int IMailList::groupAt(int row) const
{
    if (row < 0 || row >= m_groups.size())
        return -1;
    // A group id is kGroupIdBase plus the group's code, so it names the code, not the row.
    return kGroupIdBase + m_groups[row].code;
}

int IMailList::groupIndex(int groupId) const
{
    const int code = groupId - kGroupIdBase;
    // 32 codes, the size of m_groupRow; a group that is not shown gives -1 as well.
    if (code < 0 || code >= 32)
        return -1;
    return m_groupRow[code];
}

QString IMailList::groupName(int groupId) const
{
    if (groupIndex(groupId) < 0)
        return QString();
    return MailListLogic::groupName(groupId - kGroupIdBase);
}

int IMailList::groupCode(int groupId) const
{
    return groupIndex(groupId) < 0 ? -1 : groupId - kGroupIdBase;
}

int IMailList::mailNumber(int groupId) const
{
    const int g = groupIndex(groupId);
    return g < 0 ? 0 : m_groups[g].mails.size();
}

int IMailList::mailAt(int groupId, int row) const
{
    const int g = groupIndex(groupId);
    if (g < 0 || row < 0 || row >= m_groups[g].mails.size())
        return -1;
    return m_groups[g].mails[row];
}

int IMailList::group(int mailId) const
{
    const int at = m_pos.value(mailId);
    // m_pos packs the group's row above kRowBits and the row inside the group below; group 2, row
    // 5 is stored as (2 << kRowBits) | 5.
    return at < 0 ? -1 : kGroupIdBase + m_groups[at >> kRowBits].code;
}

int IMailList::index(int mailId) const
{
    const int at = m_pos.value(mailId);
    // The low kRowBits bits are the row within the group.
    return at < 0 ? -1 : at & ((1 << kRowBits) - 1);
}

int IMailList::totalMailNumber(int groupId) const
{
    // -1 asks for the whole list.
    if (groupId == -1)
        return m_total;
    return mailNumber(groupId);
}

QVector<int> IMailList::allMails() const
{
    QVector<int> out;
    out.reserve(m_total);
    for (const Group& g : m_groups)
        out += g.mails;
    return out;
}

void IMailList::showAll()
{
    m_showRecently = false;
    rebuild();
    announce(ListRebuilt, {});
}

void IMailList::showRecently()
{
    m_showRecently = true;
    rebuild();
    announce(ListRebuilt, {});
}

void IMailList::sortBy(int sortId)
{
    // Only these column ids sort; 1 and any other value are ignored.
    static const int valid[] = {0, 2, 3, 4, 5, 6, 7, 8};
    if (std::find(std::begin(valid), std::end(valid), sortId) == std::end(valid))
        return;
    // Choosing the same column again reverses the order.
    if (sortId == m_sortId)
        m_descending = !m_descending;
    else {
        m_sortId = sortId;
        // Newest and largest first; names and states start at the top of the alphabet.
        m_descending = sortId == 6 || sortId == 7;
    }
    rebuild();
    announce(ListRebuilt, {});
}

void IMailList::search(const KeyList& keys)
{
    m_keys.clear();
    // Keys are trimmed, and empty or blank ones are dropped.
    for (const auto& k : keys)
        if (!k.first.trimmed().isEmpty())
            m_keys.append(qMakePair(k.first.trimmed(), k.second));
    // A contact key switches the list from the current folder to that contact's mail across
    // accounts; see rowsSource.
    m_contact = std::any_of(m_keys.begin(), m_keys.end(), [](const QPair<QString, SearchScope_e>& k) {
        return k.second == SEARCH_CONTACT;
    });
    rebuild();
    announce(ListRebuilt, {});
}

// Describes where the rows come from: the folder, or for a contact search the accounts to look in;
// rebuild compares it with the last one to know when to reread.
IMailList::RowsSource IMailList::rowsSource() const
{
    RowsSource source;
    source.contact = m_contact;
    if (!m_contact) {
        source.folder = m_folder;
        return source;
    }
    // A contact's mail is looked up across the account(s).
    for (const auto& k : m_keys)
        if (k.second == SEARCH_ACCOUNT_ID && !source.accounts.contains(k.first.toInt()))
            source.accounts << k.first.toInt();
    // Account ids from the keys are taken once each; with none, every account is searched.
    if (source.accounts.isEmpty())
        if (MarrowCore* core = MarrowCore::get())
            for (const MailAccount& a : core->accounts())
                source.accounts << a.id;
    return source;
}

// Reads the raw rows from the core and records what they came from (source, core, change
// generation), so that rebuild can tell when they are stale.
void IMailList::readRows(const RowsSource& source)
{
    MarrowCore* core = MarrowCore::get();
    m_rows.clear();
    m_recipientRank.clear();
    // The read count that the sort cache and the text search compare against.
    ++m_rowsRead;
    m_rowsSource = source;
    m_rowsCore = core;
    // Taken before reading: a change made while the rows are read makes them stale, never the other way.
    m_rowsGeneration = MarrowCore::changeGeneration();
    m_rowsValid = core != nullptr;
    if (!core)
        return;
    if (source.contact) {
        // A contact's mail: every folder of the account(s) but deleted and junk mail.
        for (int a : source.accounts) {
            // Per account; an account without such a folder gets -1 here.
            const int del = core->systemFolder(a, MF_DELETED);
            const int junk = core->systemFolder(a, MF_JUNK);
            core->forEachInView(a, [&](const MailRecord& r) {
                if (r.folder != del && r.folder != junk)
                    m_rows.append(ListRow::of(r));
            });
        }
    } else if (source.folder != -1) {
        m_rows.reserve(core->folder(source.folder).total);   // 0 for views over several folders
        core->forEachInView(source.folder, [&](const MailRecord& r) { m_rows.append(ListRow::of(r)); });
    }
    // highest < lowest marks the range as empty (0, -1) until the first row; an empty list keeps
    // (0, -1).
    int lowest = 0, highest = -1;
    for (const ListRow& r : qAsConst(m_rows)) {
        if (highest < lowest) {
            lowest = highest = r.id;
        } else {
            lowest = std::min(lowest, r.id);
            highest = std::max(highest, r.id);
        }
    }
    // m_rowOf maps a mail id between lowest and highest to its row; an id that is not there reads
    // negative, as selectedRows and updateTextSearch expect.
    m_rowOf.reset(lowest, highest, m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_rowOf.set(m_rows[i].id, i);
}

// Returns the indexes into m_rows that pass the search keys, in row order, or for a text search in
// the order of the hit set; sortedRows orders them afterwards.
QVector<int> IMailList::selectedRows() const
{
    QVector<int> out;
    MarrowCore* core = MarrowCore::get();
    // No keys: every row is selected.
    if (m_keys.isEmpty()) {
        out.resize(m_rows.size());
        for (int i = 0; i < out.size(); ++i)
            out[i] = i;
        return out;
    }
    if (!core)
        return out;
    QStringList senders, recipients, subjects, contacts;
    QVector<int> accounts;
    qint64 since = 0;
    bool impossible = false;
    bool haveText = false;
    QSet<int> textHits;
    // The text part was answered by the search thread (see updateTextSearch); mails whose words are still
    // queued are shown until their words are in.
    const bool words = core->store().wordIndexReady();
    // Queued mails count as hits, so a mail whose words are not indexed yet is not hidden.
    if (!m_textTerms.isEmpty()) {
        haveText = true;
        textHits = m_textHits;
        textHits.unite(m_textQueued);
    }
    for (const auto& k : m_keys) {
        const QString& t = k.first;
        switch (k.second) {
        // Sender, recipient and subject keys are filtered here only without a ready word index;
        // otherwise the text answer already covers them.
        case SEARCH_SENDER:
            if (!words)
                senders << t;
            break;
        case SEARCH_RECIPIENTS:
            if (!words)
                recipients << t;
            break;
        case SEARCH_SUBJECT:
            if (!words)
                subjects << t;
            break;
        case SEARCH_DATE: {
            bool ok = false;
            const int days = t.toInt(&ok);
            if (ok && days > 0) {
                // A date key is a number of days back; several keep the most recent bound, so 7
                // and 30 keep only the last 7 days.
                const qint64 s = QDateTime::currentDateTime().addDays(-days).toMSecsSinceEpoch();
                since = std::max(since, s);
            }
            break;
        }
        case SEARCH_ACCOUNT_ID: {
            bool ok = false;
            const int id = t.toInt(&ok);
            if (ok)
                accounts << id;
            else
                impossible = true;
            break;
        }
        case SEARCH_ACCOUNT: {
            int id = -1;
            for (const MailAccount& a : core->accounts())
                if (a.address.compare(t, Qt::CaseInsensitive) == 0)
                    id = a.id;
            if (id > 0)
                accounts << id;
            else
                impossible = true;
            break;
        }
        // Contacts compare bare addresses in lower case.
        case SEARCH_CONTACT: contacts << EMailAddress(t).toLower(); break;
        default: break;
        }
    }
    // An unparsable account id or an unknown account address makes the search match nothing.
    if (impossible)
        return out;
    // A text search visits its hits only (they are found by id among the rows); the rest visits every row.
    QVector<int> candidates;
    if (haveText) {
        candidates.reserve(textHits.size());
        for (int id : qAsConst(textHits)) {
            const int row = m_rowOf.value(id);
            if (row >= 0)
                candidates.append(row);
        }
    } else {
        candidates.resize(m_rows.size());
        for (int i = 0; i < candidates.size(); ++i)
            candidates[i] = i;
    }
    // Mail records are looked up only when a key needs their text; time and account come from the
    // row itself.
    const bool byRecord = !senders.isEmpty() || !subjects.isEmpty() || !recipients.isEmpty() || !contacts.isEmpty();
    // One read lock covers every mailUnlocked lookup in the loop.
    EngineReadLocker lock(&core->lock());
    for (int i : qAsConst(candidates)) {
        const ListRow& row = m_rows.at(i);
        if (since && row.time < since)
            continue;
        bool ok = true;
        // Every account key must equal the row's account, so keys naming two different accounts
        // select nothing.
        for (int a : qAsConst(accounts))
            ok = ok && row.account == a;
        if (!ok)
            continue;
        if (byRecord) {
            const MailRecord* r = core->mailUnlocked(row.id);
            // A row whose mail vanished since the read is skipped.
            if (!r)
                continue;
            for (const QString& s : qAsConst(senders))
                ok = ok && r->from.contains(s, Qt::CaseInsensitive);
            for (const QString& s : qAsConst(subjects))
                ok = ok && r->subject.contains(s, Qt::CaseInsensitive);
            for (const QString& s : qAsConst(recipients)) {
                bool any = false;
                // A recipient key matches when any To, Cc or Bcc entry contains it.
                for (const QStringList* l : {&r->to, &r->cc, &r->bcc})
                    for (const QString& x : *l)
                        any = any || x.contains(s, Qt::CaseInsensitive);
                ok = ok && any;
            }
            for (const QString& c : qAsConst(contacts)) {
                // A contact key matches the sender or any recipient by exact address.
                bool any = EMailAddress(r->from).toLower() == c;
                for (const QStringList* l : {&r->to, &r->cc, &r->bcc})
                    for (const QString& x : *l)
                        any = any || EMailAddress(x).toLower() == c;
                ok = ok && any;
            }
        }
        if (ok)
            out.append(i);
    }
    return out;
}

// Computes, once per read of the rows, a rank for each row from its first To address in lower
// case, for sorting by recipient; a mail with no To, or one gone since the read, ranks as the
// empty text.
void IMailList::recipientRanks()
{
    MarrowCore* core = MarrowCore::get();
    if (!core || m_recipientRank.size() == m_rows.size())
        return;
    QVector<QString> texts(m_rows.size());
    {
        EngineReadLocker lock(&core->lock());
        for (int i = 0; i < m_rows.size(); ++i) {
            const MailRecord* r = core->mailUnlocked(m_rows.at(i).id);
            if (r && !r->to.isEmpty())
                texts[i] = r->to.first().toLower();
        }
    }
    m_recipientRank = MailListRows::rankTexts(texts);
}

// Orders the selected rows by the current column: always ascending by key, with ties going to the
// time and id in each item, then reversed for descending. The ascending result is cached with the
// column, the read count and the selection it was made for.
QVector<int> IMailList::sortedRows(const QVector<int>& selected)
{
    using MailListRows::SortItem;
    MarrowCore* core = MarrowCore::get();
    const int sortId = m_sortId;
    // Every column is a full order, so descending is ascending reversed: the same rows in the same column
    // (a click that reverses the order) are not sorted again.
    if (m_orderSortId == sortId && m_orderRowsRead == m_rowsRead && m_orderOf == selected) {
        QVector<int> out = m_order;
        if (m_descending)
            std::reverse(out.begin(), out.end());
        return out;
    }
    QVector<SortItem> items(selected.size());
    for (int i = 0; i < selected.size(); ++i) {
        const ListRow& r = m_rows.at(selected.at(i));
        // The key starts at 0, so column 6 and any column without a case below sort by time, then
        // id.
        items[i] = {0, r.time, r.id, selected.at(i)};
    }
    switch (sortId) {
    case 0:
        for (SortItem& it : items)
            it.key = m_rows.at(it.row).has(MAIL_READ) ? 1 : 0;   // unread first
        break;
    case 2:
        for (SortItem& it : items)
            it.key = m_rows.at(it.row).attachments ? 0 : 1;      // with attachments first
        break;
    case 3:
    case 5: {
        // The ranks of the interned keys: keys interned before the rows were read are all ranked.
        const QVector<quint32> ranks = core ? core->sortKeys().ranks() : QVector<quint32>();
        for (SortItem& it : items) {
            const ListRow& r = m_rows.at(it.row);
            const int handle = sortId == 3 ? r.senderKey : r.subjectKey;
            // A handle outside the rank table, such as a key interned after the ranks were taken,
            // sorts as 0.
            it.key = handle >= 0 && handle < ranks.size() ? ranks.at(handle) : 0;
        }
        break;
    }
    case 4:
        recipientRanks();
        for (SortItem& it : items)
            it.key = it.row < m_recipientRank.size() ? m_recipientRank.at(it.row) : 0;
        break;
    case 7:
        for (SortItem& it : items)
            it.key = quint64(m_rows.at(it.row).size) ^ (quint64(1) << 63);
        break;
    case 8: {
        // Folders by their paths in lower case; few folders, so their ranks are computed here.
        QHash<int, int> slotOf;   // folder -> index in paths
        QVector<QString> paths;
        for (const SortItem& it : qAsConst(items)) {
            const int f = m_rows.at(it.row).folder;
            if (!slotOf.contains(f)) {
                slotOf.insert(f, paths.size());
                // Each folder's path is fetched once, in the order the folders first appear.
                paths << (core ? core->folderPath(f).toLower() : QString());
            }
        }
        const QVector<quint32> ranks = MailListRows::rankTexts(paths);
        for (SortItem& it : items)
            it.key = ranks.at(slotOf.value(m_rows.at(it.row).folder));
        break;
    }
    default: break;   // time, then id
    }
    MailListRows::sortItems(items);
    QVector<int> out(items.size());
    for (int i = 0; i < items.size(); ++i)
        out[i] = items.at(i).row;
    // The cache keeps the ascending order; only the returned copy is reversed.
    m_orderOf = selected;
    m_order = out;
    m_orderSortId = sortId;
    m_orderRowsRead = m_rowsRead;
    if (m_descending)
        std::reverse(out.begin(), out.end());
    return out;
}

// Recomputes the groups and m_pos from the rows; with reread, or when the rows are stale, reads
// them first.
void IMailList::rebuild(bool reread)
{
    m_groups.clear();
    std::fill(std::begin(m_groupRow), std::end(m_groupRow), -1);
    m_total = 0;
    m_starCount = 0;
    MarrowCore* core = MarrowCore::get();
    // No engine, or no folder and no search: everything is emptied, and updateTextSearch then
    // finds nothing to ask and clears the text state.
    if (!core || (m_folder == -1 && m_keys.isEmpty())) {
        updateTextSearch();
        m_pos.reset(0, -1, 0);
        m_rows.clear();
        m_rowsValid = false;
        m_order.clear();
        m_orderOf.clear();
        m_orderSortId = -1;
        return;
    }
    // The rows are read again when the folder changes, when the engine's mails changed since they were read,
    // or when the caller asks; a new sort or a search inside the folder reuses them.
    const RowsSource source = rowsSource();
    if (reread || !m_rowsValid || m_rowsCore != core || m_rowsGeneration != MarrowCore::changeGeneration()
        || !(m_rowsSource == source))
        readRows(source);
    updateTextSearch();
    // The text search is brought up to date first, because selectedRows reads m_textHits and
    // m_textQueued.
    const QVector<int> order = sortedRows(selectedRows());

    const int sortId = m_sortId;
    const DateBounds bounds(QDateTime::currentDateTime());
    // Counts the starred mails among the selected rows only.
    for (int i : order)
        if (m_rows.at(i).has(MAIL_STAR))
            ++m_starCount;
    const bool starGroup = m_starCount > 0;
    int starShown = 0;
    // Each mail's group first, so that every group is allocated once at its size.
    QVector<quint8> codes(order.size());
    int sizes[32] = {};
    for (int k = 0; k < order.size(); ++k) {
        const ListRow& r = m_rows.at(order.at(k));
        int code;
        // Starred mail goes to the star group; with m_showRecently and more than kRecentStars
        // starred, only the first kRecentStars in sort order do. If the limit were 3 and 5 mails
        // were starred, the last 2 in order would fall into their usual groups.
        if (starGroup && r.has(MAIL_STAR) && (!m_showRecently || m_starCount <= kRecentStars || starShown < kRecentStars)) {
            code = GroupStar;
            ++starShown;
        } else {
            // Otherwise groupFor picks the group from the column, the read state, the attachments
            // and the date.
            code = groupFor(sortId, r.has(MAIL_READ), r.attachments, r.time, bounds);
        }
        codes[k] = quint8(code);
        ++sizes[code];
    }
    // Groups are created in the order their first mail comes in the sorted list, so the group
    // order follows the sort.
    for (int k = 0; k < order.size(); ++k) {
        const int code = codes.at(k);
        int row = m_groupRow[code];
        if (row < 0) {
            row = m_groups.size();
            m_groupRow[code] = row;
            Group g;
            g.code = code;
            g.mails.reserve(sizes[code]);
            m_groups.append(g);
        }
        m_groups[row].mails.append(m_rows.at(order.at(k)).id);
    }
    // The top group always comes first.
    if (m_groupRow[GroupStar] > 0) {
        // takeAt and prepend shift every row before the star group, so m_groupRow is renumbered
        // for all groups.
        Group star = m_groups.takeAt(m_groupRow[GroupStar]);
        m_groups.prepend(star);
        for (int i = 0; i < m_groups.size(); ++i)
            m_groupRow[m_groups[i].code] = i;
    }
    // m_pos is sized to the id range of the shown mails only.
    int lowest = 0, highest = -1;
    for (int i : order) {
        const int id = m_rows.at(i).id;
        if (highest < lowest) {
            lowest = highest = id;
        } else {
            lowest = std::min(lowest, id);
            highest = std::max(highest, id);
        }
    }
    m_pos.reset(lowest, highest, order.size());
    // Each shown mail gets its packed group and row; see group() and index().
    for (int g = 0; g < m_groups.size(); ++g) {
        const QVector<int>& mails = m_groups[g].mails;
        for (int i = 0; i < mails.size(); ++i)
            m_pos.set(mails[i], (g << kRowBits) | i);
    }
    m_total = order.size();
}

// Sends the change with the current folder through NOTIFY_MAIL_LIST; change is a local, so the
// pointer is valid only during ExecNotify.
void IMailList::announce(MailListChangeKind kind, const QVector<int>& ids)
{
    MailListChange change;
    change.kind = kind;
    change.ids = ids;
    change.folderId = m_folder;
    ExecNotify(NOTIFY_MAIL_LIST, EV_MAIL_LIST_CHANGED, &change);
}

bool IMailList::leavesListAsIs(MailListChangeKind kind, const QVector<int>& ids) const
{
    // Only a plain folder's list is known to hold exactly that folder's mail; a view or a contact's mail
    // may take in a mail whose flags changed anywhere.
    MarrowCore* core = MarrowCore::get();
    if (!core || kind == ListMailsRemoved || m_contact || m_folder == -1 || MailIndex::isView(core->folderType(m_folder)))
        return false;
    // Any listed id that is shown, or whose mail lies in the shown folder, means the list must be
    // rebuilt.
    for (int id : ids)
        if (m_pos.value(id) >= 0 || core->mail(id).folder == m_folder)
            return false;
    return true;
}

void IMailList::onMailsChanged(MailListChangeKind kind, const QVector<int>& ids)
{
    // A change to mail neither shown nor in the shown folder (a draft saved, a mail of another folder
    // starred) leaves the list as it is: reading and sorting a large folder again took the window's thread
    // tens of milliseconds each time.
    if (leavesListAsIs(kind, ids)) {
        announce(kind, ids);
        return;
    }
    const QVector<int> before = allMails();
    rebuild(true);
    QVector<int> gone;
    for (int id : before)
        if (m_pos.value(id) < 0)
            gone.append(id);
    if (kind == ListMailsRemoved) {
        // Mails deleted for good are gone wherever they were shown (reader windows close on them).
        for (int id : ids)
            if (!gone.contains(id))
                gone.append(id);
    }
    if (!gone.isEmpty())
        announce(ListMailsRemoved, gone);
    // Removals went out above with gone; other kinds go out after them with the original ids.
    if (kind != ListMailsRemoved)
        announce(kind, ids);
}

void IMailList::refresh(int kind, bool rebuildList, int mailId)
{
    if (rebuildList)
        rebuild(true);
    // A mailId of 0 or below announces without ids.
    announce(static_cast<MailListChangeKind>(kind), mailId > 0 ? QVector<int>{mailId} : QVector<int>());
}

void IMailList::clear()
{
    m_keys.clear();
    m_contact = false;
    // With no folder and no keys, rebuild takes its empty path.
    m_folder = -1;
    rebuild();
    announce(ListRebuilt, {});
}

// ---------------------------------------------------------------- bulk operations

bool IMailList::move(const QVector<int>& ids, int folderId)
{
    MarrowCore* core = MarrowCore::get();
    if (ids.isEmpty())
        return true;
    if (!core)
        return false;
    QString error;
    const bool ok = core->moveMails(ids, folderId, &error);
    if (!ok) {
        // A store that refused the change says why in the log; the person learns the mail stayed.
        QString text = error.isEmpty() ? EngineTexts::moveRefused(EngineTexts::MoveRefusal::NotStored) : error;
        // The warning text is copied into the closure, and the notice is sent through
        // toOwnerThread.
        MarrowCore::toOwnerThread([text]() mutable { ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_WARNING, &text); });
    }
    return ok;
}

bool IMailList::copy(const QVector<int>& ids, int folderId, bool deleteSource, bool withProgress,
                     std::function<void(int, int)> progress)
{
    Q_UNUSED(withProgress);
    MarrowCore* core = MarrowCore::get();
    if (ids.isEmpty())
        return true;
    if (!core)
        return false;
    // A copy that deletes its source is a move, and progress is then not reported.
    if (deleteSource)
        return move(ids, folderId);
    const QVector<int> made = core->copyMails(ids, folderId, progress);
    // Succeeds only when every copy got a positive id; an empty result counts as success.
    return std::all_of(made.begin(), made.end(), [](int id) { return id > 0; });
}

bool IMailList::del(const QVector<int>& ids)
{
    MarrowCore* core = MarrowCore::get();
    if (ids.isEmpty())
        return true;
    if (!core)
        return false;
    // Per account: into its deleted folder; mail already there (and temporary mail) goes for good.
    QHash<int, QVector<int>> byTarget;
    QVector<int> forGood;
    for (int id : ids) {
        const MailRecord r = core->mail(id);
        // Unknown mails are skipped without failing the call.
        if (r.id < 0)
            continue;
        const int deleted = core->systemFolder(r.account, MF_DELETED);
        // Temporary mail, mail of an account without a deleted folder, and mail already in it are
        // removed for good.
        if (r.has(MAIL_TEMP) || deleted < 0 || r.folder == deleted)
            forGood.append(id);
        else
            byTarget[deleted].append(id);
    }
    bool ok = true;
    for (auto it = byTarget.cbegin(); it != byTarget.cend(); ++it)
        ok = core->moveMails(it.value(), it.key(), nullptr) && ok;
    if (!forGood.isEmpty())
        ok = core->removeMails(forGood) && ok;
    return ok;
}

bool IMailList::completelyDelete(const QVector<int>& ids, bool silent)
{
    Q_UNUSED(silent);
    MarrowCore* core = MarrowCore::get();
    if (ids.isEmpty())
        return true;
    return core && core->removeMails(ids);
}

bool IMailList::spam(const QVector<int>& ids)
{
    MarrowCore* core = MarrowCore::get();
    if (ids.isEmpty())
        return true;
    if (!core)
        return false;
    QHash<int, QVector<int>> byTarget;
    for (int id : ids) {
        const MailRecord r = core->mail(id);
        if (r.id < 0 || r.has(MAIL_TEMP))
            continue;
        const int junk = core->systemFolder(r.account, MF_JUNK);
        const int inbox = core->systemFolder(r.account, MF_INBOX);
        // Spam toggles: mail in junk goes back to the inbox, anything else goes to junk; with no
        // such folder (an id that is not positive) the mail is skipped.
        const int target = r.folder == junk ? inbox : junk;
        if (target > 0)
            byTarget[target].append(id);
    }
    bool ok = true;
    for (auto it = byTarget.cbegin(); it != byTarget.cend(); ++it)
        ok = core->moveMails(it.value(), it.key(), nullptr) && ok;
    return ok;
}

bool IMailList::markReaded(const QVector<int>& ids, bool read)
{
    MarrowCore* core = MarrowCore::get();
    if (ids.isEmpty())
        return true;
    return core && core->setFlags(ids, MAIL_READ, read);
}

bool IMailList::targetStar(const QVector<int>& ids, bool star)
{
    MarrowCore* core = MarrowCore::get();
    if (ids.isEmpty())
        return true;
    return core && core->setFlags(ids, MAIL_STAR, star);
}

// Returns a path in dir not taken yet: base.eml, then base (2).eml, base (3).eml and so on.
static QString freeName(const QDir& dir, const QString& base, const QString& suffix)
{
    QString name = base + suffix;
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return dir.filePath(name);
}

int IMailList::exportTo(const QVector<int>& ids, const QString& directory)
{
    MarrowCore* core = MarrowCore::get();
    if (ids.isEmpty() || !core)
        return 0;
    QDir dir(directory);
    if (directory.isEmpty() || !dir.exists()) {
        LOG_ERROR(1, "export: folder %s does not exist", qPrintable(directory));
        return 0;
    }
    int written = 0;
    for (int id : ids) {
        const MailRecord r = core->mail(id);
        // Unknown mails and mails without raw source are skipped and not counted.
        const QByteArray raw = core->rawMessage(id);
        if (r.id < 0 || raw.isEmpty())
            continue;
        const QString fallback = QStringLiteral("mail-%1").arg(id);
        // The subject is made displayable and then file-safe, with mail-<id> passed as the
        // fallback name.
        QString base = SafeFileName(SafeDisplayText(r.subject), fallback);
        // A long name is cut to 120 UTF-16 units, or to 119 when the 120th would start a surrogate
        // pair, so no half character is left; a 200-unit subject keeps 120 units, then goes
        // through SafeFileName again.
        if (base.size() > 120) {
            base.truncate(base.at(119).isHighSurrogate() ? 119 : 120);
            base = SafeFileName(base, fallback);
        }
        const QString path = freeName(dir, base, QStringLiteral(".eml"));
        QString error;
        // A failed write is logged and the next mail is tried; the result counts written files
        // only.
        if (MessageFiles::writeAtomically(path, raw, false, &error))
            ++written;
        else
            LOG_ERROR(1, "export of mail %d failed: %s", id, qPrintable(error));
    }
    return written;
}

int IMailList::exportArchiveTo(const QList<int>& folderIds, const QString& directory)
{
    MarrowCore* core = MarrowCore::get();
    if (folderIds.isEmpty() || !core || directory.isEmpty() || !QDir(directory).exists())
        return 0;
    int written = 0;
    for (int f : folderIds) {
        if (!core->folderExists(f))
            continue;
        // Each folder goes to a subdirectory named after it, with folder-<id> as the fallback; two
        // folders of one name share it, and freeName keeps their files apart.
        const QString sub = SafeFileName(core->folder(f).row.name, QStringLiteral("folder-%1").arg(f));
        QDir dir(directory);
        dir.mkpath(sub);
        // The folder's view ids are exported, so a view folder exports the mails it gathers.
        written += exportTo(core->viewIds(f), dir.filePath(sub));
    }
    return written;
}

namespace {
// Starts the collection of one account's older mail; see startAutoHistoryReceive.
int startHistoryOf(MarrowCore* core, const MailAccount& account, int count)
{
    if (!account.IsImap() || ImapSync::historyComplete(account.id)) {
        // POP3 keeps no older mail apart; an IMAP account whose folders are all local is complete.
        AccountMgr::Instance()->setAccountHistoryFinished(account.id, true);
        // The account is reported as finished, on the owner thread.
        HistoryReceiceFinishData d;
        d.nAccountID = account.id;
        d.bAllFinished = true;
        MarrowCore::toOwnerThread([d]() mutable { ExecNotify(NOTIFY_HISTORY, EV_HISTORY_RECV_FINISHED, &d); });
        return 0;
    }
    IMailReceiver* receiver = Singleton<IMailReceiver>::instance();
    int started = 0;
    const QVector<ImapFolderRow> rows = core->store().imapFolders(account.id);
    bool counted = !rows.isEmpty();
    for (const ImapFolderRow& row : rows) {
        // A negative older value leaves the account uncounted; a positive one starts collecting
        // that folder's older mail, or counts a collection already running.
        if (row.older < 0)
            counted = false;
        else if (row.older > 0 && (receiver->isCollectingOld(row.folder) || receiver->syncOld(row.folder, count, false)))
            ++started;
    }
    // -1 only when nothing started and some folder is uncounted, or no folders are known; 0 when
    // every folder is counted and nothing was started.
    if (started == 0 && !counted) {
        LOG_INFO(1, "history of account %d not collected: its folders were not received yet", account.id);
        return -1;
    }
    return started;
}
}

int IMailList::startAutoHistoryReceive(int accountId, int count)
{
    MarrowCore* core = MarrowCore::get();
    // count must be positive or -1.
    if (!core || count == 0 || count < -1)
        return -1;
    if (accountId != -1) {
        const MailAccount a = core->account(accountId);
        if (a.id < 0)
            return -1;
        // Only IMAP needs a transport; a POP3 account goes on and is reported complete.
        if (a.IsImap() && !MailTransportRegistry::current()) {
            LOG_INFO(1, "history of account %d not collected: no mail transport", accountId);
            return -1;
        }
        return startHistoryOf(core, a, count);
    }
    // Across all accounts nothing is tried without a transport.
    if (!MailTransportRegistry::current())
        return -1;
    int started = 0;
    // Only IMAP accounts with autoHistory take part; a -1 from one counts as 0, so the others
    // still add up.
    for (const MailAccount& a : core->accounts())
        if (a.IsImap() && a.autoHistory)
            started += std::max(0, startHistoryOf(core, a, count));
    return started;
}

int IMailList::startImapTasks()
{
    MarrowCore* core = MarrowCore::get();
    if (!core || !MailTransportRegistry::current()) {
        LOG_INFO(1, "IMAP tasks not started: %s", core ? "no mail transport is installed" : "the engine is not running");
        return -1;
    }
    // The engine's background work for IMAP is the server changes queued here (offline, or by an earlier
    // run); receiving, polling and older mail run on their own schedules.
    const int started = ImapSync::flushAllQueued();
    if (started > 0)
        LOG_INFO(1, "IMAP tasks: queued server changes of %d account(s) on their way", started);
    return started;
}
