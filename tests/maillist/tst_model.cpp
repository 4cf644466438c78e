// The shared mail list model over a real engine store: group and mail rows, columns and roles,
// search keys by scope, the sort arrow and selection summaries.
#include "MailListTestEnv.h"

#include "maillist/MailListModel.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace MailListTest;

class TestModel : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Folder id of the seeded account's inbox, -1 until init has run.
    int inbox = -1;
    // Seed names (alpha, beta, gamma) mapped to the ids the store returned, so tests look mails up
    // by name.
    QMap<QString, int> ids;
    MailListModel* model() { return MailListModel::instance(); }
    IMailList* list() { return Singleton<IMailList>::instance(); }
    IMail* mail() { return Singleton<IMail>::instance(); }

private slots:
    void init()
    {
        // The old environment is destroyed before the new one is built, so two stores never exist
        // at the same time.
        env.reset();
        env.reset(new Env());
        QVERIFY(env->started);
        const int account = env->addAccount(QStringLiteral("me@example.com"));
        QVERIFY(account > 0);
        inbox = IMailFolder::Instance()->inboxID(account);
        // A fixed UTC time keeps the mails' dates independent of the clock; beta and gamma are one
        // and two days older.
        const QDateTime old(QDate(2019, 5, 1), QTime(12, 0), Qt::UTC);
        ids.clear();
        // Alpha has two recipients, which gives column 1 its two-entry list, and "report" in both
        // subject and body for the key tests.
        ids["alpha"] = env->store(inbox, makeMail(QStringLiteral("alpha report"), QStringLiteral("Carol <carol@example.com>"),
                                                  QStringLiteral("Zed <zed@example.com>, yan@example.com"), old,
                                                  QStringLiteral("the monthly report")));
        // Beta's 5000-character body and plan.pdf attachment make its AttachmentRole true and push
        // the selection total past 5000.
        ids["beta"] = env->store(inbox, makeMail(QStringLiteral("beta"), QStringLiteral("bob@example.com"),
                                                 QStringLiteral("zed@example.com"), old.addDays(-1),
                                                 QString(5000, QLatin1Char('b')), QStringLiteral("plan.pdf")));
        // Gamma is the only mail stored read and starred, so a selection of gamma alone reports
        // neither unread nor unstarred.
        ids["gamma"] = env->store(inbox, makeMail(QStringLiteral("gamma"), QStringLiteral("dave@example.com"),
                                                  QStringLiteral("zed@example.com"), old.addDays(-2)), MAIL_READ | MAIL_STAR);
        // The store gives a positive id on success; any other value fails init before a test runs.
        for (int id : ids)
            QVERIFY(id > 0);
        // The model and list read the current folder, so it is set before the model is cleared and
        // queried.
        QVERIFY(list()->setCurrentMailFolder(inbox));
        // The model is a shared instance, so clearing it drops keys a previous test left behind.
        model()->clear();
    }
    void cleanup()
    {
        // The model is cleared while the store it reads still exists.
        model()->clear();
        env.reset();
    }

    void groupRows()
    {
        // Top-level rows map one to one onto the list's groups, in the list's order.
        QCOMPARE(model()->rowCount(), list()->groupNumber());
        QVERIFY(model()->rowCount() >= 2);   // the starred mail has a group of its own
        QCOMPARE(model()->columnCount(), 7);
        for (int row = 0; row < model()->rowCount(); ++row) {
            const int groupId = list()->groupAt(row);
            for (int column = 0; column < 7; ++column) {
                // Every column of a group row is valid and carries the group name and id, so a
                // group row reads the same in any column.
                const QModelIndex g = model()->index(row, column);
                QVERIFY(g.isValid());
                QVERIFY(!g.parent().isValid());
                QCOMPARE(g.data().toString(), list()->groupName(groupId));
                QCOMPARE(g.data(MailListModel::IdRole).toInt(), groupId);
                // None of these roles has a value on a group row; a failure prints the role
                // number.
                for (int role : {3, 258, 259, 260, 263, 264, 265, 279})
                    QVERIFY2(!g.data(role).isValid(), qPrintable(QString::number(role)));
            }
            // A group's children hang off column 0 only, one row per mail in that group.
            QCOMPARE(model()->rowCount(model()->index(row, 0)), list()->mailNumber(groupId));
            QCOMPARE(model()->rowCount(model()->index(row, 1)), 0);   // only column 0 has children
        }
        QCOMPARE(model()->index(0, 0, QModelIndex()).data().toString(), QStringLiteral("Top Mail"));
    }

    void mailColumns()
    {
        const int id = ids["alpha"];
        // The second argument picks the column of the returned index; the row lies under the
        // mail's group.
        const QModelIndex i = model()->indexOfID(id, 0);
        QVERIFY(i.isValid());
        QVERIFY(i.parent().isValid());
        // The parent's row is the group's position in the list and its IdRole is the group id.
        QCOMPARE(i.parent().row(), list()->groupIndex(list()->group(id)));
        QCOMPARE(i.parent().data(MailListModel::IdRole).toInt(), list()->group(id));
        QCOMPARE(model()->rowCount(i), 0);
        // Column 0 shows the sender, 1 the recipients as a list, 2 the subject, 3 the time, 4 the
        // size, 5 the folder path.
        QCOMPARE(i.data().toString(), mail()->Sender(id));
        QCOMPARE(i.siblingAtColumn(1).data().toStringList().size(), 2);
        QCOMPARE(i.siblingAtColumn(2).data().toString(), QStringLiteral("alpha report"));
        QCOMPARE(i.siblingAtColumn(3).data().toDateTime(), mail()->Time(id));
        QCOMPARE(i.siblingAtColumn(4).data().toInt(), mail()->Size(id));
        QCOMPARE(i.siblingAtColumn(5).data().toString(), mail()->folderPath(id));
        QCOMPARE(i.siblingAtColumn(5).data(Qt::ToolTipRole).toString(), mail()->folderPath(id));
        // Only the folder column has a tooltip, and column 6 has no display value.
        QVERIFY(!i.data(Qt::ToolTipRole).isValid());
        QVERIFY(!i.siblingAtColumn(6).data().isValid());
        QCOMPARE(i.data(MailListModel::IdRole).toInt(), id);
        // Alpha was stored without flags or attachment, so all four flag roles are false.
        QCOMPARE(i.data(MailListModel::ReadRole).toBool(), false);
        QCOMPARE(i.data(MailListModel::StarRole).toBool(), false);
        QCOMPARE(i.data(MailListModel::AttachmentRole).toBool(), false);
        QCOMPARE(i.data(MailListModel::EncryptedSendRole).toBool(), false);
        QCOMPARE(model()->indexOfID(ids["beta"], 0).data(MailListModel::AttachmentRole).toBool(), true);
        // The index keeps the column it was asked for; here it is column 2.
        const QModelIndex g = model()->indexOfID(ids["gamma"], 2);
        QCOMPARE(g.data(MailListModel::StarRole).toBool(), true);
        QCOMPARE(g.data(MailListModel::ReadRole).toBool(), true);
        QCOMPARE(g.column(), 2);
        // The index the view walks to equals the one the id lookup gives.
        QCOMPARE(model()->index(i.row(), 0, i.parent()), i);
    }

    void unknownIds()
    {
        // A negative id, an id never stored and a row past the group count all give invalid
        // indexes.
        QVERIFY(!model()->indexOfID(-1, 0).isValid());
        QVERIFY(!model()->indexOfID(999999, 0).isValid());
        QVERIFY(!model()->index(99, 0).isValid());
        const QModelIndex mailRow = model()->indexOfID(ids["alpha"], 0);
        QVERIFY(!model()->index(0, 0, mailRow).isValid());   // a mail has no children
        // A group id is also accepted and gives its top-level row at the requested column.
        const int groupId = list()->groupAt(0);
        QCOMPARE(model()->indexOfID(groupId, 3).row(), 0);
        QCOMPARE(model()->indexOfID(groupId, 3).column(), 3);
    }

    // Columns 0 to 2 give their own scope's key followed by the text key, e.g. the sender column
    // gives carol then report; columns 3 to 5 give no value.
    void keys_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("valid");
        QTest::newRow("sender") << 0 << QStringList{"carol", "report"} << true;
        QTest::newRow("recipients") << 1 << QStringList{"zed", "report"} << true;
        QTest::newRow("subject") << 2 << QStringList{"alpha", "report"} << true;
        QTest::newRow("time") << 3 << QStringList() << false;
        QTest::newRow("size") << 4 << QStringList() << false;
        QTest::newRow("folder") << 5 << QStringList() << false;
    }
    void keys()
    {
        QFETCH(int, column);
        QFETCH(QStringList, expected);
        QFETCH(bool, valid);
        // The spy proves that one search call emits the change once, not once per key.
        QSignalSpy spy(model(), &MailListModel::sigKeysChanged);
        // One key per scope; alpha matches all four, so it stays listed.
        model()->search({qMakePair(QStringLiteral("carol"), SEARCH_SENDER), qMakePair(QStringLiteral("zed"), SEARCH_RECIPIENTS),
                         qMakePair(QStringLiteral("alpha"), SEARCH_SUBJECT), qMakePair(QStringLiteral("report"), SEARCH_TEXT)});
        QCOMPARE(spy.count(), 1);
        QVERIFY(!model()->keysEmpty());
        const QModelIndex i = model()->indexOfID(ids["alpha"], column);
        QVERIFY2(i.isValid(), "the searched mail stays in the list");
        const QVariant v = i.data(MailListModel::KeysRole);
        QCOMPARE(v.isValid(), valid);
        if (valid)
            QCOMPARE(v.toStringList(), expected);
        // Column 6 returns the whole scope-to-keys map, one entry per searched scope.
        const SearchKeyMap all = i.siblingAtColumn(6).data(MailListModel::KeysRole).value<SearchKeyMap>();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.value(SEARCH_TEXT), QStringList{"report"});
        // TextKeysRole gives only the text-scope keys whatever the column.
        QCOMPARE(i.data(MailListModel::TextKeysRole).toStringList(), QStringList{"report"});
    }

    void noSearchGivesNoKeys()
    {
        const QModelIndex i = model()->indexOfID(ids["alpha"], 0);
        QVERIFY(!i.data(MailListModel::KeysRole).isValid());
        QVERIFY(i.data(MailListModel::TextKeysRole).toStringList().isEmpty());
        QVERIFY(model()->keysEmpty());
    }

    // Attachment keys come first, then every text key, in the order given.
    void keyOrder()
    {
        model()->search({qMakePair(QStringLiteral("t1"), SEARCH_TEXT), qMakePair(QStringLiteral("a1"), SEARCH_ATTACHMENT),
                         qMakePair(QStringLiteral("t1"), SEARCH_TEXT), qMakePair(QStringLiteral("s1"), SEARCH_SUBJECT)});
        QCOMPARE(model()->attachmentKeys(), (QStringList{"a1", "t1", "t1"}));   // duplicates stay
        QCOMPARE(model()->textKeys(), (QStringList{"t1", "t1"}));
        QCOMPARE(model()->subjectKeys(), QStringList{"s1"});
    }

    void emptySearchClearsKeys()
    {
        model()->search({qMakePair(QStringLiteral("alpha"), SEARCH_SUBJECT)});
        // The word index answers on its own thread; a slow answer arrives after search() returns.
        QTRY_COMPARE(list()->totalMailNumber(), 1);
        QSignalSpy spy(model(), &MailListModel::sigKeysChanged);
        // An empty key list clears the keys with one emission, and the list is back to all three
        // mails without waiting.
        model()->search(KeyList());
        QCOMPARE(spy.count(), 1);
        QVERIFY(model()->keysEmpty());
        QCOMPARE(list()->totalMailNumber(), 3);
    }

    // Read and attachment sorts have no header section, so -1 means no section shows an arrow.
    void sortArrow_data()
    {
        QTest::addColumn<int>("sortId");
        QTest::addColumn<int>("arrowSection");
        QTest::newRow("sender") << int(SORT_SENDER) << 0;
        QTest::newRow("subject") << int(SORT_SUBJECT) << 2;
        QTest::newRow("size") << int(SORT_SIZE) << 4;
        QTest::newRow("read state") << int(SORT_READ) << -1;
        QTest::newRow("attachment") << int(SORT_ATTACHMENT) << -1;
    }
    void sortArrow()
    {
        QFETCH(int, sortId);
        QFETCH(int, arrowSection);
        QSignalSpy spy(model(), &MailListModel::sigBeAboutToSort);
        // -2 stays only if the signal never arrives.
        int columnAtSignal = -2;
        // The lambda records the engine's sort column at signal time, proving the signal comes
        // before the sort.
        connect(model(), &MailListModel::sigBeAboutToSort, this, [&] { columnAtSignal = list()->sortingColumn(); });
        const int before = list()->sortingColumn();
        model()->sortBy(sortId);
        // The lambda captures locals by reference, so it is disconnected before they go out of
        // scope.
        disconnect(model(), &MailListModel::sigBeAboutToSort, this, nullptr);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(columnAtSignal, before);   // announced before the engine sorts
        QCOMPARE(list()->sortingColumn(), sortId);
        // Exactly the mapped section has a decoration, and it is a non-null pixmap.
        for (int section = 0; section < 7; ++section) {
            const QVariant arrow = model()->headerData(section, Qt::Horizontal, Qt::DecorationRole);
            QCOMPARE(arrow.isValid(), section == arrowSection);
            if (section == arrowSection)
                QVERIFY(!arrow.value<QPixmap>().isNull());
        }
        // Header titles do not change with the sort.
        QCOMPARE(model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Subject"));
        QCOMPARE(model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("folder"));
    }

    void selectionInfoEmpty()
    {
        // The sentinel -77 shows whether first is written.
        int count = -1, first = -77;
        qint64 total = -1;
        bool unread = true, unstarred = true;
        // An empty set returns 0, zeroes count and total, clears both flags and leaves first
        // untouched.
        QCOMPARE(model()->selectionInfo(QSet<int>(), &count, &total, &first, &unread, &unstarred), 0);
        QCOMPARE(count, 0);
        QCOMPARE(total, qint64(0));
        QCOMPARE(first, -77);
        QVERIFY(!unread);
        QVERIFY(!unstarred);
    }

    void selectionInfo()
    {
        const QSet<int> all{ids["alpha"], ids["beta"], ids["gamma"]};
        int count = 0, first = -1;
        qint64 total = 0;
        bool unread = false, unstarred = false;
        // Count and total cover all three mails; first is the set's first element in iteration
        // order; alpha and beta make both flags true.
        model()->selectionInfo(all, &count, &total, &first, &unread, &unstarred);
        QCOMPARE(count, 3);
        qint64 expected = 0;
        for (int id : all)
            expected += mail()->Size(id);
        QCOMPARE(total, expected);
        QVERIFY(total > 5000);
        QCOMPARE(first, *all.constBegin());
        QVERIFY(unread);
        QVERIFY(unstarred);
        // Only the pointers given are written.
        count = 0;
        // Passing only count writes only count; the call still returns 0.
        QCOMPARE(model()->selectionInfo({ids["gamma"]}, &count), 0);
        QCOMPARE(count, 1);
        // Null total and first are skipped; gamma alone is read and starred, so both flags turn
        // false.
        model()->selectionInfo({ids["gamma"]}, &count, nullptr, nullptr, &unread, &unstarred);
        QVERIFY(!unread);
        QVERIFY(!unstarred);
    }
};

// QTEST_MAIN rather than the guiless form, since the header arrow is a QPixmap, which needs a GUI
// application.
QTEST_MAIN(TestModel)
#include "tst_model.moc"
