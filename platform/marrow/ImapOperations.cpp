#include "ImapOperations.h"

#include "EngineEvents.h"
#include "EngineTexts.h"
#include "ImapSync.h"
#include "MarrowCore.h"
#include "NetTransport.h"
#include "ServerCopyWork.h"
#include "net/HeaderEdit.h"
#include "net/ImapSession.h"
#include "net/MailboxNames.h"
#include "net/RoleFolders.h"
#include "net/SmtpSender.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/SafeText.h"
#include "tessel/WorkInfo.h"

#include "ReadResult.h"

#include <QDateTime>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <functional>

using namespace marrow::net;
using marrow::ReadResult;
using marrow::WholeRead;

namespace ImapOperations {

namespace {

// True when path (encoded) is, or lies below, a folder the server refused to make in this flush.
bool refused(const Context& c, const QString& path)
{
    for (const QString& r : c.refusedFolders)
        if (path == r || path.startsWith(r + ImapFolderRow::kPathSep))
            return true;
    return false;
}

// A folder renamed here is renamed in the store at once, with the folders below it and the mails bound to
// them, while the server renames it only when the queue reaches that row. A row queued before the rename
// names the server folder by the name it had then; the paths this computer keeps carry the new name. The
// functions below turn one into the other for the row that runs.

QVector<ImapPendingOp> renamesOf(const QVector<ImapPendingOp>& ops)
{
    QVector<ImapPendingOp> out;
    for (const ImapPendingOp& o : ops)
        if (o.kind == ImapOpKind::RenameFolder && !o.path.isEmpty() && !o.newPath.isEmpty())
            out.append(o);
    return out;
}

// The folder renames queued after row `id`, in their order. They come from the queue as the run read it;
// the store is asked again only when its renames changed since, or are changing (an import queues thousands
// of rows: reading all of them for each row made the run's time grow with the square of the queue).
QVector<QPair<QString, QString>> renamesAfter(Context& c, qint64 id)
{
    MailStore& store = c.core->store();
    const quint64 mark = store.imapRenamesMark();
    if (mark != c.renames.mark || mark % 2 != 0) {
        c.renames.rows = renamesOf(store.imapOps(c.account.id));
        c.renames.mark = mark;
    }
    QVector<QPair<QString, QString>> out;
    for (const ImapPendingOp& o : qAsConst(c.renames.rows))
        if (o.id > id)
            out.append({o.path, o.newPath});
    return out;
}

QString rePrefixed(const QString& path, const QString& from, const QString& to)
{
    if (path == from)
        return to;
    if (path.startsWith(from + ImapFolderRow::kPathSep))
        return to + path.mid(from.size());
    return path;
}

// A path this computer keeps (a folder's row, a mail's binding) as the server names it while row `id` runs:
// the renames queued after that row undone, the last first.
QStringList asServerNamesIt(Context& c, qint64 id, QString path)
{
    const QVector<QPair<QString, QString>> later = renamesAfter(c, id);
    for (int i = later.size() - 1; i >= 0; --i)
        path = rePrefixed(path, later[i].second, later[i].first);
    return ImapSync::decodePath(path);
}

// A server folder as row `id` named it, as this computer names it now: the renames queued after that row
// applied. Read when the row's result is written, so a rename queued meanwhile counts too.
QString asNamedHere(Context& c, qint64 id, QString path)
{
    for (const auto& r : renamesAfter(c, id))
        path = rePrefixed(path, r.first, r.second);
    return path;
}

// The server folder's UIDVALIDITY now, asked (STATUS) once per folder and flush.
TransportError serverValidity(Context& c, const QStringList& serverPath, quint32* now)
{
    const QString key = ImapSync::encodePath(serverPath);
    auto known = c.validity.constFind(key);
    if (known != c.validity.cend()) {
        *now = known.value();
        return TransportError::none();
    }
    FolderStatus st;
    const TransportError e = c.session.folderStatus(serverPath, &st);
    if (!e.ok())
        return e;
    *now = st.uidValidity;
    c.validity.insert(key, *now);
    return TransportError::none();
}

// Whether the UID a change names still names the message it was read as: the server folder's UIDVALIDITY
// now is the one the UID was read under (readUnder). Not known on either side (0) is not the same.
// valid gets the proof a remover of those UIDs takes: the server's answer read, naming that validity.
TransportError stillValid(Context& c, const QStringList& serverPath, quint32 readUnder, std::optional<WholeRead>* valid)
{
    valid->reset();
    quint32 now = 0;
    const TransportError e = serverValidity(c, serverPath, &now);
    if (!e.ok())
        return e;
    if (readUnder != 0 && now == readUnder)
        *valid = ReadResult<quint32>::complete(now).proof();
    if (!*valid)
        LOG_ERROR(1, "account %d: a change queued for UIDs of %s under UIDVALIDITY %u is not made: the server's is %u",
                  c.account.id, qPrintable(shownMailboxPath(serverPath).join(QLatin1Char('/'))), readUnder, now);
    return TransportError::none();
}

// True for a mail this flush bound to a copy the server just named: its UID needs no older validity.
bool freshCopy(const Context& c, int mail)
{
    return c.rebound.contains(mail);
}

// Whether the UIDs of a change to `mail` may be used: a copy this flush bound (the server's answer named it
// whole), or any other whose folder's validity is still the one they were read under.
TransportError uidsStillHold(Context& c, int mail, const QStringList& serverPath, quint32 readUnder,
                             std::optional<WholeRead>* valid)
{
    if (!freshCopy(c, mail))
        return stillValid(c, serverPath, readUnder, valid);
    *valid = ReadResult<int>::complete(mail).proof();
    return TransportError::none();
}

// A copy the server just named in a folder (encoded, as named here) whose validity the mirror has not learnt
// yet (a folder made here and not received since): the validity it has now is the one its UIDs are read
// under, so changes queued for them can be checked. Asked before the writer's command; 0 when not read.
quint32 validityToLearn(Context& c, const QString& path, const QStringList& serverPath)
{
    for (const ImapFolderRow& r : c.core->store().imapFolders(c.account.id))
        if (r.path == path && r.uidValidity == 0) {
            quint32 now = 0;
            return serverValidity(c, serverPath, &now).ok() ? now : 0;
        }
    return 0;
}

// In the writer's command that binds the copies: the folder's row takes that validity, if it still has none.
bool learnValidity(const StoreWrite& w, MailStore& store, int account, const QString& path, quint32 validity)
{
    if (validity == 0)
        return true;
    for (ImapFolderRow r : store.imapFolders(account))
        if (r.path == path && r.uidValidity == 0) {
            r.uidValidity = validity;
            return store.saveImapFolder(w, r);
        }
    return true;
}

// In a writer's command of its own: fn's rows committed, or nothing.
bool writeNow(Context& c, const std::function<bool(const StoreWrite&)>& fn)
{
    MailStore& store = c.core->store();
    bool ok = false;
    c.core->runOnWriter([&](const StoreWrite& w) {
        if (!store.begin(w))
            return;
        ok = fn(w);
        if (ok)
            ok = store.commit(w);
        else
            store.rollback(w);
    });
    if (!ok)
        LOG_ERROR(1, "account %d: what a server change got done was not noted here: %s", c.account.id,
                  qPrintable(store.lastError()));
    return ok;
}

// Notes with the rows how far their change got: the n-th row's copy is uids[n] (0 or missing: not named).
std::function<bool(const StoreWrite&)> noteProgress(MailStore& store, const QList<qint64>& rows,
                                                    ImapOpProgress progress, const QList<quint32>& uids = {},
                                                    quint32 validity = 0)
{
    return [&store, rows, progress, uids, validity](const StoreWrite& w) {
        bool ok = true;
        for (int k = 0; k < rows.size(); ++k)
            ok = store.noteImapOpProgress(w, rows[k], progress, k < uids.size() ? uids[k] : 0, validity) && ok;
        return ok;
    };
}

// Notes the \Deleted marks a plain EXPUNGE of row `id`'s change is about to lift from other messages before
// they are lifted: if the line breaks before the session puts them back, the next flush does.
ImapSession::KeepLifted liftedKeeper(Context& c, qint64 id, const QStringList& serverPath)
{
    return [&c, id, path = ImapSync::encodePath(serverPath)](const QList<quint32>& uids, quint32 validity) {
        MailStore& store = c.core->store();
        const bool noted = writeNow(c, [&](const StoreWrite& w) {
            return store.noteImapOpLifted(w, id, path, uids, validity);
        });
        if (noted)
            c.lifted.insert(id, LiftedMarks{path, uids, validity});
        return noted;
    };
}

// Puts back the \Deleted marks row `id`'s change lifted, where the folder's UIDs still name those messages,
// and forgets them. An error only when the connection is gone (the marks stay noted).
TransportError putBackLifted(Context& c, qint64 id, const LiftedMarks& marks)
{
    const QStringList path = ImapSync::decodePath(marks.path);
    const QString shown = shownMailboxPath(path).join(QLatin1Char('/'));
    std::optional<WholeRead> valid;
    TransportError e = stillValid(c, path, marks.validity, &valid);
    if (e.ok() && valid)
        e = c.session.setFlags(path, marks.uids, FlagDeleted, true);
    if (isConnectionLevel(e))
        return e;
    if (e.ok() && valid)
        LOG_INFO(1, "account %d: the deleted mark of %d message(s) of server folder %s put back", c.account.id,
                 int(marks.uids.size()), qPrintable(shown));
    else
        LOG_ERROR(1, "account %d: the deleted mark of %d message(s) of server folder %s not put back: %s",
                  c.account.id, int(marks.uids.size()), qPrintable(shown),
                  e.ok() ? "the folder was made anew" : qPrintable(e.message));
    MailStore& store = c.core->store();
    writeNow(c, [&](const StoreWrite& w) { return store.noteImapOpLifted(w, id, QString(), {}, 0); });
    c.lifted.remove(id);
    return TransportError::none();
}

// Notes with the rows, before the command that makes their copies goes out, that it went out: should the answer
// not be read (the line breaks, the program is killed), the next flush looks for the copies before it makes
// them again. An error when the note could not be committed: then nothing is sent.
TransportError noteSent(Context& c, const QList<qint64>& rows)
{
    if (writeNow(c, noteProgress(c.core->store(), rows, ImapOpProgress::AnswerLost)))
        return TransportError::none();
    return TransportError::make(TransportErrorCode::StoreRefused,
                                QStringLiteral("the store did not note the change as sent"));
}

// The target could not tell whether the copy is there: nothing may be made again on a guess, so the change
// stays queued (a connection-level error ends the flush with the queue as it is).
TransportError cannotTell(Context& c, const QStringList& target, const TransportError& why)
{
    if (isConnectionLevel(why))
        return why;
    LOG_ERROR(1, "account %d: whether a copy whose answer was not seen is in %s is not known (%s); the change"
                 " stays queued", c.account.id, qPrintable(shownMailboxPath(target).join(QLatin1Char('/'))),
              qPrintable(why.message));
    return TransportError::make(TransportErrorCode::Incomplete,
                                QStringLiteral("whether the copy is there could not be told: ") + why.message);
}

// Where in `target` the copy lies that a COPY or APPEND whose answer was not seen may have made of a message:
// one whose Message-ID header holds messageId, or, for a message without one, one of the size of `bytes`
// (line ends as sent). Where `bytes` are given, only a message whose bytes are the same counts. The newest
// that counts and is not in `taken` is taken; uid 0: not there. An error: it could not be told (the caller
// makes nothing).
TransportError findCopy(Context& c, QString messageId, const QByteArray& bytes, const QStringList& target,
                        const QSet<quint32>& taken, quint32* uid)
{
    *uid = 0;
    messageId = messageId.trimmed();
    if (messageId.startsWith(QLatin1Char('<')) && messageId.endsWith(QLatin1Char('>')))
        messageId = messageId.mid(1, messageId.size() - 2).trimmed();
    const QByteArray sent = bytes.isEmpty() ? QByteArray() : normalizeLineEnds(bytes);
    QList<quint32> found;
    TransportError e;
    if (!messageId.isEmpty())
        e = c.session.findByMessageId(target, QLatin1Char('<') + messageId + QLatin1Char('>'), &found);
    else if (!sent.isEmpty())
        e = c.session.findBySize(target, sent.size(), &found);
    else
        e = TransportError::make(TransportErrorCode::BadInput, QStringLiteral("neither a Message-ID nor the message"));
    if (!e.ok())
        return cannotTell(c, target, e);
    std::sort(found.begin(), found.end(), std::greater<quint32>());
    for (quint32 candidate : qAsConst(found)) {
        if (taken.contains(candidate))
            continue;
        if (sent.isEmpty()) {
            *uid = candidate;
            return TransportError::none();
        }
        FetchedMessage m;
        e = c.session.fetchMessage(target, candidate, &m);
        if (e.code == TransportErrorCode::NotFound)
            continue;   // expunged meanwhile
        if (!e.ok() || m.tooLarge || m.unavailable)
            return cannotTell(c, target, e.ok() ? TransportError::make(TransportErrorCode::Incomplete,
                                                                       QStringLiteral("a message was not handed whole"))
                                                : e);
        if (normalizeLineEnds(m.raw) == sent) {
            *uid = candidate;
            return TransportError::none();
        }
    }
    return TransportError::none();
}

// Whether the copy of `mail` that a COPY or APPEND whose answer was not seen would have made is in the target:
// looked for by its Message-ID, or, without one, by its bytes (the mail's own, or the original's on the server,
// source and sourceUid, when they are not readable here). uid 0: not there. An error: it could not be told.
TransportError lookForCopy(Context& c, int mail, const QStringList& target, quint32* uid, quint32* validity,
                           const QStringList& source = {}, quint32 sourceUid = 0)
{
    *uid = 0;
    *validity = 0;
    const QString id = c.core->mail(mail).messageId;
    QByteArray bytes;
    if (id.trimmed().isEmpty()) {
        bytes = c.core->rawMessage(mail);
        if (bytes.isEmpty() && sourceUid != 0) {
            FetchedMessage m;
            const TransportError e = c.session.fetchMessage(source, sourceUid, &m);
            // The original gone: no COPY can copy it again, there is nothing to look for.
            if (e.code == TransportErrorCode::NotFound)
                return TransportError::none();
            if (!e.ok() || m.tooLarge || m.unavailable)
                return cannotTell(c, target, e.ok() ? TransportError::make(TransportErrorCode::Incomplete,
                                                                           QStringLiteral("the original was not handed whole"))
                                                    : e);
            bytes = m.raw;
        }
    }
    TransportError e = findCopy(c, id, bytes, target, {}, uid);
    if (!e.ok() || *uid == 0)
        return e;
    e = serverValidity(c, target, validity);
    if (!e.ok())
        return cannotTell(c, target, e);
    LOG_INFO(1, "account %d: the copy of mail %d whose answer was not seen is in %s as UID %u; not made again",
             c.account.id, mail, qPrintable(shownMailboxPath(target).join(QLatin1Char('/'))), *uid);
    return TransportError::none();
}

// A copy named under a validity the target no longer has names nothing there: 0 (the next receive finds it).
quint32 madeUidNow(Context& c, const QStringList& target, quint32 uid, quint32 validity)
{
    quint32 now = 0;
    return uid != 0 && validity != 0 && serverValidity(c, target, &now).ok() && now == validity ? uid : 0;
}

// Takes the rows after `at` that make the same change to copies in the server folder of ops[at]'s
// (first) binding while fits says their copies can take it; their UIDs go to uids.
void takeSameChange(Context& c, const QVector<ImapPendingOp>& ops, int at, const ImapBinding& first,
                    const std::function<bool(const ImapBinding&)>& fits, Batch* batch, QList<quint32>* uids)
{
    MailStore& store = c.core->store();
    int j = at + 1;
    while (j < ops.size() && ops[j].sameChange(ops[at]) && ops[j].uidValidity == ops[at].uidValidity
           && ops[j].progress == ImapOpProgress::NotSent && freshCopy(c, ops[j].mail) == freshCopy(c, ops[at].mail)) {
        const ImapBinding b = store.imapBinding(ops[j].mail);
        if (b.mail < 0 || b.path != first.path || !fits(b))
            break;
        batch->done << ops[j].id;
        batch->mails << ops[j].mail;
        *uids << b.uid;
        ++j;
    }
    batch->next = j;
}

// Flags set or cleared on mirrored copies.
class FlagsOperation final : public Operation {
public:
    TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at, Batch* batch) const override
    {
        const ImapPendingOp& op = ops[at];
        const ImapBinding b = c.core->store().imapBinding(op.mail);
        auto fits = [](const ImapBinding& x) { return x.state == 0 && x.uid > 0; };
        if (b.mail < 0 || !fits(b))
            return TransportError::none();   // no copy to change (any more)
        QList<quint32> uids{b.uid};
        takeSameChange(c, ops, at, b, fits, batch, &uids);
        const QStringList serverPath = asServerNamesIt(c, op.id, b.path);
        std::optional<WholeRead> valid;
        if (const TransportError e = uidsStillHold(c, op.mail, serverPath, op.uidValidity, &valid); !e.ok())
            return e;
        if (!valid) {
            c.voided += batch->done.size();
            return TransportError::none();
        }
        return c.session.setFlags(serverPath, uids, op.flags, op.set);
    }
};

// Copies moved to another server folder; each mail is bound to its copy's new UID.
class MoveOperation final : public Operation {
public:
    TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at, Batch* batch) const override
    {
        const ImapPendingOp& op = ops[at];
        MailStore& store = c.core->store();
        const ImapBinding b = store.imapBinding(op.mail);
        const QString target = asNamedHere(c, op.id, op.path);
        auto fits = [&target](const ImapBinding& x) { return x.state != 2 && x.uid > 0 && x.path != target; };
        if (b.mail < 0)
            return TransportError::none();
        if (refused(c, op.path)) {
            // Into a folder the server refused to make: as a move into any folder of this computer, the copy
            // stays where it is, no longer mirrored.
            if (b.state == 0)
                batch->local = [&store, mail = op.mail](const StoreWrite& w) {
                    return store.setImapBindingState(w, mail, 1);
                };
            return TransportError::none();
        }
        if (!fits(b)) {
            // Moved back before the server saw the move: mirrored again where it is.
            if (b.path == target && b.state == 1)
                batch->local = [&store, mail = op.mail](const StoreWrite& w) {
                    return store.setImapBindingState(w, mail, 0);
                };
            return TransportError::none();
        }
        QList<quint32> uids{b.uid};
        // A move that got part of the way before its line broke goes on alone from where it got.
        if (op.progress == ImapOpProgress::NotSent)
            takeSameChange(c, ops, at, b, fits, batch, &uids);
        const QStringList serverPath = asServerNamesIt(c, op.id, b.path);
        std::optional<WholeRead> valid;
        if (const TransportError e = uidsStillHold(c, op.mail, serverPath, op.uidValidity, &valid); !e.ok())
            return e;
        if (!valid) {
            // The copy those UIDs named is not known any more: the mails here are no longer mirrored, and the
            // folder's mail comes again with its next receive.
            c.voided += batch->done.size();
            batch->local = [&store, mails = batch->mails](const StoreWrite& w) {
                bool ok = true;
                for (int mail : mails)
                    ok = store.unbindImap(w, mail) && ok;
                return ok;
            };
            return TransportError::none();
        }
        const QStringList targetPath = ImapSync::decodePath(op.path);
        // The copies' UIDs in the target, in the place of their originals' (0: not named).
        QList<quint32> newUids;
        quint32 newValidity = 0;
        bool copied = op.progress == ImapOpProgress::CopyMade;
        if (copied) {
            newUids = {madeUidNow(c, targetPath, op.madeUid, op.madeValidity)};
            newValidity = op.madeValidity;
        } else if (op.progress == ImapOpProgress::AnswerLost) {
            // The COPY may have been made: the copy is looked for before it is made again.
            quint32 found = 0;
            const TransportError e = lookForCopy(c, op.mail, targetPath, &found, &newValidity, serverPath, b.uid);
            if (!e.ok())
                return e;
            copied = found != 0;
            if (copied)
                newUids = {found};
        }
        if (!copied && op.progress == ImapOpProgress::NotSent)
            if (const TransportError e = noteSent(c, batch->done); !e.ok())
                return e;
        if (!copied) {
            // A lost line leaves the rows as noted: sent, the answer not seen.
            const TransportError e = c.session.copyMessages(serverPath, uids, targetPath, &newUids, &newValidity);
            if (!e.ok())
                return e;
        }
        const TransportError e = c.session.deleteMessages(*valid, serverPath, uids, liftedKeeper(c, op.id, serverPath));
        // The copies are made: the next flush only removes the originals, and binds the mails to them.
        if (isConnectionLevel(e))
            batch->keep = noteProgress(store, batch->done, ImapOpProgress::CopyMade, newUids, newValidity);
        if (!e.ok())
            return e;
        for (int mail : qAsConst(batch->mails))
            c.rebound.insert(mail);
        const quint32 learnt = validityToLearn(c, asNamedHere(c, op.id, op.path), targetPath);
        QVector<ImapBinding> moved;
        for (int k = 0; k < batch->mails.size(); ++k) {
            ImapBinding nb;
            nb.mail = batch->mails[k];
            nb.account = c.account.id;
            nb.uid = newUids.size() == batch->mails.size() ? newUids[k] : 0;
            moved.append(nb);
        }
        batch->local = [&c, &store, moved, op, learnt](const StoreWrite& w) {
            // Bound to the copy under the name its folder has here by now.
            const QString path = asNamedHere(c, op.id, op.path);
            bool ok = learnValidity(w, store, c.account.id, path, learnt);
            for (ImapBinding nb : moved) {
                nb.path = path;
                ok = store.bindImap(w, nb) && ok;
            }
            return ok;
        };
        return e;
    }
};

