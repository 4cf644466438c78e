// The store's one writer: a change runs as one of its commands or not at all. Before the writer started and
// after it stopped a change is refused and the store stays as it was (never made on the caller's thread); a
// command that calls the writer again runs that call at once, inside itself; a read-and-write the engine
// makes for several threads at once loses none of them; a saved draft and its upload to the server commit
// together, and so do a folder's change and its server operation.
#include "MarrowTestEnv.h"
#include "../shared/RawStoreSql.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailSender.h"
#include "marrow/MailStore.h"
#include "marrow/StoreWriter.h"
#include "tessel/Singleton.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <type_traits>
#include <vector>

// Only the writer (and the store's own opening) makes the proof a change takes.
static_assert(!std::is_default_constructible<StoreWrite>::value, "a change's proof is made by the writer only");
static_assert(!std::is_copy_constructible<StoreWrite>::value, "a change's proof cannot be copied");
static_assert(!std::is_move_constructible<StoreWrite>::value, "a change's proof cannot be moved");

namespace {
const QString kKey = QStringLiteral("writer/test");

// A store on a temp file, with a writer of its own that gives its connection back when it ends.
struct WrittenStore {
    QTemporaryDir dir;
    MailStore store;
    StoreWriter writer;
    bool open()
    {
        QString error;
        if (!store.open(dir.filePath(QStringLiteral("store.db")), &error)) {
            qWarning("store not opened: %s", qPrintable(error));
            return false;
        }
        return true;
    }
    void start()
    {
        writer.start(nullptr, [this]() { store.releaseThisThread(); });
    }
    ~WrittenStore()
    {
        writer.stop();
        store.releaseThisThread();
        store.close();
    }
};
}

