// The store's one writer: a change runs as one of its commands or not at all. Before the writer started and
// after it stopped a change is refused and the store stays as it was (never made on the caller's thread); a
// command that calls the writer again runs that call at once, inside itself; a read-and-write the engine
// makes for several threads at once loses none of them; a saved draft and its upload to the server commit
// together.
#include "MarrowTestEnv.h"
#include "../shared/RawStoreSql.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMailSender.h"
#include "marrow/MailStore.h"
#include "marrow/StoreWriter.h"
#include "tessel/Singleton.h"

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
        MailAccount me;
        me.address = QStringLiteral("me@example.com");
        me.password = QStringLiteral("secret");
        me.protocol = QStringLiteral("IMAP");
        me.recvServer = me.sendServer = QStringLiteral("127.0.0.1");
        me.recvPort = me.sendPort = 1;   // nothing answers: the upload stays queued
        const int account = AccountMgr::Instance()->addAccountUnchecked(me);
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
        draft.sender = me.address;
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
};

QTEST_GUILESS_MAIN(TestStoreWriter)
#include "tst_storewriter.moc"