// Copies removed: the copy named when the mail was deleted here (the mail may be bound to another copy by
// now), several of one server folder in one command.
class DeleteOperation final : public Operation {
public:
    TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at, Batch* batch) const override
    {
        const ImapPendingOp& op = ops[at];
        auto named = [](const ImapPendingOp& o) { return !o.path.isEmpty() && o.uid > 0; };
        TransportError e;
        if (named(op)) {
            QList<quint32> doomed{op.uid};
            int j = at + 1;
            while (j < ops.size() && ops[j].kind == op.kind && named(ops[j]) && ops[j].path == op.path
                   && ops[j].uidValidity == op.uidValidity) {
                doomed << ops[j].uid;
                batch->done << ops[j].id;
                batch->mails << ops[j].mail;
                ++j;
            }
            batch->next = j;
            // Only where the UIDs still name the messages deleted here: a folder made anew since holds others.
            const QStringList serverPath = ImapSync::decodePath(op.path);
            std::optional<WholeRead> valid;
            e = stillValid(c, serverPath, op.uidValidity, &valid);
            if (e.ok() && valid)
                e = c.session.deleteMessages(*valid, serverPath, doomed, liftedKeeper(c, op.id, serverPath));
            else if (e.ok())
                c.voided += doomed.size();
        }
        if (!isConnectionLevel(e)) {
            MailStore& store = c.core->store();
            const QList<int> mails = batch->mails;
            batch->local = [&store, mails](const StoreWrite& w) {
                bool ok = true;
                for (int mail : mails) {
                    const ImapBinding now = store.imapBinding(mail);
                    if (now.mail >= 0 && now.state == 2)
                        ok = store.unbindImap(w, mail) && ok;
                }
                return ok;
            };
        }
        return e;
    }
};

