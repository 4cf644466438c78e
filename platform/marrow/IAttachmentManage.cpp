/*
 * Keeps the attachment manager's state for the run: ids handed out per mail and listed position,
 * the entry each id stands for, the current result and the removals made this run. search fills
 * the result from the store's attachment index and sorts it, sortBy reorders it, the accessors and
 * extract read the entries, and del takes ids out of the result and queues their removal for the
 * store's writer. Only sorting takes the engine's read lock, to read mail records.
 */
#include "IAttachmentManage.h"
#include "EngineLocks.h"

#include "IMail.h"
#include "MarrowCore.h"
#include "StoreWriter.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QCollator>
#include <QReadLocker>
#include <QSet>
#include <algorithm>

IAttachmentManage* IAttachmentManage::instance()
{
    return Singleton<IAttachmentManage>::instance();
}

namespace {

// The folder and every folder below it.
void collectFolders(const MarrowCore* core, int folderId, QVector<int>& out)
{
    // Depth-first, each folder before its children; the recursion goes as deep as the folders
    // nest.
    out.append(folderId);
    for (int child : core->folder(folderId).children)
        collectFolders(core, child, out);
}

} // namespace

int IAttachmentManage::idFor(int mail, int position)
{
    const QPair<int, int> key(mail, position);
    auto it = m_ids.constFind(key);
    if (it != m_ids.cend())
        return *it;
    const int id = m_nextId++;
    m_ids.insert(key, id);
    return id;
}

int IAttachmentManage::search(int folderId, const QString& key)
{
    // Cleared before the checks, so without an engine or for an unknown folder the result is empty
    // and 0 is returned.
    m_result.clear();
    m_key = key.trimmed();
    MarrowCore* core = MarrowCore::get();
    if (!core || !core->folderExists(folderId))
        return 0;
    QSet<int> mails;
    QVector<int> folders;
    collectFolders(core, folderId, folders);
    for (int folder : qAsConst(folders))
        for (int id : core->viewIds(folder))
            mails.insert(id);

    // Removals the store has recorded, plus this run's, whose write may still wait in the writer's
    // queue.
    QHash<QPair<int, int>, QString> removed = core->store().removedAttachments();
    for (auto it = m_removed.cbegin(); it != m_removed.cend(); ++it)
        removed.insert(it.key(), it.value());
    int lastMail = -1;
    // Rows come grouped by mail; position counts a mail's listed attachments from 0 and restarts
    // at each new mail id. Example: a mail with a.pdf, an inline picture and b.doc gives a.pdf
    // position 0 and b.doc position 1.
    int position = 0;
    for (const auto& row : core->store().indexedAttachments()) {
        if (row.first != lastMail) {
            lastMail = row.first;
            position = 0;
        }
        const AttachmentRecord& a = row.second;
        // Inline images are part of the body, not attachments (IMail lists the same ones).
        if (a.isInline)
            continue;
        // Counted before the folder and key filters, so a position does not depend on what is
        // searched.
        const int pos = position++;
        if (!mails.contains(row.first))
            continue;
        const auto gone = removed.constFind(qMakePair(row.first, pos));
        // A removal hides the attachment only while its recorded name still matches the one at
        // that position.
        if (gone != removed.cend() && *gone == a.name)
            continue;
        if (!m_key.isEmpty() && !a.name.contains(m_key, Qt::CaseInsensitive))
            continue;
        const int id = idFor(row.first, pos);
        // Made or refreshed in place; entries of earlier searches stay, so an id from an older
        // result still answers.
        Entry& e = m_entries[id];
        e.mail = row.first;
        e.position = pos;
        e.name = a.name;
        e.size = a.size;
        m_result.append(id);
    }
    sortResult();
    return m_result.size();
}

int IAttachmentManage::count() const
{
    return m_result.size();
}

int IAttachmentManage::at(int row) const
{
    return row >= 0 && row < m_result.size() ? m_result[row] : -1;
}

QString IAttachmentManage::currentSearchKey() const
{
    return m_key;
}

int IAttachmentManage::mailID(int id) const
{
    auto it = m_entries.constFind(id);
    return it == m_entries.cend() ? -1 : it->mail;
}

QString IAttachmentManage::name(int id) const
{
    auto it = m_entries.constFind(id);
    return it == m_entries.cend() ? QString() : it->name;
}

qint64 IAttachmentManage::size(int id) const
{
    auto it = m_entries.constFind(id);
    return it == m_entries.cend() ? 0 : it->size;
}

int IAttachmentManage::getAttachmentAccountID(int id) const
{
    const int mail = mailID(id);
    return mail < 0 ? -1 : Singleton<IMail>::instance()->toAccountID(mail);
}

QString IAttachmentManage::extract(int id) const
{
    auto it = m_entries.constFind(id);
    if (it == m_entries.cend())
        return QString();
    return Singleton<IMail>::instance()->GetAttachment(it->mail, it->position);
}

