// User actions killed part-way (a child process doing them is killed with SIGKILL): each action is one
// commit, so the next start finds every queued mail with its outbox row and Bcc recipients (and no outbox
// row without its queued mail), every saved draft with its Bcc recipients and its upload to the server, and
// every local star or move of a mail mirrored from an IMAP server with the server operation that takes it
// there (no sync can undo it).
#include "MarrowTestEnv.h"
#include "../shared/StoreWrites.h"

#include "marrow/MailStore.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

#include <signal.h>

using namespace MarrowTest;

class TestCrashActions : public QObject {
    Q_OBJECT

private slots:
    void killedActionsLeaveNothingHalfDone_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::newRow("at once") << 1;
        QTest::newRow("a few rounds in") << 15;
        QTest::newRow("many rounds in") << 60;
    }
    void killedActionsLeaveNothingHalfDone()
    {
        QFETCH(int, rounds);
        Env env;
        QVERIFY(env.started);
        const int account = MarrowTest::addOfflineImapAccount();   // server work stays queued
        QVERIFY(account > 0);
        const int inbox = Env::inbox(account);
        QString error;
        const int target = MarrowCore::get()->addFolder(account, QStringLiteral("Projects"), MF_USER, QString(), &error);
        QVERIFY2(target > 0, qPrintable(error));
        // Mails mirrored from the server: the inbox and the target folder map to server folders.
        for (const auto& mapped : {qMakePair(inbox, QStringLiteral("INBOX")), qMakePair(target, QStringLiteral("Projects"))}) {
            ImapFolderRow row;
            row.account = account;
            row.folder = mapped.first;
            row.path = mapped.second;
            row.uidValidity = 7;
            QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) { return s.saveImapFolder(w, row); }));
        }
        QVector<int> mirrored;
        for (int i = 0; i < 200; ++i) {
            const int id = Env::store(inbox, makeMail(QStringLiteral("mirrored %1").arg(i), QStringLiteral("a@example.com"),
                                                      QStringLiteral("me@example.com"),
                                                      QDateTime::currentDateTimeUtc().addSecs(-i), QStringLiteral("x")));
            QVERIFY(id > 0);
            ImapBinding b;
            b.mail = id;
            b.account = account;
            b.path = QStringLiteral("INBOX");
            b.uid = quint32(100 + i);
            QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) { return s.bindImap(w, b); }));
            mirrored.append(id);
        }
        ShutdownMarrowEnv();

        QProcess child;
        child.start(QStringLiteral(MARROW_ACTION_CHILD),
                    {env.path(), QString::number(account), QString::number(target)});
        QVERIFY(child.waitForStarted());
        // Killed once it finished the asked number of rounds, in the middle of the next one.
        int done = -1;
        QByteArray out;
        while (done + 1 < rounds) {
            QVERIFY2(child.state() == QProcess::Running || child.bytesAvailable() > 0,
                     qPrintable(QStringLiteral("child ended early: %1 %2").arg(child.exitCode()).arg(QString::fromLocal8Bit(child.readAllStandardError()))));
            if (!child.waitForReadyRead(60000))
                QFAIL("the child stopped answering");
            out += child.readAllStandardOutput();
            const QList<QByteArray> lines = out.split('\n');
            for (const QByteArray& l : lines)
                if (!l.trimmed().isEmpty())
                    done = std::max(done, l.trimmed().toInt());
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));

        env.started = StartupMarrowEnv();
        QVERIFY(env.started);
        MarrowCore* core = MarrowCore::get();
        MailStore& after = core->store();
        // Sent mails: queued exactly when in the outbox, each with its own Bcc recipient.
        const int drafts = Env::folder(account, MF_DRAFTS);
        const QVector<int> outbox = after.outbox();
        const QSet<int> inOutbox(outbox.begin(), outbox.end());
        int queued = 0;
        for (int id : core->viewIds(drafts)) {
            const MailRecord r = core->mail(id);
            if (!r.has(MAIL_QUEUED))
                continue;
            ++queued;
            QVERIFY2(inOutbox.contains(id), qPrintable(QStringLiteral("queued mail %1 has no outbox row").arg(id)));
            const int round = r.subject.mid(5).toInt();
            QCOMPARE(after.outboxRow(id).bcc, QStringList{QStringLiteral("hidden%1@example.com").arg(round)});
        }
        for (int id : outbox)
            QVERIFY2(core->mail(id).has(MAIL_QUEUED), qPrintable(QStringLiteral("outbox row of mail %1 not queued").arg(id)));
        QVERIFY(queued >= rounds);
        // Saved drafts: each with its own Bcc recipient and its upload to the server's Drafts folder.
        QSet<int> uploads;
        for (const ImapPendingOp& op : after.imapOps(account))
            if (op.kind == ImapOpKind::Draft)
                uploads.insert(op.mail);
        int saved = 0;
        for (int id : core->viewIds(drafts)) {
            const MailRecord r = core->mail(id);
            if (r.has(MAIL_QUEUED) || !r.subject.startsWith(QLatin1String("Draft ")))
                continue;
            ++saved;
            const int round = r.subject.mid(6).toInt();
            QCOMPARE(r.bcc, QStringList{QStringLiteral("drafthidden%1@example.com").arg(round)});
            QVERIFY2(uploads.contains(id), qPrintable(QStringLiteral("draft %1 never reaches the server").arg(id)));
        }
        QVERIFY(saved >= rounds);
        // Local changes of mirrored mail: each has its server operation.
        QSet<int> flagged, moved;
        for (const ImapPendingOp& op : after.imapOps(account)) {
            if (op.kind == ImapOpKind::Flags)
                flagged.insert(op.mail);
            else if (op.kind == ImapOpKind::Move)
                moved.insert(op.mail);
        }
        int changed = 0;
        for (int id : qAsConst(mirrored)) {
            const MailRecord r = core->mail(id);
            if (r.has(MAIL_STAR)) {
                ++changed;
                QVERIFY2(flagged.contains(id), qPrintable(QStringLiteral("star of mail %1 never reaches the server").arg(id)));
            }
            if (r.folder == target) {
                ++changed;
                QVERIFY2(moved.contains(id), qPrintable(QStringLiteral("move of mail %1 never reaches the server").arg(id)));
            }
        }
        QVERIFY(changed >= std::min(rounds, 200));
        ShutdownMarrowEnv();
        env.started = false;
    }
};

QTEST_GUILESS_MAIN(TestCrashActions)
#include "tst_crashactions.moc"