// A saved draft stored in the server's Drafts folder; the server copy it replaces goes.
class DraftOperation final : public Operation {
public:
    TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at, Batch* batch) const override
    {
        const ImapPendingOp& op = ops[at];
        // A later save of the same draft replaces this one (unless this one made its copy already: it is bound
        // to it first, so that the later one replaces it).
        for (int k = at + 1; k < ops.size() && op.progress == ImapOpProgress::NotSent; ++k)
            if (ops[k].kind == op.kind && ops[k].mail == op.mail)
                return TransportError::none();
        const TransportError e = push(c, op, batch);
        // Refused (no Drafts folder, or the server would not take it): the draft stays here only, and the
        // work list says so. A lost connection keeps it queued.
        if (!e.ok() && !isConnectionLevel(e))
            ServerCopyWork::refused(ServerCopyKind::Draft, c.account.id, op.mail,
                                    SafeDisplayText(c.core->mail(op.mail).subject), e.message);
        return e;
    }

private:
    static TransportError push(Context& c, const ImapPendingOp& op, Batch* batch)
    {
        const int mail = op.mail;
        MarrowCore* core = c.core;
        const MailAccount& account = c.account;
        const int drafts = core->systemFolder(account.id, MF_DRAFTS);
        const MailRecord r = core->mail(mail);
        if (r.id < 0 || r.folder != drafts || r.has(MAIL_QUEUED))
            return TransportError::none();   // sent or deleted meanwhile
        MailStore& store = core->store();
        QString path;
        for (const ImapFolderRow& row : store.imapFolders(account.id))
            if (row.folder == drafts)
                path = row.path;
        if (path.isEmpty()) {
            QVector<ImapFolderRow> mapped;
            TransportError e = c.mapFolders(&mapped);
            if (!e.ok())
                return e;
            for (const ImapFolderRow& row : qAsConst(mapped))
                if (row.folder == drafts)
                    path = row.path;
        }
        if (path.isEmpty())
            return TransportError::make(TransportErrorCode::NotFound, QStringLiteral("the server has no Drafts folder"));
        const QByteArray raw = core->rawMessage(mail);
        if (raw.isEmpty())
            return TransportError::none();
        quint32 uid = 0;
        quint32 validity = 0;
        const QStringList serverPath = asServerNamesIt(c, op.id, path);
        bool made = op.progress == ImapOpProgress::CopyMade;
        if (made) {
            uid = madeUidNow(c, serverPath, op.madeUid, op.madeValidity);
            validity = op.madeValidity;
        } else if (op.progress == ImapOpProgress::AnswerLost) {
            const TransportError e = lookForCopy(c, mail, serverPath, &uid, &validity);
            if (!e.ok())
                return e;
            made = uid != 0;
        }
        if (!made && op.progress == ImapOpProgress::NotSent)
            if (const TransportError e = noteSent(c, batch->done); !e.ok())
                return e;
        if (!made) {
            const TransportError e = c.session.appendMessage(serverPath, normalizeLineEnds(raw), FlagSeen | FlagDraft,
                                                             QDateTime(), &uid, &validity);
            if (!e.ok())
                return e;
        }
        const ImapBinding old = store.imapBinding(mail);
        if (old.mail >= 0 && old.uid > 0 && old.state != 2) {
            // The copy this save replaces, where its UID still names it.
            const QStringList oldPath = asServerNamesIt(c, op.id, old.path);
            std::optional<WholeRead> valid;
            TransportError d = uidsStillHold(c, mail, oldPath, op.uidValidity, &valid);
            if (d.ok() && valid)
                d = c.session.deleteMessages(*valid, oldPath, {old.uid}, liftedKeeper(c, op.id, oldPath));
            else if (d.ok())
                ++c.voided;
            // The new copy is made: the next flush only removes the old one, and binds the draft.
            if (isConnectionLevel(d)) {
                batch->keep = noteProgress(store, batch->done, ImapOpProgress::CopyMade, {uid}, validity);
                return d;
            }
            if (!d.ok())
                LOG_ERROR(1, "account %d: the previous server copy of draft %d stays: %s", account.id, mail,
                          qPrintable(d.message));
        }
        c.rebound.insert(mail);
        ImapBinding b;
        b.mail = mail;
        b.account = account.id;
        b.uid = uid;
        const QString sent = ImapSync::encodePath(serverPath);
        const quint32 learnt = validityToLearn(c, asNamedHere(c, op.id, sent), serverPath);
        batch->local = [&c, &store, b, op, sent, learnt](const StoreWrite& w) mutable {
            b.path = asNamedHere(c, op.id, sent);
            return learnValidity(w, store, c.account.id, b.path, learnt) && store.bindImap(w, b);
        };
        return TransportError::none();
    }
};

