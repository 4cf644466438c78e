// The account's sessions with the server (on the account's thread): the queued local changes written,
// server folders mapped to local ones, new mail and flag changes of every mapped folder taken in, and
// older mail collected on request.
#include "ImapSync.h"

#include "AccountMgr.h"
#include "EngineEvents.h"
#include "ImapOperations.h"
#include "MarrowCore.h"
#include "NetTransport.h"
#include "ReadResult.h"
#include "StoreRefusal.h"
#include "net/ImapSession.h"
#include "net/MailboxNames.h"
#include "net/RoleFolders.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <algorithm>
#include <optional>

using namespace marrow::net;
using marrow::ReadResult;
using marrow::WholeRead;

namespace {

quint32 localFromRemote(int remote)
{
    quint32 f = 0;
    if (remote & FlagSeen)
        f |= MAIL_READ;
    if (remote & FlagFlagged)
        f |= MAIL_STAR;
    if (remote & FlagAnswered)
        f |= MAIL_REPLIED;
    return f;
}

using ImapOperations::isConnectionLevel;

void setError(const TransportError& e, QString* error, int* code)
{
    if (error)
        *error = e.message;
    if (code)
        *code = int(e.code);
}

void folderReady(int folderId)
{
    MarrowCore::toOwnerThread([folderId]() {
        int id = folderId;
        ExecNotify(NOTIFY_MAIL_LIST, EV_FOLDER_READY, &id);
    });
}

QString normalizedMessageId(const QString& id)
{
    QString s = id.trimmed();
    if (s.startsWith(QLatin1Char('<')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('>')))
        s.chop(1);
    return s.trimmed();
}

// The Message-ID header of a raw message, read without a full parse.
QString headerMessageId(const QByteArray& raw)
{
    int end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        end = raw.indexOf("\n\n");
    const QByteArray head = end < 0 ? raw.left(64 * 1024) : raw.left(end);
    const QList<QByteArray> lines = head.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i];
        if (!line.toLower().startsWith("message-id:"))
            continue;
        QByteArray value = line.mid(11);
        for (int j = i + 1; j < lines.size() && (lines[j].startsWith(' ') || lines[j].startsWith('\t')); ++j)
            value += lines[j];
        return normalizedMessageId(QString::fromLatin1(value.simplified()));
    }
    return QString();
}

// The same message arrives with CRLF from one server and LF from another file: compare without line ends.
QByteArray contentHash(const QByteArray& raw)
{
    QByteArray n = raw;
    n.replace("\r", "");
    return QCryptographicHash::hash(n.trimmed(), QCryptographicHash::Sha1);
}

// Local mails of a folder that have no server copy bound to them: a fetched message that matches one
// (same Message-ID and the same size or content, or the same content when it has no Message-ID) is that
// mail, so it is bound instead of stored twice.
class Candidates {
public:
    Candidates(MarrowCore* core, int account, int folder, const QString& path)
        : m_core(core), m_account(account), m_folder(folder), m_path(path)
    {
    }

    int match(const QByteArray& raw)
    {
        build();
        if (m_byId.isEmpty() && m_noId.isEmpty())
            return -1;
        const QString id = headerMessageId(raw);
        QByteArray hash;
        auto sameContent = [&](int mail) {
            if (hash.isEmpty())
                hash = contentHash(raw);
            if (!m_hash.contains(mail))
                m_hash.insert(mail, contentHash(m_core->rawMessage(mail)));
            return m_hash.value(mail) == hash;
        };
        if (!id.isEmpty()) {
            for (int mail : m_byId.values(id))
                if (!m_used.contains(mail) && (m_size.value(mail) == raw.size() || sameContent(mail)))
                    return take(mail);
            return -1;
        }
        for (int mail : qAsConst(m_noId))
            if (!m_used.contains(mail) && sameContent(mail))
                return take(mail);
        return -1;
    }

private:
    int take(int mail)
    {
        m_used.insert(mail);
        return mail;
    }

    void build()
    {
        if (m_built)
            return;
        m_built = true;
        MailStore& store = m_core->store();
        for (int mail : m_core->viewIds(m_folder)) {
            const MailRecord r = m_core->mail(mail);
            if (r.id < 0 || r.folder != m_folder || r.account != m_account || r.has(MAIL_TEMP) || r.has(MAIL_UNSAVED))
                continue;
            const ImapBinding b = store.imapBinding(mail);
            // Bound to a live server copy (here or elsewhere, a move may be under way): not a candidate.
            if (b.mail >= 0 && b.state == 0 && b.uid > 0)
                continue;
            const QString id = normalizedMessageId(r.messageId);
            if (id.isEmpty())
                m_noId.append(mail);
            else
                m_byId.insert(id, mail);
            m_size.insert(mail, r.size);
        }
    }

