// The first start: without an account the new-account dialog runs before the main window; a cancel
// ends the start with the engine taken down; with accounts no dialog appears and "acclist" lists them.
// The built program itself stops at that dialog on a fresh data root.
#include "../marrow/MarrowTestEnv.h"
#include "FirstAccount.h"
#include "MainWindow.h"
#include "ModalCloser.h"
#include "ZedoProcess.h"
#include "gantry/Action.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "settings/NewAccountDlg.h"
#include "tessel/AppPaths.h"
#include "tessel/MailAccount.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QPushButton>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A store written by a newer version: only its version table, holding a version from the future.
bool writeNewerStore(const QString& path, const QString& connection)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        ok = db.open() && q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)"))
             && q.exec(QStringLiteral("DELETE FROM schema_version"))
             && q.exec(QStringLiteral("INSERT INTO schema_version(version) VALUES(999)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

int tablesIn(const QString& path)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")) && q.next())
            n = q.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

bool useFreshRoot(QTemporaryDir& dir)
{
    qputenv("ZEDO_HOME", dir.path().toUtf8());
    ResetDataRootForTests();
    Singleton<SettingsSingleton>::clear();
    return StartupMarrowEnv();
}

int addAccount(const QString& address)
{
    MailAccount account;
    account.address = address;
    account.protocol = QStringLiteral("IMAP");
    return AccountMgr::Instance()->addAccountUnchecked(account);
}

int messageFileCount(const QString& home)
{
    int n = 0;
    QDirIterator it(home + QStringLiteral("/marrow/mails"), {QStringLiteral("*.eml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The first sector (512 bytes) of the middle leaf page of the mails table overwritten with zeros, as a bad
// sector leaves it; the log's pages are put into the file first.
bool damageMailsLeaf(const QString& path)
{
    int pageSize = 0;
    QVector<int> leaves;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.exec(QStringLiteral("PRAGMA page_size"))
            && q.next())
            pageSize = q.value(0).toInt();
        if (q.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name='mails' AND pagetype='leaf' ORDER BY path")))
            while (q.next())
                leaves.append(q.value(0).toInt());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    if (pageSize <= 0 || leaves.size() < 3)
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(qint64(leaves.at(leaves.size() / 2) - 1) * pageSize)
           && f.write(QByteArray(512, '\0')) == 512;
}

// The first sector of the accounts table's page zeroed (a table of a few rows is one page, its root).
bool damageAccountsPage(const QString& path)
{
    int pageSize = 0;
    int root = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.exec(QStringLiteral("PRAGMA page_size"))
            && q.next())
            pageSize = q.value(0).toInt();
        if (q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='accounts'")) && q.next())
            root = q.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    QFile f(path);
    return pageSize > 0 && root > 0 && f.open(QIODevice::ReadWrite) && f.seek(qint64(root - 1) * pageSize)
           && f.write(QByteArray(512, '\0')) == 512;
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void noAccountRunsDialogAndCancelEndsStart()
    {
        QTemporaryDir dir;
        QVERIFY(useFreshRoot(dir));
        Action(ACTION_LOCK_CLIENT)->setEnabled(true);
        ModalCloser closer;
        bool lockEnabledWhileShown = true;
        closer.answer = [&](QWidget* modal) {
            lockEnabledWhileShown = Action(ACTION_LOCK_CLIENT)->isEnabled();
            if (auto* dialog = qobject_cast<NewAccountDlg*>(modal))
                dialog->findChild<QPushButton*>(QStringLiteral("cancelBtn"))->click();
        };
        std::vector<MailAccount> accounts;
        QCOMPARE(Startup::ensureFirstAccount(accounts), Startup::FirstAccountResult::Cancelled);
        QCOMPARE(closer.seen.size(), 1);
        QVERIFY2(closer.seen.first().startsWith(QStringLiteral("NewAccountDlg|New Account|")),
                 qPrintable(closer.seen.first()));
        QVERIFY2(!lockEnabledWhileShown, "\"Lock Client\" is off while there is no account");
        QVERIFY(accounts.empty());
        QVERIFY2(!Singleton<MainWindow>::exists(), "no main window without an account");

        Startup::cleanupBeforeExit(true);
        QVERIFY2(!MarrowCore::get(), "the engine is down after a cancelled first start");
        QCOMPARE(AccountMgr::Instance()->accountCount(), 0);
    }

    void accountsSkipTheDialog()
    {
        QTemporaryDir dir;
        QVERIFY(useFreshRoot(dir));
        QVERIFY(addAccount(QStringLiteral("first@example.com")) > 0);
        QVERIFY(addAccount(QStringLiteral("second@example.org")) > 0);
        ModalCloser closer;
        std::vector<MailAccount> accounts;
        QCOMPARE(Startup::ensureFirstAccount(accounts), Startup::FirstAccountResult::HadAccounts);
        QCOMPARE(int(accounts.size()), 2);
        QTest::qWait(100);
        QCOMPARE(closer.seen, QStringList());
        QCOMPARE(Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("acclist")).toString(),
                 QStringLiteral("first@example.com,second@example.org"));
        ShutdownMarrowEnv();
    }

    void accountsNotReadAskNoFirstAccount()
    {
        QTemporaryDir dir;
        QVERIFY(useFreshRoot(dir));
        QVERIFY(addAccount(QStringLiteral("first@example.com")) > 0);
        std::vector<MailAccount> accounts;
        QCOMPARE(Startup::ensureFirstAccount(accounts), Startup::FirstAccountResult::HadAccounts);
        ShutdownMarrowEnv();
        QVERIFY(damageAccountsPage(dir.filePath(QStringLiteral("marrow/store.db"))));

        QVERIFY(StartupMarrowEnv());
        const MarrowCore::StoreDamage damage = MarrowCore::get()->storeDamage();
        QVERIFY(!damage.accountsWhole);
        // The box names what was not read, what the person can do, and that it comes again.
        const QString text = Startup::damagedStoreText(damage, QStringLiteral("/data/root"),
                                                       QStringLiteral("/data/root/marrow/mails"));
        QVERIFY2(text.contains(QStringLiteral("Some accounts could not be read")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\"/data/root\"")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("comes again at each start")), qPrintable(text));
        // No dialog asks for a "first" account, and the list of addresses stays as it was.
        ModalCloser closer;
        QCOMPARE(Startup::ensureFirstAccount(accounts, damage.accountsWhole), Startup::FirstAccountResult::NotRead);
        QTest::qWait(100);
        QCOMPARE(closer.seen, QStringList());
        QCOMPARE(Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("acclist")).toString(),
                 QStringLiteral("first@example.com"));
        ShutdownMarrowEnv();
    }

    void programStopsAtTheDialogOnAFreshRoot()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        QProcess zedo;
        ZedoProcess::startWithoutSeeding(zedo, home);
        QVERIFY(zedo.waitForStarted(10000));
        const QByteArray dialogLine = "no mail account: the new-account dialog runs.";
        QTRY_VERIFY_WITH_TIMEOUT(ZedoProcess::countInLog(home, dialogLine) == 1, 30000);
        // It waits there: no main window is made ready behind the dialog.
        QTest::qWait(500);
        QCOMPARE(zedo.state(), QProcess::Running);
        QCOMPARE(ZedoProcess::countInLog(home, "log module configure OK"), 0);
        zedo.kill();
        zedo.waitForFinished(5000);
        for (qint64 pid : ZedoProcess::guardHolders(home))
            ZedoProcess::killPid(pid);
    }

    void storeOfANewerVersionEndsTheStart()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/marrow")));
        const QString store = home + QStringLiteral("/marrow/store.db");
        QVERIFY(writeNewerStore(store, QStringLiteral("newer")));
        QProcess zedo;
        ZedoProcess::startWithoutSeeding(zedo, home);
        QVERIFY(zedo.waitForStarted(10000));
        // The user is told (a box waits for Ok); no first-account dialog offers to start over.
        QTRY_VERIFY_WITH_TIMEOUT(ZedoProcess::countInLog(home, "the mail engine did not start, the program ends") == 1,
                                 30000);
        QVERIFY(ZedoProcess::mainLog(home).contains("written by a newer version"));
        QTest::qWait(300);
        QCOMPARE(ZedoProcess::countInLog(home, "new-account dialog runs"), 0);
        zedo.kill();
        zedo.waitForFinished(5000);
        for (qint64 pid : ZedoProcess::guardHolders(home))
            ZedoProcess::killPid(pid);
        QCOMPARE(tablesIn(store), 1);   // left as it was
    }

    void damagedStoreIsToldOnceAndKeepsEveryFile()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const int total = 300;
        {
            qputenv("ZEDO_HOME", home.toUtf8());
            ResetDataRootForTests();
            Singleton<SettingsSingleton>::clear();
            QVERIFY(StartupMarrowEnv());
            const int account = addAccount(QStringLiteral("dora@example.com"));
            QVERIFY(account > 0);
            QList<QByteArray> raws;
            for (int i = 0; i < total; ++i)
                raws << MarrowTest::makeMail(QStringLiteral("Mail %1").arg(i), QStringLiteral("a@example.com"),
                                             QStringLiteral("dora@example.com"),
                                             QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addSecs(i),
                                             QString(300, QLatin1Char('x')));
            QCOMPARE(MarrowCore::get()->storeMessages(IMailFolder::Instance()->inboxID(account), raws, 0, nullptr).size(),
                     total);
            ShutdownMarrowEnv();
        }
        QCOMPARE(messageFileCount(home), total);
        QVERIFY(damageMailsLeaf(home + QStringLiteral("/marrow/store.db")));
        QProcess zedo;
        ZedoProcess::startWithoutSeeding(zedo, home);
        QVERIFY(zedo.waitForStarted(10000));
        // The person is told (a box waits for Ok), once; no message file went.
        QTRY_VERIFY_WITH_TIMEOUT(ZedoProcess::countInLog(home, "the mail store is damaged; the user is told") == 1,
                                 30000);
        QCOMPARE(messageFileCount(home), total);
        zedo.kill();
        zedo.waitForFinished(5000);
        for (qint64 pid : ZedoProcess::guardHolders(home))
            ZedoProcess::killPid(pid);
    }

    // Message files no mail of the store names (rows a restored store lacks): the start moves them, bytes
    // as they were, into a folder of the data root, and the box names it, a few of the files, the list of
    // them all and how to import them; the next start tells nothing more.
    void filesWithoutMailAreMovedAndNamed()
    {
        QTemporaryDir dir;
        QVERIFY(useFreshRoot(dir));
        const int account = addAccount(QStringLiteral("erin@example.com"));
        QVERIFY(account > 0);
        QList<QByteArray> raws;
        for (int i = 0; i < 6; ++i)
            raws << MarrowTest::makeMail(QStringLiteral("Mail %1").arg(i), QStringLiteral("a@example.com"),
                                         QStringLiteral("erin@example.com"),
                                         QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addSecs(i),
                                         QStringLiteral("body %1").arg(i));
        const QVector<int> ids = MarrowCore::get()->storeMessages(IMailFolder::Instance()->inboxID(account), raws, 0, nullptr);
        QCOMPARE(ids.size(), raws.size());
        ShutdownMarrowEnv();
        // The store as a backup older than the last four mails has it: their rows gone, their files there.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(dir.filePath(QStringLiteral("marrow/store.db")));
            QSqlQuery q(db);
            QVERIFY(db.open());
            QVERIFY(q.exec(QStringLiteral("DELETE FROM mails WHERE id >= %1").arg(ids[2])));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        QVERIFY(StartupMarrowEnv());
        const MarrowCore::StoreDamage damage = MarrowCore::get()->storeDamage();
        QVERIFY(damage.onlyFilesWithoutMail());
        QCOMPARE(damage.filesMoved, 4);
        QCOMPARE(messageFileCount(dir.path()), 2);
        // Each file is in the folder named, as it was written.
        QDir kept(damage.movedTo);
        QVERIFY(kept.absolutePath().startsWith(dir.path() + QStringLiteral("/kept files/")));
        for (int i = 2; i < 6; ++i) {
            QFile f(kept.filePath(QStringLiteral("%1.eml").arg(ids[i])));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            QCOMPARE(f.readAll(), raws[i]);
        }
        QFile list(damage.movedList);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray listed = list.readAll();
        for (int i = 2; i < 6; ++i)
            QVERIFY2(listed.contains(QFile::encodeName(kept.filePath(QStringLiteral("%1.eml").arg(ids[i])))), listed.constData());
        // The box names the folder, some of the files, the list, and the way in.
        const QString text = Startup::damagedStoreText(damage, QDir::toNativeSeparators(dir.path()),
                                                       QDir::toNativeSeparators(MarrowCore::get()->mailRoot()));
        QVERIFY2(text.contains(QDir::toNativeSeparators(damage.movedTo)), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(damage.movedList)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("%1.eml").arg(ids[2])), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\"Import mail\"")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("comes again")), qPrintable(text));
        ShutdownMarrowEnv();

        // The next start has nothing to tell; the files stay where they were moved.
        QVERIFY(StartupMarrowEnv());
        QVERIFY(!MarrowCore::get()->storeDamage().damaged());
        QCOMPARE(kept.entryList({QStringLiteral("*.eml")}, QDir::Files).size(), 4);
        ShutdownMarrowEnv();
    }

    void fileThatIsNoOlderStoreIsNamedOnScreen()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/config")));
        {
            QSettings ini(home + QStringLiteral("/config/config.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("carol@example.com_POP/user_uid"), 1);
            ini.setValue(QStringLiteral("carol@example.com_POP/server_in"), QStringLiteral("127.0.0.1"));
            ini.setValue(QStringLiteral("carol@example.com_POP/port_in"), 9);
            ini.setValue(QStringLiteral("carol@example.com_POP/server_out"), QStringLiteral("127.0.0.1"));
            ini.setValue(QStringLiteral("carol@example.com_POP/port_out"), 9);
            ini.setValue(QStringLiteral("Account/user_name"), QStringLiteral("carol@example.com|"));
        }
        QFile store(home + QStringLiteral("/mailDb.fdb"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        // An SQLite file where the older version's store should be: not a store of that version.
        store.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\0'));
        store.close();
        QProcess zedo;
        ZedoProcess::startWithoutSeeding(zedo, home);
        QVERIFY(zedo.waitForStarted(10000));
        // The person is told (a box waits for Ok) instead of getting the accounts alone without a word.
        QTRY_VERIFY_WITH_TIMEOUT(
            ZedoProcess::countInLog(home, "is not a store of that version; the user is told") == 1, 30000);
        QCOMPARE(ZedoProcess::countInLog(home, "new-account dialog runs"), 0);   // the account came over
        zedo.kill();
        zedo.waitForFinished(5000);
        for (qint64 pid : ZedoProcess::guardHolders(home))
            ZedoProcess::killPid(pid);
        QVERIFY(QFile::exists(home + QStringLiteral("/mailDb.fdb")));
    }
};

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