// A mail put into a mirrored folder here (an import) stored in that folder's server copy, and bound to it.
class AppendOperation final : public Operation {
public:
    TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at, Batch* batch) const override
    {
        MarrowCore* core = c.core;
        MailStore& store = core->store();
        const ImapPendingOp& op = ops[at];
        const int mail = op.mail;
        const MailRecord r = core->mail(mail);
        // Where the mail lies now: it may have moved, or gone, since it was put here.
        const QString path = r.id < 0 ? QString() : ImapSync::serverFolderOf(r.folder);
        const ImapBinding bound = store.imapBinding(mail);
        if (path.isEmpty() || bound.mail >= 0) {
            ServerCopyWork::uploadStep(c.upload, false, QString());
            return TransportError::none();
        }
        const QByteArray raw = core->rawMessage(mail);
        int flags = 0;
        if (r.has(MAIL_READ))
            flags |= FlagSeen;
        if (r.has(MAIL_STAR))
            flags |= FlagFlagged;
        if (r.has(MAIL_REPLIED))
            flags |= FlagAnswered;
        quint32 uid = 0;
        quint32 validity = 0;
        const QStringList serverPath = asServerNamesIt(c, op.id, path);
        TransportError e;
        if (op.progress != ImapOpProgress::NotSent) {
            // Its APPEND went out and the answer was not seen: the copy is looked for before it is stored again.
            e = lookForCopy(c, mail, serverPath, &uid, &validity);
            if (!e.ok())
                return e;
        } else if (!raw.isEmpty()) {
            e = noteSent(c, batch->done);
            if (!e.ok())
                return e;
        }
        if (uid == 0) {
            e = raw.isEmpty()
                ? TransportError::make(TransportErrorCode::NotFound, QStringLiteral("the mail's message is not readable"))
                : c.session.appendMessage(serverPath, normalizeLineEnds(raw), flags,
                                          QDateTime::fromMSecsSinceEpoch(r.time), &uid, &validity);
        }
        if (isConnectionLevel(e))
            return e;   // the row stays as noted
        ServerCopyWork::uploadStep(c.upload, !e.ok(), SafeDisplayText(r.subject));
        if (e.ok()) {
            // Bound at once (UID 0 when the server does not name it: the next receive finds the copy).
            ImapBinding b;
            b.mail = mail;
            b.account = c.account.id;
            b.uid = uid;
            batch->local = [&c, &store, b, op, sent = ImapSync::encodePath(serverPath)](const StoreWrite& w) mutable {
                b.path = asNamedHere(c, op.id, sent);
                return store.bindImap(w, b);
            };
        }
        return e;
    }
};

