// The commands on stored mail: flags, the Bcc list and one-by-one sends of a draft, moves, copies,
// removals and labels. Each writes its rows (with its server operations) in one transaction, then memory,
// then tells the views.
#include "EngineTexts.h"
#include "MarrowCore.h"

#include "EngineEvents.h"
#include "EngineLocks.h"
#include "ImapSync.h"
#include "MessageFiles.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QDir>
#include <QSet>

bool MarrowCore::commitMail(const StoreWrite& w, const MailRecord& r, const std::function<bool()>& rows)
{
    if (!m_store.begin(w))
        return false;
    if (!rows()) {
        m_store.rollback(w);
        return false;
    }
    if (!m_store.commit(w))
        return false;
    EngineWriteLocker lock(&m_lock);
    m_index.putMail(r);
    return true;
}

bool MarrowCore::setFlags(const QVector<int>& ids, quint32 flag, bool on, const SameCommitRows& sameCommit)
{
    return written([&](const StoreWrite& w) { return setFlags(w, ids, flag, on, sameCommit); });
}

bool MarrowCore::setFlags(const StoreWrite& w, const QVector<int>& ids, quint32 flag, bool on,
                          const SameCommitRows& sameCommit)
{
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
            const MailRecord* it = m_index.mail(id);
            if (!it)
                continue;
            if (((it->flags | setBits) & ~clearBits) != it->flags) {
                changed.append(id);
                temp.append(it->has(MAIL_TEMP));
            }
        }
    }
    if (changed.isEmpty() && !sameCommit)
        return true;
    if (!m_store.begin(w))
        return false;
    for (int i = 0; i < changed.size(); ++i) {
        if (temp[i])
            continue;
        if (!m_store.changeFlags(w, changed[i], setBits, clearBits)) {
            m_store.rollback(w);
            return false;
        }
    }
    // The server's part of the change (IMAP operations) commits with it, so a kill cannot leave a local
    // change that the next sync undoes.
    QVector<int> stored;
    for (int i = 0; i < changed.size(); ++i)
        if (!temp[i])
            stored.append(changed[i]);
    if ((!stored.isEmpty() && !ImapSync::localFlagsChanged(w, stored, flag, on)) || (sameCommit && !sameCommit(w))) {
        m_store.rollback(w);
        return false;
    }
    if (!m_store.commit(w))
        return false;
    if (changed.isEmpty())
        return true;
    {
        EngineWriteLocker lock(&m_lock);
        for (int id : qAsConst(changed))
            m_index.changeMail(id, [=](MailRecord& r) { r.flags = (r.flags | setBits) & ~clearBits; });
        m_index.invalidateViewCounts();
    }
    const bool unread = (flag & MAIL_READ) != 0;
    mailsChanged(ListMailsChanged, changed, unread, unread || (flag & MAIL_STAR));
    toOwnerThread([]() { ExecNotify(NOTIFY_MAIL, EV_READERS_UPDATE_HEADER, nullptr); });
    return true;
}

namespace {
// One column of a mail's row, then memory: writeRow stores it (not for a temporary mail, which has no row),
// change applies it to the record. Only this column: flags and folder changed meanwhile stay as they are.
bool setOneColumn(QReadWriteLock& lock, MailIndex& index, int id, const std::function<bool()>& writeRow,
                  const std::function<void(MailRecord&)>& change)
{
    bool temp = false;
    {
        EngineReadLocker read(&lock);
        const MailRecord* r = index.mail(id);
        if (!r)
            return false;
        temp = r->has(MAIL_TEMP);
    }
    if (!temp && !writeRow())
        return false;
    EngineWriteLocker write(&lock);
    index.changeMail(id, change);
    return true;
}
}

bool MarrowCore::setGroupSent(int id, const QString& sent)
{
    return written([&](const StoreWrite& w) { return setGroupSent(w, id, sent); });
}

bool MarrowCore::setGroupSent(const StoreWrite& w, int id, const QString& sent)
{
    return setOneColumn(m_lock, m_index, id, [&]() { return m_store.setMailGroupSent(w, id, sent); },
                        [&sent](MailRecord& r) { r.groupSent = sent; });
}

