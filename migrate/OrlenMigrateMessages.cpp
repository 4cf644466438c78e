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
    // One Cistern for the whole stage: a new one maps and indexes the whole store again.
    CisternProcess process;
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
        QVector<int> done, failed, later;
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
            answer = answer.trimmed();
            bool handled = false;
            // Not moved for a cause that passes (the store not open, memory short, Cistern gone): asked
            // again at the next start. A mail whose rows are damaged is told once and not asked again.
            bool passing = false;
            QString why;
            if (reply == CisternReply::ItemFailed) {
                collectDamage(process);
                passing = cisternLacksStore(process) || m_damage.mailFailurePasses(id);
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
                    why = QStringLiteral("the older store has it deleted on no word of its own: %1")
                              .arg(m_damage.whyMail(id));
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
            if (parsedIds.isEmpty() || parsedIds.last() != id) {
                (handled ? done : passing ? later : failed).append(id);
                if (!handled)
                    LOG_ERROR(0, "migration: older mail %d not moved: %s%s", id, qPrintable(why),
                              passing ? "; it is asked again at the next start" : "");
            }
            // The line under the panes follows every mail, not only every batch.
            QMutexLocker lock(&m_mutex);
            m_text = tr("Being Migration From V2.2 %1/%2")
                         .arg(done.size() + failed.size() + later.size() + parsed.size() + m_finished + m_alreadyDone)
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
        {
            QMutexLocker lock(&m_mutex);
            m_finished += counted;
            m_text = tr("Being Migration From V2.2 %1/%2").arg(m_finished + m_alreadyDone).arg(m_total + m_alreadyDone);
        }
        emit progressChanged();
        LOG_DEBUG(0, "migrateMsg %d, nValidCount %d.", counted, int(parsed.size()));
        // The lists show each batch as it arrives.
        MigrationImport::announce(added);
    }
    LOG_DEBUG(0, "migrateMessage end. ");
    if (m_stopRequested)
        return;
    // What the store hid that no request met (a list that is not whole) is told at the end, by the Cistern
    // that answered this stage (a new one would have met nothing).
    if (!process.program().isEmpty())
        collectDamage(process);
    finishMigration(db());
}

void OrlenMigrate::finishMigration(QSqlDatabase& database)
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
    QVector<int> given, later;
    {
        QSqlQuery q(database);
        if (q.exec(QStringLiteral("SELECT mailID, state FROM %1 WHERE state IN (%2, %3) order by mailID;")
                       .arg(kProgressTable)
                       .arg(int(MessageState::Failed))
                       .arg(int(MessageState::Later))))
            while (q.next())
                (q.value(1).toInt() == int(MessageState::Later) ? later : given).append(q.value(0).toInt());
    }
    m_notMoved = int(given.size() + later.size());
    if (!given.isEmpty())
        LOG_ERROR(0, "migration: %d older mail(s) could not be moved: %s", int(given.size()), qPrintable(idList(given)));
    if (!later.isEmpty())
        LOG_ERROR(0, "migration: %d older mail(s) could not be moved now, for a passing cause; they are asked again at "
                     "the next start: %s",
                  int(later.size()), qPrintable(idList(later)));
    const MigrateDecision::StoreFindings findings = storeFindings(database);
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
    {
        QSqlQuery q(database);
        q.exec(QStringLiteral("UPDATE %1 SET messageStageEnded = 1 WHERE id == 1;").arg(kStateTable));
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
