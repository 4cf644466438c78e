// The engine's part in taking over an older version's mail: ids kept back, and mails stored under
// those ids from their message files.
#include "MarrowCore.h"
#include "EngineLocks.h"

#include "MailParsing.h"
#include "MessageFiles.h"
#include "MigrationImport.h"
#include "tessel/Log.h"

#include <QReadLocker>
#include <QWriteLocker>
#include <algorithm>

namespace {
// Folders that hold mail themselves (not an account node, a group, a label or a view).
bool holdsMail(int type)
{
    return type == MF_INBOX || type == MF_DRAFTS || type == MF_SENT || type == MF_DELETED || type == MF_JUNK
        || type == MF_ARCHIVE || type == MF_USER;
}
}

int MarrowCore::reserveMigratedIds(int count)
{
    return written([&](const StoreWrite& w) { return reserveMigratedIds(w, count); }, -1);
}

int MarrowCore::reserveMigratedIds(const StoreWrite& w, int count)
{
    const int first = reserveMailIds(w, count);
    if (first >= 0 && count > 0)
        m_store.raiseMailSequence(w, int(m_nextMailId - 1));
    return first;
}

int MarrowCore::storeMigratedMail(const MigratedMail& m, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (m.id <= 0)
        return fail(QStringLiteral("No id for the mail."));
    if (hasMail(m.id))
        return m.id;
    int account = -1;
    {
        EngineReadLocker lock(&m_lock);
        const FolderNode* it = m_index.folder(m.folder);
        if (!it || !holdsMail(it->row.type))
            return fail(QStringLiteral("Mail cannot be stored in folder %1.").arg(m.folder));
        account = it->row.account;
    }
    MailParsing::Parsed p = MailParsing::parse(m.raw);
    if (!p.ok)
        p = MailParsing::unreadable(p.error);
    MailRecord r = recordFromParse(p, m.raw.size());
    // A damaged message file says nothing of its subject and sender: the older store knew them.
    if (r.subject.trimmed().isEmpty())
        r.subject = m.subject;
    if (r.from.trimmed().isEmpty())
        r.from = m.sender;
    r.folder = m.folder;
    r.account = account;
    r.flags |= m.flags;
    if (m.timeMs > 0)
        r.time = m.timeMs;
    const QString path = MessageFiles::pathFor(m_mailRoot, m.id);
    QString why;
    if (!MessageFiles::writeAtomically(path, m.raw, true, &why))
        return fail(QStringLiteral("The message could not be stored: %1").arg(why));
    bool already = false;
    const bool stored = written([&](const StoreWrite& w) {
        {
            EngineReadLocker lock(&m_lock);
            if (m_index.hasMail(m.id)) {
                already = true;
                return true;
            }
            // A label named twice (the older store could hold a reference twice) is on the mail once.
            for (int label : m.labels)
                if (!r.labels.contains(label) &&
                    std::any_of(m_labels.cbegin(), m_labels.cend(), [label](const MailLabel& l) { return l.id == label; }))
                    r.labels.append(label);
        }
        r.id = m.id;
        fillSortKeys(r);
        return commitMail(w, r, [&]() {
            bool ok = m_store.insertMail(w, r) == m.id && indexParsed(w, m.id, r, p, true);
            for (int label : qAsConst(r.labels))
                ok = ok && m_store.attachLabel(w, label, m.id);
            if (ok && m.imapUid > 0) {
                ImapBinding b;
                b.mail = m.id;
                b.account = account;
                b.path = m.imapPath;
                b.uid = m.imapUid;
                ok = m_store.bindImap(w, b);
                // A move the older version had not sent yet: queued with the mail, sent with the next changes,
                // under the validity the mirror keeps for the folder its UID was read in (none: not sent).
                if (ok && !m.imapMoveTo.isEmpty() && m.imapMoveTo != m.imapPath) {
                    quint32 validity = 0;
                    for (const ImapFolderRow& f : m_store.imapFolders(account))
                        if (f.path == m.imapPath)
                            validity = f.uidValidity;
                    ok = m_store.addImapOp(w, ImapPendingOp::move(account, m.id, m.imapMoveTo).under(validity)) > 0;
                }
            }
            return ok;
        });
    });
    if (!stored) {
        MessageFiles::remove(path);
        return fail(QStringLiteral("The mail could not be stored: %1").arg(m_store.lastError()));
    }
    if (already)
        LOG_INFO(1, "store: migrated mail %d was stored before", m.id);
    return m.id;
}
