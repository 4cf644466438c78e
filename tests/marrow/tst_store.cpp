// The store: reopening keeps everything, a newer store is refused untouched, owner-only files,
// and a message write interrupted before its rename leaves the old message; attachment marks an earlier rule
// set are decided again once.
#include "MarrowTestEnv.h"
#include "../shared/RawStoreSql.h"

#include "marrow/CConfigMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "marrow/IMailList.h"
#include "marrow/IMailSender.h"
#include "marrow/MailStore.h"
#include "marrow/MessageFiles.h"
#include "tessel/Singleton.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace MarrowTest;

static QByteArray fileHash(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// An HTML body that shows the picture "ab_1234", with a PDF "ab_1" and a program "ab_12" beside it.
static QByteArray cidPrefixMail()
{
    return QByteArray("From: office@example.com\r\nTo: me@example.com\r\nSubject: Invoice and setup\r\n"
                      "Date: Mon, 11 Mar 2024 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/mixed; boundary=\"p\"\r\n\r\n"
                      "--p\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                      "<html><body><img src=\"cid:ab_1234\"></body></html>\r\n"
                      "--p\r\nContent-Type: application/pdf; name=\"invoice.pdf\"\r\nContent-ID: <ab_1>\r\n"
                      "Content-Disposition: inline; filename=\"invoice.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                      "JVBERi0xLjQK\r\n"
                      "--p\r\nContent-Type: application/x-msdownload; name=\"setup.exe\"\r\nContent-ID: <ab_12>\r\n"
                      "Content-Disposition: inline; filename=\"setup.exe\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                      "TVqQAAMAAAAEAAAA\r\n"
                      "--p\r\nContent-Type: image/png; name=\"logo.png\"\r\nContent-ID: <ab_1234>\r\n"
                      "Content-Disposition: inline; filename=\"logo.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                      "iVBORw0KGgoAAAANSUhEUg==\r\n--p--\r\n");
}

// Whether each stored attachment row of a mail is marked as one of the body's pictures, in message order.
static QList<bool> inlineMarks(MailStore& store, int mail)
{
    QList<bool> out;
    for (const AttachmentRecord& a : store.attachments(mail))
        out << a.isInline;
    return out;
}

// The count of listed attachments in the mail's row of the store.
static int storedCount(int mail)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(DataPath(QStringLiteral("marrow/store.db")));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT attachments FROM mails WHERE id=%1").arg(mail)) && q.next())
                count = q.value(0).toInt();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

class TestStore : public QObject {
    Q_OBJECT
private slots:
    // Threads that come and go one after another (the system gives their ids again) each read the store
    // through a connection of their own, and each gives it back when it ends.
    void threadsComingAndGoingEachReadTheStore()
    {
        QTemporaryDir dir;
        MailStore store;
        QString error;
        QVERIFY2(store.open(dir.filePath(QStringLiteral("store.db")), &error), qPrintable(error));
        const int version = store.schemaVersion();
        QVERIFY(version > 0);
        const int connectionsBefore = QSqlDatabase::connectionNames().size();
        QVector<int> seen;
        for (int i = 0; i < 100; ++i) {
            int read = -1;
            std::thread t([&store, &read]() { read = store.schemaVersion(); });
            t.join();
            seen.append(read);
        }
        QCOMPARE(seen, QVector<int>(100, version));
        QCOMPARE(QSqlDatabase::connectionNames().size(), connectionsBefore);
    }

    void reopenKeepsEverything()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("keep@example.com"));
        const int second = env.addAccount(QStringLiteral("two@example.com"));
        MailAccount a;
        QVERIFY(AccountMgr::Instance()->Get(account, a));
        a.senderName = QStringLiteral("Keeper");
        a.recvPort = 1993;
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(account, a), 0);
        // user order: second account first
        std::vector<MailAccount> all;
        AccountMgr::Instance()->GetAllBySeq(all);
        QCOMPARE(AccountMgr::Instance()->Save(std::vector<MailAccount>{all[1], all[0]}), 0);

        const int inbox = IMailFolder::Instance()->inboxID(account);
        const int user = IMailFolder::Instance()->Add(inbox, QStringLiteral("Kept"), 13, QString(), 1);
        const int m1 = env.store(user, makeMail(QStringLiteral("first"), QStringLiteral("x@example.com"),
                                                QStringLiteral("keep@example.com"), QDateTime::currentDateTime(), QStringLiteral("body one")));
        const int m2 = env.store(inbox, makeMail(QStringLiteral("second"), QStringLiteral("y@example.com"),
                                                 QStringLiteral("keep@example.com"), QDateTime::currentDateTime(), QStringLiteral("body two")));
        QVERIFY(m1 > 0 && m2 > 0);
        Singleton<IMail>::instance()->SetStar(m1, true);
        Singleton<IMail>::instance()->SetReaded(m2, true);
        const MailLabel label = Singleton<IMailLabel>::instance()->newMailLabels(QStringLiteral("#abcdef"), QStringLiteral("Kept label"));
        QVERIFY(Singleton<IMailLabel>::instance()->attach({m2}, label));
        QVERIFY(Singleton<CConfigMgr>::instance()->set(SET_FONT_SIZE, QStringLiteral("14")));
        QVERIFY(Singleton<CConfigMgr>::instance()->set(QStringLiteral("posAndSize"), QStringLiteral("1;2;3;4")));
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("lock me")), 0);
        const QDateTime t1 = Singleton<IMail>::instance()->Time(m1);

        Singleton<CConfigMgr>::clear();
        Singleton<IMailList>::clear();
        env.restart();
        QVERIFY(env.started);

        std::vector<int> ids;
        AccountMgr::Instance()->GetAllAccountIDBySeq(ids);
        QCOMPARE(ids, (std::vector<int>{second, account}));
        QVERIFY(AccountMgr::Instance()->Get(account, a));
        QCOMPARE(a.senderName, QStringLiteral("Keeper"));
        QCOMPARE(a.recvPort, 1993);
        QCOMPARE(a.password, QStringLiteral("secret"));
        QCOMPARE(IMailFolder::Instance()->ChildAt(1, 0), second);
        QCOMPARE(IMailFolder::Instance()->GetName(user), QStringLiteral("Kept"));
        QCOMPARE(IMailFolder::Instance()->GetParent(user), inbox);
        IMail* mail = Singleton<IMail>::instance();
        QCOMPARE(mail->Subject(m1), QStringLiteral("first"));
        QCOMPARE(mail->Folder(m1), user);
        QVERIFY(mail->isStar(m1));
        QVERIFY(!mail->isReaded(m1));
        QVERIFY(mail->isReaded(m2));
        QCOMPARE(mail->Time(m1), t1);
        QCOMPARE(IMailFolder::Instance()->UnReadedNumber(user), 1);
        QCOMPARE(Singleton<IMailLabel>::instance()->allAttachedMailLabels(m2).size(), 1);
        QCOMPARE(IMailFolder::Instance()->mailNumber(label.mfID), 1);
        QCOMPARE(Singleton<CConfigMgr>::instance()->get(SET_FONT_SIZE), QStringLiteral("14"));
        QCOMPARE(Singleton<CConfigMgr>::instance()->get(QStringLiteral("posAndSize")), QStringLiteral("1;2;3;4"));
        QCOMPARE(Singleton<CConfigMgr>::instance()->get(SET_FONT_FAMILY), QString());
        QVERIFY(AccountMgr::Instance()->verifyLockPassword(QStringLiteral("lock me")));
        QVERIFY(!AccountMgr::Instance()->verifyLockPassword(QStringLiteral("lock")));
        // the text index survives too
        Singleton<IMailList>::instance()->setCurrentMailFolder(account);
        Singleton<IMailList>::instance()->search({qMakePair(QStringLiteral("body two"), SEARCH_TEXT)});
        QVERIFY(QTest::qWaitFor([]() { return Singleton<IMailList>::instance()->searchAnswered(); }, 10000));
        QCOMPARE(Singleton<IMailList>::instance()->allMails(), QVector<int>{m2});
        Singleton<IMailList>::clear();
        Singleton<CConfigMgr>::clear();
    }

    // A store of the previous layout kept a queued mail's Bcc recipients and last error in settings rows:
    // they move into its outbox row, and the settings rows go.
    void olderOutboxMovesIntoItsRows()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int drafts = Env::folder(account, MF_DRAFTS);
        const int mail = Env::store(drafts, makeMail(QStringLiteral("waiting"), QStringLiteral("me@example.com"),
                                                     QStringLiteral("b@example.com"), QDateTime::currentDateTimeUtc(),
                                                     QStringLiteral("text")),
                                    MAIL_QUEUED);
        QVERIFY(mail > 0);
        ShutdownMarrowEnv();
        const QString id = QString::number(mail);
        QVERIFY(EngineTest::rawSql({
            QStringLiteral("ALTER TABLE outbox DROP COLUMN bcc"),
            QStringLiteral("INSERT INTO outbox(mail, account, queued) VALUES(%1, %2, 1)").arg(id).arg(account),
            QStringLiteral("INSERT INTO settings(key, value) VALUES('outbox/bcc/%1', 'x@example.com\ny@example.com')").arg(id),
            QStringLiteral("INSERT INTO settings(key, value) VALUES('outbox/error/%1', 'Mailbox full')").arg(id),
            // A mail sent long ago left empty rows behind.
            QStringLiteral("INSERT INTO settings(key, value) VALUES('outbox/bcc/99999', '')"),
            QStringLiteral("INSERT INTO settings(key, value) VALUES('outbox/error/99999', '')"),
            QStringLiteral("UPDATE schema_version SET version=4")}));
        env.started = StartupMarrowEnv();
        QVERIFY(env.started);
        MailStore& store = MarrowCore::get()->store();
        QCOMPARE(store.schemaVersion(), MailStore::SchemaVersion);
        const MailStore::OutboxRow row = store.outboxRow(mail);
        QCOMPARE(row.bcc, (QStringList{QStringLiteral("x@example.com"), QStringLiteral("y@example.com")}));
        QCOMPARE(row.lastError, QStringLiteral("Mailbox full"));
        QCOMPARE(Singleton<IMailSender>::instance()->sendError(mail), QStringLiteral("Mailbox full"));
        for (const QString& key : {QStringLiteral("outbox/bcc/%1").arg(id), QStringLiteral("outbox/error/%1").arg(id),
                                   QStringLiteral("outbox/bcc/99999"), QStringLiteral("outbox/error/99999")})
            QVERIFY2(store.setting(key).isNull() || store.setting(key).isEmpty(), qPrintable(key));
        QVERIFY(EngineTest::rawSql({}));
        int left = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
            db.setDatabaseName(DataPath(QStringLiteral("marrow/store.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM settings WHERE key LIKE 'outbox/%'")) && q.next());
            left = q.value(0).toInt();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
        QCOMPARE(left, 0);
    }

    // The first version created tables for filter rules and works that nothing used: an older store loses
    // them when opened, a new one never has them, and the rules kept as settings stay.
    void unusedTablesAreDropped()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("rules@example.com"));
        QVERIFY(MarrowCore::get()->setSetting(QStringLiteral("rules/%1").arg(account), QStringLiteral("[]")));
        ShutdownMarrowEnv();
        QVERIFY(!EngineTest::rawSql({QStringLiteral("SELECT 1 FROM filter_rules")}));
        QVERIFY(!EngineTest::rawSql({QStringLiteral("SELECT 1 FROM works")}));
        QVERIFY(EngineTest::rawSql({
            QStringLiteral("CREATE TABLE filter_rules(id INTEGER PRIMARY KEY AUTOINCREMENT, account INTEGER NOT NULL,"
                           " seq INTEGER NOT NULL, data TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE works(id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER NOT NULL, account"
                           " INTEGER NOT NULL, status INTEGER NOT NULL, description TEXT NOT NULL, time INTEGER NOT NULL)"),
            QStringLiteral("UPDATE schema_version SET version=5")}));
        env.started = StartupMarrowEnv();
        QVERIFY2(env.started, qPrintable(MarrowStartupError()));
        QCOMPARE(MarrowCore::get()->store().schemaVersion(), MailStore::SchemaVersion);
        QCOMPARE(MarrowCore::get()->store().setting(QStringLiteral("rules/%1").arg(account)), QStringLiteral("[]"));
        ShutdownMarrowEnv();
        QVERIFY(!EngineTest::rawSql({QStringLiteral("SELECT 1 FROM filter_rules")}));
        QVERIFY(!EngineTest::rawSql({QStringLiteral("SELECT 1 FROM works")}));
        env.started = StartupMarrowEnv();
        QVERIFY(env.started);
    }

    // Mail stored while a part counted as one of the body's pictures when the HTML held "cid:" and its id
    // anywhere: the reference to "cid:ab_1234" hid the PDF "ab_1" and the program "ab_12". The next start
    // marks such mail again from its message files, once; a run cut off goes on above the last mail it
    // looked at, and a missing message file only leaves its mail as it was.
    void attachmentsHiddenByAnEarlierRuleShowAgain()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = Env::inbox(account);
        const QByteArray raw = cidPrefixMail();
        const int looked = Env::store(inbox, raw);    // looked at by a run that was cut off after it
        const int wrong = Env::store(inbox, raw);
        const int missing = Env::store(inbox, raw);   // its message file is gone
        const int plain = Env::store(inbox, makeMailWithAttachment(QStringLiteral("plain"), QStringLiteral("a.pdf"),
                                                                   QByteArray("%PDF-1.4")));
        QVERIFY(looked > 0 && wrong > looked && missing > wrong && plain > missing);
        MailStore& store = MarrowCore::get()->store();
        QCOMPARE(inlineMarks(store, wrong), (QList<bool>{false, false, true}));
        QCOMPARE(Singleton<IMail>::instance()->AttachmentNumber(wrong), 2);
        ShutdownMarrowEnv();
        // The store as the earlier rule left it: every part marked, no attachment counted, the work not done.
        QVERIFY(EngineTest::rawSql({
            QStringLiteral("UPDATE attachments SET inline=1 WHERE mail IN (%1, %2, %3)").arg(looked).arg(wrong).arg(missing),
            QStringLiteral("UPDATE mails SET attachments=0 WHERE id IN (%1, %2, %3)").arg(looked).arg(wrong).arg(missing),
            QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES('attachments/inline-marks-checked', '%1')")
                .arg(looked)}));
        QVERIFY(QFile::remove(MessageFiles::pathFor(GetDataRoot() + QStringLiteral("/marrow/mails"), missing)));

        env.restart();
        QVERIFY(env.started);
        QVERIFY(EngineTest::drainEngine());
        MailStore& again = MarrowCore::get()->store();
        IMail* mail = Singleton<IMail>::instance();
        QCOMPARE(inlineMarks(again, wrong), (QList<bool>{false, false, true}));
        QCOMPARE(mail->AttachmentNumber(wrong), 2);
        QVERIFY(mail->hasAttachment(wrong));
        QStringList names;
        QCOMPARE(mail->Attachment(wrong, names), 2);
        QCOMPARE(names, (QStringList{QStringLiteral("invoice.pdf"), QStringLiteral("setup.exe")}));
        QCOMPARE(storedCount(wrong), 2);
        // Looked at before the cut: not again. Without its file: as it was, and the rest went on.
        QCOMPARE(inlineMarks(again, looked), (QList<bool>{true, true, true}));
        QCOMPARE(inlineMarks(again, missing), (QList<bool>{true, true, true}));
        QCOMPARE(mail->AttachmentNumber(missing), 0);
        QCOMPARE(inlineMarks(again, plain), (QList<bool>{false}));
        QCOMPARE(mail->AttachmentNumber(plain), 1);
        QCOMPARE(again.setting(QStringLiteral("attachments/inline-marks-checked")), QStringLiteral("all"));

        // Done once: the next start looks at no mail again.
        ShutdownMarrowEnv();
        QVERIFY(EngineTest::rawSql({QStringLiteral("UPDATE attachments SET inline=1 WHERE mail=%1").arg(wrong)}));
        env.restart();
        QVERIFY(env.started);
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(inlineMarks(MarrowCore::get()->store(), wrong), (QList<bool>{true, true, true}));
    }

    // Mail marked by an earlier rule: a picture named only in an alt was hidden (and shown nowhere), a
    // picture whose quoted id holds a blank and one with a UTF-8 id (stored read as Latin-1) were listed; so
    // was one whose Content-ID carries a comment (its id kept the comment), and an unquoted url() with a
    // blank hid the part named by its first word. The next start marks them again from the message file,
    // once, though the earlier run had noted "all".
    void marksOfThePreviousRuleAreDecidedAgain_data()
    {
        QTest::addColumn<QString>("rule");   // the rule the store notes; empty: none noted
        QTest::newRow("no rule noted") << QString();
        QTest::newRow("noted: picture-urls") << QStringLiteral("picture-urls");
    }
    void marksOfThePreviousRuleAreDecidedAgain()
    {
        QFETCH(QString, rule);
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const QByteArray png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUg==");
        QByteArray raw = "From: club@example.com\r\nTo: me@example.com\r\nSubject: pictures\r\n"
                         "Date: Mon, 11 Mar 2024 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/related; boundary=\"p\"\r\n\r\n"
                         "--p\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                         "<p><img alt=\"cid:alt@x\" src=\"a.png\"><img src=\"cid:Chart 1@x\">"
                         "<img src=\"cid:caf%C3%A9@x\"><img src=\"cid:logo@x\"></p>"
                         "<div style=\"background:url(cid:bg 1.png)\">x</div>\r\n";
        const QList<QByteArray> ids = {"<alt@x>", "<Chart 1@x>", "<caf\xc3\xa9@x>", "<logo@x> (the logo)", "<bg>"};
        for (int i = 0; i < ids.size(); ++i)
            raw += "--p\r\nContent-Type: image/png\r\nContent-ID: " + ids.at(i) + "\r\nContent-Disposition: inline; "
                   "filename=\"p" + QByteArray::number(i) + ".png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                   + png.toBase64() + "\r\n";
        raw += "--p--\r\n";
        const int mail = Env::store(Env::inbox(account), raw);
        QVERIFY(mail > 0);
        const QList<bool> marks{false, true, true, true, false};
        QCOMPARE(inlineMarks(MarrowCore::get()->store(), mail), marks);
        ShutdownMarrowEnv();
        // As an earlier rule left the store: its own marks and ids, its run noted as done.
        QVERIFY(EngineTest::rawSql({
            QStringLiteral("UPDATE attachments SET inline=1 WHERE mail=%1 AND idx IN (0, 4)").arg(mail),
            QStringLiteral("UPDATE attachments SET inline=0 WHERE mail=%1 AND idx IN (1, 2, 3)").arg(mail),
            QStringLiteral("UPDATE attachments SET content_id='caf\u00c3\u00a9@x' WHERE mail=%1 AND idx=2").arg(mail),
            QStringLiteral("UPDATE attachments SET content_id='logo@x> (the logo' WHERE mail=%1 AND idx=3").arg(mail),
            QStringLiteral("UPDATE mails SET attachments=3 WHERE id=%1").arg(mail),
            rule.isEmpty() ? QStringLiteral("DELETE FROM settings WHERE key='attachments/inline-marks-rule'")
                           : QStringLiteral("INSERT OR REPLACE INTO settings(key, value) "
                                            "VALUES('attachments/inline-marks-rule', '%1')").arg(rule),
            QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES('attachments/inline-marks-checked', 'all')")}));

        env.restart();
        QVERIFY(env.started);
        QVERIFY(EngineTest::drainEngine());
        MailStore& store = MarrowCore::get()->store();
        QCOMPARE(inlineMarks(store, mail), marks);
        QCOMPARE(store.attachments(mail).value(2).contentId, QStringLiteral("caf\u00e9@x"));
        QCOMPARE(store.attachments(mail).value(3).contentId, QStringLiteral("logo@x"));
        IMail* api = Singleton<IMail>::instance();
        QCOMPARE(api->AttachmentNumber(mail), 2);
        QStringList names;
        QCOMPARE(api->Attachment(mail, names), 2);
        QCOMPARE(names, (QStringList{QStringLiteral("p0.png"), QStringLiteral("p4.png")}));
        QCOMPARE(storedCount(mail), 2);
    }

    // The marks are looked at again on the worker that imports, checks new accounts, runs rules and archives:
    // each batch of the work is a task of its own, so an import started meanwhile lands before the work ends,
    // and the work still ends with every mail marked again.
    void inlineRecheckLetsAnImportIn()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = Env::inbox(account);
        const QByteArray raw = cidPrefixMail();
        QVector<int> marked;
        for (int i = 0; i < 150; ++i) {   // more than two batches of the work
            marked.append(Env::store(inbox, raw));
            QVERIFY(marked.last() > 0);
        }
        const QString first = QString::number(marked.first());
        const QString last = QString::number(marked.last());
        ShutdownMarrowEnv();
        // Marked as the earlier rule did, the work noted as done so that the start leaves it alone.
        QVERIFY(EngineTest::rawSql({
            QStringLiteral("UPDATE attachments SET inline=1 WHERE mail BETWEEN %1 AND %2").arg(first, last),
            QStringLiteral("UPDATE mails SET attachments=0 WHERE id BETWEEN %1 AND %2").arg(first, last),
            QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES('attachments/inline-marks-checked', 'all')")}));
        env.restart();
        QVERIFY(env.started);
        QVERIFY(EngineTest::drainEngine());
        MarrowCore* core = MarrowCore::get();
        QCOMPARE(inlineMarks(core->store(), marked.last()), (QList<bool>{true, true, true}));
        const int before = IMailFolder::Instance()->mailNumber(inbox);

        QTemporaryDir files;
        const QString eml = files.filePath(QStringLiteral("one.eml"));
        {
            QFile f(eml);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(makeMail(QStringLiteral("imported meanwhile"), QStringLiteral("a@example.com"),
                             QStringLiteral("me@example.com"), QDateTime::currentDateTimeUtc(), QStringLiteral("hello")));
        }
        // The worker held while the work, then the import, then a look at both are queued to it.
        auto gate = std::make_shared<QSemaphore>(0);
        core->post([gate]() { gate->acquire(); });
        QVERIFY(core->setSetting(QStringLiteral("attachments/inline-marks-checked"), QString()));
        core->post([core]() { core->recheckInlineMarks(); });
        QVERIFY(Singleton<IMail>::instance()->importEmlFiles({eml}, inbox) >= 0);
        auto noteAfterImport = std::make_shared<QString>();
        auto mailsAfterImport = std::make_shared<int>(-1);
        core->post([core, inbox, noteAfterImport, mailsAfterImport]() {
            *noteAfterImport = core->store().setting(QStringLiteral("attachments/inline-marks-checked"));
            *mailsAfterImport = IMailFolder::Instance()->mailNumber(inbox);
        });
        gate->release();
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(*mailsAfterImport, before + 1);
        QVERIFY2(*noteAfterImport != QLatin1String("all"), "the import waited for the whole work");

        // Each wait for the worker lets at least the batch queued then run: three batches, three waits.
        for (int wait = 0; wait < 3; ++wait)
            QVERIFY(EngineTest::drainEngine());
        QCOMPARE(core->store().setting(QStringLiteral("attachments/inline-marks-checked")), QStringLiteral("all"));
        for (int mail : {marked.first(), marked.at(100), marked.last()}) {
            QCOMPARE(inlineMarks(core->store(), mail), (QList<bool>{false, false, true}));
            QCOMPARE(Singleton<IMail>::instance()->AttachmentNumber(mail), 2);
        }
    }

    void storeFilesAreOwnerOnly()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("mode@example.com"));
        const int id = env.store(IMailFolder::Instance()->inboxID(account),
                                 makeMail(QStringLiteral("m"), QStringLiteral("a@b.c"), QStringLiteral("c@d.e"), QDateTime::currentDateTime(), QStringLiteral("x")));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(DataPath(QStringLiteral("marrow/store.db"))).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(Singleton<IMail>::instance()->emlPath(id)).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0077), 0);
    }

    void newerStoreIsRefusedUntouched()
    {
        Env env;
        QVERIFY(env.started);
        env.addAccount(QStringLiteral("old@example.com"));
        ShutdownMarrowEnv();
        const QString path = DataPath(QStringLiteral("marrow/store.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raise"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE schema_version SET version=99")));
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raise"));
        const QByteArray before = fileHash(path);
        QVERIFY(!StartupMarrowEnv());
        QVERIFY2(MarrowStartupError().contains(QStringLiteral("newer version")), qPrintable(MarrowStartupError()));
        QCOMPARE(fileHash(path), before);
        QCOMPARE(AccountMgr::Instance()->accountCount(), 0);
        QCOMPARE(IMailFolder::Instance()->ChildNumber(1), 0);
    }

    void foreignFileIsNotTaken()
    {
        QTemporaryDir dir;
        qputenv("ZEDO_HOME", dir.path().toUtf8());
        ResetDataRootForTests();
        const QString path = DataPath(QStringLiteral("marrow/store.db"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database at all, just text that happens to sit there\n");
        f.close();
        const QByteArray before = fileHash(path);
        QVERIFY(!StartupMarrowEnv());
        QVERIFY(!MarrowStartupError().isEmpty());
        QCOMPARE(fileHash(path), before);
        ShutdownMarrowEnv();
    }

    void interruptedWriteKeepsOldMessage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("7/7000.eml"));
        QVERIFY(MessageFiles::writeAtomically(path, "OLD MESSAGE", true, nullptr));
        QProcess child;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("ZEDO_TEST_PAUSE_BEFORE_RENAME"), QStringLiteral("1"));
        child.setProcessEnvironment(pe);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-child"), path});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("paused-before-rename") && child.state() == QProcess::Running && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("paused-before-rename"), out.constData());
        QVERIFY(child.state() == QProcess::Running);
        child.kill();   // SIGKILL between write and rename
        QVERIFY(child.waitForFinished());
        QCOMPARE(MessageFiles::read(path), QByteArray("OLD MESSAGE"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("7"))).entryList({QStringLiteral("7000.eml.*.part")}, QDir::Files).size(), 1);
        QCOMPARE(MessageFiles::removeStaleTemporaries(dir.path()), 1);
        QVERIFY(MessageFiles::writeAtomically(path, "NEW MESSAGE", false, nullptr));
        QCOMPARE(MessageFiles::read(path), QByteArray("NEW MESSAGE"));
    }

    // A batch's record names its ids only when it was written to its end: a record a crash cut short names
    // none (no file of its batch was written before the record was synced).
    void batchRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QVector<int>>("ids");
        QTest::newRow("written to its end") << QByteArray() << true << QVector<int>{41, 42, 43};
        QTest::newRow("cut before its end line") << QByteArray("zedo message batch 1\n3\n41\n42\n43\n") << false
                                                 << QVector<int>{};
        QTest::newRow("cut inside an id") << QByteArray("zedo message batch 1\n3\n41\n4") << false << QVector<int>{};
        QTest::newRow("fewer ids than its count") << QByteArray("zedo message batch 1\n3\n41\n42\nend\n") << false
                                                  << QVector<int>{};
        QTest::newRow("empty") << QByteArray("") << false << QVector<int>{};
    }

    void batchRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QFETCH(QVector<int>, ids);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("batches"));
        QString error;
        const QString path = MessageFiles::recordBatch(root, {41, 42, 43}, true, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        if (!complete) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        const std::vector<MessageFiles::BatchRecord> records = MessageFiles::batchRecords(root);
        QCOMPARE(int(records.size()), 1);
        QCOMPARE(records.front().path, path);
        QCOMPARE(records.front().complete, complete);
        QCOMPARE(QVector<int>(records.front().ids.cbegin(), records.front().ids.cend()), ids);
        MessageFiles::dropBatchRecord(path);
        QVERIFY(MessageFiles::batchRecords(root).empty());
    }

    void concurrentReplacementsNeverMix()
    {
        // Two threads replace one message file over and over (a draft saved while it is being sent): every
        // read sees one whole version, never a mix of both.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("9/9000.eml"));
        const QByteArray a(200000, 'a');
        const QByteArray b(150000, 'b');
        QVERIFY(MessageFiles::writeAtomically(path, a, false, nullptr));
        std::atomic<bool> failed{false};
        auto writer = [&](const QByteArray& data) {
            for (int i = 0; i < 150; ++i)
                if (!MessageFiles::writeAtomically(path, data, false, nullptr))
                    failed = true;
        };
        std::thread one(writer, a);
        std::thread two(writer, b);
        int mixed = 0;
        for (int i = 0; i < 300; ++i) {
            const QByteArray got = MessageFiles::read(path);
            if (got != a && got != b)
                ++mixed;
        }
        one.join();
        two.join();
        QVERIFY(!failed);
        QCOMPARE(mixed, 0);
        const QByteArray last = MessageFiles::read(path);
        QVERIFY(last == a || last == b);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("9"))).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 0);
    }

    // An import's new message files: written in one go under their own names; a leftover of a batch a
    // crash cut off is overwritten whole and made private; one that cannot be written costs only itself.
    void freshFilesOfOneBatch()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString leftover = dir.filePath(QStringLiteral("7/7001.eml"));
        QDir().mkpath(dir.filePath(QStringLiteral("7")));
        QFile old(leftover);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
        old.close();
        QFile::setPermissions(leftover, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        struct Case {
            const char* what;
            QString path;
            QByteArray data;
            bool ok;
        };
        const std::vector<Case> cases = {
            {"in a folder not made yet", dir.filePath(QStringLiteral("8/8000.eml")), "A NEW MESSAGE", true},
            {"over a crash's leftover", leftover, "SHORTER", true},
            {"below a file, not a folder", dir.filePath(QStringLiteral("blocker/1.eml")), "LOST", false},
            {"a large one", dir.filePath(QStringLiteral("8/8001.eml")), QByteArray(3 << 20, 'm'), true},
        };
        std::vector<MessageFiles::FreshFile> files;
        for (const Case& c : cases) {
            MessageFiles::FreshFile f;
            f.path = c.path;
            f.data = c.data;
            files.push_back(f);
        }
        MessageFiles::writeFresh(files, 3);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            QVERIFY2(files[i].ok == c.ok, c.what);
            if (!c.ok) {
                QVERIFY2(!files[i].error.isEmpty(), c.what);
                QVERIFY2(!QFileInfo::exists(c.path), c.what);
                continue;
            }
            QVERIFY2(MessageFiles::read(c.path) == c.data, c.what);
            QVERIFY2(QFileInfo(c.path).permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadUser | QFileDevice::WriteUser),
                     c.what);
        }
    }

    void writeIntoUnwritableFolderFails()
    {
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("ro"));
        QDir().mkpath(sub);
        QVERIFY(MessageFiles::writeAtomically(sub + QStringLiteral("/a.eml"), "KEEP", false, nullptr));
        QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QString error;
        const bool root = ::geteuid() == 0;
        const bool ok = MessageFiles::writeAtomically(sub + QStringLiteral("/a.eml"), "LOST", false, &error);
        if (!root) {
            QVERIFY(!ok);
            QVERIFY(!error.isEmpty());
            QCOMPARE(MessageFiles::read(sub + QStringLiteral("/a.eml")), QByteArray("KEEP"));
        }
        QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--write-child") {
        QCoreApplication app(argc, argv);
        return MessageFiles::writeAtomically(QString::fromLocal8Bit(argv[2]), "NEW MESSAGE", true, nullptr) ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestStore t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_store.moc"