bool MarrowCore::noteSendOutcome(int id, QueuedMark queued, const QString& error, const SameCommitRows& rows)
{
    return written([&](const StoreWrite& w) {
        const QVector<int> ids = queued == QueuedMark::Clear ? QVector<int>{id} : QVector<int>();
        if (!setFlags(w, ids, MAIL_QUEUED, false, rows))
            return false;
        // Memory follows the commit inside the same writer command: a send started again meanwhile (which
        // clears the error with its outbox row) cannot be overtaken by this older outcome.
        bool changed = false;
        {
            EngineWriteLocker lock(&m_lock);
            m_index.changeMail(id, [&](MailRecord& r) {
                changed = r.sendError != error;
                r.sendError = error;
            });
        }
        if (changed)
            mailsChanged(ListMailsChanged, {id}, false, false);
        return true;
    });
}

bool MarrowCore::setBcc(int id, const QStringList& bcc)
{
    return written([&](const StoreWrite& w) { return setBcc(w, id, bcc); });
}

bool MarrowCore::setBcc(const StoreWrite& w, int id, const QStringList& bcc)
{
    return setOneColumn(m_lock, m_index, id, [&]() { return m_store.setMailBcc(w, id, bcc); },
                        [this, &bcc](MailRecord& r) {
                            r.bcc = bcc;
                            m_sharedTexts.share(r.bcc);
                        });
}

bool MarrowCore::moveMails(const QVector<int>& ids, int folderId, QString* error)
{
    return written([&](const StoreWrite& w) { return moveMails(w, ids, folderId, error); });
}

