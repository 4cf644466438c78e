// The folder model over a real engine store: rows and roles per folder type, the static lookups,
// index and parent edge cases, unread counts after the engine changes them, and the archive model's
// ticks.
#include "FolderTestEnv.h"

#include "folders/ArchiveFolderSelModel.h"
#include "folders/FolderTypes.h"
#include "folders/MailFolderDelegate.h"
#include "folders/MailFolderModel.h"
#include "gantry/UiHelpers.h"
#include "marrow/IMail.h"
#include "marrow/IMailLabel.h"
#include "tessel/Singleton.h"

#include <QSignalSpy>
#include <QtTest>

using namespace FolderTest;

// The slots run in declaration order against one engine store and two singleton models, so the
// folder ids made in initTestCase, the Transient folder deleted later and the mails stored later
// are all seen by every slot after them.
class TestModel : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Each stays -1 until initTestCase fills it with an engine id.
    int account = -1, second = -1, inbox = -1, sent = -1, junk = -1, user = -1, sub = -1, deep = -1;
    int archiveRoot = -1, archiveA = -1, archiveB = -1, archiveB1 = -1, labelFolder = -1;
    // These accessors give process-wide instances, so state left by one slot, such as archive
    // ticks, is still there in the next.
    MailFolderModel* model() { return Singleton<MailFolderModel>::instance(); }
    ArchiveFolderSelModel* archive() { return Singleton<ArchiveFolderSelModel>::instance(); }
    IMailFolder* mf() { return IMailFolder::Instance(); }