class CreateFolderOperation final : public Operation {
public:
    TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at, Batch* batch) const override
    {
        const ImapPendingOp& op = ops[at];
        const int account = c.account.id;
        // Below a folder the server refused to make, or no longer mirrored: it stays on this computer with it.
        // (A row of an earlier store names no local folder: made as it says.)
        if (refused(c, op.path) || (op.mail >= 0 && !mirrors(c, op.mail)))
            return TransportError::none();
        const QStringList path = ImapSync::decodePath(op.path);
        const TransportError e = c.session.createFolder(path);
        if (e.ok() || isConnectionLevel(e))
            return e;
        // Made before (by another client, or by an older version of this one): there it is.
        FolderStatus status;
        const TransportError there = c.session.folderStatus(path, &status);
        if (there.ok() || isConnectionLevel(there))
            return there;
        c.refusedFolders.insert(op.path);
        batch->local = [&c, account, op](const StoreWrite& w) {
            return ImapSync::serverRefusedFolder(w, account, op.mail, asNamedHere(c, op.id, op.path));
        };
        return e;
    }

private:
    // True while the local folder is bound to a server folder (a folder deleted here, or whose parent stays
    // here only, is not).
    static bool mirrors(Context& c, int folder)
    {
        for (const ImapFolderRow& r : c.core->store().imapFolders(c.account.id))
            if (r.folder == folder)
                return true;
        return false;
    }
};

