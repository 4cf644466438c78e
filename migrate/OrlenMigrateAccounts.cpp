// The first run: the older accounts move into the engine, then Cistern is asked, one command after the
// other, for the older folders, the highest mail id, the filter rules, the IMAP state and the labels.
#include "CisternAnswer.h"
#include "DumpFormat.h"
#include "FolderPaths.h"
#include "OldAccountConfig.h"
#include "OrlenMigrate.h"

#include "marrow/AccountMgr.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "marrow/MarrowTypes.h"
#include "marrow/MigrationImport.h"
#include "tessel/Log.h"
#include "tessel/MailAccount.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QReadLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QVariant>
#include <QWriteLocker>
#include <algorithm>
#include <vector>

namespace {
const QString kStateTable = QStringLiteral("sta_state");

// Records of an answer, each with exactly `fields` fields; others are left out.
std::vector<DumpFormat::Record> recordsOf(const QString& answer, std::size_t fields)
{
    std::vector<DumpFormat::Record> all;
    DumpFormat::parseRecords(answer.toLocal8Bit().toStdString(), &all);
    std::vector<DumpFormat::Record> kept;
    for (auto& r : all)
        if (r.size() == fields)
            kept.push_back(std::move(r));
    return kept;
}

QString text(const std::string& field) { return QString::fromUtf8(field.data(), int(field.size())); }
int number(const std::string& field) { return text(field).toInt(); }
bool flag(const std::string& field) { return number(field) != 0; }

void renameListFiles(const QString& folder, const QString& from, const QString& to)
{
    const QString pattern = folder + QStringLiteral("/maillist/%1");
    QFile::rename(pattern.arg(from + QStringLiteral("_.dat")), pattern.arg(to + QStringLiteral("_.dat")));
    QFile::rename(pattern.arg(from + QStringLiteral(".dat")), pattern.arg(to + QStringLiteral(".dat")));
}
} // namespace