private slots:
    void initTestCase()
    {
        // If Env does not start, QVERIFY fails initTestCase, and Qt Test then runs none of the
        // other slots.
        env.reset(new Env());
        QVERIFY(env->started);
        account = env->addAccount(QStringLiteral("me@example.com"));
        second = env->addAccount(QStringLiteral("other@example.org"), true);
        QVERIFY(account > 0 && second > 0);
        // Env::folder looks up an account's folder by type; rolesPerType_data pairs type 3 with
        // the inbox and 7 with junk, and unreadCountText is handed 5 for sent.
        inbox = Env::folder(account, 3);
        sent = Env::folder(account, 5);
        junk = Env::folder(account, 7);
        // Projects > Alpha > Beta gives a chain three levels below the account, for parentChain,
        // lookups and the tree dump.
        user = Env::add(account, QStringLiteral("Projects"));
        sub = Env::add(user, QStringLiteral("Alpha"));
        deep = Env::add(sub, QStringLiteral("Beta"));
        // All four archive folders are made with type 12; 2020 gets a child and 2019 gets none, so
        // ticking can be checked against a subtree and a plain sibling.
        archiveRoot = Env::add(account, QStringLiteral("Archive"), 12);
        archiveA = Env::add(archiveRoot, QStringLiteral("2019"), 12);
        archiveB = Env::add(archiveRoot, QStringLiteral("2020"), 12);
        archiveB1 = Env::add(archiveB, QStringLiteral("Spring"), 12);
        // A label also owns a folder, reached through mfID; the data table expects type 11 and the
        // name "Urgent" for it.
        const MailLabel label = Singleton<IMailLabel>::instance()->newMailLabels(QStringLiteral("#ff0000"), QStringLiteral("Urgent"));
        QVERIFY(label.isValid());
        labelFolder = label.mfID;
        // Each id must be above 1, because folder 1 is the root whose children form the top-level
        // rows.
        for (int id : {inbox, sent, junk, user, sub, deep, archiveRoot, archiveA, archiveB, archiveB1, labelFolder})
            QVERIFY(id > 1);
    }
    void cleanupTestCase() { env.reset(); }

    void topLevelRowsAreAccountsAndCommonGroup()
    {
        QCOMPARE(model()->columnCount(), 1);
        // The top-level row count must equal the number of children of folder 1, so each of those
        // children has exactly one row.
        QCOMPARE(model()->rowCount(), mf()->ChildNumber(1));
        QSet<int> types;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex top = model()->index(row, 0);
            QVERIFY(top.isValid());
            QVERIFY(!model()->parent(top).isValid());
            // Role 256 answers the folder id (rolesPerType checks this), so this collects the
            // engine type of every top-level row.
            types << mf()->GetType(top.data(256).toInt());
        }
        // The QSet drops duplicates, so both accounts give a single 1. Every other top row must be
        // type 2, and any third type fails the comparison.
        QCOMPARE(types, (QSet<int>{1, 2}));
    }

    void rolesPerType_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("account node") << "account" << "me@example.com" << 1;
        // An empty name means the name is only compared with IMailFolder::GetName, not with a
        // fixed text.
        QTest::newRow("inbox") << "inbox" << "" << 3;
        QTest::newRow("junk") << "junk" << "" << 7;
        QTest::newRow("user folder") << "user" << "Projects" << 13;
        QTest::newRow("deep user folder") << "deep" << "Beta" << 13;
        QTest::newRow("archive root") << "archiveRoot" << "Archive" << 12;
        QTest::newRow("label") << "label" << "Urgent" << 11;
    }
    void rolesPerType()
    {
        QFETCH(QString, which);
        QFETCH(QString, name);
        QFETCH(int, type);
        const QMap<QString, int> ids{{"account", account}, {"inbox", inbox}, {"junk", junk}, {"user", user},
                                     {"deep", deep}, {"archiveRoot", archiveRoot}, {"label", labelFolder}};
        // Every "which" in the data table has a key here; a missing key would give 0.
        const int id = ids.value(which);
        // The lookup is given an invalid parent, the top of the tree; the "deep user folder" row
        // shows that it must reach three levels down.
        const QModelIndex index = ID2ModelIndex(model(), id, QModelIndex());
        QVERIFY(index.isValid());
        QCOMPARE(mf()->GetType(id), type);
        QCOMPARE(index.data(256).toInt(), id);
        // The index carries the folder id as its internal id, the same value role 256 answers.
        QCOMPARE(quintptr(index.internalId()), quintptr(id));
        QCOMPARE(index.data(Qt::DisplayRole).toString(), mf()->GetName(id));
        if (!name.isEmpty())
            QCOMPARE(index.data(Qt::DisplayRole).toString(), name);
        // For every folder type in the table, roles 261 and 262 answer false and role 280 answers
        // true.
        QCOMPARE(index.data(261).toBool(), false);
        QCOMPARE(index.data(262).toBool(), false);
        QCOMPARE(index.data(280).toBool(), true);
        QVERIFY(!index.data(Qt::DecorationRole).isValid());
        QVERIFY(!index.data(277).isValid());   // only the archive model ticks
        // The row must equal the folder's position among its siblings in the engine, so the model
        // keeps the engine's order.
        QCOMPARE(index.row(), mf()->index(id));
    }

    void parentChain()
    {
        const QModelIndex d = MailFolderModel::folderIndex(deep);
        QVERIFY(d.isValid());
        QCOMPARE(d.parent().data(256).toInt(), sub);
        QCOMPARE(d.parent().parent().data(256).toInt(), user);
        QCOMPARE(d.parent().parent().parent().data(256).toInt(), account);
        // The fourth parent() is invalid, because account rows are top-level.
        QVERIFY(!d.parent().parent().parent().parent().isValid());
        // Alpha has only Beta as a child.
        QCOMPARE(model()->rowCount(d.parent()), 1);
    }

    void lookups()
    {
        QVERIFY(!MailFolderModel::folderIndex(-1).isValid());
        // The root folder 1 has no row of its own, so it gets no index, like -1 and an id no
        // folder has.
        QVERIFY(!MailFolderModel::folderIndex(1).isValid());
        QVERIFY(!MailFolderModel::folderIndex(999999).isValid());
        // Deep in a user folder's sub-folder: the search covers the whole account subtree.
        QCOMPARE(MailFolderModel::folderIndex(deep).data(256).toInt(), deep);
        // The first-level folder of Beta, three levels down, is the account.
        QCOMPARE(MailFolderModel::firstLevelMailFolder(deep), account);
        QCOMPARE(MailFolderModel::firstLevelIndex(deep).data(256).toInt(), account);
        // The second account's inbox gives the second account, so the answer is not just the first
        // top row.
        QCOMPARE(MailFolderModel::firstLevelIndex(Env::folder(second, 3)).data(256).toInt(), second);
        // The account node itself is found too.
        QCOMPARE(MailFolderModel::folderIndex(account).data(256).toInt(), account);
        QVERIFY(!MailFolderModel::firstLevelIndex(-1).isValid());
    }

    void indexEdgeCases()
    {
        const QModelIndex top = model()->index(0, 0);
        QVERIFY(!model()->index(-1, 0).isValid());
        // The first row past the end is out of range, as is the single column past column 0
        // checked next.
        QVERIFY(!model()->index(model()->rowCount(), 0).isValid());
        QVERIFY(!model()->index(0, 1).isValid());
        const QModelIndex acc = MailFolderModel::folderIndex(account);
        // The same bound holds under a parent: row rowCount(acc) is one too far.
        QVERIFY(!model()->index(model()->rowCount(acc), 0, acc).isValid());
        // Column 1 has no children; every row has one column.
        struct Probe : MailFolderModel {
            QModelIndex column1(int id) const { return createIndex(0, 1, quintptr(id)); }
        } probe;
        // A column-1 index for the account has no rows, although the account has children.
        QCOMPARE(probe.rowCount(probe.column1(account)), 0);
        // The same folder in column 0 has rows, so the 0 above comes from the column and not from
        // the folder.
        QVERIFY(probe.rowCount(probe.index(acc.row(), 0)) > 0);
        QCOMPARE(model()->columnCount(acc), 1);
        QVERIFY(!model()->parent(QModelIndex()).isValid());
        QVERIFY(top.isValid());
    }

    void invalidIdsAnswerNothing()
    {
        // Role 0 is Qt::DisplayRole. An invalid index answers no role on either model, including
        // the tick role 277.
        for (int role : {0, 256, 261, 262, 277, 280}) {
            QVERIFY(!model()->data(QModelIndex(), role).isValid());
            QVERIFY(!archive()->data(QModelIndex(), role).isValid());
        }
    }

    void deletedFolderLeavesNoStaleRow()
    {
        // Made here and not in initTestCase, because this slot deletes it.
        const int gone = Env::add(account, QStringLiteral("Transient"));
        QVERIFY(gone > 0);
        // A persistent index is the kind a view keeps across row changes; this checks what such an
        // index answers after its folder is gone.
        const QPersistentModelIndex kept = MailFolderModel::folderIndex(gone);
        QVERIFY(kept.isValid());
        const int before = model()->rowCount(MailFolderModel::folderIndex(account));
        // The folder is deleted through the engine and not the model, so the row count dropping by
        // one shows that the model follows the engine.
        QVERIFY(mf()->Delete(gone));
        QCOMPARE(model()->rowCount(MailFolderModel::folderIndex(account)), before - 1);
        QVERIFY(!MailFolderModel::folderIndex(gone).isValid());
        // An index kept from before answers nothing, instead of the name of a folder that is gone.
        QVERIFY(!kept.data(Qt::DisplayRole).isValid());
        QVERIFY(!kept.data(256).isValid());
        QVERIFY(!model()->parent(kept).isValid());
    }

    void unreadCountsFollowTheEngine()
    {
        // u is the user folder's engine type (13 in rolesPerType_data); unreadCountText chooses by
        // type.
        const int u = mf()->GetType(user);
        // With no mail the text is empty, not "0".
        QCOMPARE(MailFolderDelegate::unreadCountText(user, u, true), QString());
        const int m1 = env->store(user, QStringLiteral("one"));
        const int m2 = env->store(user, QStringLiteral("two"));
        QVERIFY(m1 > 0 && m2 > 0);
        QCOMPARE(MailFolderDelegate::unreadCountText(user, u, true), QStringLiteral("2"));
        // With the third argument false, two unread mails still show no count.
        QCOMPARE(MailFolderDelegate::unreadCountText(user, u, false), QString());
        // Marking one of the two as read drops the count from "2" to "1".
        Singleton<IMail>::instance()->SetReaded(m1, true);
        QCOMPARE(MailFolderDelegate::unreadCountText(user, u, true), QStringLiteral("1"));
        // Sent, deleted and junk never show a count.
        QVERIFY(env->store(sent, QStringLiteral("sent one")) > 0);
        QCOMPARE(MailFolderDelegate::unreadCountText(sent, 5, true), QString());
        // Marking the whole folder read brings the text back to empty, not "0".
        QVERIFY(mf()->markReaded(user));
        QCOMPARE(MailFolderDelegate::unreadCountText(user, u, true), QString());
    }

    void tickingCoversTheSubtree()
    {
        ArchiveFolderSelModel* m = archive();
        // The archive model is a singleton, so the ticks are cleared first and the slot starts
        // from none.
        m->clearChecked();
        const QModelIndex b = ID2ModelIndex(m, archiveB, QModelIndex());
        const QModelIndex b1 = ID2ModelIndex(m, archiveB1, QModelIndex());
        const QModelIndex a = ID2ModelIndex(m, archiveA, QModelIndex());
        QVERIFY(b.isValid() && b1.isValid() && a.isValid());
        // Role 277 answers the Qt::CheckState as an int: 0 is Qt::Unchecked, 2 is Qt::Checked.
        QCOMPARE(b.data(277).toInt(), 0);

        // The spy starts after the lookups, so it counts only what the setData calls emit.
        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        QVERIFY(m->setData(b, 2, Qt::CheckStateRole));
        QCOMPARE(b.data(277).toInt(), 2);
        QCOMPARE(b1.data(277).toInt(), 2);
        QCOMPARE(a.data(277).toInt(), 0);
        // Ticking 2020, which has one sub-folder, gives two dataChanged signals.
        QCOMPARE(changed.count(), 2);
        QVERIFY(m->setData(a, 2, Qt::CheckStateRole));
        // Tick order: the parent, the sub-folder ticked with it, then the later one.
        QCOMPARE(m->checkedFolderIDs(), (QList<int>{archiveB, archiveB1, archiveA}));
        // Ticking again adds no duplicate.
        QVERIFY(m->setData(b, 2, Qt::CheckStateRole));
        QCOMPARE(m->checkedFolderIDs(), (QList<int>{archiveB, archiveB1, archiveA}));

        // Unticking the sub-folder leaves the parent ticked.
        QVERIFY(m->setData(b1, 0, Qt::CheckStateRole));
        // The list is now 2020 then 2019; 2020 stays ticked while Spring is cleared.
        QCOMPARE(b.data(277).toInt(), 2);
        QCOMPARE(b1.data(277).toInt(), 0);
        // Unticking the parent unticks its subtree.
        QVERIFY(m->setData(b1, 2, Qt::CheckStateRole));
        QVERIFY(m->setData(b, 0, Qt::CheckStateRole));
        QCOMPARE(m->checkedFolderIDs(), (QList<int>{archiveA}));

        // Other roles and other values change nothing but still answer true.
        QVERIFY(m->setData(b, 2, Qt::EditRole));
        // The value 1 is Qt::PartiallyChecked, and it is ignored.
        QVERIFY(m->setData(b, 1, Qt::CheckStateRole));
        // A QString "2" converts to 2 through QVariant, yet it ticks nothing.
        QVERIFY(m->setData(b, QStringLiteral("2"), Qt::CheckStateRole));
        QCOMPARE(m->checkedFolderIDs(), (QList<int>{archiveA}));

        // toggle flips a single folder: 2019 was the only tick, so the list empties, and the
        // second toggle puts 2019 back.
        m->toggle(a);
        QVERIFY(m->checkedFolderIDs().isEmpty());
        m->toggle(a);
        QCOMPARE(m->checkedFolderIDs(), (QList<int>{archiveA}));
        // Clearing at the end leaves the shared archive model with no ticks.
        m->clearChecked();
        QVERIFY(m->checkedFolderIDs().isEmpty());
        // The archive model answers the same rows and roles as the folder model.
        QCOMPARE(a.data(Qt::DisplayRole).toString(), QStringLiteral("2019"));
        QCOMPARE(m->rowCount(), model()->rowCount());
    }

    void treeDumpListsEveryFolder()
    {
        const QString dump = MailFolderModel::dumpTree();
        QVERIFY(dump.startsWith(QLatin1String("Mail Folder Begin")));
        QVERIFY(dump.endsWith(QLatin1String("Mail Folder End")));
        // The Beta line gives its id, zero children, row 0 under Alpha and Alpha's id as its
        // parent; the four leading spaces are part of the expected text.
        QVERIFY(dump.contains(QStringLiteral("    Beta  mfID:%1 ChildNumber:0 index:0 parent:%2").arg(deep).arg(sub)));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order; the .moc include
// is needed because the Q_OBJECT class sits in this .cpp.
QTEST_MAIN(TestModel)
#include "tst_model.moc"