class RenameFolderOperation final : public Operation {
public:
    TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at, Batch*) const override
    {
        const ImapPendingOp& op = ops[at];
        if (op.path.isEmpty())
            return TransportError::none();   // names no folder
        return c.session.renameFolder(ImapSync::decodePath(op.path), ImapSync::decodePath(op.newPath));
    }
};

// A server folder deleted, never with mail in it: every message it holds, known here or not (one that came
// after the last receive, an older one never collected), goes to the server's Trash first, and the folder goes
// only once a whole read finds it empty. Otherwise it stays, and the person is told.
class DeleteFolderOperation final : public Operation {
public:
    TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at, Batch*) const override
    {
        const ImapPendingOp& op = ops[at];
        if (op.path.isEmpty())
            return TransportError::none();   // names no folder
        const QStringList path = ImapSync::decodePath(op.path);
        // Not there (deleted by another client): nothing to do.
        FolderStatus st;
        TransportError e = c.session.folderStatus(path, &st);
        if (!e.ok())
            return isConnectionLevel(e) ? e : TransportError::none();
        const ReadResult<QList<quint32>> held = messagesOf(c, path, &e);
        if (isConnectionLevel(e))
            return e;
        // The read that found the folder empty: this one, or the one after its mail moved.
        std::optional<WholeRead> foundEmpty = held.proof();
        if (!foundEmpty)
            return kept(c, path, held.whyNot);
        if (!held.rows.isEmpty()) {
            const QStringList trash = trashOf(c, op.id);
            if (trash.isEmpty() || trash == path)
                return kept(c, path, QStringLiteral("the server has no Trash folder to take its mail"));
            // A move to Trash that went out before, its answer not seen, may have copied some of them there:
            // those only go from the folder.
            QList<quint32> inTrash;
            QList<quint32> toMove = held.rows;
            if (op.progress != ImapOpProgress::NotSent) {
                e = copiedBefore(c, path, trash, held.rows, &inTrash);
                if (!e.ok())
                    return e;
                for (quint32 uid : qAsConst(inTrash))
                    toMove.removeOne(uid);
            } else {
                e = noteSent(c, {op.id});
                if (!e.ok())
                    return e;
            }
            if (!inTrash.isEmpty())
                e = c.session.deleteMessages(*foundEmpty, path, inTrash, liftedKeeper(c, op.id, path));
            if (e.ok() && !toMove.isEmpty())
                e = c.session.moveMessages(*foundEmpty, path, toMove, trash, nullptr, liftedKeeper(c, op.id, path));
            if (isConnectionLevel(e))
                return e;
            if (!e.ok())
                return kept(c, path, QStringLiteral("its mail was not moved to Trash: ") + e.message);
            const ReadResult<QList<quint32>> after = messagesOf(c, path, &e);
            if (isConnectionLevel(e))
                return e;
            foundEmpty = after.proof();
            if (!foundEmpty || !after.rows.isEmpty())
                return kept(c, path, after.whole ? QStringLiteral("it still holds %1 message(s)").arg(after.rows.size())
                                                 : after.whyNot);
            LOG_INFO(1, "account %d: %d message(s) of server folder %s moved to Trash before the folder goes",
                     c.account.id, int(held.rows.size()), qPrintable(shownMailboxPath(path).join(QLatin1Char('/'))));
        }
        return c.session.deleteFolder(*foundEmpty, path);
    }

