// Message files imported into a folder: one that mirrors a server folder gets them on the server too (in
// the background, the work list showing the upload), bound to their server copies so that a receive does
// not bring them twice; a POP3 account's folder keeps them on this computer only.
#include "SyncTestBase.h"

#include "marrow/EngineTexts.h"
#include "marrow/IWork.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

class TestImport : public SyncTestBase {
    Q_OBJECT

    // The works of the work list whose description is the text.
    static QList<QSharedPointer<WorkInfo>> worksNamed(const QString& text)
    {
        QList<QSharedPointer<WorkInfo>> out;
        for (int i = 0; i < WorkInfoCount(); ++i)
            if (const auto w = WorkInfoAt(i))
                if (w->getDescription(false) == text)
                    out << w;
        return out;
    }

private slots:
    void initTestCase() { setUp(); }
    void cleanupTestCase() { tearDown(); }

    void importedMailFollowsTheFolder_data()
    {
        QTest::addColumn<bool>("imap");
        QTest::addColumn<QString>("folder");   // a server folder of the seed mailbox
        QTest::addColumn<int>("seeded");       // messages it holds
        QTest::addColumn<bool>("toServer");
        QTest::newRow("IMAP inbox") << true << QStringLiteral("INBOX") << 5 << true;
        QTest::newRow("IMAP folder of the person's") << true << QStringLiteral("Work") << 2 << true;
        QTest::newRow("POP3 inbox") << false << QStringLiteral("INBOX") << 5 << false;
    }

    void importedMailFollowsTheFolder()
    {
        QFETCH(bool, imap);
        QFETCH(QString, folder);
        QFETCH(int, seeded);
        QFETCH(bool, toServer);
        Singleton<IWork>::instance()->dropFinished();
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const int account = imap ? receivedAccount(user) : addAccount(user, false);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int target = folder == QLatin1String("INBOX") ? core->systemFolder(account, MF_INBOX)
                                                            : childNamed(account, folder);
        QVERIFY(target > 0);
        const int before = count(target);

        const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.filePath(QStringLiteral("m%1.eml").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(MarrowTest::makeMail(QStringLiteral("Imported %1 %2").arg(i).arg(mark), "a@example.com",
                                         "b@example.com", QDateTime::currentDateTime().addDays(-i),
                                         QStringLiteral("text %1 %2").arg(i).arg(mark)));
            files << path;
        }
        const int work = Singleton<IWork>::instance()->startImport(files, target);
        QVERIFY(work > 0);
        QVERIFY(Singleton<IWork>::instance()->waitForIdle(120000));
        QVERIFY(drainWorker());
        QCOMPARE(count(target), before + 3);

        const QHash<quint32, int> onServer = serverFlags(user, {folder});
        QCOMPARE(onServer.size(), seeded + (toServer ? 3 : 0));
        const QList<QSharedPointer<WorkInfo>> uploads = worksNamed(EngineTexts::storingImportedMail());
        if (!toServer) {
            QVERIFY(uploads.isEmpty());
            return;
        }
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first()->status.load(), int(WorkInfo::Success));
        QCOMPARE(uploads.first()->currentProgress.load(), 3);
        QCOMPARE(uploads.first()->accountID, account);
        for (int i = 0; i < 3; ++i) {
            const int id = idOf(target, QStringLiteral("Imported %1 %2").arg(i).arg(mark));
            QVERIFY(id > 0);
            QVERIFY(onServer.contains(uidOf(id)));
            const QByteArray body = QStringLiteral("text %1 %2").arg(i).arg(mark).toUtf8().toBase64();
            QVERIFY(serverMessage(user, {folder}, uidOf(id)).contains(body));
        }
        // The next receive finds them bound: nothing twice.
        QVERIFY(receive(account));
        QCOMPARE(count(target), before + 3);
        Singleton<IWork>::instance()->dropFinished();
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
