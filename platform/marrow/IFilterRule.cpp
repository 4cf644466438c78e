/*
 * Keeps each account's mail filter rules as one JSON document in the core's settings under
 * "rules/<account>", and applies them to mails. all() parses that list and numbers each rule by
 * its position, while save() rewrites the whole list in the caller's order and renumbers the
 * caller's copies the same way. apply() picks, under the engine's read lock, the first enabled
 * rule that matches each mail, then performs the moves and deletes after releasing the lock.
 * startRunOnFolder() registers a work item and posts a job that feeds a folder's mails to apply()
 * in slices, reporting progress and honouring pause and stop.
 */
#include "IFilterRule.h"
#include "EngineLocks.h"

#include "EngineTexts.h"
#include "IMailList.h"
#include "IWork.h"
#include "WorkEvents.h"
#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QReadLocker>
#include <QSharedPointer>
#include <QThread>

namespace {
// True when any keyword occurs case-insensitively inside any field; a keys string that yields no
// keywords gives false.
bool anyKey(const QString& keys, const QStringList& fields)
{
    for (const QString& key : MailFiterBase::keywords(keys))
        for (const QString& f : fields)
            if (f.contains(key, Qt::CaseInsensitive))
                return true;
    return false;
}

// Mails handed to the rules per step of a run over a folder: one step is one short write.
constexpr int kRunSlice = 200;

// accountId, seqNum and ruleId are not stored: all() derives them from the account and the rule's
// place in the list.
QJsonObject toJson(const MailFiterBase& r)
{
    QJsonObject o;
    o["name"] = r.name;
    o["enabled"] = r.enabled;
    o["senderKeys"] = r.senderKeys;
    o["recipientKeys"] = r.recipientKeys;
    o["subjectKeys"] = r.subjectKeys;
    o["size"] = QString::number(r.size);   // text: a JSON number is a double
    o["sizeLess"] = r.sizeLess;
    o["useSender"] = r.useSender;
    o["useRecipients"] = r.useRecipients;
    o["useSubject"] = r.useSubject;
    o["useSize"] = r.useSize;
    o["matchAny"] = r.matchAny;
    o["deleteMail"] = r.deleteMail;
    o["folderId"] = r.folderId;
    o["moveToFolder"] = r.moveToFolder;
    o["applyToHistory"] = r.applyToHistory;
    return o;
}

// A missing key falls back to enabled true, folderId -1, and false, 0 or empty text for the rest.
MailFiterBase fromJson(const QJsonObject& o)
{
    MailFiterBase r;
    r.name = o["name"].toString();
    r.enabled = o["enabled"].toBool(true);
    r.senderKeys = o["senderKeys"].toString();
    r.recipientKeys = o["recipientKeys"].toString();
    r.subjectKeys = o["subjectKeys"].toString();
    const QJsonValue size = o["size"];
    // Reads text as toJson writes it, or a plain JSON number: "2048" gives 2048, and 12.7 is
    // truncated to 12.
    r.size = size.isString() ? size.toString().toLongLong() : qint64(size.toDouble());
    if (r.size < 0)
        r.size = 0;
    r.sizeLess = o["sizeLess"].toBool();
    r.useSender = o["useSender"].toBool();
    r.useRecipients = o["useRecipients"].toBool();
    r.useSubject = o["useSubject"].toBool();
    r.useSize = o["useSize"].toBool();
    r.matchAny = o["matchAny"].toInt();
    r.deleteMail = o["deleteMail"].toInt();
    r.folderId = o["folderId"].toInt(-1);
    r.moveToFolder = o["moveToFolder"].toBool();
    r.applyToHistory = o["applyToHistory"].toBool();
    return r;
}
}

