// A store written before the IMAP mirror existed gains its tables when opened, and keeps its mail.
#include "../marrow/MarrowTestEnv.h"

#include "marrow/ImapSync.h"
#include "marrow/MailStore.h"
#include "tessel/AppPaths.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

class TestSyncSchema : public QObject {
    Q_OBJECT
private slots:
    void olderStoreIsUpgraded()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("old@example.com"));
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        QVERIFY(env.store(inbox, MarrowTest::makeMail(QStringLiteral("Kept"), QStringLiteral("a@example.org"),
                                                      QStringLiteral("old@example.com"), QDateTime::currentDateTime(),
                                                      QStringLiteral("body")))
                > 0);
        ShutdownMarrowEnv();
        {
            // Back to the first store version: no mirror tables.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("downgrade"));
            db.setDatabaseName(DataPath(QStringLiteral("marrow/store.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const char* sql : {"DROP TABLE imap_folders", "DROP TABLE imap_uids", "DROP TABLE imap_ops",
                                    "UPDATE schema_version SET version=1"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), sql);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("downgrade"));
        env.started = StartupMarrowEnv();
        QVERIFY(env.started);
        MailStore& store = MarrowCore::get()->store();
        QCOMPARE(store.schemaVersion(), MailStore::SchemaVersion);
        QCOMPARE(MarrowCore::get()->viewIds(inbox).size(), 1);
        ImapFolderRow row;
        row.account = account;
        row.folder = inbox;
        row.path = ImapSync::encodePath({QStringLiteral("INBOX")});
        QVERIFY(store.saveImapFolder(row));
        QCOMPARE(store.imapFolders(account).size(), 1);
        QVERIFY(store.addImapOp(account, QStringLiteral("flags"), 1, QStringLiteral("+1")) > 0);
        QCOMPARE(store.imapOps(account).size(), 1);
        // The upgrade runs once: opening again changes nothing.
        env.restart();
        QVERIFY(env.started);
        QCOMPARE(MarrowCore::get()->store().imapFolders(account).size(), 1);
        QCOMPARE(ImapSync::olderCount(inbox), -1);
    }
};

QTEST_GUILESS_MAIN(TestSyncSchema)
#include "tst_schema.moc"