private:
    // Of the folder's messages (uids), those whose copy is in Trash already, each matched to a copy of its own
    // with the same bytes (and Message-ID). An error: it could not be told, nothing may go.
    static TransportError copiedBefore(Context& c, const QStringList& path, const QStringList& trash,
                                       const QList<quint32>& uids, QList<quint32>* copied)
    {
        copied->clear();
        QSet<quint32> taken;
        for (quint32 uid : uids) {
            FetchedMessage m;
            TransportError e = c.session.fetchMessage(path, uid, &m);
            if (e.code == TransportErrorCode::NotFound)
                continue;   // expunged meanwhile: nothing to move
            if (e.ok() && m.tooLarge)
                return kept(c, path, QStringLiteral("a message of it is too large to tell whether it is in Trash"));
            if (!e.ok() || m.unavailable || m.raw.isEmpty())
                return cannotTell(c, trash, e.ok() ? TransportError::make(TransportErrorCode::Incomplete,
                                                                          QStringLiteral("a message was not handed whole"))
                                                   : e);
            quint32 copy = 0;
            e = findCopy(c, QString::fromLatin1(headerFieldValue(m.raw, "Message-ID")), m.raw, trash, taken, &copy);
            if (!e.ok())
                return e;
            if (copy == 0)
                continue;
            taken.insert(copy);
            *copied << uid;
        }
        if (!copied->isEmpty())
            LOG_INFO(1, "account %d: %d message(s) of server folder %s are in Trash already from a move whose answer"
                        " was not seen; not copied again", c.account.id, int(copied->size()),
                     qPrintable(shownMailboxPath(path).join(QLatin1Char('/'))));
        return TransportError::none();
    }

    // The UIDs of every message of the folder, whole when they are as many as the folder holds.
    static ReadResult<QList<quint32>> messagesOf(Context& c, const QStringList& path, TransportError* e)
    {
        QList<MessageState> states;
        int total = -1;
        *e = c.session.listMessagesIn(path, 1, 0, &states, &total);
        if (!e->ok())
            return ReadResult<QList<quint32>>::failed(e->message);
        QList<quint32> uids;
        for (const MessageState& m : qAsConst(states))
            uids << m.uid;
        if (int(uids.size()) != total)
            return ReadResult<QList<quint32>>::partial(
                uids, QStringLiteral("%1 message(s) listed of the %2 it holds").arg(uids.size()).arg(total));
        return ReadResult<QList<quint32>>::complete(uids);
    }

    // The server's Trash folder as the server names it while row `id` runs; empty when it has none mirrored.
    static QStringList trashOf(Context& c, qint64 id)
    {
        const int trash = c.core->systemFolder(c.account.id, MF_DELETED);
        for (const ImapFolderRow& r : c.core->store().imapFolders(c.account.id))
            if (trash >= 0 && r.folder == trash)
                return asServerNamesIt(c, id, r.path);
        return {};
    }

    // The folder stays on the server with its mail: logged, told at the end of the flush.
    static TransportError kept(Context& c, const QStringList& path, const QString& why)
    {
        const QStringList shown = shownMailboxPath(path);
        LOG_ERROR(1, "account %d: server folder %s not deleted: %s", c.account.id,
                  qPrintable(shown.join(QLatin1Char('/'))), qPrintable(why));
        c.keptFolders << (shown.isEmpty() ? QString() : shown.last());
        return TransportError::make(TransportErrorCode::Rejected, why);
    }
};

}

const Operation* Operation::of(ImapOpKind kind)
{
    static const FlagsOperation flags;
    static const MoveOperation move;
    static const DeleteOperation removal;
    static const DraftOperation draft;
    static const CreateFolderOperation createFolder;
    static const RenameFolderOperation renameFolder;
    static const DeleteFolderOperation deleteFolder;
    static const AppendOperation append;
    switch (kind) {
    case ImapOpKind::Flags: return &flags;
    case ImapOpKind::Move: return &move;
    case ImapOpKind::Delete: return &removal;
    case ImapOpKind::Draft: return &draft;
    case ImapOpKind::CreateFolder: return &createFolder;
    case ImapOpKind::RenameFolder: return &renameFolder;
    case ImapOpKind::DeleteFolder: return &deleteFolder;
    case ImapOpKind::Append: return &append;
    case ImapOpKind::Unknown: break;
    }
    return nullptr;
}

bool isConnectionLevel(const TransportError& e)
{
    return !e.ok() && e.code != TransportErrorCode::Rejected && e.code != TransportErrorCode::NotFound
        && e.code != TransportErrorCode::BadInput;
}

namespace {

// Waits while the person paused the upload; true when they stopped it (its mails stay queued).
bool uploadStopped(const Context& c)
{
    if (!c.upload)
        return false;
    while (c.upload->paused.load() && !c.upload->stopRequested.load())
        QThread::msleep(50);
    return c.upload->stopRequested.load();
}

// Writes the queue as it stands; ops gets the rows it found.
TransportError runQueue(Context& c, QVector<ImapPendingOp>* ops);

void tellAccount(int account, const QString& message)
{
    MarrowCore::toOwnerThread([account, message]() {
        LoginFailData d;
        d.accountid = account;
        d.message = message;
        ExecNotify(NOTIFY_ACCOUNT, EV_ACCOUNT_ERROR, &d);
    });
}

// What this flush did not make on the server, told once: the changes voided, each folder kept.
void tellWhatWasNotMade(Context& c)
{
    if (c.voided > 0)
        tellAccount(c.account.id, EngineTexts::serverChangesVoided(c.voided));
    for (const QString& folder : qAsConst(c.keptFolders))
        tellAccount(c.account.id, EngineTexts::serverFolderKept(folder));
    c.voided = 0;
    c.keptFolders.clear();
}

QSet<qint64> appendRows(const QVector<ImapPendingOp>& ops)
{
    QSet<qint64> out;
    for (const ImapPendingOp& op : ops)
        if (op.kind == ImapOpKind::Append)
            out.insert(op.id);
    return out;
}

}

TransportError placeInNamespace(Context& c)
{
    MarrowCore* core = c.core;
    MailStore& store = core->store();
    const int account = c.account.id;
    const QVector<ImapFolderRow> rows = store.imapFolders(account);
    QSet<QString> paths = store.imapPathsInUse(account);
    for (const ImapFolderRow& r : rows)
        paths.insert(r.path);
    // Every path in INBOX or below it: nothing can lie outside the namespace, no need to ask for it.
    bool allInInbox = true;
    for (const QString& p : qAsConst(paths))
        allInInbox = allInInbox
                     && ImapSync::decodePath(p).first().compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0;
    if (allInInbox)
        return TransportError::none();
    QStringList prefix;
    TransportError e = accountNamespace(c.session, account, &prefix);
    if (isConnectionLevel(e))
        return e;
    if (!e.ok())
        LOG_ERROR(1, "account %d: the server's namespace is not known: %s", account, qPrintable(e.message));
    if (ImapSync::outsideNamespace(prefix, paths, {}).isEmpty())
        return TransportError::none();
    // Folders the server lists at its top (another namespace, or a server that has both) stay where they are.
    ListedFolders listed;
    e = c.session.listFolders(&listed);
    if (!e.ok()) {
        if (isConnectionLevel(e))
            return e;
        LOG_ERROR(1, "account %d: the server's folders are not known: %s", account, qPrintable(e.message));
        return TransportError::none();
    }
    // A folder at the top may be on a line passed over: nothing moves until a listing is read whole.
    if (!listed.whole)
        return TransportError::none();
    QSet<QString> tops;
    for (const RemoteFolder& f : qAsConst(listed.rows))
        if (!f.path.isEmpty())
            tops.insert(f.path.first());
    for (const QString& top : ImapSync::outsideNamespace(prefix, paths, tops)) {
        const QString from = ImapSync::encodePath({top});
        const QString to = ImapSync::encodePath(prefix + QStringList{top});
        int fromFolder = -1;
        int toFolder = -1;
        for (const ImapFolderRow& r : rows) {
            if (r.path == from)
                fromFolder = r.folder;
            if (r.path == to)
                toFolder = r.folder;
        }
        if (fromFolder >= 0 && toFolder >= 0 && fromFolder != toFolder) {
            LOG_ERROR(1, "account %d: folder %d names server folder %s, which folder %d mirrors; left as it is",
                      account, fromFolder, qPrintable(prefix.join(QLatin1Char('/')) + QLatin1Char('/') + top),
                      toFolder);
            continue;
        }
        core->runOnWriter([&](const StoreWrite& w) {
            if (!store.begin(w))
                return;
            const bool moved = store.moveImapPath(w, account, from, to);
            if (!moved)
                store.rollback(w);
            if (moved && store.commit(w))
                LOG_INFO(1, "account %d: server folder %s placed in the personal namespace as %s", account,
                         qPrintable(top), qPrintable(ImapSync::decodePath(to).join(QLatin1Char('/'))));
            else
                LOG_ERROR(1, "account %d: server folder %s not placed in the personal namespace: %s", account,
                          qPrintable(top), qPrintable(store.lastError()));
        });
    }
    return TransportError::none();
}