bool MarrowCore::moveMails(const StoreWrite& w, const QVector<int>& ids, int folderId, QString* error)
{
    if (ids.isEmpty())
        return true;
    int account = -1;
    QVector<int> moving;
    QVector<int> from;
    {
        EngineReadLocker lock(&m_lock);
        const FolderNode* fit = m_index.folder(folderId);
        if (!fit || MailIndex::isView(fit->row.type)) {
            if (error)
                *error = EngineTexts::moveRefused(EngineTexts::MoveRefusal::NotAFolder);
            return false;
        }
        account = fit->row.account;
        for (int id : ids) {
            const MailRecord* it = m_index.mail(id);
            if (!it || it->has(MAIL_TEMP))
                continue;
            // Mail stays with its account: its server copy belongs to that account.
            if (it->account != account) {
                if (error)
                    *error = EngineTexts::moveRefused(EngineTexts::MoveRefusal::OtherAccount);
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
    if (!m_store.begin(w))
        return false;
    for (int id : qAsConst(moving))
        if (!m_store.updateFolderOf(w, id, folderId, account)) {
            m_store.rollback(w);
            return false;
        }
    if (!ImapSync::localMoved(w, moving, from, folderId)) {
        m_store.rollback(w);
        return false;
    }
    if (!m_store.commit(w))
        return false;
    // Memory follows the commit: a caller's own transaction (a folder removed with its mail) may still
    // take the move back.
    m_store.afterCommit(w, [this, moving, folderId]() {
        {
            EngineWriteLocker lock(&m_lock);
            for (int id : moving)
                m_index.changeMail(id, [folderId](MailRecord& r) { r.folder = folderId; });
        }
        mailsChanged(ListMailsChanged, moving, true, true);
    });
    return true;
}

QVector<int> MarrowCore::copyMails(const QVector<int>& ids, int folderId, const std::function<void(int, int)>& progress)
{
    QVector<int> out;
    int done = 0;
    // A copy into a folder mirrored from a server goes there too: queued in the commit that stores it here.
    const SameCommit toServer = [folderId](const StoreWrite& w, int id, MailRecord&) {
        return ImapSync::localImported(w, {id}, folderId);
    };
    for (int id : ids) {
        const MailRecord r = mail(id);
        const QByteArray raw = rawMessage(id);
        int nid = -1;
        if (r.id > 0 && !raw.isEmpty())
            nid = storeMessage(folderId, raw, r.flags & (MAIL_READ | MAIL_STAR | MAIL_REPLIED | MAIL_FORWARDED), nullptr,
                               false, -1, false, toServer);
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
    return written([&](const StoreWrite& w) { return removeMails(w, ids); });
}

bool MarrowCore::removeMails(const StoreWrite& w, const QVector<int>& ids)
{
    if (ids.isEmpty())
        return true;
    QVector<int> stored;
    QVector<int> temps;
    {
        EngineReadLocker lock(&m_lock);
        for (int id : ids) {
            const MailRecord* r = m_index.mail(id);
            if (!r)
                continue;
            (r->has(MAIL_TEMP) ? temps : stored).append(id);
        }
    }
    // The files of the mails removed are named in a record before their rows go: a crash between the rows'
    // commit and the files' removal leaves files the next start knows as removed mail's.
    const QString record = stored.isEmpty()
        ? QString()
        : MessageFiles::recordBatch(m_batchRoot, std::vector<int>(stored.cbegin(), stored.cend()), false, nullptr);
    if (!stored.isEmpty()) {
        const auto fail = [&record]() {
            MessageFiles::dropBatchRecord(record);
            return false;
        };
        if (!m_store.begin(w))
            return fail();
        for (int id : qAsConst(stored))
            if (!m_store.deleteMail(w, id)) {
                m_store.rollback(w);
                return fail();
            }
        if (!ImapSync::localRemoved(w, stored)) {
            m_store.rollback(w);
            return fail();
        }
        if (!m_store.commit(w))
            return fail();
    }
    // Memory and files follow the commit (a caller's own transaction, an account removed with its mail,
    // may still take the removal back). Files go after the rows: a crash in between leaves a stray file,
    // never a row without its message.
    m_store.afterCommit(w, [this, stored, temps, record]() {
        {
            EngineWriteLocker lock(&m_lock);
            for (int id : stored)
                m_index.removeMail(id);
            for (int id : temps)
                m_index.removeMail(id);
            m_index.invalidateViewCounts();
        }
        for (int id : stored) {
            MessageFiles::remove(MessageFiles::pathFor(m_mailRoot, id));
            QDir(m_cacheRoot + QStringLiteral("/attachments/") + QString::number(id)).removeRecursively();
            QDir(m_cacheRoot + QStringLiteral("/inline/") + QString::number(id)).removeRecursively();
        }
        MessageFiles::dropBatchRecord(record);
        mailsChanged(ListMailsRemoved, stored + temps, true, true);
    });
    return true;
}
bool MarrowCore::attachLabel(const QVector<int>& mails, int label)
{
    return written([&](const StoreWrite& w) { return changeLabel(w, mails, label, true); });
}

bool MarrowCore::detachLabel(const QVector<int>& mails, int label)
{
    return written([&](const StoreWrite& w) { return changeLabel(w, mails, label, false); });
}

// Attaches or detaches one label on many mails in one transaction; mails that would not change are skipped.
bool MarrowCore::changeLabel(const StoreWrite& w, const QVector<int>& mails, int label, bool attach)
{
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
    if (!m_store.begin(w))
        return false;
    for (int id : qAsConst(candidates)) {
        if (!(attach ? m_store.attachLabel(w, label, id) : m_store.detachLabel(w, label, id))) {
            m_store.rollback(w);
            return false;
        }
        changed.append(id);
    }
    if (!m_store.commit(w))
        return false;
    {
        // Applied to what memory holds now: a label is added once, or removed; the others stay.
        EngineWriteLocker lock(&m_lock);
        for (int id : qAsConst(changed))
            m_index.changeMail(id, [label, attach](MailRecord& r) {
                if (!attach)
                    r.labels.removeAll(label);
                else if (!r.labels.contains(label))
                    r.labels.append(label);
            });
        m_index.invalidateViewCounts();
    }
    if (!changed.isEmpty()) {
        mailsChanged(ListMailsChanged, changed, false, true);
        toOwnerThread([]() { ExecNotify(NOTIFY_MAIL, EV_READERS_UPDATE_HEADER, nullptr); });
    }
    return true;
}

bool MarrowCore::clearLabels(const QVector<int>& mails)
{
    return written([&](const StoreWrite& w) { return clearLabels(w, mails); });
}

bool MarrowCore::clearLabels(const StoreWrite& w, const QVector<int>& mails)
{
    bool ok = true;
    for (const MailLabel& l : labels())
        ok = changeLabel(w, mails, l.id, false) && ok;
    return ok;
}
