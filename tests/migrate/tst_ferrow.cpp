// The whole migration: an older client's data folder (store, message files, config.ini) in the data
// root, the real Cistern reading it, the migration moving it, the real engine holding the result.
#include "CisternAddressSpace.h"
#include "DamagedStore.h"
#include "FerrowTestEnv.h"

#include "DumpFormat.h"
#include "migrate/FolderPaths.h"
#include "migrate/OrlenMigrate.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMail.h"
#include "marrow/MailRecord.h"
#include "marrow/MailStore.h"
#include "marrow/MigrationImport.h"
#include "tessel/Singleton.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <signal.h>

using namespace FerrowTest;
using OldStoreFixture::Content;

namespace {

// Reads one value of the status database without keeping it open.
int statusValue(const QString& home, const QString& statement)
{
    int value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(home + QStringLiteral("/orlenmigrate.db"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(statement) && q.next())
                value = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return value;
}

// What a damaged older store holds wrong.
enum class Damage { MailRow, FolderRow, CutInMailRows, NoRuleTable, LoopedLabelRefs };

// A passing cause that keeps the message stage from reading the older store.
enum class Passing {
    NoRoomToMap,          // Cistern's address space too small to map the store
    RoomRunsShort,        // room to map it, little more
    StoreAway,            // the store renamed away for the whole stage, then back
    StoreAwayOnce,        // the store away for the first Cistern only
    NoCistern,            // every Cistern ends at once, unanswered
    Nothing               // no cause: the real Cistern as it is
};

// Leaves out the standard content's mails that cannot move: no account takes them, or an IMAP file
// shorter than its row says (no word of the store that it was deleted): with them gone, everything moves.
void withoutMailsThatCannotMove(Content& c)
{
    c.mails.erase(std::remove_if(c.mails.begin(), c.mails.end(), [](const OldStoreFixture::Mail& m) {
                      return m.row.uDbMailUid == OldStoreFixture::MailInAccountRoot ||
                             m.row.uDbMailUid == OldStoreFixture::MailWithoutFolder ||
                             m.row.uDbMailUid == OldStoreFixture::MailImapShortFile;
                  }),
                  c.mails.end());
}


// A program that starts the real Cistern the way `cause` needs: with its address space capped, or
// bringing the store back when it is the second Cistern started.
// Every start is noted in "cistern-starts" beside the data root's files.
QString writeCisternStarter(const QString& home, Passing cause, const QString& real)
{
    QString script = QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(home + QStringLiteral("/cistern-starts"));
    if (cause == Passing::NoCistern)
        script += QStringLiteral("exit 0\n");
    const QString store = home + QStringLiteral("/mailDb.fdb");
    if (cause == Passing::NoRoomToMap || cause == Passing::RoomRunsShort) {
        const qint64 base = cisternAddressSpace(real);
        const qint64 storeKib = QFileInfo(store).size() / 1024;
        if (base <= 0 || storeKib <= 0)
            return QString();
        const qint64 cap = cause == Passing::NoRoomToMap ? base + storeKib / 2 : base + storeKib + 160;
        script += QStringLiteral("ulimit -v %1 || exit 1\n").arg(cap);
    }
    if (cause == Passing::StoreAwayOnce)
        script += QStringLiteral("if [ -e '%1.started' ] && [ -e '%2.away' ]; then mv '%2.away' '%2'; fi\n"
                                 "touch '%1.started'\n")
                      .arg(home + QStringLiteral("/cistern"), store);
    script += QStringLiteral("exec '%1'\n").arg(real);
    const QString program = home + QStringLiteral("/cistern-starter");
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0)
        return QString();
    f.close();
    return QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
               ? program
               : QString();
}

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Passing)

namespace {

bool runToEnd(OrlenMigrate& migrate)
{
    if (!migrate.waitForStage(120000) || !migrate.isInitFinished())
        return false;
    if (!migrate.startMigrate())
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000 && !migrate.waitForStage(20))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return migrate.isMigrateFinished();
}

// Rows of the status database's list of older mails in `state`.
int rowsIn(const QString& home, MessageState state)
{
    return statusValue(home, QStringLiteral("SELECT count(1) FROM message_progress WHERE state == %1").arg(int(state)));
}

// The store file with none of the older client's tables (each descriptor renamed): it still reads as a
// FastDB store, whole.
bool renameEveryTable(const QString& store)
{
    QFile f(store);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    return DamagedStore::renameEveryTable(bytes) && f.seek(0) && f.write(bytes) == bytes.size();
}

// Runs one start of the migration as the program does: the message stage only when something waits.
bool runStart(OrlenMigrate& migrate)
{
    if (!migrate.waitForStage(120000) || !migrate.isInitFinished())
        return false;
    return migrate.isMigrateFinished() || runToEnd(migrate);
}

// A stand-in Cistern: a shell script that answers each request as a case needs. Every start is noted
// in "cistern-starts", every mail asked for in "cistern-asked", beside the data root's files.
struct StandIn {
    QString startDamage;          // what each Cistern tells at its first "loadDamage"
    QString crashPattern = QStringLiteral("never");   // mails answered "crash" (a shell pattern)
    int endAfter = 0;             // the Cistern ends at this mail request, unanswered, once (0: never;
                                  // -1: every Cistern ends at its first mail request)
    bool startCrash = false;      // each Cistern cannot open the store, as the real one tells it: a record
                                  // about the store ("not opened") in its first "loadDamage", then "crash"
                                  // to every other request
    bool startCrashOnce = false;  // only the first Cistern started cannot
    QString maxId = QStringLiteral("40");   // the answer to "loadMaxMailID"
    int damageWithMail = 0;       // asked for this mail, Cistern answers "delete" and meets damageRecord
    QString damageRecord;
};

QString writeStandIn(const QString& home, const StandIn& s)
{
    const QString starts = home + QStringLiteral("/cistern-starts");
    const QString asked = home + QStringLiteral("/cistern-asked");
    const QString script = QStringLiteral(
        "#!/bin/sh\n"
        "echo started >> '%1'\n"
        "echo 'cistern: started on the older store' >&2\n"
        "closed=; [ %9 = 1 ] && closed=1\n"
        "if [ %10 = 1 ] && [ ! -e '%1.crashed' ]; then touch '%1.crashed'; closed=1; fi\n"
        "told=; pending=; asked=0\n"
        "while IFS= read -r line; do\n"
        "  if [ -n \"$closed\" ]; then\n"
        "    case \"$line\" in\n"
        "      loadDamage) out=; [ -z \"$told\" ] && out='store\\fnot opened\\fopen mailDb.fdb: cannot map mailDb.fdb: Cannot allocate memory\\f\\t'; told=1\n"
        "                  printf '%b\\r\\n' \"$out$pending\"; pending= ;;\n"
        "      load*) printf 'crash\\r\\n' ;;\n"
        "      *) echo \"$line\" >> '%6'; printf 'crash\\r\\n'; pending=\"${pending}store\\fmail $line\\fthe store cannot be read\\f\\t\" ;;\n"
        "    esac\n"
        "    continue\n"
        "  fi\n"
        "  case \"$line\" in\n"
        "    loadDamage) out=; [ -z \"$told\" ] && out='%2'; told=1; printf '%b\\r\\n' \"$out$pending\"; pending= ;;\n"
        "    loadMaxMailID) printf '%5\\r\\n' ;;\n"
        "    load*) printf '\\r\\n' ;;\n"
        "    %3) echo \"$line\" >> '%6'; printf 'crash\\r\\n'; pending=\"CMailInfo\\fmail $line\\frow not found: the list of CMailInfo is not whole\\f\\t\" ;;\n"
        "    *) echo \"$line\" >> '%6'; asked=$((asked + 1))\n"
        "       [ %4 -lt 0 ] && exit 0\n"
        "       if [ %4 -gt 0 ] && [ $asked -ge %4 ] && [ ! -e '%1.ended' ]; then touch '%1.ended'; exit 0; fi\n"
        "       [ \"$line\" = '%7' ] && pending=\"${pending}%8\"\n"
        "       printf 'delete\\r\\n' ;;\n"
        "  esac\n"
        "done\n")
                               .arg(starts, s.startDamage, s.crashPattern)
                               .arg(s.endAfter)
                               .arg(s.maxId, asked)
                               .arg(s.damageWithMail)
                               .arg(s.damageRecord)
                               .arg(s.startCrash ? 1 : 0)
                               .arg(s.startCrashOnce ? 1 : 0);
    const QString program = home + QStringLiteral("/stand-in-cistern");
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0)
        return QString();
    f.close();
    return QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
               ? program
               : QString();
}

QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestFerrow : public QObject {
    Q_OBJECT

    // Checks every expected mail: there exactly once, in its folder, with its flags, labels and attachments.
    void verifyMails(const Content& c, const QSet<int>& expected)
    {
        QCOMPARE(storedMails(), expected);
        const int alice = accountOf(QStringLiteral("alice@example.com"));
        const int bob = accountOf(QStringLiteral("bob@example.org"));
        for (int id : expected) {
            const auto* old = c.mail(std::uint32_t(id));
            QVERIFY(old);
            const MailRecord r = MarrowCore::get()->mail(id);
            QCOMPARE(r.id, id);
            const auto* folder = c.folder(old->row.uFolderID);
            const QString path = QString::fromStdString(folder->sLocalPath);
            QCOMPARE(r.account, folder->iProtocol == 2 ? bob : alice);
            QCOMPARE(IMailFolder::Instance()->GetName(r.folder).toLower(),
                     QString::fromStdString(folder->sFolderName).toLower());
            QCOMPARE(r.has(MAIL_READ), old->row.iMailStatus != 0);
            QCOMPARE(r.has(MAIL_STAR), old->row.rAdudStar);
            QCOMPARE(r.time, old->row.cMailTime * 1000);
            QStringList labels, wanted;
            for (int l : r.labels)
                labels << labelName(l);
            for (const auto& ref : c.labelRefs)
                if (ref.rAdudID == old->row.uDbMailUid && (ref.uLabelID == 1 || ref.uLabelID == 2))
                    wanted << (ref.uLabelID == 1 ? QStringLiteral("Work") : QStringLiteral("家庭"));
            labels.sort();
            wanted.sort();
            QCOMPARE(labels, wanted);
            QStringList attached, oldAttached;
            for (const AttachmentRecord& a : MarrowCore::get()->store().attachments(id))
                if (!a.isInline)
                    attached << a.name;
            for (const auto& a : c.attachments)
                if (a.uDbMailUid == old->row.uDbMailUid)
                    oldAttached << QString::fromStdString(a.sAttachmentName);
            // The special mails' attachments are in their messages only (no attachment rows).
            if (id < int(OldStoreFixture::MailDeleted))
                QCOMPARE(attached, oldAttached);
            Q_UNUSED(path);
        }
    }

private slots:
    void everyMailArrivesOnce()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            QCOMPARE(migrate.startDecision(), MigrateDecision::Start::FirstRun);

            // The accounts, with their folders, rules and labels, are there before the window opens.
            const int alice = accountOf(QStringLiteral("alice@example.com"));
            const int bob = accountOf(QStringLiteral("bob@example.org"));
            QVERIFY(alice > 0 && bob > 0);
            QVERIFY(!AccountMgr::Instance()->IsImap(alice));
            QVERIFY(AccountMgr::Instance()->IsImap(bob));
            QVERIFY(FolderPaths::folderByPath(alice, QStringLiteral("alice@example.com/Inbox/Projects/2026 报告")) > 0);
            QVERIFY(FolderPaths::folderByPath(bob, QStringLiteral("bob@example.org/Archive")) > 0);
            QVERIFY(FolderPaths::labelByName(QStringLiteral("Work")) > 0);
            QVERIFY(FolderPaths::labelByName(QStringLiteral("家庭")) > 0);
            QList<MailFiterBase> rules;
            QCOMPARE(IFilterRule::getInstance()->all(alice, rules), 1);
            QCOMPARE(rules.first().name, QStringLiteral("Projects to their folder"));
            QVERIFY(rules.first().moveToFolder);
            QCOMPARE(rules.first().folderId, FolderPaths::folderByPath(alice, QStringLiteral("alice@example.com/Inbox/Projects")));
            QCOMPARE(IFilterRule::getInstance()->all(bob, rules), 1);
            // A rule whose account did not come along is kept under no account, where it acts on nothing.
            QCOMPARE(IFilterRule::getInstance()->all(-1, rules), 1);
            QCOMPARE(rules.first().name, QStringLiteral("Rule of a removed account"));
            QCOMPARE(rules.first().folderId, -1);
            QVERIFY(!rules.first().moveToFolder);
            // The passwords left the older config.ini (it travels with crash reports).
            QSettings ini(home.filePath(QStringLiteral("config/config.ini")), QSettings::IniFormat);
            QVERIFY(!ini.contains(QStringLiteral("alice@example.com_POP/password")));
            QCOMPARE(ini.value(QStringLiteral("alice@example.com_POP/user_uid")).toInt(), alice);

            // The older version's queued changes are kept as they stood; its move waits for its mail, and
            // nothing would delete a server copy.
            const int offset = MigrationImport::mailIdOffset();
            auto opsOf = [](int account) {
                QStringList out;
                for (const ImapPendingOp& op : MarrowCore::get()->store().imapOps(account))
                    out << QStringLiteral("%1 %2 %3 %4")
                               .arg(QLatin1String(ImapPendingOp::kindName(op.kind)))
                               .arg(op.mail)
                               .arg(op.path)
                               .arg(op.uid);
                return out;
            };
            QCOMPARE(opsOf(bob).filter(QStringLiteral("delete ")), QStringList());
            QCOMPARE(MarrowCore::get()->store().olderImapCommands().size(), 3);

            QVERIFY(runToEnd(migrate));
            verifyMails(c, expectedMails(c));
            // The mail moved offline is bound to its server copy in the inbox, with the move queued.
            const ImapBinding moved = MarrowCore::get()->store().imapBinding(offset + 5);
            QCOMPARE(moved.path, QStringLiteral("INBOX"));
            QCOMPARE(moved.uid, 105u);
            QCOMPARE(opsOf(bob).filter(QStringLiteral("move ")), QStringList{QStringLiteral("move %1 Archive 0").arg(offset + 5)});
            QCOMPARE(opsOf(bob).filter(QStringLiteral("delete ")), QStringList());
            // Other IMAP mail keeps the server copy of its folder.
            QCOMPARE(MarrowCore::get()->store().imapBinding(offset + 11).path, QStringLiteral("Archive"));
            // The highest older id is moved too.
            QVERIFY(MarrowCore::get()->hasMail(int(OldStoreFixture::HighestMailId)));
            // Three mails could not be moved (no folder, a folder of no account, an IMAP file shorter than
            // its row says): the older store stays.
            QCOMPARE(migrate.failedCount(), 3);
            // The IMAP mail whose file is shorter than its row says is told apart from damage.
            QCOMPARE(migrate.migrationEnd().givenUp, 3);
            QCOMPARE(migrate.migrationEnd().cutShort, 1);
            QVERIFY(migrate.migrationEnd().news);
            QVERIFY(QFile::exists(home.filePath(QStringLiteral("mailDb.fdb"))));
        }
        // New mail takes ids above the older ones.
        const int inbox = IMailFolder::Instance()->inboxID(accountOf(QStringLiteral("alice@example.com")));
        QVERIFY(MarrowCore::get()->storeMessage(inbox, "From: a@b.c\r\nSubject: new\r\n\r\nbody\r\n", 0, nullptr) >
                int(OldStoreFixture::HighestMailId));
        ShutdownMarrowEnv();
    }

    // The older version's queued IMAP changes name their kind by a number its store never explains: each
    // is kept as it stood, and none, whatever its number, deletes a server copy (a mail shown again beats
    // a mail lost).
    void queuedServerChangesAreKeptNotGuessed_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("a 1") << QList<int>{1};
        QTest::newRow("an unknown kind") << QList<int>{7};
        QTest::newRow("a 1 and an unknown kind") << QList<int>{1, 7};
        QTest::newRow("every small number") << QList<int>{0, 1, 3, 4, 5, 6};
    }
    void queuedServerChangesAreKeptNotGuessed()
    {
        QFETCH(QList<int>, kinds);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(12);
        c.imapCommands.clear();
        for (int i = 0; i < kinds.size(); ++i) {
            OldStore::CImapCommand command;
            command.uCommandID = std::uint32_t(i + 1);
            command.uDbMailUid = std::uint32_t(4 + i);
            command.iType = std::uint16_t(kinds[i]);
            command.iStatus = 1;
            command.sMailUid = std::to_string(104 + i);
            command.uSrcFolderID = OldStoreFixture::BobInbox;
            command.uAccountID = 2;
            command.uSize = 1000;
            c.imapCommands.push_back(command);
        }
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        // Stopped however the row ends, so that a failed row leaves the next its own engine.
        EngineStop stop;
        {
            OrlenMigrate migrate(MigratePaths::standard());
            const int bob = accountOf(QStringLiteral("bob@example.org"));
            QVERIFY(bob > 0 && AccountMgr::Instance()->IsImap(bob));
            QVERIFY(runToEnd(migrate));
            std::vector<MailAccount> accounts;
            AccountMgr::Instance()->GetAllBySeq(accounts);
            for (const MailAccount& a : accounts)
                for (const ImapPendingOp& op : MarrowCore::get()->store().imapOps(a.id))
                    QVERIFY2(op.kind != ImapOpKind::Delete && op.kind != ImapOpKind::DeleteFolder,
                             qPrintable(QStringLiteral("%1 queued for mail %2").arg(QLatin1String(ImapPendingOp::kindName(op.kind))).arg(op.mail)));
            const QVector<ImapCommandBase> kept = MarrowCore::get()->store().olderImapCommands();
            QCOMPARE(kept.size(), kinds.size());
            const int offset = MigrationImport::mailIdOffset();
            const int inbox = FolderPaths::folderByPath(bob, QStringLiteral("bob@example.org/INBOX"));
            QVERIFY(inbox > 0);
            for (int i = 0; i < kinds.size(); ++i) {
                QCOMPARE(kept[i].type, kinds[i]);
                QCOMPARE(kept[i].status, 1);
                QCOMPARE(kept[i].uid, QString::number(104 + i));
                QCOMPARE(kept[i].accountId, bob);
                QCOMPARE(kept[i].mailId, offset + 4 + i);
                QCOMPARE(kept[i].sourceFolderId, inbox);
                QCOMPARE(kept[i].targetFolderId, -1);
                QCOMPARE(kept[i].size, 1000);
            }
        }
    }

    void completeRunRemovesTheOlderStore()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(20);
        // Without the mails that cannot move (no account takes them; an IMAP file shorter than its row
        // says, which is no word of the store that it was deleted), everything moves.
        withoutMailsThatCannotMove(c);
        // A damaged message file: the mail still shows the subject and sender the older store knew.
        OldStoreFixture::Mail* damaged = nullptr;
        for (auto& m : c.mails) {
            const bool attached = std::any_of(c.attachments.begin(), c.attachments.end(),
                                              [&m](const OldStore::CAttachmentInfo& a) { return a.uDbMailUid == m.row.uDbMailUid; });
            const auto* folder = c.folder(m.row.uFolderID);
            if (!damaged && !attached && m.writeFile && m.row.uDbMailUid < OldStoreFixture::MailDeleted &&
                !m.row.sSubject.empty() && folder && folder->iProtocol != 2)
                damaged = &m;
        }
        QVERIFY(damaged);
        damaged->message = std::string("\x01\x02\xff\xfe no headers at all\r\n\x00\x00 garbage", 34);
        const int damagedId = int(damaged->row.uDbMailUid);
        const QString oldSubject = QString::fromStdString(damaged->row.sSubject);
        const QString oldSender = QString::fromStdString(damaged->row.sSender);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            // The progress line follows every mail, not only every batch of 100.
            QMutex textsLock;
            QSet<QString> texts;
            connect(&migrate, &IFerrow::progressChanged, &migrate, [&] {
                const QString t = migrate.progressText();
                QMutexLocker lock(&textsLock);
                if (t.startsWith(QLatin1String("Being Migration")))
                    texts.insert(t);
            }, Qt::DirectConnection);
            QVERIFY(runToEnd(migrate));
            QCOMPARE(migrate.failedCount(), 0);
            verifyMails(c, expectedMails(c));
            QMutexLocker lock(&textsLock);
            QVERIFY2(texts.size() >= expectedMails(c).size(), qPrintable(QString::number(texts.size())));
        }
        QCOMPARE(Singleton<IMail>::instance()->Subject(damagedId), oldSubject);
        QVERIFY2(oldSender.contains(Singleton<IMail>::instance()->Sender(damagedId)) ||
                     Singleton<IMail>::instance()->Sender(damagedId).contains(oldSender),
                 qPrintable(Singleton<IMail>::instance()->Sender(damagedId) + " / " + oldSender));
        QVERIFY(!Singleton<IMail>::instance()->Sender(damagedId).isEmpty());
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("mailDb.fdb"))));
        // The next start finds nothing to migrate.
        OrlenMigrate again(MigratePaths::standard());
        QVERIFY(again.isMigrateFinished());
        ShutdownMarrowEnv();
    }

    void passingFailureIsAskedAgain_data()
    {
        QTest::addColumn<Passing>("cause");
        QTest::addColumn<bool>("movedInThatRun");
        QTest::newRow("no room to map the store") << Passing::NoRoomToMap << false;
        QTest::newRow("room to map the store, little more") << Passing::RoomRunsShort << false;
        QTest::newRow("the store away for the stage") << Passing::StoreAway << false;
        QTest::newRow("the store away for the first Cistern") << Passing::StoreAwayOnce << true;
    }

    // The real Cistern's message stage meets a passing cause (memory short, the store away for a moment):
    // every mail moves in that run or at the next start; what cannot move for a lasting cause is told once
    // and not asked again.
    void passingFailureIsAskedAgain()
    {
        QFETCH(Passing, cause);
        QFETCH(bool, movedInThatRun);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        const QString store = home.filePath(QStringLiteral("mailDb.fdb"));
        const QString away = store + QStringLiteral(".away");
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        // The first start takes the accounts, folders and lists over and lists the mails, the store whole.
        {
            OrlenMigrate first(MigratePaths::standard());
            QVERIFY(first.waitForStage(120000));
            QVERIFY(first.isInitFinished());
        }
        MigrateLocations where = MigratePaths::standard();
        where.cisternProgram = writeCisternStarter(home.path(), cause, MigratePaths::standard().cisternProgram);
        QVERIFY(!where.cisternProgram.isEmpty());
        {
            OrlenMigrate second(where);
            QCOMPARE(second.startDecision(), MigrateDecision::Start::MessagesPending);
            NotMovedReports reports(second);
            if (cause == Passing::StoreAway || cause == Passing::StoreAwayOnce)
                QVERIFY(QFile::rename(store, away));
            QVERIFY(runToEnd(second));
            if (cause == Passing::StoreAway)
                QVERIFY(QFile::rename(away, store));
            QCOMPARE(reports.told(), QList<int>{second.failedCount()});
            QVERIFY(second.olderStoreKept());
            if (movedInThatRun)
                verifyMails(c, expectedMails(c));
        }
        QVERIFY(QFile::exists(store));
        // The next start asks again what did not move for a passing cause.
        {
            OrlenMigrate third(MigratePaths::standard());
            NotMovedReports reports(third);
            QVERIFY(runToEnd(third));
            verifyMails(c, expectedMails(c));
            QCOMPARE(reports.told(), QList<int>{third.failedCount()});
        }
        // What cannot move for a lasting cause (a folder of no account, none, a file shorter than its row)
        // was told, and is not asked again.
        OrlenMigrate fourth(MigratePaths::standard());
        QVERIFY(fourth.isMigrateFinished());
        QCOMPARE(logLines(home.path(), QStringLiteral("older mail %1 not moved: the older store has it deleted on no word of its own")
                                           .arg(int(OldStoreFixture::MailImapShortFile)))
                     .filter(QStringLiteral("shorter than its row says"))
                     .size(),
                 1);
        QVERIFY(QFile::exists(store));
    }

    void listsNotReadAtTheFirstStartAreReadLater_data()
    {
        QTest::addColumn<Passing>("cause");
        QTest::addColumn<int>("failingStarts");
        QTest::newRow("no room to map the store at the first start") << Passing::NoRoomToMap << 1;
        QTest::newRow("no room to map the store at three starts") << Passing::NoRoomToMap << 3;
        QTest::newRow("every Cistern of the first start ends") << Passing::NoCistern << 1;
    }

    // The older lists (folders, rules, labels, IMAP state, queued changes) that the first start could not
    // read for a passing cause are asked again at a later start, as a mail is. Meanwhile no mail is given
    // up for a folder not made yet: each waits, and moves into its folder with its labels once they are read.
    void listsNotReadAtTheFirstStartAreReadLater()
    {
        QFETCH(Passing, cause);
        QFETCH(int, failingStarts);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        MigrateLocations failing = MigratePaths::standard();
        failing.cisternProgram = writeCisternStarter(home.path(), cause, MigratePaths::standard().cisternProgram);
        QVERIFY(!failing.cisternProgram.isEmpty());
        const QString projects = QStringLiteral("alice@example.com/Inbox/Projects");
        for (int start = 1; start <= failingStarts; ++start) {
            OrlenMigrate migrate(failing);
            QVERIFY(runStart(migrate));
            const int alice = accountOf(QStringLiteral("alice@example.com"));
            QVERIFY(alice > 0);
            QCOMPARE(FolderPaths::folderByPath(alice, projects), -1);
            QCOMPARE(FolderPaths::labelByName(QStringLiteral("Work")), -1);
            QCOMPARE(rowsIn(home.path(), MessageState::Failed), 0);
            QCOMPARE(rowsIn(home.path(), MessageState::Done), 0);
            QVERIFY(rowsIn(home.path(), MessageState::Later) > 0);
            QVERIFY(migrate.olderStoreKept());
        }
        OrlenMigrate migrate(MigratePaths::standard());
        QCOMPARE(migrate.startDecision(), MigrateDecision::Start::MessagesPending);
        NotMovedReports reports(migrate);
        QVERIFY(runStart(migrate));
        const int alice = accountOf(QStringLiteral("alice@example.com"));
        const int bob = accountOf(QStringLiteral("bob@example.org"));
        QVERIFY(FolderPaths::folderByPath(alice, QStringLiteral("alice@example.com/Inbox/Projects/2026 报告")) > 0);
        QVERIFY(FolderPaths::folderByPath(bob, QStringLiteral("bob@example.org/Archive")) > 0);
        QList<MailFiterBase> rules;
        QCOMPARE(IFilterRule::getInstance()->all(alice, rules), 1);
        QCOMPARE(rules.first().folderId, FolderPaths::folderByPath(alice, projects));
        QCOMPARE(MarrowCore::get()->store().olderImapCommands().size(), 3);
        // Every mail in its folder with its labels; only the three that never can move are not moved.
        verifyMails(c, expectedMails(c));
        QCOMPARE(migrate.failedCount(), 3);
        QCOMPARE(reports.told(), QList<int>{3});
        QCOMPARE(rowsIn(home.path(), MessageState::Later), 0);
    }

    void lastingCauseIsToldOnce_data()
    {
        QTest::addColumn<Passing>("cause");
        QTest::addColumn<bool>("noTables");           // the store holds none of the older tables
        QTest::addColumn<QList<bool>>("news");        // whether the end of each start has news for the person
        QTest::addColumn<QList<bool>>("asked");       // whether each start started a Cistern
        QTest::addColumn<int>("lasting");             // the LastingCause told with the news
        // Damage: told once at the first end, every mail given up there; no later start reads the store.
        QTest::newRow("a store without the older tables")
            << Passing::Nothing << true << QList<bool>{true, false, false} << QList<bool>{true, false, false}
            << int(LastingCause::None);
        // A passing cause: not told while it may pass; told once, with what to do, at the third start in a
        // row; then tried at longer intervals (the sixth start reads nothing), and once it passes every mail
        // moves and the older store goes as after a run without failures.
        QTest::newRow("no room to map the store at every start")
            << Passing::NoRoomToMap << false << QList<bool>{false, false, true, false, false, false}
            << QList<bool>{true, true, true, true, true, false} << int(LastingCause::StoreNotRead);
    }

    void lastingCauseIsToldOnce()
    {
        QFETCH(Passing, cause);
        QFETCH(bool, noTables);
        QFETCH(QList<bool>, news);
        QFETCH(QList<bool>, asked);
        QFETCH(int, lasting);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        withoutMailsThatCannotMove(c);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        const QString store = home.filePath(QStringLiteral("mailDb.fdb"));
        if (noTables)
            QVERIFY(renameEveryTable(store));
        QVERIFY(MigrateDecision::isOlderClientStore(store));
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        MigrateLocations where = MigratePaths::standard();
        where.cisternProgram = writeCisternStarter(home.path(), cause, MigratePaths::standard().cisternProgram);
        QVERIFY(!where.cisternProgram.isEmpty());
        const QString starts = home.filePath(QStringLiteral("cistern-starts"));
        for (int start = 0; start < news.size(); ++start) {
            const int before = linesOf(starts).size();
            OrlenMigrate migrate(where);
            QVERIFY(runStart(migrate));
            const MigrationEnd end = migrate.migrationEnd();
            QVERIFY2(end.news == news.at(start), qPrintable(QStringLiteral("start %1").arg(start + 1)));
            QVERIFY2((linesOf(starts).size() > before) == asked.at(start), qPrintable(QStringLiteral("start %1").arg(start + 1)));
            QCOMPARE(rowsIn(home.path(), MessageState::Done), 0);
            QVERIFY(QFile::exists(store));
            if (end.news) {
                QCOMPARE(int(end.lasting), lasting);
                if (noTables) {
                    // Damage, not a passing cause: every mail given up, none left for later.
                    QCOMPARE(end.givenUp, rowsIn(home.path(), MessageState::Failed));
                    QVERIFY(end.givenUp > 0);
                    QCOMPARE(end.leftForLater, 0);
                } else {
                    QCOMPARE(end.givenUp, 0);
                    QCOMPARE(end.leftForLater, rowsIn(home.path(), MessageState::Later));
                    QVERIFY(end.leftForLater > 0);
                    QCOMPARE(end.lastingStarts, start + 1);
                }
                QVERIFY(end.storeKept);
                migrate.setEndTold();   // the window showed it
            }
        }
        if (noTables) {
            QCOMPARE(logLines(home.path(), QStringLiteral("holds none of the older version's tables")).size(), 1);
            return;
        }
        // The cause passes: everything moves, and the end is the normal one.
        OrlenMigrate migrate(MigratePaths::standard());
        QVERIFY(runStart(migrate));
        verifyMails(c, expectedMails(c));
        QCOMPARE(migrate.failedCount(), 0);
        QVERIFY(!migrate.olderStoreKept());
        QVERIFY(!migrate.migrationEnd().news);
        QVERIFY(!QFile::exists(store));
    }

    void damagedImapRowKeepsTheStore_data()
    {
        QTest::addColumn<QByteArray>("column");
        QTest::addColumn<quint32>("value");
        QTest::newRow("its id word") << QByteArray("uDbMailUid") << quint32(77777);
        QTest::newRow("its size word") << QByteArray("rAdudSize") << quint32(0x7fffffff);
    }

    // One IMAP mail's row overwritten in one word: the mail is not moved and is told, its file stays, and
    // the older store is kept (no word of the store says the mail was deleted); everything else moves.
    void damagedImapRowKeepsTheStore()
    {
        QFETCH(QByteArray, column);
        QFETCH(quint32, value);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        withoutMailsThatCannotMove(c);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QSet<int> expected = expectedMails(c);
        int imapMail = 0;
        for (const auto& m : c.mails) {
            const auto* folder = c.folder(m.row.uFolderID);
            if (!imapMail && folder && folder->iProtocol == 2 && expected.contains(int(m.row.uDbMailUid)))
                imapMail = int(m.row.uDbMailUid);
        }
        QVERIFY(imapMail > 0);
        const QString store = home.filePath(QStringLiteral("mailDb.fdb"));
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            const DamagedStore::Place row = DamagedStore::rowWhere(bytes, "CMailInfo", "uDbMailUid", quint32(imapMail));
            QVERIFY(row.offset >= 0);
            FastDbFile file;
            QVERIFY(file.openBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())));
            const FastDbFile::Column* word = file.table("CMailInfo")->column(column.toStdString());
            QVERIFY(word);
            DamagedStore::put32(bytes, row.offset + word->offset, value);
            file.close();
            QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
        }
        const QByteArray storeHash = fileHash(store);
        const QString messageFile = home.filePath(QStringLiteral("storage/") +
                                                  QString::fromStdString(MailFileStore::getMailRelativePath("all", imapMail)));
        QVERIFY(QFile::exists(messageFile));
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        {
            OrlenMigrate migrate(MigratePaths::standard());
            NotMovedReports reports(migrate);
            QVERIFY(runToEnd(migrate));
            QCOMPARE(migrate.failedCount(), 1);
            QCOMPARE(reports.told(), QList<int>{1});
            QVERIFY(migrate.olderStoreKept());
        }
        expected.remove(imapMail);
        QCOMPARE(storedMails(), expected);
        QCOMPARE(fileHash(store), storeHash);
        QVERIFY(QFile::exists(messageFile));
        QCOMPARE(logLines(home.path(), QStringLiteral("older mail %1 not moved").arg(imapMail)).size(), 1);
    }

    void killedDuringTheMessageStage()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(260);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDO_HOME"), home.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ferrow_child"), QStringList());
        QVERIFY(child.waitForStarted());
        // Killed once part of the mail is in the engine's store, in the middle of a batch.
        const QString store = home.filePath(QStringLiteral("marrow/store.db"));
        QElapsedTimer t;
        t.start();
        int moved = 0;
        while (t.elapsed() < 120000 && child.state() == QProcess::Running) {
            if (QFile::exists(store)) {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine"));
                db.setDatabaseName(store);
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                if (db.open()) {
                    QSqlQuery q(db);
                    if (q.exec(QStringLiteral("SELECT count(*) FROM mails")) && q.next())
                        moved = q.value(0).toInt();
                }
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("engine"));
            }
            if (moved >= 130)
                break;
            // Also keeps the child's state true: a child that ended is seen as ended.
            child.waitForFinished(2);
        }
        QVERIFY2(child.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the migration ended before the kill (exit %1, %2 mails moved)")
                                .arg(child.exitCode())
                                .arg(moved)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        const QString pendingRows = QStringLiteral("SELECT count(1) FROM message_progress WHERE state == 0");
        QVERIFY2(statusValue(home.path(), pendingRows) > 0, "the kill came after the end");

        QVERIFY(startEngine(home.path()));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            QCOMPARE(migrate.startDecision(), MigrateDecision::Start::MessagesPending);
            QVERIFY(runToEnd(migrate));
            verifyMails(c, expectedMails(c));
        }
        QCOMPARE(statusValue(home.path(), pendingRows), 0);
        // After the restart, new mail still takes ids above every older one.
        const int inbox = IMailFolder::Instance()->inboxID(accountOf(QStringLiteral("alice@example.com")));
        QVERIFY(MarrowCore::get()->storeMessage(inbox, "From: a@b.c\r\nSubject: new\r\n\r\nbody\r\n", 0, nullptr) >
                int(OldStoreFixture::HighestMailId));
        ShutdownMarrowEnv();
    }

    void cisternFailingOnSomeMails()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        // Three poisoned mails, far apart: more failures than the limit in all, never more in a row.
        // Mail 1 is asked for last, so its failures are the last word of the count.
        c.poisonMailIds = {1, 13, 29};
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            QVERIFY(runToEnd(migrate));
            verifyMails(c, expectedMails(c));
            for (std::uint32_t id : c.poisonMailIds)
                QVERIFY(!MarrowCore::get()->hasMail(int(id)));
            // Given up, not done: counted as failed, and the older store stays. Three more cannot move (no
            // folder, a folder of no account, an IMAP file shorter than its row says).
            QCOMPARE(migrate.failedCount(), 3 + int(c.poisonMailIds.size()));
            QCOMPARE(migrate.mailsNotMoved(), migrate.failedCount());
            QCOMPARE(statusValue(home.path(), QStringLiteral("SELECT state FROM message_progress WHERE mailID = 13")),
                     int(MessageState::Failed));
        }
        // A "crash" answer fails that one mail: Cistern answered, so it counts as no Cistern failure.
        QCOMPARE(statusValue(home.path(), QStringLiteral("SELECT fastdbCrashNumberSta FROM sta_state")), 0);
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("mailDb.fdb"))));
        ShutdownMarrowEnv();
    }

    // A damaged older store moves every mail it can still read, always ends, keeps the older store as it
    // was (message files included) and tells how many mails could not be moved.
    void damagedStoreMovesWhatItCan_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("a mail row's header reaches beyond the file") << Damage::MailRow;
        QTest::newRow("a folder row's header reaches beyond the file") << Damage::FolderRow;
        QTest::newRow("the file ends inside the mail rows") << Damage::CutInMailRows;
        QTest::newRow("no filter rule table") << Damage::NoRuleTable;
        QTest::newRow("the label references loop") << Damage::LoopedLabelRefs;
    }
    void damagedStoreMovesWhatItCan()
    {
        QFETCH(Damage, damage);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        const QString store = home.filePath(QStringLiteral("mailDb.fdb"));
        // The mails that cannot move whatever the damage: one without a folder, one in a folder of no account,
        // an IMAP one whose file is shorter than its row says.
        QSet<int> notMoved{int(OldStoreFixture::MailInAccountRoot), int(OldStoreFixture::MailWithoutFolder),
                           int(OldStoreFixture::MailImapShortFile)};
        QSet<int> arrive = expectedMails(c);
        switch (damage) {
        case Damage::MailRow:
            QVERIFY(breakRowHeader(store, "CMailInfo", "uDbMailUid", 7));
            notMoved.insert(7);
            break;
        case Damage::FolderRow:
            QVERIFY(breakRowHeader(store, "CMailFolderInfo", "uFolderId", OldStoreFixture::AliceProjects2026));
            for (const auto& m : c.mails)
                if (m.row.uFolderID == OldStoreFixture::AliceProjects2026 && arrive.contains(int(m.row.uDbMailUid)))
                    notMoved.insert(int(m.row.uDbMailUid));
            break;
        case Damage::CutInMailRows: {
            // Every mail whose row lies after the cut is lost to the store; its message file is not.
            std::uint64_t cutRow = 0;
            QVERIFY(findRow(store, "CMailInfo", "uDbMailUid", 27, &cutRow));
            for (const auto& m : c.mails) {
                std::uint64_t at = 0;
                QVERIFY(findRow(store, "CMailInfo", "uDbMailUid", m.row.uDbMailUid, &at));
                if (at >= cutRow && m.writeFile)
                    notMoved.insert(int(m.row.uDbMailUid));
            }
            QVERIFY(cutInsideRow(store, "CMailInfo", "uDbMailUid", 27));
            break;
        }
        case Damage::NoRuleTable:
            QVERIFY(renameTable(store, "CRuleInfo", "XRuleInfo"));
            break;
        case Damage::LoopedLabelRefs:
            QVERIFY(loopRowList(store, "CMailLabelRef", "rAdudID", 7));
            break;
        }
        arrive -= notMoved;
        QVERIFY(arrive.size() > 20);
        const QByteArray storeHash = fileHash(store);
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QElapsedTimer clock;
        clock.start();
        QSet<int> stored;
        int failed = -1;
        {
            OrlenMigrate migrate(MigratePaths::standard());
            NotMovedReports reports(migrate);
            QVERIFY(runToEnd(migrate));   // it ends
            stored = storedMails();
            failed = migrate.failedCount();
            QCOMPARE(reports.told(), QList<int>{failed});   // told once, with the count
        }
        qInfo("moved %d, not moved %d, in %lld ms", int(stored.size()), failed, clock.elapsed());
        // The older store is kept as it was, and so is every message file of a mail not moved.
        QCOMPARE(fileHash(store), storeHash);
        for (const auto& m : c.mails)
            if (m.writeFile && !stored.contains(int(m.row.uDbMailUid)))
                QVERIFY2(QFile::exists(home.filePath(QStringLiteral("storage/") + QString::fromStdString(
                                                         MailFileStore::getMailRelativePath("all", int(m.row.uDbMailUid))))) ||
                             !expectedMails(c).contains(int(m.row.uDbMailUid)),
                         qPrintable(QStringLiteral("the message file of mail %1 is gone").arg(m.row.uDbMailUid)));
        // Every mail that can still be read arrived; only those that cannot were counted.
        QCOMPARE(stored, arrive);
        QCOMPARE(failed, int(notMoved.size()));
        // A Cistern that answered on every mail is no Cistern failure.
        QCOMPARE(statusValue(home.path(), QStringLiteral("SELECT fastdbCrashNumberSta FROM sta_state")), 0);
    }

    // The 1,234-mail store whose row 298 links to row 896: the mails between them are not in the forward
    // walk of the list, which must never make them look deleted. Every message file and the store stay.
    void brokenLinkKeepsEveryFile_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("4-byte offsets") << false;
        QTest::newRow("8-byte offsets") << true;
    }
    void brokenLinkKeepsEveryFile()
    {
        QFETCH(bool, wide);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(1234);
        // Ordinary mails take the ids the awkward ones of the standard content have: those go.
        QSet<std::uint32_t> seen;
        c.mails.erase(std::remove_if(c.mails.begin(), c.mails.end(),
                                     [&seen](const OldStoreFixture::Mail& m) {
                                         const bool again = seen.contains(m.row.uDbMailUid);
                                         seen.insert(m.row.uDbMailUid);
                                         return again;
                                     }),
                      c.mails.end());
        QCOMPARE(int(c.mails.size()), 1234);
        if (wide)
            c.offsetWidth = FastDbWriter::OffsetWidth::Eight;
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        const QString store = home.filePath(QStringLiteral("mailDb.fdb"));
        QByteArray bytes;
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        const std::vector<DamagedStore::Place> rows = DamagedStore::rowsOf(bytes, "CMailInfo");
        QVERIFY(rows.size() > 896);
        QVERIFY(DamagedStore::loopNext(bytes, rows[297], rows[895]));
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        }
        const QByteArray storeHash = fileHash(store);
        const QSet<int> expected = expectedMails(c);
        auto messageFile = [&](int id) {
            return home.filePath(QStringLiteral("storage/") + QString::fromStdString(MailFileStore::getMailRelativePath("all", id)));
        };
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        QSet<int> stored;
        int failed = -1;
        QList<int> told;
        {
            OrlenMigrate migrate(MigratePaths::standard());
            NotMovedReports reports(migrate);
            QVERIFY(runToEnd(migrate));
            stored = storedMails();
            failed = migrate.failedCount();
            told = reports.told();
        }
        qInfo("moved %d of %d, not moved %d", int(stored.size()), int(expected.size()), failed);
        for (int id : expected)
            QVERIFY2(QFile::exists(messageFile(id)), qPrintable(QStringLiteral("the message file of mail %1 is gone").arg(id)));
        QCOMPARE(fileHash(store), storeHash);
        QCOMPARE(told, QList<int>{failed});
        QVERIFY(failed >= int((expected - stored).size()));
        QVERIFY(stored.size() > 0);
        const QStringList damage = logLines(home.path(), QStringLiteral("the older store is damaged: table CMailInfo"));
        QVERIFY(!damage.isEmpty());
        QCOMPARE(QSet<QString>(damage.cbegin(), damage.cend()).size(), damage.size());
    }

    void strayCopyDoesNotAnswer_data()
    {
        QTest::addColumn<bool>("imap");
        QTest::newRow("an IMAP mail, the copy recording a longer message") << true;
        QTest::newRow("a POP mail, the copy deleted for good") << false;
    }

    // A record of the mail table's layout that no list holds, carrying a listed mail's id (an earlier state
    // of its row), does not answer for it: the listed row moves the mail, its message file stays, and the
    // older store is kept with the damage told.
    void strayCopyDoesNotAnswer()
    {
        QFETCH(bool, imap);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        std::size_t at = 0;
        for (std::size_t i = 10; i < c.mails.size() && at == 0; ++i)
            if (c.mails[i].writeFile && c.mails[i].row.iDelFalg != 2 &&
                (c.mails[i].row.uFolderID == OldStoreFixture::BobInbox) == imap &&
                c.mails[i].row.uFolderID != OldStoreFixture::BobArchive)
                at = i;
        QVERIFY(at > 0);
        const int id = int(c.mails[at].row.uDbMailUid);
        OldStoreFixture::Mail stray = c.mails[at];
        stray.writeFile = false;
        if (imap)
            stray.row.rAdudSize = std::uint32_t(stray.message.size() + 1000);   // the size test would fail it
        else
            stray.row.iDelFalg = 2;
        c.mails.insert(c.mails.begin() + std::ptrdiff_t(at), stray);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        c.mails.erase(c.mails.begin() + std::ptrdiff_t(at));
        const QString store = home.filePath(QStringLiteral("mailDb.fdb"));
        QByteArray bytes;
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        const std::vector<DamagedStore::Place> rows = DamagedStore::rowsOf(bytes, "CMailInfo");
        QVERIFY(rows.size() == c.mails.size() + 1 && at > 0);
        QVERIFY(DamagedStore::unlinkRows(bytes, "CMailInfo", at, at));
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        }
        const QString messageFile =
            home.filePath(QStringLiteral("storage/") + QString::fromStdString(MailFileStore::getMailRelativePath("all", id)));
        QVERIFY(QFile::exists(messageFile));
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        QSet<int> stored;
        {
            OrlenMigrate migrate(MigratePaths::standard());
            NotMovedReports reports(migrate);
            QVERIFY(runToEnd(migrate));
            stored = storedMails();
            QVERIFY(migrate.olderStoreKept());
        }
        QCOMPARE(stored, expectedMails(c));
        QVERIFY(stored.contains(id));
        QVERIFY(QFile::exists(messageFile));
        QVERIFY(QFile::exists(store));
        QCOMPARE(logLines(home.path(), QStringLiteral("holds the key of the listed row")).size(), 1);
    }

    // The migration's side of the wire, against a stand-in Cistern that answers exactly as each case needs
    // (every mail "delete" unless named): "crash" keeps the Cistern, "loadDamage" is asked and each problem
    // logged once however often it is told, what Cistern writes on its standard error goes to main.log, and
    // the older store goes only when nothing was met.
    void standInCistern_data()
    {
        QTest::addColumn<int>("crashId");            // the mail answered "crash" (0: none, -1: every mail)
        QTest::addColumn<QString>("startDamage");    // what each Cistern tells at its first "loadDamage"
        QTest::addColumn<int>("endAfter");           // the Cistern ends at this mail request, unanswered (0: never,
                                                     // -1: every Cistern at its first)
        QTest::addColumn<bool>("startCrash");        // each Cistern writes "crash" at its start (store not opened)
        QTest::addColumn<QString>("maxId");          // the answer to "loadMaxMailID"
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("failed");             // -1: every message file
        QTest::addColumn<qint64>("rowsNotRead");
        QTest::addColumn<bool>("storeKept");
        QTest::addColumn<int>("askedAgain");         // mails asked twice; -1: no mail asked at all
        QTest::addColumn<QStringList>("loggedOnce");
        const QString labelRefs = QStringLiteral("CMailLabelRef\\f\\flist not whole: 520 of 1039 rows reached from both ends\\f519\\t");
        const QString labelLine = QStringLiteral("the older store is damaged: table CMailLabelRef: list not whole: 520 of 1039 "
                                                 "rows reached from both ends (519 row(s) not read)");
        const QString stderrLine = QStringLiteral("Cistern wrote: cistern: started on the older store");
        const QString notOpened = QStringLiteral("Cistern cannot open the older store");
        const QString nothingListed = QStringLiteral("the older store lists no mail, yet");
        QTest::newRow("nothing wrong") << 0 << QString() << 0 << false << "40" << 2 << 0 << qint64(0) << false << 0
                                       << QStringList{stderrLine};
        QTest::newRow("a mail the store cannot give")
            << 13 << QString() << 0 << false << "40" << 2 << 1 << qint64(0) << true << 0
            << QStringList{stderrLine, QStringLiteral("older mail 13 not moved: the older store could not give it: row not "
                                                      "found: the list of CMailInfo is not whole"),
                           QStringLiteral("the older store is damaged: table CMailInfo, mail 13: row not found: the list of "
                                          "CMailInfo is not whole")};
        QTest::newRow("a label list not whole, told by each Cistern")
            << 0 << labelRefs << 0 << false << "40" << 2 << 0 << qint64(519) << true << 0 << QStringList{stderrLine, labelLine};
        QTest::newRow("a crash and a list not whole") << 7 << labelRefs << 0 << false << "40" << 2 << 1 << qint64(519) << true
                                                      << 0 << QStringList{stderrLine, labelLine};
        // The mail being asked for when it ended is asked again of the next Cistern: neither moved nor lost
        // on a Cistern's end. The Cistern after it read the store to its end: the older store goes.
        QTest::newRow("the Cistern ends") << 0 << QString() << 5 << false << "40" << 3 << 0 << qint64(0) << false << 1
                                          << QStringList{stderrLine, QStringLiteral("Cistern ended (by itself, exit code 0)")};
        // A damaged descriptor's count of lost rows that no 8 MiB file could hold is no count.
        QTest::newRow("a count of lost rows no file holds")
            << 0 << QStringLiteral("CMailLabelRef\\f\\flist not whole: 2 of 3 rows reached\\f2147483647\\t") << 0 << false
            << "40" << 2 << 0 << MigrateDecision::kRowsNotCounted << true << 0
            << QStringList{stderrLine, QStringLiteral("rows of the older store's folders, rules, labels and other lists "
                                                      "could not be read; how many is not known")};
        // A Cistern that cannot open the store (the real one: memory or files ran short, the store away)
        // tells so in its first "loadDamage" and answers every other request "crash". Two more Cisterns try
        // before the store is taken as one that cannot be opened (the message stage's then takes it so at
        // once); the failure is told once. Its lists are not read now, for a passing cause (never lists
        // without rows): they and its mails are asked again at the next start.
        QTest::newRow("no Cistern opens the store")
            << 13 << QString() << 0 << true << "40" << 4 << -1 << qint64(0) << true << 0
            << QStringList{stderrLine, notOpened,
                           QStringLiteral("older mail(s) could not be moved now, for a passing cause; they are asked "
                                          "again at the next start")};
        // The store lists no mail while message files lie beside it (its table of mails renamed, or its
        // descriptor in an earlier state): no mail is asked for, each file counts as not moved, and the
        // person is told how many.
        QTest::newRow("no mail listed beside the message files")
            << 0 << QString() << 0 << false << "" << 2 << -1 << qint64(0) << true << -1 << QStringList{nothingListed};
        QTest::newRow("highest mail id 0 beside the message files")
            << 0 << QString() << 0 << false << "0" << 2 << -1 << qint64(0) << true << -1 << QStringList{nothingListed};
        // A Cistern that ends on every mail: its greeting is no answer, so the failures in a row add up.
        // One for the list, then four for the first two mails (each asked of two Cisterns); the rest is not
        // asked, every message file counts as not moved, and the count of failures is kept.
        QTest::newRow("every Cistern ends at its first mail")
            << 0 << QString() << -1 << false << "40" << 5 << -1 << qint64(0) << true << 2
            << QStringList{stderrLine};
    }
    void standInCistern()
    {
        QFETCH(int, crashId);
        QFETCH(QString, startDamage);
        QFETCH(int, endAfter);
        QFETCH(bool, startCrash);
        QFETCH(QString, maxId);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        int files = 0;
        for (const auto& m : c.mails)
            files += m.writeFile ? 1 : 0;
        const QString store = home.filePath(QStringLiteral("mailDb.fdb"));
        const QByteArray storeHash = fileHash(store);
        StandIn standIn;
        standIn.startDamage = startDamage;
        standIn.crashPattern = crashId < 0 ? QStringLiteral("*") : crashId ? QString::number(crashId) : QStringLiteral("never");
        standIn.endAfter = endAfter;
        standIn.startCrash = startCrash;
        standIn.maxId = maxId;
        const QString program = writeStandIn(home.path(), standIn);
        QVERIFY(!program.isEmpty());
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        MigrateLocations where = MigratePaths::standard();
        where.cisternProgram = program;
        QFETCH(int, failed);
        if (failed < 0)
            failed = files;
        QFETCH(bool, storeKept);
        {
            OrlenMigrate migrate(where);
            NotMovedReports reports(migrate);
            QVERIFY(runToEnd(migrate));
            QCOMPARE(migrate.failedCount(), failed);
            QTEST(migrate.olderRowsNotRead(), "rowsNotRead");
            QCOMPARE(reports.told(), QList<int>{failed});
            QCOMPARE(migrate.olderStoreKept(), storeKept);
        }
        QTEST(linesOf(home.filePath(QStringLiteral("cistern-starts"))).size(), "starts");
        const QStringList asked = linesOf(home.filePath(QStringLiteral("cistern-asked")));
        const QSet<QString> distinct(asked.cbegin(), asked.cend());
        QFETCH(int, askedAgain);
        if (askedAgain < 0)
            QCOMPARE(asked, QStringList());
        else
            QCOMPARE(asked.size() - distinct.size(), askedAgain);
        QCOMPARE(QFile::exists(store), storeKept);
        if (storeKept)
            QCOMPARE(fileHash(store), storeHash);
        // Every message file stays where the store was kept.
        if (storeKept)
            for (const auto& m : c.mails)
                if (m.writeFile)
                    QVERIFY(QFile::exists(home.filePath(QStringLiteral("storage/") + QString::fromStdString(MailFileStore::getMailRelativePath("all", int(m.row.uDbMailUid))))));
        QFETCH(QStringList, loggedOnce);
        for (const QString& text : loggedOnce)
            QVERIFY2(logLines(home.path(), text).size() == 1,
                     qPrintable(text + QStringLiteral(": ") + QString::number(logLines(home.path(), text).size())));
        // A "crash" is an answer: it is no Cistern failure. Cisterns that end count until one answers.
        QCOMPARE(statusValue(home.path(), QStringLiteral("SELECT fastdbCrashNumberSta FROM sta_state")),
                 endAfter < 0 ? 4 : 0);
    }

    void retriedCisternThenEveryMailMoves_data()
    {
        QTest::addColumn<bool>("openFailsOnce");
        QTest::addColumn<int>("endAfter");
        QTest::addColumn<QString>("retried");   // what the log says of the Cistern that failed
        QTest::newRow("the first Cistern cannot open the store")
            << true << 0 << QStringLiteral("Cistern could not open the older store");
        QTest::newRow("a Cistern ends at a mail") << false << 5 << QStringLiteral("Cistern ended (by itself");
    }

    // A Cistern that could not open the store once (a passing cause), or that ended, is followed by another:
    // every mail moves, the log says why the first one failed, and since the last Cistern read the store
    // to its end, the end is the normal one: the older store goes.
    void retriedCisternThenEveryMailMoves()
    {
        QFETCH(bool, openFailsOnce);
        QFETCH(int, endAfter);
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        StandIn standIn;
        standIn.startCrashOnce = openFailsOnce;
        standIn.endAfter = endAfter;
        const QString program = writeStandIn(home.path(), standIn);
        QVERIFY(!program.isEmpty());
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        MigrateLocations where = MigratePaths::standard();
        where.cisternProgram = program;
        {
            OrlenMigrate migrate(where);
            NotMovedReports reports(migrate);
            QVERIFY(runToEnd(migrate));
            QCOMPARE(migrate.failedCount(), 0);
            QCOMPARE(reports.told(), QList<int>{0});
            QVERIFY(!migrate.olderStoreKept());
            QVERIFY(!migrate.migrationEnd().news);
        }
        // The first Cistern, the one after it, and the message stage's (or the one after the message
        // stage's ended).
        QCOMPARE(linesOf(home.filePath(QStringLiteral("cistern-starts"))).size(), 3);
        QFETCH(QString, retried);
        QCOMPARE(logLines(home.path(), retried).size(), 1);
        QCOMPARE(logLines(home.path(), QStringLiteral("Cistern cannot open the older store")).size(), 0);
        QCOMPARE(statusValue(home.path(), QStringLiteral("SELECT storeDamageMet FROM sta_state")), 0);
        QCOMPARE(logLines(home.path(), QStringLiteral("the older store is removed")).size(), 1);
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("mailDb.fdb"))));
    }

    // Damage a Cistern meets only while it dumps the last mail is kept before that mail's answer is taken:
    // a stop right after the last answer, and the next start still keeps the older store and tells why.
    void damageMetWithTheLastAnswerKeepsTheStore()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(40);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        // Mails are asked highest id first: the lowest message file's mail is the last asked.
        int lowest = std::numeric_limits<int>::max();
        for (const auto& m : c.mails)
            if (m.writeFile)
                lowest = std::min(lowest, int(m.row.uDbMailUid));
        const QString store = home.filePath(QStringLiteral("mailDb.fdb"));
        StandIn standIn;
        standIn.damageWithMail = lowest;
        standIn.damageRecord = QStringLiteral("CMailInfo\\f\\flist not whole: rows found past its last row\\f\\t");
        const QString program = writeStandIn(home.path(), standIn);
        QVERIFY(!program.isEmpty());
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        MigrateLocations where = MigratePaths::standard();
        where.cisternProgram = program;
        bool endedAtStop = true;
        {
            OrlenMigrate migrate(where);
            QVERIFY(migrate.waitForStage(120000));
            QVERIFY(migrate.isInitFinished());
            const int total = migrate.totalCount();
            QVERIFY(total > 0);
            // The stop comes with the progress of the last mail, right after its answer.
            const QRegularExpression counts(QStringLiteral("(\\d+)/(\\d+)$"));
            connect(&migrate, &IFerrow::progressChanged, &migrate, [&migrate, counts] {
                const QRegularExpressionMatch m = counts.match(migrate.progressText());
                if (m.hasMatch() && m.captured(1) == m.captured(2))
                    migrate.stopMigrate();
            }, Qt::DirectConnection);
            QVERIFY(migrate.startMigrate());
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 120000 && !migrate.waitForStage(20))
                QCoreApplication::processEvents();
            endedAtStop = migrate.isMigrateFinished();
        }
        // Every mail was answered, and every answer taken.
        QCOMPARE(linesOf(home.filePath(QStringLiteral("cistern-asked"))).size(),
                 statusValue(home.path(), QStringLiteral("SELECT count(1) FROM message_progress")));
        QCOMPARE(statusValue(home.path(), QStringLiteral("SELECT count(1) FROM message_progress WHERE state == 0")), 0);
        QVERIFY(QFile::exists(store));
        // The next start has no mail left to ask; it ends, keeps the store, and says so.
        {
            OrlenMigrate migrate(where);
            NotMovedReports reports(migrate);
            QCOMPARE(migrate.startDecision(), MigrateDecision::Start::MessagesPending);
            QVERIFY(runToEnd(migrate));
            QVERIFY(QFile::exists(store));
            QCOMPARE(reports.told(), QList<int>{0});
            QVERIFY(migrate.olderStoreKept());
        }
        QCOMPARE(statusValue(home.path(), QStringLiteral("SELECT storeDamageMet FROM sta_state")), 1);
        // Stopped, the first start had its end still to come.
        QVERIFY(!endedAtStop);
        QCOMPARE(logLines(home.path(), QStringLiteral("the older store is damaged: table CMailInfo: list not whole")).size(), 1);
    }

    void removedAccountIsSkipped()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(30);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            const int bob = accountOf(QStringLiteral("bob@example.org"));
            QVERIFY(migrate.isAccountToMigrate(bob));
            // The user deletes the account before its mail moved.
            migrate.removeAccount(bob);
            QVERIFY(!migrate.isAccountToMigrate(bob));
            QVERIFY(runToEnd(migrate));
            QSet<int> expected = expectedMails(c);
            for (const auto& m : c.mails)
                if (const auto* f = c.folder(m.row.uFolderID))
                    if (f->iProtocol == 2)
                        expected.remove(int(m.row.uDbMailUid));
            verifyMails(c, expected);
            // Its mails count as handled, not as failed; their dump files are gone. The IMAP file shorter
            // than its row says fails before its account is known.
            QCOMPARE(migrate.failedCount(), 3);
            QDirIterator left(home.filePath(QStringLiteral("import")), QDir::Files);
            while (left.hasNext()) {
                const QString name = QFileInfo(left.next()).fileName();
                QVERIFY2(name == QLatin1String("labelRefImport") || name == QLatin1String("imapcommand"), qPrintable(name));
            }
        }
        ShutdownMarrowEnv();
    }

    void lostProgressTableKeepsTheOlderStore()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(10);
        // Every mail could move: only the lost record of them keeps the older store.
        c.mails.erase(std::remove_if(c.mails.begin(), c.mails.end(), [](const OldStoreFixture::Mail& m) {
                          return m.row.uDbMailUid == OldStoreFixture::MailInAccountRoot ||
                                 m.row.uDbMailUid == OldStoreFixture::MailWithoutFolder;
                      }),
                      c.mails.end());
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            QVERIFY(migrate.waitForStage(120000));
            QVERIFY(migrate.isInitFinished());
            QVERIFY(migrate.totalCount() > 0);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(home.filePath(QStringLiteral("orlenmigrate.db")));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE message_progress")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            runToEnd(migrate);
        }
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("mailDb.fdb"))));
        ShutdownMarrowEnv();
    }

    void publicMailboxAndNonAsciiNames()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(5);
        c.accounts[0].displayName = "张三 Müller";
        OldStoreFixture::OldAccount team;
        team.name = "team@example.net_member7";
        team.uid = 3;
        team.publicMailbox = true;
        team.password = "team-secret";
        c.accounts.push_back(team);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            // The public mailbox is the address before the suffix, with the settings of its whole entry.
            const int id = accountOf(QStringLiteral("team@example.net"));
            QVERIFY(id > 0);
            MailAccount account;
            QVERIFY(AccountMgr::Instance()->Get(id, account));
            QCOMPARE(account.password, QStringLiteral("team-secret"));
            QCOMPARE(account.recvServer, QStringLiteral("127.0.0.1"));
            QCOMPARE(account.sendServer, QStringLiteral("127.0.0.1"));
            QVERIFY(AccountMgr::Instance()->Get(accountOf(QStringLiteral("alice@example.com")), account));
            QCOMPARE(account.displayName, QString::fromUtf8("张三 Müller"));
            QVERIFY(migrate.waitForStage(120000));
        }
        // No password stays in clear in the older config.ini.
        QFile ini(home.filePath(QStringLiteral("config/config.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray bytes = ini.readAll();
        QVERIFY(!bytes.contains("team-secret"));
        QVERIFY(!bytes.contains("alice-secret"));
        ShutdownMarrowEnv();
    }

    void cisternThatCannotStart()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(5);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        QVERIFY(startEngine(home.path()));
        MigrateLocations where = MigratePaths::standard();
        where.cisternProgram = home.filePath(QStringLiteral("no-such-cistern"));
        {
            OrlenMigrate migrate(where);
            QVERIFY(migrate.waitForStage(60000));
            // The accounts came from config.ini; nothing else could be read. The message files are listed
            // all the same: the migration ends with each counted as not moved, so the person is told.
            QVERIFY(accountOf(QStringLiteral("alice@example.com")) > 0);
            QVERIFY(migrate.isInitFinished());
            int files = 0;
            for (const auto& m : c.mails)
                files += m.writeFile ? 1 : 0;
            QCOMPARE(migrate.totalCount(), files);
            QVERIFY(runToEnd(migrate));
            QCOMPARE(storedMails(), QSet<int>());
            QCOMPARE(migrate.failedCount(), files);
            QCOMPARE(migrate.mailsNotMoved(), files);
        }
        QCOMPARE(statusValue(home.path(), QStringLiteral("SELECT fastdbCrashNumberSta FROM sta_state")), 4);
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("mailDb.fdb"))));
        ShutdownMarrowEnv();
    }

    void fileThatIsNoOlderStoreIsNamedNotRead()
    {
        QTemporaryDir home;
        Content c = OldStoreFixture::standard(5);
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        // An SQLite database in the older store's place: no older client ever wrote one.
        QFile store(home.filePath(QStringLiteral("mailDb.fdb")));
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray notAStore("SQLite format 3\0", 16);
        notAStore.append(QByteArray(4096, '\0'));
        store.write(notAStore);
        store.close();
        QVERIFY(startEngine(home.path()));
        {
            OrlenMigrate migrate(MigratePaths::standard());
            QCOMPARE(migrate.startDecision(), MigrateDecision::Start::UnreadableStore);
            QVERIFY(migrate.oldStoreUnreadable());   // the program tells the person
            const int alice = accountOf(QStringLiteral("alice@example.com"));
            QVERIFY(alice > 0);   // config.ini is still read
            QCOMPARE(FolderPaths::folderByPath(alice, QStringLiteral("alice@example.com/Inbox/Projects")), -1);
            QVERIFY(migrate.isInitFinished());
            QVERIFY(migrate.isMigrateFinished());
            QVERIFY(!migrate.startMigrate());   // nothing to move, and the store is not touched
            QCOMPARE(migrate.totalCount(), 0);
        }
        QCOMPARE(QFileInfo(home.filePath(QStringLiteral("mailDb.fdb"))).size(), qint64(notAStore.size()));   // kept
        // Met once: the next start neither takes the accounts again nor tells again.
        OrlenMigrate again(MigratePaths::standard());
        QCOMPARE(again.startDecision(), MigrateDecision::Start::UnreadableStore);
        QVERIFY(!again.oldStoreUnreadable());
        QVERIFY(again.isMigrateFinished());
        ShutdownMarrowEnv();
    }
};

QTEST_GUILESS_MAIN(TestFerrow)
#include "tst_ferrow.moc"
