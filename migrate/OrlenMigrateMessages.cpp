// The worker thread's two stages: the list of the older mail files, and the move of the mails into the
// engine in batches, highest id first.
#include "CisternAnswer.h"
#include "DumpFormat.h"
#include "FolderPaths.h"
#include "MailFileStore.h"
#include "OrlenMigrate.h"

#include "marrow/AccountMgr.h"
#include "marrow/CImapRecordInfo.h"
#include "marrow/IMailList.h"
#include "marrow/MailRecord.h"
#include "marrow/MigrationImport.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace {
const QString kStateTable = QStringLiteral("sta_state");
const QString kProgressTable = QStringLiteral("message_progress");
constexpr int kBatchSize = 100;

QString text(const std::string& field) { return QString::fromUtf8(field.data(), int(field.size())); }
qint64 number(const std::string& field) { return text(field).toLongLong(); }

// The stage's own connection to the status database, closed when the stage ends.
class StageConnection {
public:
    StageConnection(const QSqlDatabase& from, QSqlDatabase& target)
        : m_target(target)
        , m_name(QStringLiteral("%1-worker").arg(from.connectionName()))
    {
        m_target = QSqlDatabase::cloneDatabase(from, m_name);
        m_target.open();
    }
    ~StageConnection()
    {
        m_target.close();
        m_target = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

private:
    QSqlDatabase& m_target;
    QString m_name;
};

// A mail whose message file the older version no longer had: its headers as the older store knew them.
QByteArray headersOnly(const DumpFormat::Record& f)
{
    auto header = [](const char* name, const std::string& value) {
        return value.empty() ? QByteArray() : QByteArray(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    };
    QByteArray raw;
    raw += header("From", f[3]);
    raw += header("To", f[4]);
    raw += header("Cc", f[5]);
    raw += header("Subject", f[2]);
    raw += "Date: " + QDateTime::fromSecsSinceEpoch(number(f[7])).toUTC().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    raw += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    return raw;
}

QString idList(const QVector<int>& ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
} // namespace

int OrlenMigrate::countMessageFiles(const QDir& dir)
{
    int count = 0;
    for (const QString& first : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir level1(dir.filePath(first));
        for (const QString& second : level1.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            count += QDir(level1.filePath(second)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    }
    return count;
}

int OrlenMigrate::highestMessageFileId(const QDir& dir)
{
    int highest = 0;
    for (const QString& first : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir level1(dir.filePath(first));
        for (const QString& second : level1.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& name : QDir(level1.filePath(second)).entryList(QDir::Files)) {
                bool isNumber = false;
                const qint64 id = name.toLongLong(&isNumber);
                if (isNumber && id > highest && id <= kHighestOldMailId)
                    highest = int(id);
            }
    }
    return highest;
}

void OrlenMigrate::recordMessageList()
{
    StageConnection connection(m_db, m_stageDb);
    QSqlQuery q(db());
    const bool recorded = q.exec(QStringLiteral("SELECT recordMessageState FROM %1;").arg(kStateTable)) && q.next() &&
                          q.value(0).toInt() != 0;
    q.finish();
    if (recorded) {
        recountProgress(db());
        setText(tr("Total Migration %1").arg(totalCount()), false);
        m_initFinished = true;
        emit sigInitFinished();
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_finished = 0;
    }
    if (m_maxOldMailId < 1)
        loadMaxMailID(false);
    // Ids kept back for the older mails (a first run that could not ask Cistern did not keep them).
    if (m_maxOldMailId > 0)
        m_idOffset = MigrationImport::reserveMailIds(m_maxOldMailId);
    // A store that lists no mail beside message files has lost its table of mails (renamed, or its
    // descriptor in an earlier state): no mail of it can be asked for, and none may be taken as deleted.
    // Each message file is listed as not moved, so that the end tells how many and the older store stays.
    const bool storeListsNoMail = m_maxOldMailId < 1;
    const MessageState listedAs = storeListsNoMail ? MessageState::Failed : MessageState::Pending;
    const int highest = storeListsNoMail ? kHighestOldMailId : m_maxOldMailId;

    const QDir storage(m_loc.storageFolder());
    const int entries = countMessageFiles(storage);
    int listed = 0;
    db().transaction();
    QSqlQuery insert(db());
    insert.prepare(QStringLiteral("INSERT INTO %1 (mailID, path, state) VALUES(?, ?, %2);")
                       .arg(kProgressTable)
                       .arg(int(listedAs)));
    for (const QString& first : storage.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir level1(storage.filePath(first));
        for (const QString& second : level1.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir level2(level1.filePath(second));
            for (const QString& name : level2.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                bool isNumber = false;
                const qint64 id = name.toLongLong(&isNumber);
                // Every older mail up to the highest id belongs to the list, the highest one included.
                if (isNumber && id > 0 && id <= highest) {
                    insert.addBindValue(int(id));
                    insert.addBindValue(QFileInfo(level2.filePath(name)).absoluteFilePath());
                    if (insert.exec())
                        ++listed;
                }
                if (m_stopRequested) {
                    db().rollback();
                    return;
                }
            }
            setText(tr("Init Migration %1/%2").arg(listed).arg(entries), true);
        }
    }
    q.exec(QStringLiteral("UPDATE %1 SET recordMessageState = 1 WHERE id == 1;").arg(kStateTable));
    // The message stage has this list's end to tell (also when every row is already handled).
    if (listed > 0) {
        q.exec(QStringLiteral("UPDATE %1 SET messageStageEnded = 0 WHERE id == 1;").arg(kStateTable));
        m_stageEnded = false;
    }
    db().commit();
    recountProgress(db());
    if (storeListsNoMail && listed > 0) {
        noteStoreDamage();
        LOG_ERROR(0, "migration: the older store lists no mail, yet %d message file(s) lie beside it (its table of "
                     "mails is lost or damaged): none of these mails can be moved or is asked for, every message "
                     "file stays, and the older store is kept",
                  listed);
    } else {
        LOG_INFO(0, "migration: %d older mail(s) listed of %d file(s)", listed, entries);
    }
    m_initFinished = true;
    setInitJustFinished();
    emit sigInitFinished();
}

bool OrlenMigrate::parseMailDump(const QByteArray& dump, MigratedMail& mail, bool* accountGone)
{
    *accountGone = false;
    std::vector<DumpFormat::Record> records;
    DumpFormat::parseRecords(dump.toStdString(), &records);
    if (records.empty() || records.front().size() < 2)
        return false;
    const DumpFormat::Record& f = records.front();
    const QString key = text(f[0]);
    const int account = accountIdFromKey(key);
    if (account <= 0) {
        // The account's older data are no longer wanted (removed here): nothing is lost by leaving them.
        const int slash = key.indexOf(QLatin1Char('/'));
        *accountGone = m_accountKeyCache.contains(slash > 0 ? key.left(slash) : key);
        return false;
    }
    const QString path = text(f[1]);
    int folder = m_folderPathCache.value(path, -1);
    if (folder == -1) {
        folder = FolderPaths::folderByPath(account, path);
        if (folder != -1)
            m_folderPathCache.insert(path, folder);
    }
    if (folder <= 0 || f.size() != 27)
        return false;
    const qint64 oldId = number(f[23]);
    if (oldId <= 0 || oldId > m_maxOldMailId)
        return false;
    mail.id = int(oldId) + std::max(0, m_idOffset);
    mail.folder = folder;
    mail.timeMs = number(f[7]) * 1000;
    mail.flags = 0;
    if (number(f[9]) != 0)
        mail.flags |= MAIL_STAR;
    if (number(f[10]) != 0)
        mail.flags |= MAIL_READ;
    if (number(f[16]) != 0)
        mail.flags |= MAIL_GROUP_SINGLE;
    if (number(f[17]) != 0)
        mail.flags |= MAIL_ENCRYPTED;
    if (number(f[20]) != 0)
        mail.flags |= MAIL_RECEIPT_REQUESTED;
    if (AccountMgr::Instance()->IsImap(account)) {
        mail.imapPath = FolderPaths::imapServerPath(path);
        mail.imapUid = text(f[12]).toUInt();
    }
    const auto move = m_imapMoves.constFind(int(oldId));
    if (move != m_imapMoves.cend() && move->account == account && !mail.imapPath.isEmpty()) {
        // The older version moved it without telling the server: it is bound to the server copy it still
        // is, and a move to the server folder of the folder it now lies in goes out with the engine's next
        // changes (so that here and there agree).
        mail.imapMoveTo = mail.imapPath;
        mail.imapPath = move->from;
        mail.imapUid = move->uid;
    }
    mail.labels = m_labelRefs.value(int(oldId));
    mail.subject = text(f[2]);
    mail.sender = text(f[3]);
    // The message file is found from the mail id, never from a path in the dump.
    const QString file = m_loc.oldFolder + QStringLiteral("/storage/") +
                         QString::fromStdString(MailFileStore::getMailRelativePath("all", int(oldId)));
    QFile message(file);
    mail.raw = message.open(QIODevice::ReadOnly) ? message.readAll() : QByteArray();
    if (mail.raw.trimmed().isEmpty())
        mail.raw = headersOnly(f);
    return true;
}

void OrlenMigrate::migrateMessage()
{
    StageConnection connection(m_db, m_stageDb);
    recountProgress(db());
    LOG_DEBUG(0, "migrateMessage start. ");
    // One Cistern for the whole stage: a new one maps and indexes the whole store again.
    CisternProcess process;
    // The lists an earlier start could not read come first: the mails need their folders and labels.
    int listsLeft = listsNotRead();
    if (listsLeft != 0) {
        m_commandCistern = &process;
        listsLeft = readOlderLists(listsLeft, false);
        m_commandCistern = nullptr;
    }
    if ((listsLeft & int(OlderList::NeededByMails)) != 0 && !m_stopRequested) {
        const int waiting = markPending(MessageState::Later);
        if (waiting > 0)
            LOG_ERROR(0, "migration: %d older mail(s) wait for their folders, labels or queued moves, not read yet; "
                         "they are asked again at the next start",
                      waiting);
        finishMigration(db(), false);
        return;
    }
    if (m_labelRefs.isEmpty())
        loadLabelRefs();
    if (!m_imapMovesLoaded)
        loadImapMoves();
    if (m_idOffset < 0)
        m_idOffset = MigrationImport::mailIdOffset();
    if (m_maxOldMailId < 1) {
        QSqlQuery q(db());
        if (q.exec(QStringLiteral("SELECT max(mailID) FROM %1;").arg(kProgressTable)) && q.next())
            m_maxOldMailId = q.value(0).toInt();
    }
    // Set when Cistern cannot serve the rest of the list (it cannot open the store, or is not asked again):
    // the rows left take this state at once, told in one line.
    MessageState restAs = MessageState::Pending;
    QString restWhy;
    for (;;) {
        QVector<int> ids;
        {
            QSqlQuery q(db());
            q.exec(QStringLiteral("SELECT mailID, path FROM %1 WHERE state == 0 order by mailID DESC limit %2;")
                       .arg(kProgressTable)
                       .arg(kBatchSize));
            while (q.next())
                ids.append(q.value(0).toInt());
        }
        QVector<int> done, failed, later, cutShort;
        QVector<MigratedMail> parsed;
        QVector<int> parsedIds;
        int counted = 0;
        for (int id : qAsConst(ids)) {
            if (m_stopRequested)
                break;
            ++counted;
            LOG_DEBUG(0, "begin sync: %d", id);
            QString answer;
            CisternReply reply = requestMailDump(process, id, answer);
            // A Cistern that ended (or fell silent) on this mail is started again and asked once more: its
            // end says nothing of the mail yet.
            if (reply == CisternReply::NoAnswer && !m_stopRequested) {
                LOG_ERROR(0, "migration: older mail %d is asked again of a new Cistern", id);
                reply = requestMailDump(process, id, answer);
            }
            // Nothing more of the store can be read at this start: the rest is marked at once, not each
            // asked of a Cistern that answers "crash" to all.
            if (reply == CisternReply::NotAsked || (reply != CisternReply::Answered && cisternLacksStore(process))) {
                if (storeHoldsNoTables(process)) {
                    restAs = MessageState::Failed;
                    restWhy = QStringLiteral("the older store is damaged (no table of the older version is in it)");
                } else {
                    restAs = MessageState::Later;
                    notePassingCause(reply == CisternReply::NotAsked ? LastingCause::CisternFailed
                                                                     : LastingCause::StoreNotRead);
                    restWhy = reply == CisternReply::NotAsked ? QString::fromLatin1(replyText(reply))
                                                              : QStringLiteral("Cistern cannot open the older store");
                }
                if (process.state() == QProcess::Running)
                    collectDamage(process);
                break;
            }
            answer = answer.trimmed();
            bool handled = false;
            // Not moved for a cause that passes (the store not open, memory short, Cistern gone): asked
            // again at the next start. A mail whose rows are damaged is told once and not asked again.
            bool passing = false;
            QString why;
            if (reply == CisternReply::ItemFailed) {
                collectDamage(process);
                passing = m_damage.mailFailurePasses(id);
                if (passing)
                    notePassingCause(LastingCause::StoreNotRead);
                else
                    noteStoreDamage();
                const QString told = m_damage.whyMail(id);
                why = QStringLiteral("the older store could not give it: %1")
                          .arg(!told.isEmpty()                  ? told
                               : cisternLacksStore(process) ? QStringLiteral("Cistern cannot open the older store")
                                                              : QStringLiteral("Cistern answered \"crash\" and told nothing more"));
            } else if (reply != CisternReply::Answered) {
                passing = true;
                why = QString::fromLatin1(replyText(reply));
            } else if (answer == QLatin1String("delete")) {
                // On the store's own word: its row says so, or the whole list has no row of it. Cistern tells
                // (at once, by "loadDamage") where it is not the store's word: an IMAP message file shorter than
                // its row says, whose size word may be damaged. Such a mail is not moved and is told, and the
                // older store stays for it.
                if (!collectDamage(process)) {
                    passing = true;
                    why = QStringLiteral("Cistern answered \"delete\" but did not tell whether the older store "
                                         "says so itself");
                } else if (m_damage.mailDeleteUnsure(id)) {
                    // A download cut short, or the older version's own deletion of its text: no damage, and
                    // not moved (the file is all there is of it); told apart from damage.
                    LOG_ERROR(0, "migration: older mail %d not moved: the older store has it deleted on no word of "
                                 "its own: %s; its message file stays",
                              id, qPrintable(m_damage.whyMail(id)));
                    cutShort.append(id);
                    handled = true;
                } else {
                    LOG_INFO(0, "migration: older mail %d not moved: the older store has it deleted", id);
                    handled = true;
                }
            } else {
                const QString dump = answerFile(answer);
                if (!dump.isEmpty() && QFileInfo(dump).fileName() == QString::number(id)) {
                    QFile file(dump);
                    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                    file.close();
                    QFile::remove(dump);
                    MigratedMail mail;
                    bool accountGone = false;
                    if (parseMailDump(text, mail, &accountGone)) {
                        parsed.append(mail);
                        parsedIds.append(id);
                    } else {
                        handled = accountGone;
                        why = QStringLiteral("its record names no folder of a migrated account, or is incomplete");
                    }
                } else if (answer == QLatin1String("fail")) {
                    why = QStringLiteral("its folder is not in the older store, or its dump could not be written");
                } else if (answer.isEmpty()) {
                    why = QStringLiteral("its folder belongs to no account");
                } else {
                    why = QStringLiteral("unexpected answer \"%1\"").arg(answer.left(80));
                }
            }
            if ((parsedIds.isEmpty() || parsedIds.last() != id) && (cutShort.isEmpty() || cutShort.last() != id)) {
                (handled ? done : passing ? later : failed).append(id);
                if (!handled)
                    LOG_ERROR(0, "migration: older mail %d not moved: %s%s", id, qPrintable(why),
                              passing ? "; it is asked again at the next start" : "");
            }
            // The line under the panes follows every mail, not only every batch.
            QMutexLocker lock(&m_mutex);
            m_text = tr("Being Migration From V2.2 %1/%2")
                         .arg(done.size() + failed.size() + later.size() + cutShort.size() + parsed.size() + m_finished +
                              m_alreadyDone)
                         .arg(m_total + m_alreadyDone);
            lock.unlock();
            emit progressChanged();
        }
        if (counted == 0) {
            LOG_DEBUG(0, "query task count is zero, finished.");
            break;
        }
        // What Cistern met while it dumped these mails is kept before any of their answers is taken: a
        // stop right after the last one must not leave a next start believing the store was read whole.
        if (process.state() == QProcess::Running)
            collectDamage(process);
        QVector<int> added;
        for (int i = 0; i < parsed.size(); ++i) {
            QString error;
            bool passing = false;
            const int id = MigrationImport::addMail(parsed.at(i), &error, &passing);
            LOG_DEBUG(0, "add new mail %d", id);
            if (id == -1) {
                // Refused for a cause that passes (a full disk, the engine stopping): asked again at the next start.
                LOG_ERROR(0, "migration: older mail %d not added: %s%s", parsedIds.at(i), qPrintable(error),
                          passing ? "; it is asked again at the next start" : "");
                if (passing)
                    notePassingCause(LastingCause::EngineRefused);
                (passing ? later : failed).append(parsedIds.at(i));
            } else {
                added.append(id);
                done.append(parsedIds.at(i));
            }
        }
        QSqlQuery update(db());
        if (!done.isEmpty())
            update.exec(QStringLiteral("UPDATE %1 SET state = %2 WHERE mailID in (%3)")
                            .arg(kProgressTable)
                            .arg(int(MessageState::Done))
                            .arg(idList(done)));
        if (!failed.isEmpty())
            update.exec(QStringLiteral("UPDATE %1 SET state = %2 WHERE mailID in (%3)")
                            .arg(kProgressTable)
                            .arg(int(MessageState::Failed))
                            .arg(idList(failed)));
        if (!later.isEmpty())
            update.exec(QStringLiteral("UPDATE %1 SET state = %2 WHERE mailID in (%3)")
                            .arg(kProgressTable)
                            .arg(int(MessageState::Later))
                            .arg(idList(later)));
        if (!cutShort.isEmpty())
            update.exec(QStringLiteral("UPDATE %1 SET state = %2 WHERE mailID in (%3)")
                            .arg(kProgressTable)
                            .arg(int(MessageState::CutShort))
                            .arg(idList(cutShort)));
        {
            QMutexLocker lock(&m_mutex);
            m_finished += counted;
            m_text = tr("Being Migration From V2.2 %1/%2").arg(m_finished + m_alreadyDone).arg(m_total + m_alreadyDone);
        }
        emit progressChanged();
        LOG_DEBUG(0, "migrateMsg %d, nValidCount %d.", counted, int(parsed.size()));
        // The lists show each batch as it arrives.
        MigrationImport::announce(added);
        if (restAs != MessageState::Pending) {
            const int rest = markPending(restAs);
            LOG_ERROR(0, "migration: %d older mail(s) not moved%s: %s; %s", rest,
                      restAs == MessageState::Later ? " now" : "", qPrintable(restWhy),
                      restAs == MessageState::Later ? "they are asked again at the next start"
                                                    : "the older store and every message file are kept");
            break;
        }
    }
    LOG_DEBUG(0, "migrateMessage end. ");
    if (m_stopRequested)
        return;
    // What the store hid that no request met (a list that is not whole) is told at the end, by the Cistern
    // that answered this stage (a new one would have met nothing).
    // A Cistern that walked the store and tells what it met to the end read it whole, whatever Cisterns
    // before it did: the end is decided on what it read.
    bool endReadWhole = false;
    if (!process.program().isEmpty())
        endReadWhole = collectDamage(process) && cisternQueried(process) && process.state() == QProcess::Running;
    finishMigration(db(), endReadWhole);
}

int OrlenMigrate::markPending(MessageState state)
{
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("UPDATE %1 SET state = %2 WHERE state == %3;")
                    .arg(kProgressTable)
                    .arg(int(state))
                    .arg(int(MessageState::Pending))))
        return 0;
    const int marked = q.numRowsAffected();
    QMutexLocker lock(&m_mutex);
    m_finished = m_total;
    return std::max(0, marked);
}

void OrlenMigrate::finishMigration(QSqlDatabase& database, bool endReadWhole)
{
    {
        QMutexLocker lock(&m_mutex);
        m_finished = m_total;
    }
    Singleton<CImapRecordInfo>::instance()->SetMigrateFinished(true);
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, []() { Singleton<IMailList>::instance()->startAutoHistoryReceive(); },
                                  Qt::QueuedConnection);
    // The person is told once how many mails stayed behind; the log has each with its reason, and the list.
    QVector<int> given, later, cutShort;
    {
        QSqlQuery q(database);
        if (q.exec(QStringLiteral("SELECT mailID, state FROM %1 WHERE state IN (%2, %3, %4) order by mailID;")
                       .arg(kProgressTable)
                       .arg(int(MessageState::Failed))
                       .arg(int(MessageState::Later))
                       .arg(int(MessageState::CutShort))))
            while (q.next()) {
                const int state = q.value(1).toInt();
                (state == int(MessageState::Later)      ? later
                 : state == int(MessageState::CutShort) ? cutShort
                                                         : given)
                    .append(q.value(0).toInt());
            }
    }
    m_notMoved = int(given.size() + later.size() + cutShort.size());
    if (!given.isEmpty())
        LOG_ERROR(0, "migration: %d older mail(s) could not be moved: %s", int(given.size()), qPrintable(idList(given)));
    if (!cutShort.isEmpty())
        LOG_ERROR(0, "migration: %d older IMAP mail(s) were not moved because their message file is shorter than the "
                     "older store says (a download cut short, or the older version's own deletion); their files are "
                     "kept: %s",
                  int(cutShort.size()), qPrintable(idList(cutShort)));
    if (!later.isEmpty())
        LOG_ERROR(0, "migration: %d older mail(s) could not be moved now, for a passing cause; they are asked again at "
                     "the next start: %s",
                  int(later.size()), qPrintable(idList(later)));
    const int listsLeft = listsNotRead();
    const bool leftBehind = !later.isEmpty() || listsLeft != 0;
    const int starts = keepLastingCause(database, leftBehind);
    MigrateDecision::StoreFindings findings = storeFindings(database);
    // Cisterns that failed before it change nothing of what the last one read whole.
    if (endReadWhole)
        findings.cisternFailed = false;
    m_rowsNotRead = findings.listRowsNotRead;
    if (findings.listRowsNotRead > 0)
        LOG_ERROR(0, "migration: %lld row(s) of the older store's folders, rules, labels and other lists could not "
                     "be read (the lines above name each damage)",
                  static_cast<long long>(findings.listRowsNotRead));
    else if (findings.listRowsNotRead < 0)
        LOG_ERROR(0, "migration: rows of the older store's folders, rules, labels and other lists could not be read; "
                     "how many is not known (the lines above name each damage)");
    const bool keep = !MigrateDecision::mayRemoveOlderStore(findings);
    m_storeKept = keep;

    MigrationEnd end;
    end.givenUp = int(given.size() + cutShort.size());
    end.cutShort = int(cutShort.size());
    end.leftForLater = int(later.size());
    end.rowsNotRead = findings.listRowsNotRead;
    end.storeKept = keep;
    if (leftBehind && starts >= MigrateDecision::kLastingStarts) {
        end.lasting = m_passingCause;
        end.lastingStarts = starts;
        LOG_ERROR(0, "migration: the same passing cause (%d) kept older mails or lists back at the last %d starts; the "
                     "person is told what to do, and later starts try less often",
                  int(m_passingCause), starts);
    }
    // What is left for later is told only once its cause lasts; what was shown at an earlier end is no news.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(end.givenUp)
                            .arg(end.cutShort)
                            .arg(end.rowsNotRead)
                            .arg(keep ? 1 : 0)
                            .arg(int(end.lasting));
    const bool tellable = end.givenUp > 0 || end.rowsNotRead != 0 || end.lasting != LastingCause::None ||
                          (keep && !leftBehind);
    QString told;
    {
        QSqlQuery q(database);
        if (q.exec(QStringLiteral("SELECT endTold FROM %1 WHERE id == 1;").arg(kStateTable)) && q.next())
            told = q.value(0).toString();
        q.exec(QStringLiteral("UPDATE %1 SET messageStageEnded = 1 WHERE id == 1;").arg(kStateTable));
    }
    end.news = tellable && key != told;
    {
        QMutexLocker lock(&m_mutex);
        m_end = end;
        m_endKey = key;
    }
    m_stageEnded = true;
    emit sigMigrateFinished();
    if (keep) {
        // The older store is the only copy of what could not be read or moved: it stays, with every message file.
        LOG_ERROR(0, "migration: the older store %s is kept: %s", qPrintable(m_loc.oldStoreFile()),
                  qPrintable(MigrateDecision::olderStoreKeptBecause(findings)));
        return;
    }
    QFile::remove(m_loc.oldStoreFile());
    LOG_INFO(0, "migration: every older mail moved and the older store was read whole; the older store is removed");
}

int OrlenMigrate::mailsNotKnownMoved(QSqlDatabase& database)
{
    // Every older message file of the listed range must have its row marked done; a status database
    // that lost its rows (or cannot be read) knows of nothing moved.
    QSet<qint64> moved;
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("SELECT mailID FROM %1 WHERE state == %2;").arg(kProgressTable).arg(int(MessageState::Done))))
        return -1;
    while (q.next())
        moved.insert(q.value(0).toLongLong());
    int missing = 0;
    const QDir storage(m_loc.storageFolder());
    for (const QString& first : storage.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir level1(storage.filePath(first));
        for (const QString& second : level1.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& name : QDir(level1.filePath(second)).entryList(QDir::Files)) {
                bool isNumber = false;
                const qint64 id = name.toLongLong(&isNumber);
                if (isNumber && id > 0 && (m_maxOldMailId < 1 || id <= m_maxOldMailId) && !moved.contains(id))
                    ++missing;
            }
        }
    }
    return missing;
}