QStringList IAttachmentManage::extract(const QVector<int>& ids) const
{
    QStringList paths;
    // Every place starts empty, so unknown ids and attachments the mail cannot give keep an empty
    // path.
    for (int i = 0; i < ids.size(); ++i)
        paths << QString();
    // Grouped by mail, in the order each mail first comes.
    QVector<int> mails;
    QHash<int, QList<int>> placesOf;   // mail -> the places in ids of its attachments
    for (int i = 0; i < ids.size(); ++i) {
        auto it = m_entries.constFind(ids.at(i));
        if (it == m_entries.cend())
            continue;
        if (!placesOf.contains(it->mail))
            mails << it->mail;
        placesOf[it->mail] << i;
    }
    IMail* mail = Singleton<IMail>::instance();
    for (int m : qAsConst(mails)) {
        const QList<int> places = placesOf.value(m);
        QList<int> positions;
        for (int place : places)
            positions << m_entries.value(ids.at(place)).position;
        // Example: ids of mail 3 at places 0 and 2 and of mail 5 at place 1 give two reads, the
        // one for mail 3 asking both positions and filling places 0 and 2.
        const QStringList got = mail->GetAttachments(m, positions);
        // Bounded by both lists: when fewer paths come back, the remaining places stay empty.
        for (int k = 0; k < places.size() && k < got.size(); ++k)
            paths[places.at(k)] = got.at(k);
    }
    return paths;
}

void IAttachmentManage::sortBy(int column)
{
    // Columns outside the enum are ignored and leave the order as it was.
    if (column < ColumnName || column > ColumnSize)
        return;
    if (column == m_sortColumn)
        m_descending = !m_descending;
    else {
        m_sortColumn = column;
        // Times and sizes start with the newest and largest, texts from A.
        m_descending = column == ColumnTime || column == ColumnSize;
    }
    sortResult();
}

void IAttachmentManage::sortResult()
{
    MarrowCore* core = MarrowCore::get();
    // Without an engine or with an empty result the order is left unchanged.
    if (!core || m_result.isEmpty())
        return;
    struct Key {
        QString text;
        qint64 number = 0;
    };
    QHash<int, Key> keys;
    keys.reserve(m_result.size());
    {
        EngineReadLocker lock(&core->lock());
        // Keys are read once under the read lock that mailUnlocked needs, so the comparisons run
        // without it; a mail no longer in the engine sorts as empty text or time 0.
        for (int id : qAsConst(m_result)) {
            const Entry& e = m_entries[id];
            const MailRecord* r = core->mailUnlocked(e.mail);
            Key k;
            switch (m_sortColumn) {
            case ColumnName: k.text = e.name; break;
            case ColumnSubject: k.text = r ? r->subject : QString(); break;
            case ColumnSender: k.text = r ? r->from : QString(); break;
            case ColumnTime: k.number = r ? r->time : 0; break;
            default: k.number = e.size; break;
            }
            keys.insert(id, k);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode puts "part2" before "part10".
    collator.setNumericMode(true);
    const bool byText = m_sortColumn == ColumnName || m_sortColumn == ColumnSubject || m_sortColumn == ColumnSender;
    const bool descending = m_descending;
    std::stable_sort(m_result.begin(), m_result.end(), [&](int a, int b) {
        const Key& ka = keys[a];
        const Key& kb = keys[b];
        int c = byText ? collator.compare(ka.text, kb.text) : (ka.number < kb.number ? -1 : ka.number > kb.number ? 1 : 0);
        if (c == 0)
            c = a < b ? -1 : a > b ? 1 : 0;   // a stable, total order
        // Flipping the comparison for descending also reverses the id tie-break.
        return descending ? c > 0 : c < 0;
    });
}

bool IAttachmentManage::del(const QVector<int>& ids)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    QVector<QPair<int, int>> keys;
    QStringList names;
    for (int id : ids) {
        auto it = m_entries.constFind(id);
        if (it == m_entries.cend())
            continue;
        keys.append(qMakePair(it->mail, it->position));
        names.append(it->name);
        // Leaves the result at once, but its entry stays, so name() and the other accessors still
        // answer for it.
        m_result.removeAll(id);
    }
    // Only unknown ids: nothing to write, and still true.
    if (keys.isEmpty())
        return true;
    for (int i = 0; i < keys.size(); ++i)
        m_removed.insert(keys[i], names[i]);
    // Handed to the store's writer without waiting for it; until it has written them, m_removed keeps
    // them out of the searches.
    MailStore* store = &core->store();
    // keys and names are copied into the task; a failed write is only logged, and m_removed keeps
    // the attachments out of this run's searches either way.
    core->writer().post([store, keys, names](const StoreWrite& w) {
        if (!store->removeFromAttachmentIndex(w, keys, names))
            LOG_ERROR(1, "the attachment index kept %d attachment(s) the user removed", int(keys.size()));
    });
    // True once queued, before the store has written anything.
    return true;
}