    MarrowCore* m_core;
    int m_account;
    int m_folder;
    QString m_path;
    bool m_built = false;
    QMultiHash<QString, int> m_byId;
    QList<int> m_noId;
    QHash<int, qint64> m_size;
    QHash<int, QByteArray> m_hash;
    QSet<int> m_used;
};

// Sets the mirrored flags of local mails to what the server holds, without writing them back.
void applyServerFlags(const StoreWrite& w, MarrowCore* core, const QHash<int, quint32>& wanted)
{
    QHash<QPair<quint32, bool>, QVector<int>> changes;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const MailRecord r = core->mail(it.key());
        if (r.id < 0)
            continue;
        for (quint32 bit : {quint32(MAIL_READ), quint32(MAIL_STAR), quint32(MAIL_REPLIED)})
            if (r.has(bit) != ((it.value() & bit) != 0))
                changes[qMakePair(bit, (it.value() & bit) != 0)].append(r.id);
    }
    ImapSync::ServerChangeScope scope;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        core->setFlags(w, it.value(), it.key().first, it.key().second);
}

struct MappedFolder {
    RemoteFolder remote;
    ImapFolderRow row;
};

int findChild(MarrowCore* core, int parent, const QString& name, const QSet<int>& mapped)
{
    for (int c : core->folder(parent).children) {
        const FolderNode n = core->folder(c);
        if (n.row.type == MF_USER && !mapped.contains(c) && n.row.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// A name for a new local folder below parent that no sibling has in any case (the local rule). Server folders
// whose names differ only in case ("Team" beside "team") each get a folder of their own: the later one is
// numbered ("team (2)"); its mapping keeps it bound to its own server folder, whatever it is called here.
QString freeSiblingName(MarrowCore* core, int parent, const QString& name, const QVector<FolderRow>& made)
{
    QStringList taken;
    for (int c : core->folder(parent).children)
        taken << core->folder(c).row.name;
    for (const FolderRow& p : made)
        if (p.parent == parent)
            taken << p.name;
    auto isTaken = [&taken](const QString& candidate) {
        for (const QString& t : qAsConst(taken))
            if (t.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const QString base = name.trimmed();
    QString candidate = base;
    for (int n = 2; isTaken(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return candidate;
}

// Folders of the person's own that were deleted on the server (by another client): no longer mirrored,
// and gone from the tree too when they hold nothing. One that still holds mail stays as a local folder.
// Only a whole listing says a folder is not on the server.
void forgetVanishedFolders(const StoreWrite& w, const WholeRead&, MarrowCore* core, const MailAccount& account,
                           const QList<RemoteFolder>& remote, const QHash<QString, ImapFolderRow>& rows)
{
    QSet<QString> onServer;
    for (const RemoteFolder& r : remote)
        onServer.insert(ImapSync::encodePath(r.path));
    MailStore& store = core->store();
    QList<ImapFolderRow> gone;
    for (const ImapFolderRow& row : rows)
        if (!onServer.contains(row.path) && core->folderType(row.folder) == MF_USER)
            gone.append(row);
    // Deepest first, so that a parent is empty when its turn comes.
    std::sort(gone.begin(), gone.end(),
              [](const ImapFolderRow& a, const ImapFolderRow& b) { return a.path.size() > b.path.size(); });
    ImapSync::ServerChangeScope fromServer;
    for (const ImapFolderRow& row : qAsConst(gone)) {
        store.deleteImapFolder(w, account.id, row.path);
        store.unbindImapPath(w, account.id, row.path);
        const FolderNode node = core->folder(row.folder);
        if (node.children.isEmpty() && core->viewIds(row.folder).isEmpty() && core->deleteFolder(w, row.folder)) {
            LOG_INFO(1, "account %d: folder %d was deleted on the server, and here", account.id, row.folder);
        } else {
            LOG_INFO(1, "account %d: folder %d was deleted on the server; kept here with its mail", account.id,
                     row.folder);
        }
    }
}

// Server folders of the account with their local folders: special folders go to the account's system
// folders, every other one becomes (or stays) a user folder below the account node, with its hierarchy.
// Vanished folders are forgotten only on the word of a listing read whole.
void mapListedFolders(const StoreWrite& w, MarrowCore* core, const MailAccount& account, ListedFolders& remote,
                      QList<MappedFolder>* out);

TransportError mapFolders(ImapSession& s, MarrowCore* core, const MailAccount& account, QList<MappedFolder>* out)
{
    ListedFolders remote;
    TransportError e = listFoldersWithRoles(s, &remote, account.id);
    if (!e.ok())
        return e;
    // What the listing changes here (local folders made, rows saved, vanished folders forgotten) is one
    // command of the writer and one commit. When the commit fails nothing of it holds: no folder is synced
    // this time, and the next listing tries again.
    core->runOnWriter([&](const StoreWrite& w) {
        MailStore& store = core->store();
        if (!store.begin(w))
            return;
        mapListedFolders(w, core, account, remote, out);
        if (!store.commit(w)) {
            LOG_ERROR(1, "account %d: the server's folder list could not be stored: %s", account.id,
                      qPrintable(store.lastError()));
            out->clear();
        }
    });
    return TransportError::none();
}

// A listed name that is not valid modified UTF-7 was once kept by its shown text, which the server does not
// know it by: such a folder's row, the mails bound to it and the changes queued for it take the name that
// keeps the server's bytes (parents first, so a child follows its parent's new name). A shown text that a
// listed folder owns (a valid "Caf&AOk-" beside an 8-bit "Café") is that folder's row and stays with it.
void rekeyRawNames(const StoreWrite& w, MailStore& store, int account, const QList<RemoteFolder>& remote)
{
    QSet<QString> known;
    for (const ImapFolderRow& r : store.imapFolders(account))
        known.insert(r.path);
    QSet<QString> listed;
    for (const RemoteFolder& r : remote)
        listed.insert(ImapSync::encodePath(r.path));
    for (const RemoteFolder& r : remote) {
        const QString key = ImapSync::encodePath(r.path);
        const QString shown = ImapSync::encodePath(shownMailboxPath(r.path));
        if (shown == key || known.contains(key) || !known.contains(shown) || listed.contains(shown))
            continue;
        if (!store.moveImapPath(w, account, shown, key)) {
            LOG_ERROR(1, "account %d: server folder %s keeps its former name here: %s", account,
                      qPrintable(shownMailboxPath(r.path).join(QLatin1Char('/'))), qPrintable(store.lastError()));
            continue;
        }
        known.clear();
        for (const ImapFolderRow& row : store.imapFolders(account))
            known.insert(row.path);
    }
}

// The listed server folders mapped to local ones, inside a command of the writer.
void mapListedFolders(const StoreWrite& w, MarrowCore* core, const MailAccount& account, ListedFolders& listed,
                      QList<MappedFolder>* out)
{
    MailStore& store = core->store();
    QList<RemoteFolder>& remote = listed.rows;
    // Parents before children.
    std::stable_sort(remote.begin(), remote.end(),
                     [](const RemoteFolder& a, const RemoteFolder& b) { return a.path.size() < b.path.size(); });
    rekeyRawNames(w, store, account.id, remote);
    QHash<QString, ImapFolderRow> rows;
    QSet<int> mapped;
    for (const ImapFolderRow& r : store.imapFolders(account.id)) {
        if (core->folderExists(r.folder) && core->accountOfFolder(r.folder) == account.id) {
            rows.insert(r.path, r);
            mapped.insert(r.folder);
        }
    }
    QHash<QString, int> localOf;
    // Folders made for this listing: in memory only once it commits, parents of the next ones before that.
    QVector<FolderRow> made;
    for (const RemoteFolder& r : qAsConst(remote)) {
        const QString key = ImapSync::encodePath(r.path);
        int local = -1;
        if (rows.contains(key)) {
            local = rows.value(key).folder;
        } else {
            if (r.type >= MF_INBOX && r.type <= MF_JUNK)
                local = core->systemFolder(account.id, r.type);
            if (local < 0 || mapped.contains(local)) {
                const int parent = r.path.size() > 1
                    ? localOf.value(ImapSync::encodePath(r.path.mid(0, r.path.size() - 1)), account.id)
                    : account.id;
                QString name = r.name;
                name.replace(QLatin1Char('/'), QLatin1Char('-'));
                local = findChild(core, parent, name, mapped);
                if (local < 0) {
                    QString why;
                    FolderRow row;
                    local = core->addFolder(w, parent, freeSiblingName(core, parent, name, made), MF_USER,
                                            QString(), &why, &row, &made);
                    if (local < 0) {
                        LOG_ERROR(1, "account %d: no local folder for server folder %s: %s", account.id,
                                  qPrintable(shownMailboxPath(r.path).join(QLatin1Char('/'))), qPrintable(why));
                        continue;
                    }
                    made.append(row);
                }
            }
            if (r.selectable) {
                ImapFolderRow row;
                row.account = account.id;
                row.folder = local;
                row.path = key;
                if (!store.saveImapFolder(w, row))
                    continue;
                rows.insert(key, row);
            }
            mapped.insert(local);
        }
        localOf.insert(key, local);
        if (r.selectable && rows.contains(key))
            out->append({r, rows.value(key)});
    }
    if (!made.isEmpty())
        LOG_INFO(1, "account %d: %d server folder(s) added to the folder tree", account.id, int(made.size()));
    if (const std::optional<WholeRead> proof = listed.proof())
        forgetVanishedFolders(w, *proof, core, account, remote, rows);
}

// Takes one fetched message: stores it (or binds the local mail it matches) with its UID, and saves the
// folder's progress `next` in the same commit, so that a message is never taken twice nor its progress
// lost. False (nothing taken, storeError set) when it could not be stored.
bool takeMessage(MarrowCore* core, const MailAccount& account, const ImapFolderRow& next, Candidates& candidates,
                 const FetchedMessage& m, QVector<int>* stored, QString* storeError)
{
    MailStore& store = core->store();
    auto saveProgress = [&]() {
        return core->written([&](const StoreWrite& w) { return store.saveImapFolder(w, next); });
    };
    if (m.tooLarge) {
        LOG_ERROR(1, "account %d: message UID %u (%lld bytes) too large, skipped", account.id, m.uid,
                  static_cast<long long>(m.size));
        saveProgress();
        return true;
    }
    ImapBinding b;
    b.account = account.id;
    b.path = next.path;
    b.uid = m.uid;
    const int existing = candidates.match(m.raw);
    if (existing > 0) {
        b.mail = existing;
        return core->written([&](const StoreWrite& w) {
            if (!store.begin(w))
                return false;
            if (!store.bindImap(w, b) || !store.saveImapFolder(w, next)) {
                store.rollback(w);
                return false;
            }
            if (!store.commit(w))
                return false;
            if (m.hasFlags)
                applyServerFlags(w, core, {{existing, localFromRemote(m.flags)}});
            return true;
        });
    }
    // A message that is not readable as mail is kept as its source: refusing it would stop the folder at the
    // same place every time.
    const int id = core->storeMessage(next.folder, m.raw, localFromRemote(m.flags), storeError, true, -1, true,
                                      [&](const StoreWrite& w, int mail, MailRecord&) {
                                          b.mail = mail;
                                          return store.bindImap(w, b) && store.saveImapFolder(w, next);
                                      });
    // A failure (the disk) keeps the message for the next receive.
    if (id < 0)
        return false;
    if (stored)
        stored->append(id);
    return true;
}

// Sets the folder's count of older server mail; true when it changed (the folder's view is told once the
// row is saved).
bool setOlder(ImapFolderRow& row, int older)
{
    older = std::max(0, older);
    const bool changed = row.older != older;
    row.older = older;
    return changed;
}

// The folder's messages from its first local UID on (every message in a first receive), sorted by UID, and
// whether the answer was whole: as many messages as the server says the folder holds, with those below the
// first local UID. These are counted by the older mail kept from the last receive; when that does not add up,
// or when the answer would take a known mail as gone, they are listed too (the proof must be exact).
ReadResult<QList<MessageState>> listFolderMessages(ImapSession& s, const QStringList& path, const ImapFolderRow& row,
                                                   const std::function<bool(const QList<MessageState>&)>& takesAsGone,
                                                   int* olderCount, TransportError* e)
{
    QList<MessageState> states;
    int total = 0;
    const quint32 from = std::max<quint32>(1, row.firstUid);
    *e = s.listMessagesIn(path, from, 0, &states, &total);
    if (!e->ok())
        return ReadResult<QList<MessageState>>::failed(e->message);
    int counted = int(states.size());
    *olderCount = total - counted;
    if (from > 1 && row.older >= 0 && counted + row.older == total && !takesAsGone(states)) {
        // The listing from the first local UID on is whole by itself; the older mail left on the server, as the
        // last receive counted it, makes up the rest: a folder received in a window is whole too.
        counted += row.older;
    } else if (from > 1) {
        QList<MessageState> below;
        *e = s.listMessagesIn(path, 1, from - 1, &below, nullptr);
        if (!e->ok())
            return ReadResult<QList<MessageState>>::failed(e->message);
        counted += int(below.size());
        *olderCount = 0;   // the unknown ones among them are counted by the caller
        states = below + states;
    }
    if (counted != total)
        return ReadResult<QList<MessageState>>::partial(
            states, QStringLiteral("%1 message(s) listed of the %2 the folder holds").arg(counted).arg(total));
    return ReadResult<QList<MessageState>>::complete(states);
}

// Known mails of the folder (from its first local UID on) that a listing does not name. A mail with a change
// of its own on the way is left for that change.
QVector<int> knownNotListed(const QList<MessageState>& states, const QHash<quint32, ImapBinding>& known,
                            quint32 firstUid, const QSet<int>& busyMails)
{
    QSet<quint32> onServer;
    for (const MessageState& m : states)
        onServer.insert(m.uid);
    QVector<int> out;
    for (const ImapBinding& b : known)
        if (b.state == 0 && b.uid >= firstUid && !busyMails.contains(b.mail) && !onServer.contains(b.uid))
            out.append(b.mail);
    return out;
}

// The mails deleted on the server: those a whole listing does not name.
QVector<int> goneFromServer(const WholeRead&, const QList<MessageState>& states,
                            const QHash<quint32, ImapBinding>& known, quint32 firstUid, const QSet<int>& busyMails)
{
    return knownNotListed(states, known, firstUid, busyMails);
}

TransportError syncFolder(ImapSession& s, MarrowCore* core, const MailAccount& account, const QStringList& path,
                          ImapFolderRow& row, const QSet<int>& busyMails, QVector<int>* stored, QString* storeError)
{
    MailStore& store = core->store();
    FolderStatus st;
    TransportError e = s.folderStatus(path, &st);
    if (!e.ok())
        return e;
    // A validity of 0 was never learnt (a folder taken over from an older version): the server's is adopted.
    const bool validityChanged = row.firstUid != 0 && st.uidValidity != 0 && row.uidValidity != 0
        && row.uidValidity != st.uidValidity;
    if (validityChanged) {
        // Every UID we knew is void. The messages are fetched again and matched to the local mail.
        LOG_INFO(1, "account %d: UIDVALIDITY of %s changed; matching its mail again", account.id,
                 qPrintable(path.join(QLatin1Char('/'))));
        row.lastUid = 0;
        row.firstUid = 0;
        row.older = -1;
    }
    row.uidValidity = st.uidValidity;
    QHash<quint32, ImapBinding> known;
    // After a change of validity, the mails that were bound are matched again: the first window reaches back
    // as far as they were many beside the usual window for new mail (what was here is the newest mail), so that
    // none is left unbound.
    int formerlyBound = 0;
    for (const ImapBinding& b : store.imapBindings(account.id, row.path)) {
        if (b.uid == 0)
            continue;
        if (validityChanged)
            ++formerlyBound;
        else
            known.insert(b.uid, b);
    }
    const int window = ImapSync::initialWindow() + formerlyBound;
    const bool first = row.firstUid == 0;
    int older = 0;
    const ReadResult<QList<MessageState>> listing = listFolderMessages(
        s, path, row,
        [&](const QList<MessageState>& listed) {
            return !first && !knownNotListed(listed, known, row.firstUid, busyMails).isEmpty();
        },
        &older, &e);
    if (!e.ok())
        return e;
    const QList<MessageState>& states = listing.rows;
    if (!listing.whole)
        LOG_ERROR(1, "account %d: the server's list of %s was not whole (%s): nothing is taken as gone, and its"
                     " new mail is asked for again next time", account.id,
                  qPrintable(shownMailboxPath(path).join(QLatin1Char('/'))), qPrintable(listing.whyNot));
    QList<quint32> wanted;
    QVector<int> gone;
    QHash<int, quint32> flags;
    if (first) {
        QList<quint32> unknown;
        for (const MessageState& m : qAsConst(states))
            if (!known.contains(m.uid))
                unknown.append(m.uid);
        wanted = unknown.mid(std::max(0, int(unknown.size()) - window));
        row.firstUid = !wanted.isEmpty() ? wanted.first() : (states.isEmpty() ? 1 : states.first().uid);
        if (states.isEmpty())
            row.firstUid = std::max<quint32>(1, st.uidNext);
        // A window that is not full would have held what the answer left out: the folder's mail is all new
        // mail, asked for again from its start next time.
        if (!listing.whole && unknown.size() < window)
            row.firstUid = 1;
    } else {
        // A message whose answer named no flags keeps its own.
        QHash<quint32, const MessageState*> onServer;
        for (const MessageState& m : qAsConst(states))
            onServer.insert(m.uid, &m);
        for (const ImapBinding& b : qAsConst(known)) {
            if (b.state != 0 || b.uid < row.firstUid || busyMails.contains(b.mail))
                continue;
            if (const MessageState* m = onServer.value(b.uid)) {
                if (m->hasFlags)
                    flags.insert(b.mail, localFromRemote(m->flags));
            }
        }
        if (const std::optional<WholeRead> proof = listing.proof())
            gone = goneFromServer(*proof, states, known, row.firstUid, busyMails);
        for (const MessageState& m : qAsConst(states))
            if (m.uid >= row.firstUid && m.uid > row.lastUid && !known.contains(m.uid))
                wanted.append(m.uid);
    }
    for (const MessageState& m : qAsConst(states))
        if (m.uid < row.firstUid && !known.contains(m.uid))
            ++older;
    const bool olderChanged = listing.whole && setOlder(row, older);
    // What the listing says changes here in one command: bindings voided, mail deleted on the server
    // removed, server flags taken, the folder's row saved.
    core->runOnWriter([&](const StoreWrite& w) {
        if (validityChanged)
            store.unbindImapPath(w, account.id, row.path);
        if (!gone.isEmpty()) {
            LOG_INFO(1, "account %d: %d mail(s) deleted on the server removed locally", account.id, int(gone.size()));
            {
                ImapSync::ServerChangeScope scope;
                core->removeMails(w, gone);
            }
            for (int mail : qAsConst(gone))
                store.unbindImap(w, mail);
        }
        applyServerFlags(w, core, flags);
        store.saveImapFolder(w, row);
    });
    if (olderChanged)
        folderReady(row.folder);
    if (wanted.isEmpty())
        return TransportError::none();
    Candidates candidates(core, account.id, row.folder, row.path);
    // The folder's progress (lastUid) stays before the first wanted message that did not come: one the server
    // did not hand (BODY[] NIL, an empty body), or one the fetch's own answer left out (gone meanwhile, or a
    // line missing); it is asked for again next time, while the messages after it are taken all the same. A
    // listing that was not whole moves it not at all: a message it left out may lie anywhere.
    quint32 heldBack = listing.whole ? 0 : 1;
    int notHandedCount = 0;
    int nextWanted = 0;
    auto passedOver = [&](quint32 uid) {
        while (nextWanted < wanted.size() && wanted.at(nextWanted) != uid) {
            LOG_INFO(1, "account %d: UID %u of %s did not come with the fetch; asked for again next time", account.id,
                     wanted.at(nextWanted), qPrintable(shownMailboxPath(path).join(QLatin1Char('/'))));
            if (heldBack == 0)
                heldBack = wanted.at(nextWanted);
            ++nextWanted;
        }
        if (nextWanted < wanted.size())
            ++nextWanted;
    };
    const MessageSink sink = [&](const FetchedMessage& m) -> SinkAnswer {
        passedOver(m.uid);
        if (m.unavailable) {
            LOG_ERROR(1, "account %d: the server handed no message for UID %u of %s; asked for again next time",
                      account.id, m.uid, qPrintable(shownMailboxPath(path).join(QLatin1Char('/'))));
            if (heldBack == 0)
                heldBack = m.uid;
            ++notHandedCount;
            return true;
        }
        ImapFolderRow next = row;
        if (heldBack == 0)
            next.lastUid = std::max(next.lastUid, m.uid);
        // Not taken: row.lastUid stays before it, and it is fetched again next time.
        if (!takeMessage(core, account, next, candidates, m, stored, storeError))
            return StoreRefusal::notTaken(core, m.raw.size(), storeError ? *storeError : QString());
        row = next;
        return true;
    };
    e = s.fetchMessages(path, wanted, sink);
    if (e.ok())
        passedOver(0);
    if (e.ok() && notHandedCount > 0)
        e = TransportError::make(TransportErrorCode::NotFound,
                                 QStringLiteral("The server handed %1 message(s) of the folder without their content;"
                                                " they are asked for again at the next receive.")
                                     .arg(notHandedCount));
    return e;
}

// The queue's steps see the folders as rows: mapped here, with the server folder's own data left out.
TransportError mapFolderRows(ImapSession& s, MarrowCore* core, const MailAccount& account,
                             QVector<ImapFolderRow>* rows)
{
    QList<MappedFolder> mapped;
    const TransportError e = mapFolders(s, core, account, &mapped);
    for (const MappedFolder& m : qAsConst(mapped))
        rows->append(m.row);
    return e;
}

// Writes the account's queued local changes (see ImapOperations::flush).
TransportError flushOps(ImapSession& s, MarrowCore* core, const MailAccount& account)
{
    ImapOperations::Context c{s, core, account, [&](QVector<ImapFolderRow>* rows) {
                                  return mapFolderRows(s, core, account, rows);
                              }};
    return ImapOperations::flush(c);
}

}

// ---------------------------------------------------------------- worker thread

bool ImapSync::flush(const MailAccount& account, QString* error, int* errorCode)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || core->store().imapOps(account.id).isEmpty())
        return true;
    ImapSession s(NetTransport::configFor(account, Protocol::Imap));
    TransportError e = s.connect();
    if (e.ok())
        e = flushOps(s, core, account);
    s.disconnect();
    setError(e, error, errorCode);
    return e.ok();
}

namespace {

// One pass over the account with one connection: the queued changes, the folder list, every folder.
// connected tells whether the server was reached at all; failed gets the folders that failed while the pass
// went over every folder.
int syncPass(MarrowCore* core, const MailAccount& account, QVector<int>* newInbox, QString* error, int* errorCode,
             bool* connected, bool* cutShort, QVector<int>* failed)
{
    *cutShort = false;
    failed->clear();
    ImapSession s(NetTransport::configFor(account, Protocol::Imap));
    TransportError e = s.connect();
    *connected = e.ok();
    if (e.ok())
        e = flushOps(s, core, account);
    QList<MappedFolder> folders;
    if (e.ok())
        e = mapFolders(s, core, account, &folders);
    if (!e.ok()) {
        s.disconnect();
        setError(e, error, errorCode);
        *cutShort = true;
        return -1;
    }
    const int inbox = core->systemFolder(account.id, MF_INBOX);
    const QSet<int> busy = core->store().imapMailsWithOps(account.id);
    int fetched = 0;
    TransportError firstError;
    QString storeError;
    // A line that breaks part-way is no fault of the folder's: the first time in a pass, the folder is read
    // once more on a new connection (the pass as a whole is tried again only when it could not go on).
    bool lineBroke = false;
    // A server that let one folder's receive run out of time may be slow with that folder; one that does so
    // twice in a pass is not answering, and the folders after it wait for the next receive rather than cost
    // their bound each.
    int timedOut = 0;
    for (MappedFolder& f : folders) {
        for (;;) {
            QVector<int> stored;
            s.beginFolderReceive();
            e = syncFolder(s, core, account, f.remote.path, f.row, busy, &stored, &storeError);
            s.endFolderReceive();
            fetched += stored.size();
            if (f.row.folder == inbox && newInbox)
                *newInbox += stored;
            if (e.ok() || e.code != TransportErrorCode::ConnectionLost || lineBroke || s.isConnected())
                break;
            lineBroke = true;
            if (!s.connect().ok())
                break;
            LOG_INFO(1, "account %d: the connection broke in folder %s; read again on a new one", account.id,
                     qPrintable(f.remote.path.join(QLatin1Char('/'))));
        }
        if (e.ok())
            continue;
        LOG_ERROR(1, "account %d: folder %s not synchronised: %s", account.id,
                  qPrintable(f.remote.path.join(QLatin1Char('/'))), qPrintable(e.message));
        if (firstError.ok())
            firstError = e;
        failed->append(f.row.folder);
        if (e.code == TransportErrorCode::Timeout)
            ++timedOut;
        if (e.code == TransportErrorCode::Stopped || e.code == TransportErrorCode::StoreRefused || timedOut >= 2) {
            failed->clear();   // the folders after it were not tried: the receive failed as a whole
            break;
        }
        // A folder that fails costs that folder only. Where its answer left the stream beyond following (an
        // answer that could not be read, a broken line) the next folder goes on a new connection; when none
        // can be made, the pass ends here.
        if (isConnectionLevel(e) && !s.isConnected()) {
            const TransportError again = s.connect();
            if (!again.ok()) {
                LOG_ERROR(1, "account %d: no new connection after folder %s failed: %s", account.id,
                          qPrintable(f.remote.path.join(QLatin1Char('/'))), qPrintable(again.message));
                *cutShort = true;
                failed->clear();
                break;
            }
        }
    }
    s.disconnect();
    if (!firstError.ok()) {
        if (!storeError.isEmpty())
            firstError.message = storeError;
        setError(firstError, error, errorCode);
        return -1;
    }
    LOG_INFO(1, "account %d: %d mail(s) received over IMAP in %d folder(s)", account.id, fetched, int(folders.size()));
    return fetched;
}

}

int ImapSync::syncAccount(const MailAccount& account, QVector<int>* newInbox, QString* error, int* errorCode,
                          QVector<int>* failedFolders)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    bool connected = false;
    bool cutShort = false;
    int code = 0;
    QVector<int> failed;
    const int n = syncPass(core, account, newInbox, error, &code, &connected, &cutShort, &failed);
    // A connection that breaks part-way (the server restarted, a router forgot it) and cannot be made again
    // at once is tried once more before the receive counts as failed: each message taken so far committed
    // with its folder's progress, so the second pass brings only the rest.
    if (n < 0 && connected && cutShort && code == int(TransportErrorCode::ConnectionLost)) {
        LOG_INFO(1, "account %d: the connection to the IMAP server broke; connecting again", account.id);
        const int again = syncPass(core, account, newInbox, error, errorCode, &connected, &cutShort, &failed);
        if (failedFolders)
            *failedFolders = failed;
        return again;
    }
    if (failedFolders)
        *failedFolders = failed;
    if (errorCode)
        *errorCode = code;
    return n;
}

int ImapSync::syncOld(const MailAccount& account, int folderId, int count,
                      const std::function<bool(int, int)>& progress, QString* error, int* errorCode)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    MailStore& store = core->store();
    ImapFolderRow row;
    for (const ImapFolderRow& r : store.imapFolders(account.id))
        if (r.folder == folderId)
            row = r;
    if (row.folder < 0 || row.firstUid == 0) {
        setError(TransportError::make(TransportErrorCode::NotFound,
                                      QStringLiteral("The folder has not been received from the server yet.")),
                 error, errorCode);
        return -1;
    }
    const QStringList path = decodePath(row.path);
    ImapSession s(NetTransport::configFor(account, Protocol::Imap));
    TransportError e = s.connect();
    FolderStatus st;
    if (e.ok())
        e = s.folderStatus(path, &st);
    if (e.ok() && st.uidValidity != row.uidValidity)
        e = TransportError::make(TransportErrorCode::Rejected,
                                 QStringLiteral("The folder changed on the server; receive mail first."));
    QList<MessageState> states;
    if (e.ok() && row.firstUid > 1)
        e = s.listMessagesIn(path, 1, row.firstUid - 1, &states, nullptr);
    if (!e.ok()) {
        s.disconnect();
        setError(e, error, errorCode);
        return -1;
    }
    QSet<quint32> known;
    for (const ImapBinding& b : store.imapBindings(account.id, row.path))
        known.insert(b.uid);
    QList<quint32> older;
    for (auto it = states.crbegin(); it != states.crend(); ++it)
        if (!known.contains(it->uid))
            older.append(it->uid);
    const QList<quint32> pick = count < 0 ? older : older.mid(0, count);
    Candidates candidates(core, account.id, row.folder, row.path);
    QString storeError;
    int done = 0;
    const MessageSink sink = [&](const FetchedMessage& m) -> SinkAnswer {
        // A message the server did not hand stops the collection before it: what is older waits for the next.
        if (m.unavailable) {
            storeError = QStringLiteral("The server handed message %1 without its content; it is asked for again"
                                        " next time.").arg(m.uid);
            return false;
        }
        // Newest first: everything from this UID up is now local.
        ImapFolderRow next = row;
        next.firstUid = std::min(next.firstUid, m.uid);
        next.older = std::max(0, next.older - 1);
        if (!takeMessage(core, account, next, candidates, m, nullptr, &storeError))
            return StoreRefusal::notTaken(core, m.raw.size(), storeError);
        row = next;
        ++done;
        return !progress || progress(done, pick.size());
    };
    e = s.fetchMessages(path, pick, sink);
    s.disconnect();
    if (e.ok() && !pick.isEmpty())
        row.firstUid = std::min(row.firstUid, pick.last());
    const bool olderChanged = setOlder(row, int(older.size()) - done);
    core->runOnWriter([&](const StoreWrite& w) { store.saveImapFolder(w, row); });
    if (olderChanged)
        folderReady(row.folder);
    if (historyComplete(account.id))
        AccountMgr::Instance()->setAccountHistoryFinished(account.id, true);
    if (!e.ok()) {
        if (!storeError.isEmpty())
            e.message = storeError;
        setError(e, error, errorCode);
        return e.code == TransportErrorCode::Stopped && storeError.isEmpty() ? done : -1;
    }
    LOG_INFO(1, "account %d: %d older mail(s) of folder %d received", account.id, done, folderId);
    return done;
}