void OrlenMigrate::recordAccountList()
{
    QSettings ini(m_loc.oldConfigFile(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const QString list = ini.value(QStringLiteral("Account/user_name")).toString();
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE %1 SET accountMigrateState = ? WHERE id == 1;").arg(kStateTable));
    q.addBindValue(list);
    q.exec();
}

int OrlenMigrate::createAccount(const QString& name, const QString& sectionName, bool imap)
{
    QSettings ini(m_loc.oldConfigFile(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    MailAccount account;
    // A public mailbox's settings stand under its whole list entry; its address is the entry's cut form.
    if (!OldAccountConfig::accountFromIni(ini, sectionName, name, imap, account))
        qWarning() << "OrlenMigrate::migrateAccount" << (imap ? "fetch IMAP oldAccount fail:" : "fetch POP oldAccount fail:")
                   << name;
    // An account of that address may exist already (a first run cut off before its end).
    std::vector<MailAccount> existing;
    AccountMgr::Instance()->GetAllBySeq(existing);
    for (const MailAccount& a : existing)
        if (a.address.compare(account.address, Qt::CaseInsensitive) == 0) {
            if (a.IsImap() == imap)
                return a.id;
            LOG_ERROR(0, "migration: %s exists here with another protocol; its older %s data stay behind",
                      qPrintable(name), imap ? "IMAP" : "POP");
            return -1;
        }
    QString error;
    const int id = AccountMgr::Instance()->addAccountUnchecked(account, &error);
    if (id < 0)
        LOG_ERROR(0, "migration: account %s not created: %s", qPrintable(name), qPrintable(error));
    else
        OldAccountConfig::forgetPassword(ini, sectionName, imap);
    return id;
}

void OrlenMigrate::migrateAccount(bool askCistern)
{
    QStringList names;
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT accountMigrateState FROM %1;").arg(kStateTable)) || !q.next())
            return;
        names = q.value(0).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }
    if (names.isEmpty())
        return;

    QMap<QString, int> popIds;
    for (QString name : qAsConst(names)) {
        const QString popSection = OldAccountConfig::section(name, false);
        if (m_migratedSections.count(popSection) == 0) {
            QSettings ini(m_loc.oldConfigFile(), QSettings::IniFormat);
            ini.setIniCodec("UTF-8");
            const int oldId = ini.value(popSection + QStringLiteral("/user_uid"), 0).toInt();
            if (oldId > 0) {
                renameListFiles(m_loc.oldFolder, QString::number(oldId), name);
                const QString entry = name;
                if (ini.value(popSection + QStringLiteral("/is_pub_mail"), 0).toInt() == 1 &&
                    name.lastIndexOf(QLatin1Char('_')) > 0)
                    name = name.left(name.lastIndexOf(QLatin1Char('_')));
                const int newId = createAccount(name, entry, false);
                popIds[name] = newId;
                LOG_DEBUG(0, "migrate pop account %s, old id:%d, new id: %d", qPrintable(name), oldId, newId);
                ini.setValue(popSection + QStringLiteral("/user_uid"), QString::number(newId));
                m_migratedSections.insert(popSection);
                for (auto it = popIds.cbegin(); it != popIds.cend(); ++it)
                    renameListFiles(m_loc.oldFolder, it.key(), QString::number(it.value()));
            }
        }
        const QString imapSection = OldAccountConfig::section(name, true);
        if (m_migratedSections.count(imapSection) == 0) {
            QSettings ini(m_loc.oldConfigFile(), QSettings::IniFormat);
            ini.setIniCodec("UTF-8");
            const int oldId = ini.value(imapSection + QStringLiteral("/user_uid"), 0).toInt();
            if (oldId <= 0)
                continue;
            const int newId = createAccount(name, name, true);
            LOG_DEBUG(0, "migrate IMAP account %s, old id:%d, new id: %d", qPrintable(name), oldId, newId);
            ini.setValue(imapSection + QStringLiteral("/user_uid"), QString::number(newId));
            m_migratedSections.insert(imapSection);
        }
    }
    {
        std::vector<int> ids;
        AccountMgr::Instance()->GetAllAccountIDBySeq(ids);
        QWriteLocker lock(&m_accountsLock);
        for (int id : ids)
            m_accountsToMigrate.insert(id);
    }
    if (askCistern) {
        // One Cistern serves every list command of the first run.
        CisternProcess cistern;
        m_commandCistern = &cistern;
        readOlderLists(int(OlderList::All), true);
        m_commandCistern = nullptr;
    }
    QSqlQuery q(db());
    q.exec(QStringLiteral("UPDATE %1 SET accountMigrateState = '' WHERE id == 1;").arg(kStateTable));
}

int OrlenMigrate::readOlderLists(int wanted, bool seedIds)
{
    // In the order they need each other: rules, IMAP state and queued changes name folders, the labels of
    // mails name labels. A list whose folders or labels are not read is not asked: read without them its
    // rows would be taken wrong (a rule moving to no folder), and it waits with them.
    struct Step {
        OlderList list;
        ListRead (OrlenMigrate::*load)();
        int needs;
        const char* name;
    };
    static const Step steps[] = {
        {OlderList::Folders, &OrlenMigrate::loadFolder, 0, "folders"},
        {OlderList::FilterRules, &OrlenMigrate::loadFilterRule, int(OlderList::Folders), "filter rules"},
        {OlderList::ImapState, &OrlenMigrate::loadImapNumberControl, int(OlderList::Folders), "IMAP folder state"},
        {OlderList::Labels, &OrlenMigrate::loadLabel, 0, "labels"},
        {OlderList::LabelRefs, &OrlenMigrate::loadLabelRef, int(OlderList::Labels), "labels of mails"},
        {OlderList::ImapCommands, &OrlenMigrate::loadImapCommand, int(OlderList::Folders), "queued IMAP changes"},
    };
    int notNow = 0;
    QStringList damaged, later;
    for (const Step& step : steps) {
        const int bit = int(step.list);
        if ((wanted & bit) != 0 && (notNow & step.needs) != 0) {
            notNow |= bit;
            later << QLatin1String(step.name);
        } else if ((wanted & bit) != 0) {
            const ListRead read = (this->*step.load)();
            if (read == ListRead::NotNow) {
                notNow |= bit;
                later << QLatin1String(step.name);
            } else if (read == ListRead::Damaged) {
                damaged << QLatin1String(step.name);
            }
        }
        // The highest mail id is always known afterwards (from the message files when the store cannot
        // tell it).
        if (seedIds && step.list == OlderList::Folders)
            loadMaxMailID(true);
    }
    if (!damaged.isEmpty()) {
        LOG_ERROR(0, "migration: the older %s could not be read (the lines above say why); the rest was taken over",
                  qPrintable(damaged.join(QStringLiteral(", "))));
        // A list not read is never a list without rows: its rows count as not read (how many is not
        // known), the person is told and the older store is kept.
        storeRowsNotRead(MigrateDecision::kRowsNotCounted);
    }
    if (!later.isEmpty())
        LOG_ERROR(0, "migration: the older %s could not be read now, for a passing cause; they are asked again at the "
                     "next start, and mails wait for their folders and labels",
                  qPrintable(later.join(QStringLiteral(", "))));
    else if (!seedIds && wanted != 0)
        LOG_INFO(0, "migration: the older lists an earlier start could not read were read now");
    storeListsNotRead(notNow);
    return notNow;
}

void OrlenMigrate::storeListsNotRead(int lists)
{
    QSqlQuery q(db());
    q.exec(QStringLiteral("UPDATE %1 SET listsNotRead = %2 WHERE id == 1;").arg(kStateTable).arg(lists));
}

int OrlenMigrate::listsNotRead()
{
    QSqlQuery q(db());
    return q.exec(QStringLiteral("SELECT listsNotRead FROM %1 WHERE id == 1;").arg(kStateTable)) && q.next()
               ? q.value(0).toInt()
               : 0;
}

bool OrlenMigrate::loadMaxMailID(bool seed)
{
    QString answer;
    const bool answered = askCistern(QStringLiteral("loadMaxMailID"), answer) == ListRead::Read;
    const QString stored = answer.trimmed();
    bool isNumber = false;
    const qint64 storedHighest = stored.toLongLong(&isNumber);
    int highest = 0;
    if (answered && (stored.isEmpty() || (isNumber && storedHighest <= 0))) {
        // The store lists no mail (no id is 0 or below): message files beside it are mails it lost.
        highest = 0;
    } else {
        // Mails whose rows the store lost (a file cut short) still have their message files: they are
        // listed too, so that each is asked for and, when it cannot be read, counted as not moved.
        const int fromFiles = highestMessageFileId(QDir(m_loc.storageFolder()));
        if (isNumber && storedHighest > 0 && storedHighest <= kHighestOldMailId) {
            highest = std::max(int(storedHighest), fromFiles);
            if (fromFiles > storedHighest)
                LOG_INFO(0, "migration: message files up to id %d lie beyond the older store's highest mail id %lld; "
                            "they are asked for too", fromFiles, storedHighest);
        } else {
            highest = fromFiles;
            LOG_ERROR(0, "migration: the older store's highest mail id could not be read (%s); the highest id of "
                         "the message files, %d, is taken",
                      answered ? qPrintable(QStringLiteral("answer \"%1\"").arg(stored.left(40))) : "no answer", highest);
        }
    }
    if (seed)
        m_idOffset = MigrationImport::reserveMailIds(highest);
    m_maxOldMailId = highest;
    return answered;
}

int OrlenMigrate::accountIdFromKey(const QString& key)
{
    QString cacheKey = key;
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash > 0)
        cacheKey = key.left(slash);
    const int underscore = cacheKey.lastIndexOf(QLatin1Char('_'));
    const QString address = underscore >= 0 ? cacheKey.left(underscore) : cacheKey;
    const QString protocol = underscore >= 0 ? cacheKey.mid(underscore + 1) : cacheKey;
    int id = -1;
    auto cached = m_accountKeyCache.constFind(cacheKey);
    if (cached != m_accountKeyCache.cend()) {
        id = *cached;
    } else {
        std::vector<MailAccount> accounts;
        AccountMgr::Instance()->GetAllBySeq(accounts);
        for (const MailAccount& a : accounts)
            if (a.address.compare(address, Qt::CaseInsensitive) == 0 &&
                a.protocol.compare(protocol, Qt::CaseInsensitive) == 0) {
                id = a.id;
                m_accountKeyCache.insert(cacheKey, id);
                break;
            }
    }
    QReadLocker lock(&m_accountsLock);
    return m_accountsToMigrate.contains(id) ? id : -1;
}

OrlenMigrate::ListRead OrlenMigrate::loadFolder()
{
    QString answer;
    // An empty answer is a folder table without folders of its own (a list Cistern cannot read answers "crash").
    const ListRead read = askCistern(QStringLiteral("loadFolder"), answer);
    if (read != ListRead::Read)
        return read;
    IMailFolder* folders = IMailFolder::Instance();
    int created = 0;
    for (const auto& r : recordsOf(answer, 3)) {
        const int account = accountIdFromKey(text(r[0]));
        if (account < 1)
            continue;
        const QString parentPath = text(r[1]);
        const QString name = text(r[2]);
        const int parent = FolderPaths::folderByPath(account, parentPath);
        if (parent == -1)
            continue;
        if (FolderPaths::folderByPath(account, parentPath + QLatin1Char('/') + name) != -1)
            continue;
        if (folders->Add(parent, name, MF_USER) > 0)
            ++created;
    }
    LOG_INFO(0, "migration: %d older folder(s) created", created);
    return ListRead::Read;
}

OrlenMigrate::ListRead OrlenMigrate::loadFilterRule()
{
    QString answer;
    const ListRead read = askCistern(QStringLiteral("loadFilterRule"), answer);
    if (read != ListRead::Read)
        return read;
    IFilterRule* rules = IFilterRule::getInstance();
    for (const auto& r : recordsOf(answer, 17)) {
        MailFiterBase rule;
        rule.ruleId = 0;
        rule.accountId = accountIdFromKey(text(r[0]));
        rule.name = text(r[2]);
        rule.enabled = flag(r[3]);
        rule.seqNum = number(r[4]);
        rule.senderKeys = text(r[5]);
        rule.recipientKeys = text(r[6]);
        rule.subjectKeys = text(r[7]);
        rule.size = number(r[8]);
        rule.sizeLess = flag(r[9]);
        rule.useSender = flag(r[10]);
        rule.useRecipients = flag(r[11]);
        rule.useSubject = flag(r[12]);
        rule.useSize = flag(r[13]);
        rule.matchAny = number(r[14]);
        rule.folderId = FolderPaths::folderByPath(rule.accountId, text(r[1]));
        rule.moveToFolder = flag(r[16]) && rule.folderId > 0;
        // A rule that moves does not also delete.
        rule.deleteMail = rule.moveToFolder ? 0 : number(r[15]);
        rule.applyToHistory = false;
        if (rule.accountId < 1) {
            // Its account did not come along: kept under account -1, where it acts on no mail.
            LOG_INFO(0, "migration: filter rule \"%s\" kept without an account: its account is not here",
                     qPrintable(rule.name));
            rule.accountId = -1;
            rule.folderId = -1;
            rule.moveToFolder = false;
        }
        QList<MailFiterBase> list;
        rules->all(rule.accountId, list);
        const bool known = std::any_of(list.cbegin(), list.cend(),
                                       [&](const MailFiterBase& r) { return r.name == rule.name; });
        if (known)
            continue;
        list.append(rule);
        rules->save(rule.accountId, list);
    }
    return ListRead::Read;
}

OrlenMigrate::ListRead OrlenMigrate::loadImapNumberControl()
{
    QString answer;
    const ListRead read = askCistern(QStringLiteral("loadImapNumberControl"), answer);
    if (read != ListRead::Read)
        return read;
    for (const auto& r : recordsOf(answer, 5)) {
        const int account = accountIdFromKey(text(r[0]));
        if (account < 1)
            continue;
        const QString path = text(r[1]);
        const int folder = FolderPaths::folderByPath(account, path);
        if (folder == -1)
            continue;
        const quint32 highest = text(r[3]).toUInt();
        const quint32 lowest = text(r[4]).toUInt();
        MigrationImport::setImapFolderState(account, folder, FolderPaths::imapServerPath(path), lowest, highest);
    }
    return ListRead::Read;
}

OrlenMigrate::ListRead OrlenMigrate::loadLabel()
{
    QString answer;
    const ListRead read = askCistern(QStringLiteral("loadLabel"), answer);
    if (read != ListRead::Read)
        return read;
    auto records = recordsOf(answer, 4);
    std::stable_sort(records.begin(), records.end(),
                     [](const DumpFormat::Record& a, const DumpFormat::Record& b) { return number(a[3]) < number(b[3]); });
    static const QRegularExpression colour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    IMailLabel labels;
    for (const auto& r : records) {
        const QString name = text(r[0]);
        QString color = text(r[2]);
        if (!colour.match(color).hasMatch())
            color = QStringLiteral("#4a90e2");
        if (FolderPaths::labelByName(name) > 0)
            continue;
        labels.newMailLabels(color, name);
    }
    return ListRead::Read;
}

QString OrlenMigrate::answerFile(const QString& answer) const
{
    const QString path = answer.trimmed();
    if (path.isEmpty() || path == QLatin1String("delete") || path == QLatin1String("fail"))
        return QString();
    // Only a file of Cistern's own import folder is read.
    const QFileInfo file(path);
    if (!file.isFile() || file.absolutePath() != QFileInfo(m_loc.importFolder).absoluteFilePath())
        return QString();
    return file.absoluteFilePath();
}

OrlenMigrate::ListRead OrlenMigrate::loadLabelRef()
{
    QString answer;
    const ListRead read = askCistern(QStringLiteral("loadLabelRef"), answer);
    if (read != ListRead::Read)
        return read;
    // The file stays in the import folder: the message stage gives each mail its labels from it.
    if (answerFile(answer).isEmpty())
        QFile::remove(m_loc.importFolder + QStringLiteral("/labelRefImport"));   // no references: none of an earlier run
    loadLabelRefs();
    return ListRead::Read;
}

void OrlenMigrate::loadLabelRefs()
{
    m_labelRefs.clear();
    QFile file(m_loc.importFolder + QStringLiteral("/labelRefImport"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::vector<DumpFormat::Record> records;
    DumpFormat::parseRecords(file.readAll().toStdString(), &records);
    QHash<QString, int> labelIds;
    for (const auto& r : records) {
        if (r.size() != 2)
            continue;
        const QString name = text(r[0]);
        auto known = labelIds.find(name);
        if (known == labelIds.end())
            known = labelIds.insert(name, FolderPaths::labelByName(name));
        const bool isNumber = !r[1].empty() && std::all_of(r[1].begin(), r[1].end(), ::isdigit);
        if (*known > 0 && isNumber)
            m_labelRefs[number(r[1])].append(*known);
    }
    LOG_INFO(0, "migration: labels of %d older mail(s) known", int(m_labelRefs.size()));
}

void OrlenMigrate::loadImapMoves()
{
    m_imapMoves.clear();
    m_imapMovesLoaded = true;
    QFile file(m_loc.importFolder + QStringLiteral("/imapcommand"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::vector<DumpFormat::Record> records;
    DumpFormat::parseRecords(file.readAll().toStdString(), &records);
    for (const auto& r : records) {
        if (r.size() != 8 || number(r[1]) != int(OldImapCommandType::Move))
            continue;
        ImapMove move;
        move.account = accountIdFromKey(text(r[6]));
        move.uid = text(r[3]).toUInt();
        move.from = FolderPaths::imapServerPath(text(r[4]));
        move.to = FolderPaths::imapServerPath(text(r[5]));
        const int oldId = number(r[0]);
        if (oldId > 0 && move.account > 0 && move.uid > 0 && !move.from.isEmpty() && !move.to.isEmpty()
            && move.from != move.to)
            m_imapMoves.insert(oldId, move);   // a later move of the same mail replaces an earlier one
    }
    LOG_INFO(0, "migration: %d queued IMAP move(s) of the older version follow their mails", int(m_imapMoves.size()));
}

OrlenMigrate::ListRead OrlenMigrate::loadImapCommand()
{
    QString answer;
    const ListRead read = askCistern(QStringLiteral("loadImapCommand"), answer);
    if (read != ListRead::Read)
        return read;
    const QString path = answerFile(answer);
    if (path.isEmpty())
        return ListRead::Read;
    QFile file(path);
    std::vector<DumpFormat::Record> records;
    if (file.open(QIODevice::ReadOnly))
        DumpFormat::parseRecords(file.readAll().toStdString(), &records);
    // Every record is kept as it stood and none is sent from here: the older store never says what its kind
    // numbers mean, and a delete read from a wrong guess would take the mail off the server for good. A mail
    // the older version had deleted here but not on the server shows again after the next sync instead.
    // Moves follow their mails in the message stage (the file stays in the import folder for it).
    QVector<ImapCommandBase> commands;
    QMap<int, int> perKind;
    for (const auto& r : records) {
        if (r.size() != 8)
            continue;
        ImapCommandBase command;
        command.accountId = accountIdFromKey(text(r[6]));
        const int oldMail = number(r[0]);
        command.mailId = oldMail > 0 ? oldMail + std::max(0, m_idOffset) : oldMail;
        command.type = number(r[1]);
        command.status = number(r[2]);
        command.uid = text(r[3]);
        if (command.accountId > 0) {
            command.sourceFolderId = FolderPaths::folderByPath(command.accountId, text(r[4]));
            command.targetFolderId = FolderPaths::folderByPath(command.accountId, text(r[5]));
        }
        command.size = number(r[7]);
        commands.append(command);
        ++perKind[command.type];
    }
    QStringList kinds;
    for (auto it = perKind.cbegin(); it != perKind.cend(); ++it)
        kinds << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    if (!MigrationImport::addImapCommands(commands)) {
        LOG_ERROR(0, "migration: the older version's %d queued IMAP change(s) could not be kept; none is sent",
                  int(commands.size()));
        return ListRead::Read;
    }
    LOG_INFO(0, "migration: kept %d queued IMAP change(s) of the older version for the record (kinds: %s); none is "
                "sent to the server, a queued move follows its mail",
             int(commands.size()), qPrintable(kinds.join(QStringLiteral(", "))));
    return ListRead::Read;
}