// Splits on ';' and trims each entry; an entry with a '<' that ends in '>' is reduced to the text
// between the last '<' and the final '>'. For example, "Ann <ann> ;;bob" gives "ann" and "bob",
// while "<>" is kept as typed because its address is empty.
QStringList MailFiterBase::keywords(const QString& keys)
{
    QStringList out;
    for (const QString& k : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString key = k.trimmed();
        // A picked contact is written "name<address>": the address is what identifies it.
        const int open = key.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && key.endsWith(QLatin1Char('>'))) {
            // The length size - open - 2 leaves out both brackets: in "Ann <ann>", size is 9 and
            // open is 4, so mid(5, 3) gives "ann".
            const QString address = key.mid(open + 1, key.size() - open - 2).trimmed();
            if (!address.isEmpty())
                key = address;
        }
        if (!key.isEmpty())
            out << key;
    }
    return out;
}

// Each chosen condition adds one result. With matchAny, one true is enough; otherwise every result
// must be true. A rule with no chosen condition never matches.
bool MailFiterBase::matches(const MailRecord& m) const
{
    QVector<bool> results;
    if (useSender)
        results << anyKey(senderKeys, {m.from});
    if (useRecipients)
        results << anyKey(recipientKeys, m.to + m.cc + m.bcc);
    if (useSubject)
        results << anyKey(subjectKeys, {m.subject});
    if (useSize) {
        // The size is in KB: 100 gives 102400 bytes. sizeLess means strictly below that; otherwise
        // the mail matches at or above it.
        const qint64 threshold = qint64(size) * 1024;
        results << (sizeLess ? m.size < threshold : m.size >= threshold);
    }
    if (results.isEmpty())
        return false;
    if (matchAny)
        return results.contains(true);
    return !results.contains(false);
}

IFilterRule* IFilterRule::getInstance()
{
    return Singleton<IFilterRule>::instance();
}

// With no core, or a missing or unparsable setting, the list is left empty and 0 is returned.
int IFilterRule::all(int accountId, QList<MailFiterBase>& rules) const
{
    rules.clear();
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    const QString text = core->store().setting(QStringLiteral("rules/%1").arg(accountId));
    const QJsonObject doc = QJsonDocument::fromJson(text.toUtf8()).object();
    int seq = 0;
    for (const QJsonValue& v : doc["rules"].toArray()) {
        MailFiterBase r = fromJson(v.toObject());
        r.accountId = accountId;
        // seqNum counts from 0 and ruleId from 1, so the third rule gets 2 and 3.
        r.seqNum = seq;
        r.ruleId = ++seq;
        rules.append(r);
    }
    return rules.size();
}

// Returns -1 when there is no core, when the account is unknown (-1 excepted) or when the write
// fails. The caller's list is renumbered in place, so it matches what all() will read back.
int IFilterRule::save(int accountId, QList<MailFiterBase>& rules)
{
    MarrowCore* core = MarrowCore::get();
    // Account -1 keeps rules that belong to no account here (an older version's account that did not
    // come along): stored, never acting.
    if (!core || (accountId != -1 && core->account(accountId).id < 0))
        return -1;
    QJsonArray list;
    for (int i = 0; i < rules.size(); ++i) {
        rules[i].accountId = accountId;
        rules[i].seqNum = i;
        rules[i].ruleId = i + 1;
        list.append(toJson(rules[i]));
    }
    QJsonObject doc;
    doc["rules"] = list;
    return core->setSetting(QStringLiteral("rules/%1").arg(accountId),
                            QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)))
        ? 0
        : -1;
}

QString IFilterRule::description(const MailFiterBase& r) const
{
    QStringList conditions;
    if (r.useSender)
        conditions << QStringLiteral("the sender contains \"%1\"").arg(r.senderKeys);
    if (r.useRecipients)
        conditions << QStringLiteral("the recipients contain \"%1\"").arg(r.recipientKeys);
    if (r.useSubject)
        conditions << QStringLiteral("the subject contains \"%1\"").arg(r.subjectKeys);
    if (r.useSize)
        conditions << QStringLiteral("the size is %1 %2 KB").arg(r.sizeLess ? QStringLiteral("less than") : QStringLiteral("at least")).arg(r.size);
    // With no condition, the fixed text is returned before any folder lookup.
    if (conditions.isEmpty())
        return QStringLiteral("No condition: the rule does nothing.");
    MarrowCore* core = MarrowCore::get();
    const QString target = core ? core->folderPath(r.folderId) : QString();
    const QString action = r.deleteMail ? QStringLiteral("delete it") : QStringLiteral("move it to \"%1\"").arg(target);
    return QStringLiteral("When %1, %2.").arg(conditions.join(r.matchAny ? QStringLiteral(" or ") : QStringLiteral(" and ")), action);
}

