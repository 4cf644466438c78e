// A desktop keyring that stops answering (its daemon stopped with SIGSTOP; run by keyring_stall.sh in a
// private D-Bus session): saving and adding accounts return at once, other reads and writes of the engine
// go on, the engine starts; once the keyring answers again the passwords saved meanwhile are there.
#include "MarrowTestEnv.h"

#include "marrow/AccountSecrets.h"
#include "marrow/IMail.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <future>
#include <sys/types.h>

namespace {

// The keyring's own wait: a call that waits for the stopped keyring takes at least this long.
constexpr qint64 kKeyringWaitMs = 25000;

qint64 keyringPid()
{
    return qEnvironmentVariableIntValue("ZEDO_KEYRING_PID");
}

// Runs fn on a thread of its own (as an account's thread does) and gives its result.
template <class F>
auto offThread(F fn) -> decltype(fn())
{
    auto f = std::async(std::launch::async, fn);
    return f.get();
}

}

class TestKeyringStall : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;
    int m_account = -1;
    int m_mail = -1;
    bool m_stopped = false;

    void stopKeyring()
    {
        QVERIFY(::kill(pid_t(keyringPid()), SIGSTOP) == 0);
        m_stopped = true;
    }
    void continueKeyring()
    {
        if (m_stopped)
            ::kill(pid_t(keyringPid()), SIGCONT);
        m_stopped = false;
    }

private slots:
    void initTestCase()
    {
        if (keyringPid() <= 0)
            QSKIP("runs inside keyring_stall.sh (a private keyring it may stop)");
        AccountSecrets::forgetAvailabilityForTests();
        QVERIFY(AccountSecrets::keyringAvailable());
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        MailAccount a;
        a.address = QStringLiteral("stall@example.com");
        a.password = QStringLiteral("Before-Stall-1180");
        m_account = AccountMgr::Instance()->addAccountUnchecked(a);
        QVERIFY(m_account > 0);
        m_mail = MarrowTest::Env::store(MarrowTest::Env::inbox(m_account),
                                        MarrowTest::makeMail(QStringLiteral("Stalled keyring"), QStringLiteral("a@example.com"),
                                                             QStringLiteral("b@example.com"),
                                                             QDateTime::currentDateTimeUtc(), QStringLiteral("text")));
        QVERIFY(m_mail > 0);
        // The keyring took the password (a read waits behind the write).
        bool ok = false;
        const QString path = env->path() + QStringLiteral("/marrow/store.db");
        QCOMPARE(offThread([&]() { return AccountSecrets::read(path, m_account, AccountSecrets::Field::Password, &ok); }),
                 QStringLiteral("Before-Stall-1180"));
    }
    void cleanupTestCase()
    {
        continueKeyring();
        env.reset();
    }

    void saveAndAddWhileStalled()
    {
        stopKeyring();
        QElapsedTimer t;
        t.start();
        MailAccount a = MarrowCore::get()->account(m_account);
        a.password = QStringLiteral("During-Stall-2291");
        a.senderName = QStringLiteral("Stalled Sender");
        QVERIFY(MarrowCore::get()->saveAccount(a));
        QVERIFY2(t.elapsed() < kKeyringWaitMs / 2, "saving an account waited for the keyring");
        // Memory has the new password at once; the keyring gets it when it answers again.
        QCOMPARE(MarrowCore::get()->account(m_account).password, QStringLiteral("During-Stall-2291"));
        QCOMPARE(MarrowCore::get()->account(m_account).senderName, QStringLiteral("Stalled Sender"));

        t.restart();
        MailAccount b;
        b.address = QStringLiteral("second@example.com");
        b.password = QStringLiteral("Second-Stall-3302");
        QVERIFY(AccountMgr::Instance()->addAccountUnchecked(b) > 0);
        QVERIFY2(t.elapsed() < kKeyringWaitMs / 2, "adding an account waited for the keyring");
    }

    void readsAndWritesGoOn()
    {
        QVERIFY(m_stopped);
        // A save on another thread while the window's thread reads and writes mail.
        QElapsedTimer t;
        t.start();
        auto saving = std::async(std::launch::async, [this]() {
            MailAccount a = MarrowCore::get()->account(m_account);
            a.displayName = QStringLiteral("Renamed while stalled");
            return MarrowCore::get()->saveAccount(a);
        });
        const QString subject = offThread([this]() { return IMail().Subject(m_mail); });
        QCOMPARE(subject, QStringLiteral("Stalled keyring"));
        QVERIFY(IMail().SetStar(m_mail, true));
        QVERIFY(IMail().isStar(m_mail));
        QVERIFY(saving.get());
        QVERIFY2(t.elapsed() < kKeyringWaitMs / 2, "reads and writes waited for the keyring");
    }

    void startWhileStalled()
    {
        QVERIFY(m_stopped);
        QElapsedTimer t;
        t.start();
        env->restart();
        QVERIFY(env->started);
        QVERIFY2(t.elapsed() < kKeyringWaitMs / 2, "the engine's stop and start waited for the keyring");
        QCOMPARE(MarrowCore::get()->accounts().size(), 2);
        QCOMPARE(IMail().Subject(m_mail), QStringLiteral("Stalled keyring"));
        QVERIFY(IMail().isStar(m_mail));
    }

    void passwordsAfterTheKeyringAnswers()
    {
        continueKeyring();
        // An account's thread asks the keyring when it needs the password: it gets the one saved while the
        // keyring stood still.
        const MailAccount a = offThread([this]() {
            MailAccount each = MarrowCore::get()->account(m_account);
            MarrowCore::get()->fillSecrets(each);
            return each;
        });
        QCOMPARE(a.password, QStringLiteral("During-Stall-2291"));
        QCOMPARE(a.displayName, QStringLiteral("Renamed while stalled"));
        int second = -1;
        for (const MailAccount& each : MarrowCore::get()->accounts())
            if (each.address == QStringLiteral("second@example.com"))
                second = each.id;
        QVERIFY(second > 0);
        const MailAccount b = offThread([second]() {
            MailAccount each = MarrowCore::get()->account(second);
            MarrowCore::get()->fillSecrets(each);
            return each;
        });
        QCOMPARE(b.password, QStringLiteral("Second-Stall-3302"));
        // Nothing of it reached the store's files.
        env.reset();
    }
};

QTEST_GUILESS_MAIN(TestKeyringStall)
#include "tst_keyringstall.moc"