class TestStoreWriter : public QObject {
    Q_OBJECT
private slots:
    void changeOutsideTheWritersRunIsRefused_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("waits");
        QTest::newRow("before the start, waited for") << false << true;
        QTest::newRow("before the start, handed over") << false << false;
        QTest::newRow("after the stop, waited for") << true << true;
        QTest::newRow("after the stop, handed over") << true << false;
    }
    void changeOutsideTheWritersRunIsRefused()
    {
        QFETCH(bool, started);
        QFETCH(bool, waits);
        WrittenStore s;
        QVERIFY(s.open());
        if (started) {
            s.start();
            s.writer.stop();
        }
        bool ran = false;
        auto change = [&](const StoreWrite& w) {
            ran = true;
            s.store.setSetting(w, kKey, QStringLiteral("made"));
        };
        const bool accepted = waits ? s.writer.call(change) : s.writer.post(change);
        QVERIFY(!accepted);
        QVERIFY(!ran);
        QCOMPARE(s.store.setting(kKey), QString());
    }

    // A command on the writer, and a call the command makes to the writer runs at once inside it (with the
    // same proof) rather than waiting for itself.
    void callInsideACommandRunsAtOnce()
    {
        WrittenStore s;
        QVERIFY(s.open());
        s.start();
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id outerThread, innerThread;
        const StoreWrite* outerProof = nullptr;
        const StoreWrite* innerProof = nullptr;
        bool innerRan = false;
        const bool accepted = s.writer.call([&](const StoreWrite& w) {
            outerThread = std::this_thread::get_id();
            outerProof = &w;
            QVERIFY(s.store.begin(w));
            innerRan = s.writer.call([&](const StoreWrite& inner) {
                innerThread = std::this_thread::get_id();
                innerProof = &inner;
                s.store.setSetting(inner, kKey, QStringLiteral("inner"));
            });
            QVERIFY(s.store.commit(w));
        });
        QVERIFY(accepted);
        QVERIFY(innerRan);
        QVERIFY(outerThread != caller);
        QVERIFY(innerThread == outerThread);
        QVERIFY(innerProof == outerProof);
        QCOMPARE(s.store.setting(kKey), QStringLiteral("inner"));
    }

    // Commands handed over run in the order they came, each after the one before it committed.
    void handedOverCommandsRunInOrder()
    {
        WrittenStore s;
        QVERIFY(s.open());
        s.start();
        for (int i = 1; i <= 50; ++i)
            QVERIFY(s.writer.post([&s, i](const StoreWrite& w) {
                const int before = s.store.setting(kKey).toInt();
                s.store.setSetting(w, kKey, QString::number(before == i - 1 ? i : -1));
            }));
        s.writer.stop();
        QCOMPARE(s.store.setting(kKey), QStringLiteral("50"));
    }

    // The engine counts a use by reading and writing the count in one command: threads counting at once
    // lose nothing.
    void usesCountedFromSeveralThreadsAllCount()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int threads = 4;
        const int each = 50;
        std::vector<std::thread> counting;
        for (int t = 0; t < threads; ++t)
            counting.emplace_back([each]() {
                for (int i = 0; i < each; ++i)
                    AccountMgr::Instance()->statisticalUsage(7, 3);
            });
        for (std::thread& t : counting)
            t.join();
        QCOMPARE(MarrowCore::get()->store().setting(QStringLiteral("usage/7/3")), QString::number(threads * each));
    }

    // A draft of an IMAP account is kept with its Bcc list and its upload to the server's Drafts folder, in
    // one commit: while the upload cannot be queued, the draft is not saved either (never a draft the
    // server does not get); once it can, the draft comes with both.
    void draftComesWithItsUploadOrNotAtAll()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int account = MarrowTest::addOfflineImapAccount();   // the upload stays queued
        QVERIFY(account > 0);
        const int drafts = MarrowCore::get()->systemFolder(account, MF_DRAFTS);
        auto uploads = [account]() {
            int n = 0;
            for (const ImapPendingOp& op : MarrowCore::get()->store().imapOps(account))
                n += op.kind == ImapOpKind::Draft ? 1 : 0;
            return n;
        };
        MAIL_INFO draft;
        draft.accountId = account;
        draft.sender = QStringLiteral("me@example.com");
        draft.subject = QStringLiteral("Plans");
        draft.to = QStringList{QStringLiteral("to@example.com")};
        draft.bcc = QStringList{QStringLiteral("hidden@example.com")};
        draft.body = QStringLiteral("<p>first thoughts</p>");
        IMailSender* sender = Singleton<IMailSender>::instance();
        QVERIFY(EngineTest::rawSql({QStringLiteral("CREATE TRIGGER refuse_uploads BEFORE INSERT ON imap_ops WHEN NEW.kind = %1"
                                                   " BEGIN SELECT RAISE(ABORT, 'no room'); END")
                                        .arg(int(ImapOpKind::Draft))}));
        QVERIFY(!sender->saveDraft(draft));
        QCOMPARE(MarrowCore::get()->viewIds(drafts).size(), 0);
        QCOMPARE(uploads(), 0);
        QVERIFY(EngineTest::rawSql({QStringLiteral("DROP TRIGGER refuse_uploads")}));
        draft.mailId = -1;
        QVERIFY(sender->saveDraft(draft));
        QCOMPARE(MarrowCore::get()->viewIds(drafts), QVector<int>{draft.mailId});
        QCOMPARE(MarrowCore::get()->mail(draft.mailId).bcc, QStringList{QStringLiteral("hidden@example.com")});
        QCOMPARE(uploads(), 1);
    }

    // A folder made, renamed or removed under an IMAP account commits with its server operation: while the
    // operation cannot be stored, the change is refused whole, in memory as in the store; once it can, both
    // are there.
    void folderChangeComesWithItsServerOperationOrNotAtAll_data()
    {
        QTest::addColumn<int>("kind");   // ImapOpKind
        QTest::newRow("folder made") << int(ImapOpKind::CreateFolder);
        QTest::newRow("folder renamed") << int(ImapOpKind::RenameFolder);
        QTest::newRow("folder removed with its mail") << int(ImapOpKind::DeleteFolder);
    }
    void folderChangeComesWithItsServerOperationOrNotAtAll()
    {
        QFETCH(int, kind);
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int account = MarrowTest::addOfflineImapAccount();
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        IMailFolder* folders = IMailFolder::Instance();
        auto queued = [&]() {
            int n = 0;
            for (const ImapPendingOp& op : core->store().imapOps(account))
                n += int(op.kind) == kind ? 1 : 0;
            return n;
        };
        // The folder the rename and the removal work on, with a mail in it.
        int folder = -1, mail = -1;
        if (kind != int(ImapOpKind::CreateFolder)) {
            folder = folders->Add(account, QStringLiteral("Projects"), MF_USER, QString(), 0);
            QVERIFY(folder > 0);
            mail = MarrowTest::Env::store(folder, MarrowTest::makeMail(QStringLiteral("plan"), QStringLiteral("a@example.com"),
                                                                       QStringLiteral("me@example.com"),
                                                                       QDateTime::currentDateTimeUtc(), QStringLiteral("x")));
            QVERIFY(mail > 0);
        }
        auto change = [&]() {
            if (kind == int(ImapOpKind::CreateFolder))
                return (folder = folders->Add(account, QStringLiteral("Travel"), MF_USER, QString(), 0)) > 0;
            if (kind == int(ImapOpKind::RenameFolder))
                return folders->Rename(folder, QStringLiteral("Old projects"), QString(), 0);
            return folders->Delete(folder);
        };
        const int foldersBefore = core->store().loadFolders().rows.size();
        QVERIFY(EngineTest::rawSql({QStringLiteral("CREATE TRIGGER refuse_ops BEFORE INSERT ON imap_ops WHEN NEW.kind = %1"
                                                   " BEGIN SELECT RAISE(ABORT, 'no room'); END")
                                        .arg(kind)}));
        QVERIFY(!change());
        QCOMPARE(queued(), 0);
        QCOMPARE(core->store().loadFolders().rows.size(), foldersBefore);
        if (kind == int(ImapOpKind::CreateFolder)) {
            QVERIFY(folder < 0);
        } else {
            QString stored;
            for (const FolderRow& f : core->store().loadFolders().rows)
                if (f.id == folder)
                    stored = f.name;
            QCOMPARE(stored, QStringLiteral("Projects"));
            QCOMPARE(core->folder(folder).row.name, QStringLiteral("Projects"));
            QCOMPARE(core->mail(mail).folder, folder);
        }
        QVERIFY(EngineTest::rawSql({QStringLiteral("DROP TRIGGER refuse_ops")}));
        QVERIFY(change());
        QCOMPARE(queued(), 1);
        if (kind == int(ImapOpKind::CreateFolder)) {
            QCOMPARE(core->folder(folder).row.name, QStringLiteral("Travel"));
        } else if (kind == int(ImapOpKind::RenameFolder)) {
            QCOMPARE(core->folder(folder).row.name, QStringLiteral("Old projects"));
        } else {
            QVERIFY(!core->folderExists(folder));
            QCOMPARE(core->mail(mail).folder, core->systemFolder(account, MF_DELETED));
        }
    }

    // An account removed from this computer goes whole, with its mail, its server state and its folders,
    // or not at all: while its row cannot go, its mail stays, in memory, in the store and on disk.
    void accountRemovalIsWholeOrNothing()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int account = MarrowTest::addOfflineImapAccount();
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int mail = MarrowTest::Env::store(MarrowTest::Env::inbox(account),
                                                MarrowTest::makeMail(QStringLiteral("kept"), QStringLiteral("a@example.com"),
                                                                     QStringLiteral("me@example.com"),
                                                                     QDateTime::currentDateTimeUtc(), QStringLiteral("x")));
        QVERIFY(mail > 0);
        const QString file = core->rawPath(mail);
        QVERIFY(QFile::exists(file));
        auto hasAccount = [&]() {
            for (const MailAccount& a : core->accounts())
                if (a.id == account)
                    return true;
            return false;
        };
        QVERIFY(EngineTest::rawSql({QStringLiteral("CREATE TRIGGER keep_accounts BEFORE DELETE ON accounts"
                                                   " BEGIN SELECT RAISE(ABORT, 'busy'); END")}));
        QVERIFY(!core->deleteAccount(account));
        QVERIFY(hasAccount());
        QVERIFY(core->hasMail(mail));
        QVERIFY(QFile::exists(file));
        bool stored = false;
        core->store().loadMails([&](MailRecord& r) { stored = stored || r.id == mail; });
        QVERIFY(stored);
        QVERIFY(EngineTest::rawSql({QStringLiteral("DROP TRIGGER keep_accounts")}));
        QVERIFY(core->deleteAccount(account));
        QVERIFY(!hasAccount());
        QVERIFY(!core->hasMail(mail));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestStoreWriter)
#include "tst_storewriter.moc"
