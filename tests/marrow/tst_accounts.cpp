// Accounts, domain defaults, the lock password, settings and the outbox.
#include "MarrowTestEnv.h"

#include "marrow/CConfigMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/MailTransport.h"
#include "tessel/Singleton.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace MarrowTest;

class TestAccounts : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;

private slots:
    void init()
    {
        // The cached config object is dropped before the engine is replaced, so the next instance
        // is built against the new data root rather than keeping values from the previous slot.
        Singleton<CConfigMgr>::clear();
        // The old Env is destroyed before the new one is constructed, so two engines never exist
        // on the data root at the same time.
        env.reset();
        env.reset(new Env());
        QVERIFY(env->started);
    }
    // Runs once after the last slot, with the same teardown order as init: config singleton first,
    // then the engine.
    void cleanupTestCase()
    {
        Singleton<CConfigMgr>::clear();
        env.reset();
    }

    // A new account comes with an inbox that maps back to the account, all the system-folder types
    // 3 to 7, and a display name that falls back to the address.
    void newAccountGetsSystemFolders()
    {
        AccountMgr* m = AccountMgr::Instance();
        const int id = env->addAccount(QStringLiteral("new@example.com"));
        QVERIFY(id > 0);
        QCOMPARE(m->accountCount(), 1);
        QCOMPARE(m->GetAccountName(id), QStringLiteral("new@example.com"));
        QCOMPARE(m->toAccountID(IMailFolder::Instance()->inboxID(id)), id);
        QCOMPARE(m->mailFolder(id), IMailFolder::Instance()->inboxID(id));
        for (int type : {3, 4, 5, 6, 7})
            QVERIFY(IMailFolder::Instance()->GetAccountSystemFolderID(id, type) > 0);
        QVERIFY(m->IsImap(id));
        QCOMPARE(m->displayName(id), QStringLiteral("new@example.com"));
        // Differs from the existing account only in the case of its local part, yet is refused
        // with -1, so the duplicate check ignores case.
        MailAccount dup;
        dup.address = QStringLiteral("NEW@example.com");
        QCOMPARE(m->addAccountUnchecked(dup), -1);
        MailAccount bad;
        bad.address = QStringLiteral("not an address");
        QCOMPARE(m->addAccountUnchecked(bad), -1);
        QCOMPARE(m->accountCount(), 1);
        // Modifying an account id that does not exist is refused with -1 rather than creating one.
        QCOMPARE(m->ModifyAccount(4242, dup), -1);
        MailAccount current;
        // currentAccount follows the mail list's current folder, so choosing the inbox makes this
        // account current; the mail list singleton is cleared afterwards so the choice does not
        // leak into later slots.
        Singleton<IMailList>::instance()->setCurrentMailFolder(IMailFolder::Instance()->inboxID(id));
        QVERIFY(m->currentAccount(current));
        QCOMPARE(current.id, id);
        Singleton<IMailList>::clear();
    }

    void deleteRemovesMailAndFolders()
    {
        const int keep = env->addAccount(QStringLiteral("keep@example.com"));
        const int gone = env->addAccount(QStringLiteral("gone@example.com"));
        const int goneInbox = IMailFolder::Instance()->inboxID(gone);
        // One mail goes to the account being deleted and one to the account being kept, so the
        // test can check that the delete removes only the former's mail, folders and message file.
        const int m = env->store(goneInbox, makeMail(QStringLiteral("bye"), QStringLiteral("a@b.c"), QStringLiteral("gone@example.com"),
                                                     QDateTime::currentDateTime(), QStringLiteral("x")));
        const int k = env->store(IMailFolder::Instance()->inboxID(keep), makeMail(QStringLiteral("stay"), QStringLiteral("a@b.c"),
                                                                                   QStringLiteral("keep@example.com"), QDateTime::currentDateTime(), QStringLiteral("x")));
        const QString file = Singleton<IMail>::instance()->emlPath(m);
        QVERIFY(QFile::exists(file));
        // Delete answers 0 on success; the second Delete of the same id below answers -1 because
        // the account is gone.
        QCOMPARE(AccountMgr::Instance()->Delete(gone), 0);
        QCOMPARE(AccountMgr::Instance()->accountCount(), 1);
        // A folder id that no longer exists reports type -1.
        QCOMPARE(IMailFolder::Instance()->GetType(goneInbox), -1);
        QVERIFY(!IMailFolder::Instance()->exists(m, -1));
        QVERIFY(!QFile::exists(file));
        QVERIFY(IMailFolder::Instance()->exists(k, -1));
        QCOMPARE(AccountMgr::Instance()->Delete(gone), -1);
        // After a restart the deletion must still hold, proving it reached the store and not only
        // memory.
        env->restart();
        QCOMPARE(AccountMgr::Instance()->accountCount(), 1);
        QVERIFY(IMailFolder::Instance()->exists(k, -1));
        // With either argument, 30 or 0, the count is 1: the kept mail, dated now.
        QCOMPARE(AccountMgr::Instance()->calMailNumber(keep, 30), 1);
        QCOMPARE(AccountMgr::Instance()->calMailNumber(keep, 0), 1);
    }

    // Rows cover a mixed-case domain, which must match like its lower-case form, and three cases
    // that must not match: an unknown domain, no at sign, and nothing after the at sign.
    void domainDefaults_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("imap");
        QTest::addColumn<QString>("smtp");
        QTest::newRow("gmail") << "someone@gmail.com" << true << "imap.gmail.com" << "smtp.gmail.com";
        QTest::newRow("upper case domain") << "x@QQ.com" << true << "imap.qq.com" << "smtp.qq.com";
        QTest::newRow("163") << "x@163.com" << true << "imap.163.com" << "smtp.163.com";
        QTest::newRow("outlook") << "x@outlook.com" << true << "outlook.office365.com" << "smtp-mail.outlook.com";
        QTest::newRow("unknown") << "x@unknown-company.example" << false << "" << "";
        QTest::newRow("no at sign") << "gmail.com" << false << "" << "";
        QTest::newRow("empty domain") << "x@" << false << "" << "";
    }
    void domainDefaults()
    {
        QFETCH(QString, address);
        QFETCH(bool, known);
        QFETCH(QString, imap);
        QFETCH(QString, smtp);
        DOMAIN_INFO info;
        QCOMPARE(AccountMgr::Instance()->GetService(address, info), known);
        if (known) {
            QCOMPARE(QString::fromStdString(info.imapServer), imap);
            QCOMPARE(QString::fromStdString(info.smtpServer), smtp);
            // Every known domain in the table uses 993 as its IMAP SSL port.
            QCOMPARE(info.imapSSLPort, 993);
        }
    }

    void lockPasswordIsHashed()
    {
        AccountMgr* m = AccountMgr::Instance();
        // A fresh data root has no lock password, so the stored text starts empty.
        QCOMPARE(m->getLockPassword(), QString());
        QCOMPARE(m->setLockPassword(QStringLiteral("p@ss wörd")), 0);
        const QString stored = m->getLockPassword();
        QVERIFY(!stored.isEmpty());
        // The stored text must not hold even part of the clear password, so it is not kept as
        // written.
        QVERIFY(!stored.contains(QStringLiteral("p@ss")));
        QVERIFY(m->verifyLockPassword(QStringLiteral("p@ss wörd")));
        QVERIFY(!m->verifyLockPassword(QStringLiteral("p@ss word")));
        // A near miss, one letter different, and an empty input both fail against a set password.
        QVERIFY(!m->verifyLockPassword(QString()));
        // same password again: a new salt, so a new stored text
        QCOMPARE(m->setLockPassword(QStringLiteral("p@ss wörd")), 0);
        QVERIFY(m->getLockPassword() != stored);
        // nothing in the store file holds the clear text
        QFile f(DataPath(QStringLiteral("marrow/store.db")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains(QStringLiteral("p@ss wörd").toUtf8()));
        QVERIFY(m->hasLockPassword());
        // Setting an empty password clears the lock: stored text empty and hasLockPassword false.
        QCOMPARE(m->setLockPassword(QString()), 0);
        QCOMPARE(m->getLockPassword(), QString());
        QVERIFY(!m->hasLockPassword());
        // Without a lock nothing opens it: no input may count as the right password.
        QVERIFY(!m->verifyLockPassword(QString()));
        QVERIFY(!m->verifyLockPassword(QStringLiteral("anything")));
    }

    void settings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("isLock") << "isLock" << "true";
        // A value with quotes, a semicolon and SQL text must come back unchanged, so the value is
        // stored as data and not run as a statement.
        QTest::newRow("quote and semicolon") << "posAndSize" << "1;2'; DROP TABLE settings;--";
        QTest::newRow("chinese") << "CONFIG_LASTMAILLISTWIDTH" << "宽度";
        QTest::newRow("empty value") << "NoRemind" << "";
    }
    void settings()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        CConfigMgr* c = Singleton<CConfigMgr>::instance();
        QVERIFY(c->set(key, value));
        QCOMPARE(c->get(key), value);
        // Dropping the singleton forces the next instance to read from the store, so the last
        // compare checks persistence and not only the in-memory cache.
        Singleton<CConfigMgr>::clear();
        QCOMPARE(Singleton<CConfigMgr>::instance()->get(key), value);
    }

    void typedSettings()
    {
        CConfigMgr* c = Singleton<CConfigMgr>::instance();
        // Defaults on a fresh root: exit-on-close unset, JavaScript off, the domain box editable.
        QCOMPARE(c->get(SET_EXIT_ON_CLOSE), QString());
        QVERIFY(!c->isJavascriptEnabled());
        QVERIFY(c->isDomainComboBoxEditable());
        c->setMainWindowGeometry(QRect(10, 20, 800, 600));
        QCOMPARE(c->mainWindowGeometry(), QRect(10, 20, 800, 600));
        c->setMainWindowMaximized(true);
        QVERIFY(c->isMainWindowMaximized());
        QCOMPARE(c->getUserSignFromFile(3), QString());
        QString out;
        QVERIFY(c->saveUserSignToFile(3, QStringLiteral("<b>Regards</b>"), out));
        QVERIFY(QFile::exists(out));
        QCOMPARE(c->getUserSignFromFile(3), QStringLiteral("<b>Regards</b>"));
        // A negative signature id is refused.
        QVERIFY(!c->saveUserSignToFile(-1, QStringLiteral("x"), out));
    }

    void draftsAndOutbox()
    {
        const int account = env->addAccount(QStringLiteral("writer@example.com"));
        const int drafts = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS);
        IMailSender* s = Singleton<IMailSender>::instance();
        // New makes a record id that is not yet a mail in any folder.
        const int record = s->New(-1, false, false);
        QVERIFY(record > 0);
        QVERIFY(!IMailFolder::Instance()->exists(record, -1));
        MAIL_INFO info;
        info.subject = QStringLiteral("Draft 草稿");
        info.sender = QStringLiteral("writer@example.com");
        info.to = QStringList{QStringLiteral("friend@example.com")};
        info.body = QStringLiteral("<p>hello</p>");
        info.time = QDateTime::currentDateTime();
        info.mailId = record;
        info.accountId = account;
        QVERIFY(s->saveDraft(info));
        // saveDraft writes the draft's id back into info.mailId, and that id differs from the
        // record id passed in.
        const int draft = info.mailId;
        QVERIFY(draft != record);
        QCOMPARE(Singleton<IMail>::instance()->Folder(draft), drafts);
        QCOMPARE(Singleton<IMail>::instance()->Subject(draft), QStringLiteral("Draft 草稿"));
        QVERIFY(Singleton<IMail>::instance()->isDraft(draft));
        // saving again replaces the same draft
        info.subject = QStringLiteral("Draft two");
        QVERIFY(s->saveDraft(info));
        // Saving with the same mailId replaces the draft in place: same id, still one mail in
        // Drafts, new subject.
        QCOMPARE(info.mailId, draft);
        QCOMPARE(IMailFolder::Instance()->mailNumber(drafts), 1);
        QCOMPARE(Singleton<IMail>::instance()->Subject(draft), QStringLiteral("Draft two"));
        QVERIFY(s->preCalcMailSize(info) > 0);
        // a never-saved record is dropped by delIfInvalid
        const int empty = s->New(-1, false, false);
        QVERIFY(Singleton<IMail>::instance()->isTempMail(empty));
        // delIfInvalid drops a temporary record that was never saved, after which it no longer
        // counts as a temporary mail.
        QVERIFY(Singleton<IMail>::instance()->delIfInvalid(empty));
        QVERIFY(!Singleton<IMail>::instance()->isTempMail(empty));
        // sending queues it
        QVERIFY(s->send(info));
        QCOMPARE(s->outbox(), QVector<int>{info.mailId});
        // refused: no recipient, unknown account, unreadable attachment
        MAIL_INFO none = info;
        none.to.clear();
        none.mailId = -1;
        QVERIFY(!s->send(none));
        MAIL_INFO stranger = info;
        stranger.accountId = 999;
        stranger.sender = QStringLiteral("stranger@example.net");
        stranger.mailId = -1;
        QVERIFY(!s->send(stranger));
        MAIL_INFO missing = info;
        missing.mailId = -1;
        missing.attachments = {qMakePair(QStringLiteral("/no/such/file.pdf"), QStringLiteral("file.pdf"))};
        QVERIFY(!s->saveDraft(missing));
        QCOMPARE(s->outbox().size(), 1);
    }

    void receiverWithoutTransportSaysNo()
    {
        // With no transport installed, every receive and sync call fails, no old mail is counted,
        // and a read receipt answers -1.
        MailTransportRegistry::install(nullptr);
        const int account = env->addAccount(QStringLiteral("r@example.com"));
        IMailReceiver* r = Singleton<IMailReceiver>::instance();
        QVERIFY(!r->receiveMail());
        QVERIFY(!r->syncAccount(account, -1));
        QVERIFY(!r->syncOld(IMailFolder::Instance()->inboxID(account), 100, false));
        QCOMPARE(r->unSyncOldNumber(IMailFolder::Instance()->inboxID(account)), 0);
        QCOMPARE(Singleton<IMailSender>::instance()->sendReadReceipt(account, 1), -1);
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