TransportError flush(Context& c)
{
    QVector<ImapPendingOp> ops;
    TransportError e = placeInNamespace(c);
    if (!e.ok())
        return e;
    e = runQueue(c, &ops);
    // An import queues its mails slice by slice while the first ones go up: they join the same entry of the
    // work list as long as new ones arrive.
    QSet<qint64> seen = appendRows(ops);
    while (e.ok() && c.upload && !c.upload->stopRequested.load()) {
        const QSet<qint64> now = appendRows(c.core->store().imapOps(c.account.id));
        if (now.isEmpty() || now == seen)
            break;
        seen = now;
        e = runQueue(c, &ops);
    }
    if (c.upload)
        ServerCopyWork::finishUpload(c.upload, e.ok() && !c.upload->stopRequested.load());
    c.upload.reset();
    tellWhatWasNotMade(c);
    return e;
}

namespace {

TransportError runQueue(Context& c, QVector<ImapPendingOp>* found)
{
    MailStore& store = c.core->store();
    // Taken before the queue is read: a change of the renames that this read may miss moves it (or it is
    // odd already), so the steps read them again (see renamesAfter).
    const quint64 renamesMark = store.imapRenamesMark();
    const QVector<ImapPendingOp> ops = store.imapOps(c.account.id);
    *found = ops;
    // A removal there (a delete, a move out, a replaced draft, a folder) may take the only other copy of mail
    // committed here moments ago: those commits are on the disk first, or nothing goes.
    const auto removes = [](const ImapPendingOp& op) {
        return op.kind == ImapOpKind::Move || op.kind == ImapOpKind::Delete || op.kind == ImapOpKind::Draft
               || op.kind == ImapOpKind::DeleteFolder;
    };
    if (std::any_of(ops.cbegin(), ops.cend(), removes) && !NetTransport::durableBeforeServerRemoval(c.account))
        return TransportError::make(TransportErrorCode::Stopped, QStringLiteral("the store could not sync"));
    c.renames.rows = renamesOf(ops);
    c.renames.mark = renamesMark;
    if (const int appends = appendRows(ops).size()) {
        if (!c.upload)
            c.upload = ServerCopyWork::startUpload(c.account.id, appends);
        else
            c.upload->totalProgress = c.upload->currentProgress.load() + appends;
    }
    // Marks a change lifted for an EXPUNGE before its line broke go back before anything else runs.
    for (const ImapPendingOp& op : ops)
        if (!op.liftedUids.isEmpty())
            if (const TransportError e = putBackLifted(c, op.id, {op.liftedPath, op.liftedUids, op.liftedValidity});
                !e.ok())
                return e;
    int i = 0;
    while (i < ops.size()) {
        const ImapPendingOp& op = ops[i];
        if (op.kind == ImapOpKind::Append && uploadStopped(c)) {
            ++i;   // stays queued: goes with the next connection
            continue;
        }
        Batch batch;
        batch.done << op.id;
        batch.mails << op.mail;
        batch.next = i + 1;
        TransportError e;
        if (const Operation* step = Operation::of(op.kind))
            e = step->run(c, ops, i, &batch);
        else
            LOG_ERROR(1, "account %d: a queued server change of an unknown kind (%d) dropped", c.account.id,
                      int(op.kind));
        // A folder made, renamed or deleted may be a folder made anew: its validity is asked again.
        if (op.kind == ImapOpKind::CreateFolder || op.kind == ImapOpKind::RenameFolder
            || op.kind == ImapOpKind::DeleteFolder)
            c.validity.clear();
        if (isConnectionLevel(e)) {
            // Its rows stay queued, with what it got done.
            if (batch.keep)
                writeNow(c, batch.keep);
            return e;
        }
        if (!e.ok())
            LOG_ERROR(1, "account %d: server refused a %s change of mail %d: %s", c.account.id,
                      ImapPendingOp::kindName(op.kind), op.mail, qPrintable(e.message));
        // A change refused after it lifted marks: they go back now, before its rows go.
        for (qint64 id : qAsConst(batch.done)) {
            if (!c.lifted.contains(id))
                continue;
            const LiftedMarks lifted = c.lifted.take(id);
            if (!e.ok())
                if (const TransportError put = putBackLifted(c, id, lifted); !put.ok())
                    return put;
        }
        // What the step changes here and the rows it took go in one commit.
        c.core->runOnWriter([&](const StoreWrite& w) {
            if (!store.begin(w))
                return;
            if (batch.local && !batch.local(w))
                LOG_ERROR(1, "account %d: a server change was made, but not noted here: %s", c.account.id,
                          qPrintable(store.lastError()));
            bool ok = true;
            for (qint64 id : qAsConst(batch.done))
                ok = store.removeImapOp(w, id) && ok;
            if (ok)
                store.commit(w);
            else
                store.rollback(w);
        });
        i = batch.next;
    }
    return TransportError::none();
}

}

}
