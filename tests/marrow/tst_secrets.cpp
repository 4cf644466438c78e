// Account passwords: in the desktop keyring when one answers (this test runs once inside a private
// D-Bus session with a GNOME keyring, ZEDO_EXPECT_KEYRING=1, and once without any), else in the store.
// Passwords an older store kept move to the keyring on the next start.
#include "MarrowTestEnv.h"

#include "marrow/AccountSecrets.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <future>
#include <vector>

namespace {

// Waits until the keyring has done what the engine handed it (the outcome is then in the store): the
// engine's stop waits for it a few seconds only, which a loaded machine may pass.
void keyringDone()
{
    QVERIFY(MarrowCore::get()->waitForKeyring(120000));
}

void stopEngine()
{
    keyringDone();
    ShutdownMarrowEnv();
}

// Every byte the engine wrote under the data root (store, its journal, settings).
bool dataRootHolds(const QString& root, const QByteArray& needle)
{
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            return true;
    }
    return false;
}

// An account as an account's network thread sees it: passwords the keyring has not given yet are asked
// for there (the window's thread never waits for the keyring).
MailAccount withSecrets(int id)
{
    return std::async(std::launch::async, [id]() {
        MailAccount a = MarrowCore::get()->account(id);
        MarrowCore::get()->fillSecrets(a);
        return a;
    }).get();
}

}

class TestSecrets : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;
    bool expectKeyring = qEnvironmentVariableIntValue("ZEDO_EXPECT_KEYRING") == 1;
    int m_account = -1;

    QString storePath() const { return env->dir.path() + QStringLiteral("/marrow/store.db"); }

private slots:
    void initTestCase()
    {
        AccountSecrets::forgetAvailabilityForTests();
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
    }
    void cleanupTestCase() { env.reset(); }

    void keyringSeenAsItIs()
    {
        QCOMPARE(AccountSecrets::keyringAvailable(), expectKeyring);
    }

    void newAccountPassword()
    {
        MailAccount a;
        a.address = QStringLiteral("kim@example.com");
        a.password = QStringLiteral("Kim-Sekret-7781");
        a.memberPassword = QStringLiteral("Member-Sekret-5512");
        m_account = AccountMgr::Instance()->addAccountUnchecked(a);
        QVERIFY(m_account > 0);
        stopEngine();
        // Both secrets are in the store only where no keyring answers.
        QCOMPARE(dataRootHolds(env->dir.path(), "Kim-Sekret-7781"), !expectKeyring);
        QCOMPARE(dataRootHolds(env->dir.path(), "Member-Sekret-5512"), !expectKeyring);
        env->started = StartupMarrowEnv();
        QVERIFY(env->started);
        const MailAccount back = withSecrets(m_account);
        QCOMPARE(back.password, QStringLiteral("Kim-Sekret-7781"));
        QCOMPARE(back.memberPassword, QStringLiteral("Member-Sekret-5512"));
    }

    void changedPassword()
    {
        QVERIFY(m_account > 0);
        MailAccount a = withSecrets(m_account);
        a.password = QStringLiteral("Kim-Changed-4410");
        QVERIFY(MarrowCore::get()->saveAccount(a));
        keyringDone();
        env->restart();
        QVERIFY(env->started);
        QCOMPARE(withSecrets(m_account).password, QStringLiteral("Kim-Changed-4410"));
    }

    void olderStoreMoves()
    {
        QVERIFY(m_account > 0);
        stopEngine();
        {
            // What an older run left: the password in the account's data.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(storePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT data FROM accounts WHERE id=%1").arg(m_account)));
            QVERIFY(q.next());
            QString data = q.value(0).toString();
            data.replace(QStringLiteral("\"secrets\":\"keyring\""), QStringLiteral("\"secrets\":\"\""));
            data.replace(QStringLiteral("\"password\":\"\""), QStringLiteral("\"password\":\"Old-Sekret-3301\""));
            data.replace(QStringLiteral("\"password\":\"Kim-Changed-4410\""), QStringLiteral("\"password\":\"Old-Sekret-3301\""));
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE accounts SET data=? WHERE id=?"));
            u.addBindValue(data);
            u.addBindValue(m_account);
            QVERIFY(u.exec());
            u.finish();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        QVERIFY(dataRootHolds(env->dir.path(), "Old-Sekret-3301"));
        env->started = StartupMarrowEnv();
        QVERIFY(env->started);
        QCOMPARE(withSecrets(m_account).password, QStringLiteral("Old-Sekret-3301"));
        stopEngine();
        // Moved: the store's own journal may hold the old row until it is checkpointed, so the row is asked.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after"));
            db.setDatabaseName(storePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT data FROM accounts WHERE id=%1").arg(m_account)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString().contains(QStringLiteral("Old-Sekret-3301")), !expectKeyring);
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("after"));
        env->started = StartupMarrowEnv();
        QVERIFY(env->started);
        QCOMPARE(withSecrets(m_account).password, QStringLiteral("Old-Sekret-3301"));
    }

    // Right after a start the engine asks the keyring in the background while accounts' threads may ask
    // for the same passwords: each of them gets them, whichever answer comes first. (The background answer
    // landing between two looks of a reader once left that reader with an empty password.)
    void passwordsWhileTheKeyringAnswers()
    {
        QVERIFY(m_account > 0);
        for (int round = 0; round < 25; ++round) {
            keyringDone();
            env->restart();
            QVERIFY(env->started);
            std::vector<std::future<MailAccount>> readers;
            for (int i = 0; i < 6; ++i)
                readers.push_back(std::async(std::launch::async, [this]() {
                    MailAccount a = MarrowCore::get()->account(m_account);
                    MarrowCore::get()->fillSecrets(a);
                    return a;
                }));
            for (auto& reader : readers)
                QCOMPARE(reader.get().password, QStringLiteral("Old-Sekret-3301"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