int IFilterRule::apply(int accountId, const QVector<int>& mailIds)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || mailIds.isEmpty())
        return 0;
    QList<MailFiterBase> rules;
    // The rules are read again on every call, so a folder run picks up rules saved between its
    // slices.
    all(accountId, rules);
    QHash<int, QVector<int>> moves;   // target folder -> mails
    QVector<int> deletes;
    {
        // The lock covers only the choice of actions; the moves and deletes below run after this
        // scope ends.
        EngineReadLocker lock(&core->lock());
        for (int id : mailIds) {
            const MailRecord* m = core->mailUnlocked(id);
            // Ids that no longer exist, or mails of another account, are skipped.
            if (!m || m->account != accountId)
                continue;
            for (const MailFiterBase& r : qAsConst(rules)) {
                if (!r.enabled || !r.matches(*m))
                    continue;
                if (r.deleteMail)
                    deletes << id;
                else if (r.folderId > 0 && r.folderId != m->folder)
                    moves[r.folderId] << id;
                // The first enabled match ends the search even when it does nothing, for example
                // when the mail is already in the target folder. Later rules never act on that
                // mail.
                break;
            }
        }
    }
    int n = 0;
    // The mails are grouped by target folder, so there is one moveMails call per folder. Only
    // calls that succeed add their mails to the count.
    for (auto it = moves.cbegin(); it != moves.cend(); ++it)
        if (core->moveMails(it.value(), it.key(), nullptr))
            n += it.value().size();
    if (!deletes.isEmpty() && Singleton<IMailList>::instance()->del(deletes))
        n += deletes.size();
    LOG_INFO(1, "filter rules of account %d acted on %d mails", accountId, n);
    return n;
}

// Returns -1 when there is no core or the folder is missing. The work is added and announced
// before the job is posted. The job holds its own copy of the shared pointer, which keeps the
// WorkInfo alive until the job ends.
int IFilterRule::startRunOnFolder(int folderId)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || !core->folderExists(folderId))
        return -1;
    const int accountId = core->accountOfFolder(folderId);
    QSharedPointer<WorkInfo> w(new WorkInfo());
    w->type = IWork::WorkFilter;
    w->accountID = accountId;
    w->setDescription(EngineTexts::runningFilterRules(core->folderPath(folderId)));
    AddWorkInfo(w);
    raiseWorkEvent(WorkAdded, w);
    core->post([this, w, folderId, accountId]() {
        MarrowCore* c = MarrowCore::get();
        // The folder's ids are taken when the job runs, not when it is started.
        const QVector<int> ids = c ? c->viewIds(folderId) : QVector<int>();
        w->totalProgress = ids.size();
        raiseWorkEvent(WorkProgress, w);
        int acted = 0;
        // One slice per step: a command of the window runs between two of them.
        for (int from = 0; from < ids.size(); from += kRunSlice) {
            // A paused run polls every 50 ms; a stop request also ends the wait.
            while (w->paused.load() && !w->stopRequested.load())
                QThread::msleep(50);
            if (w->stopRequested.load())
                break;
            acted += apply(accountId, ids.mid(from, kRunSlice));
            // For 450 mails, progress goes 200, 400, 450.
            w->currentProgress = qMin(from + kRunSlice, ids.size());
            w->touch();
            raiseWorkEvent(WorkProgress, w);
        }
        w->setDescription(EngineTexts::filterRulesActed(acted, ids.size()));
        // A stop requested after the last slice still marks the work as cancelled.
        w->status = w->stopRequested.load() ? WorkInfo::Cancel : WorkInfo::Success;
        w->touch();
        raiseWorkEvent(WorkFinished, w);
    });
    return w->id;
}
