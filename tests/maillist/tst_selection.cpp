// Selection of mails by id: clicks with their zones and modifiers, Shift ranges across groups,
// keyboard steps that skip group rows, the one debounced signal, and stepping off mails.
#include "MailListTestEnv.h"

#include "gantry/TreeView.h"
#include "maillist/IdSelectionModel.h"
#include "maillist/MailListModel.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace MailListTest;

namespace {
// List order after sorting by time, newest first:
// [Top Mail: s1] [Today: a1 a2] [Yesterday: b1] ... [Earlier: c1 c2 c3]
struct Seed { const char* name; int ageDays; int seconds; bool star; };
// Each mail's time is now minus ageDays days plus seconds, so a2 is ten seconds older than a1 and
// sorts just after it. c1, c2 and c3 are one day apart and, as listOrder checks, share one group.
// A true star stores the mail with MAIL_STAR.
const Seed kSeeds[] = {
    {"s1", 3000, 0, true},
    {"a1", 0, 0, false},   {"a2", 0, -10, false},
    {"b1", 1, 0, false},
    {"c1", 2000, 0, false}, {"c2", 2001, 0, false}, {"c3", 2002, 0, false},
};
}

// init builds a fresh store, view and selection model for every test function and data row, and
// cleanup drops them, so no selection or anchor carries over between rows.
class TestSelection : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<TreeView> view;
    std::unique_ptr<IdSelectionModel> selection;
    // Folder ids of the test account, filled by init; -1 until it runs.
    int inbox = -1, sent = -1;
    // Maps seed name to stored mail id. indexOf, selectedNames and the expected values all go
    // through it, and group ids never enter it.
    QMap<QString, int> ids;
    IMailList* list() { return Singleton<IMailList>::instance(); }

    // "a1" names a mail, "G:c2" the group row holding c2.
    QModelIndex indexOf(const QString& name)
    {
        // A "G:" prefix looks up the named mail's group id and takes that row: "G:c2" gives
        // list()->group(ids["c2"]), the row above c1.
        if (name.startsWith(QLatin1String("G:")))
            return MailListModel::instance()->indexOfID(list()->group(ids.value(name.mid(2))), 0);
        return MailListModel::instance()->indexOfID(ids.value(name), 0);
    }
    QStringList selectedNames()
    {
        QStringList out;
        // Walks ids in key order and keeps the names whose id is selected. A selected group id has
        // no name here and would not show, which is why rules checks isGroupID separately.
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            if (selection->selectedIDs().contains(it.value()))
                out << it.key();
        // Expected lists in the data tables are written in this alphabetical order, so "s1" comes
        // after "c3".
        std::sort(out.begin(), out.end());
        return out;
    }
    // Steps: "c:a1" click, "s:G:c1" Shift-click, "k:a2" Ctrl-click, "x39:a1" click at x 39,
    // "up", "down", "all" (Ctrl+A), "off:a1" / "off:-1" (step off).
    void run(const QString& script)
    {
        // Steps are separated by spaces. SkipEmptyParts makes repeated spaces harmless, and an
        // empty script does nothing.
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Only the first colon splits, so "s:G:c1" gives verb "s" and argument "G:c1".
            const int colon = step.indexOf(QLatin1Char(':'));
            const QString verb = colon < 0 ? step : step.left(colon);
            const QString arg = colon < 0 ? QString() : step.mid(colon + 1);
            // Plain, Shift and Ctrl clicks use x 200, past the icon strip that the "x" steps
            // probe: x 39 is ignored and x 40 selects.
            if (verb == QLatin1String("c"))
                selection->applyClick(indexOf(arg), 200, Qt::NoModifier);
            else if (verb == QLatin1String("s"))
                selection->applyClick(indexOf(arg), 200, Qt::ShiftModifier);
            else if (verb == QLatin1String("k"))
                selection->applyClick(indexOf(arg), 200, Qt::ControlModifier);
            else if (verb.startsWith(QLatin1Char('x')))
                selection->applyClick(indexOf(arg), verb.mid(1).toInt(), Qt::NoModifier);
            else if (verb == QLatin1String("up"))
                QTest::keyClick(view.get(), Qt::Key_Up);
            else if (verb == QLatin1String("down"))
                QTest::keyClick(view.get(), Qt::Key_Down);
            else if (verb == QLatin1String("all"))
                QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
            else if (verb == QLatin1String("off"))
                selection->stepOff(arg == QLatin1String("-1") ? -1 : ids.value(arg));
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private slots:
    void init()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        const int account = env->addAccount(QStringLiteral("me@example.com"));
        inbox = IMailFolder::Instance()->inboxID(account);
        sent = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_SENT);
        const QDateTime now = QDateTime::currentDateTime();
        ids.clear();
        for (const Seed& s : kSeeds) {
            const QString name = QString::fromLatin1(s.name);
            const int id = env->store(inbox, makeMail(name, QStringLiteral("x@example.com"), QStringLiteral("me@example.com"),
                                                      now.addDays(-s.ageDays).addSecs(s.seconds)),
                                      s.star ? MAIL_STAR : 0);
            QVERIFY(id > 0);
            ids.insert(name, id);
        }
        QVERIFY(list()->setCurrentMailFolder(inbox));
        // sortBy on the time column can leave either order, so it is called again while
        // sortingOrder is still false. True is the newest-first order that listOrder checks.
        if (list()->sortingColumn() != SORT_TIME || !list()->sortingOrder())
            list()->sortBy(SORT_TIME);
        if (!list()->sortingOrder())
            list()->sortBy(SORT_TIME);
        QVERIFY(list()->sortingOrder());
        view.reset(new TreeView(-1, -1, true));
        view->setModel(MailListModel::instance());
        // The model is tied to the inbox; otherFolderIgnoresInput shows that a model for another
        // folder on the same view takes no input.
        selection.reset(new IdSelectionModel(view.get(), inbox));
    }
    void cleanup()
    {
        // Teardown runs in reverse order of construction: the selection model was built on the
        // view, and both rest on the store in env.
        selection.reset();
        view.reset();
        env.reset();
    }

    // Guards the assumptions of the rules table: if sorting or grouping changes, this test fails
    // and points at the data rather than at the selection rules.
    void listOrder()
    {
        // The table below relies on this order.
        QStringList order;
        // ids.key maps each listed id back to its seed name. An id missing from ids would show as
        // an empty string and fail the comparison.
        for (int id : list()->allMails())
            order << ids.key(id);
        QCOMPARE(order, (QStringList{"s1", "a1", "a2", "b1", "c1", "c2", "c3"}));
        QCOMPARE(list()->group(ids["a2"]), list()->group(ids["a1"]));
        QVERIFY(list()->group(ids["b1"]) != list()->group(ids["a1"]));
        QCOMPARE(list()->group(ids["c3"]), list()->group(ids["c1"]));
    }

    void rules_data()
    {
        // script is run step by step, selected lists the expected mail names alphabetically, and
        // anchor names the expected anchor mail, with empty meaning -1.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("click") << "c:a2" << QStringList{"a2"} << "a2";
        QTest::newRow("x 39 is the icon strip") << "x39:a2" << QStringList() << "";
        QTest::newRow("x 0 is the icon strip") << "c:b1 x0:a2" << QStringList{"b1"} << "b1";
        QTest::newRow("x 40 selects") << "x40:a2" << QStringList{"a2"} << "a2";
        QTest::newRow("plain click on a group row") << "c:a1 c:G:a1" << QStringList() << "a1";
        // a1 is selected, and Ctrl adds b1 and then c2. The second Ctrl on b1 removes it, yet b1
        // stays the anchor as the last Ctrl-clicked mail.
        QTest::newRow("ctrl toggles") << "c:a1 k:b1 k:c2 k:b1" << QStringList{"a1", "c2"} << "b1";
        QTest::newRow("ctrl on a group changes nothing") << "c:a1 k:G:c1" << QStringList{"a1"} << "a1";
        QTest::newRow("shift within a group") << "c:c1 s:c3" << QStringList{"c1", "c2", "c3"} << "c1";
        // From anchor a2 to c2 the range follows list order and leaves out the Yesterday and
        // Earlier group rows: a2, b1, c1, c2.
        QTest::newRow("shift across groups") << "c:a2 s:c2" << QStringList{"a2", "b1", "c1", "c2"} << "a2";
        QTest::newRow("shift upwards") << "c:c1 s:a1" << QStringList{"a1", "a2", "b1", "c1"} << "c1";
        // A group row as the Shift target counts as its group's first mail in both directions:
        // going down, G:c2 ends the range at c1; going up, G:a2 extends it to a1.
        QTest::newRow("shift to a group row below") << "c:a2 s:G:c2" << QStringList{"a2", "b1", "c1"} << "a2";
        QTest::newRow("shift to a group row above") << "c:b1 s:G:a2" << QStringList{"a1", "a2", "b1"} << "b1";
        // s1 stays selected from the click, and Ctrl on c3 moves the anchor. Shift to a1 then adds
        // everything from c3 up to a1 without dropping s1.
        QTest::newRow("shift keeps earlier mails") << "c:s1 k:c3 s:a1" << QStringList{"a1", "a2", "b1", "c1", "c2", "c3", "s1"} << "c3";
        QTest::newRow("ctrl after shift removes one") << "c:a1 s:b1 k:a2" << QStringList{"a1", "b1"} << "a2";
        QTest::newRow("shift without anchor is a click") << "s:b1" << QStringList{"b1"} << "b1";
        QTest::newRow("down within a group") << "c:a1 down" << QStringList{"a2"} << "a2";
        QTest::newRow("down skips the group row") << "c:a2 down" << QStringList{"b1"} << "b1";
        QTest::newRow("down on the last mail") << "c:c3 down" << QStringList{"c3"} << "c3";
        QTest::newRow("up on the first mail") << "c:s1 up" << QStringList{"s1"} << "s1";
        QTest::newRow("up to the previous group") << "c:c1 up" << QStringList{"b1"} << "b1";
        // Up starts from the topmost selected mail, b1, and lands on a2, the mail before it across
        // the Yesterday group row.
        QTest::newRow("up from a multi-selection starts at its top") << "c:b1 k:c3 up" << QStringList{"a2"} << "a2";
        // Down starts from the last selected mail, c1, and lands on c2.
        QTest::newRow("down from a multi-selection starts at its end") << "c:a1 k:c1 down" << QStringList{"c2"} << "c2";
        QTest::newRow("keys without anchor do nothing") << "down up" << QStringList() << "";
        // Ctrl+A selects all seven mails. Down from c3, the last mail, has nowhere to go, so
        // everything stays selected and the anchor sits on c3.
        QTest::newRow("ctrl+a then down keeps all") << "c:a1 all down"
                                                    << QStringList{"a1", "a2", "b1", "c1", "c2", "c3", "s1"} << "c3";
        // Stepping off the only selected mail moves to the next mail, c1. When there is no next
        // mail, as for c3, it moves to the one before.
        QTest::newRow("step off the only mail") << "c:b1 off:b1" << QStringList{"c1"} << "c1";
        QTest::newRow("step off the last mail goes up") << "c:c3 off:c3" << QStringList{"c2"} << "c2";
        // With several mails selected, stepping off b1 only deselects it, and the anchor stays on
        // b1.
        QTest::newRow("step off one of several") << "c:a1 k:b1 off:b1" << QStringList{"a1"} << "b1";
        // With -1 the step goes past the last selected mail: a1, a2 and c1 selected gives c2. When
        // nothing follows, as with b1 to c3, it goes before the first, to a2.
        QTest::newRow("step off -1 after the last") << "c:a1 k:a2 k:c1 off:-1" << QStringList{"c2"} << "c2";
        QTest::newRow("step off -1 before the first") << "c:b1 s:c3 off:-1" << QStringList{"a2"} << "a2";
        // Stepping off a mail that is not selected leaves both the selection and the anchor
        // unchanged.
        QTest::newRow("step off an unselected mail") << "c:a1 off:c2" << QStringList{"a1"} << "a1";
    }
    void rules()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, selected);
        QFETCH(QString, anchor);
        run(script);
        QCOMPARE(selectedNames(), selected);
        QCOMPARE(selection->anchor(), anchor.isEmpty() ? -1 : ids.value(anchor));
        // Whatever the script, no group id may end up selected.
        for (int id : selection->selectedIDs())
            QVERIFY(!list()->isGroupID(id));
    }

    void signalCounts_data()
    {
        QTest::addColumn<QString>("script");
        // atOnce counts the signals emitted synchronously while run executes; debounced key
        // changes arrive later and are not counted.
        QTest::addColumn<int>("atOnce");
        QTest::newRow("click") << "c:a1" << 1;
        // A click on a group row emits once even though, as the rules table shows, it leaves
        // nothing selected.
        QTest::newRow("click on a group") << "c:G:a1" << 1;
        QTest::newRow("icon strip") << "x10:a1" << 0;
        QTest::newRow("ctrl+a") << "all" << 1;
        // The click emits at once; the three Down presses only mark a change as pending.
        QTest::newRow("keys are debounced") << "c:a1 down down down" << 1;
    }
    void signalCounts()
    {
        QFETCH(QString, script);
        QFETCH(int, atOnce);
        QSignalSpy spy(selection.get(), &IdSelectionModel::sigSelectionChanged);
        run(script);
        QCOMPARE(spy.count(), atOnce);
    }

    void debouncedKeysGiveOneSignal()
    {
        run(QStringLiteral("c:a1"));
        // The spy starts after the click, so only the key-driven signal is counted.
        QSignalSpy spy(selection.get(), &IdSelectionModel::sigSelectionChanged);
        // Three Down presses from a1: a2, then b1 across the group row, then c1.
        run(QStringLiteral("down down down"));
        QCOMPARE(spy.count(), 0);
        QVERIFY(selection->changePending());
        // QTRY spins the event loop for up to 3000 ms, which lets the debounce fire.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
        // Nothing is left waiting: no second signal can follow.
        QVERIFY(!selection->changePending());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(selectedNames(), QStringList{"c1"});
    }

    void otherFolderIgnoresInput()
    {
        // A second model for the sent folder on the same view. run sends its clicks to the inbox
        // model and its keys to the view; neither reaches this model.
        IdSelectionModel other(view.get(), sent);
        QSignalSpy spy(&other, &IdSelectionModel::sigSelectionChanged);
        run(QStringLiteral("c:a1 down all"));
        QVERIFY(other.selectedIDs().isEmpty());
        QCOMPARE(spy.count(), 0);
        // Even a direct click is ignored when the index belongs to the inbox list.
        other.applyClick(indexOf(QStringLiteral("b1")), 200, Qt::NoModifier);
        QVERIFY(other.selectedIDs().isEmpty());
        // The shown folder's model kept its own selection through all of it.
        QCOMPARE(selectedNames(), (QStringList{"a1", "a2", "b1", "c1", "c2", "c3", "s1"}));
    }

    void selectIndexAndClear()
    {
        QSignalSpy spy(selection.get(), &IdSelectionModel::sigSelectionChanged);
        // selectIndex on a group row changes nothing and emits nothing.
        selection->selectIndex(indexOf(QStringLiteral("G:a1")));
        QCOMPARE(spy.count(), 0);
        QVERIFY(selection->selectedIDs().isEmpty());
        selection->selectIndex(indexOf(QStringLiteral("b1")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(selection->currentIndex(), indexOf(QStringLiteral("b1")));
        QVERIFY(selection->isSelected(indexOf(QStringLiteral("b1"))));
        // c1 is not selected, so removeIDs finds nothing to remove and emits no signal.
        selection->removeIDs({ids["c1"]});
        QCOMPARE(spy.count(), 1);   // nothing was removed
        // clear emits once, resets the anchor to -1 and leaves no current index.
        selection->clear();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(selection->anchor(), -1);
        QVERIFY(!selection->currentIndex().isValid());
    }

    void rangeInListOrder()
    {
        QVector<int> out;
        // The endpoints may come in either order; the output is in list order with group rows left
        // out, so c2 back to a2 gives a2, b1, c1, c2.
        selection->range(ids["c2"], ids["a2"], &out);
        QCOMPARE(out, (QVector<int>{ids["a2"], ids["b1"], ids["c1"], ids["c2"]}));
        out.clear();
        // A -1 endpoint yields an empty range.
        selection->range(-1, ids["a2"], &out);
        QVERIFY(out.isEmpty());
    }

    void deletedMailLeavesSelection()
    {
        run(QStringLiteral("c:b1"));
        QSignalSpy spy(selection.get(), &IdSelectionModel::sigSelectionChanged);
        // b1 is deleted from the store before the model is told.
        QVERIFY(list()->completelyDelete({ids["b1"]}, true));
        // Called with an empty argument, yet b1 still leaves the selection, so the model does not
        // rely only on the ids passed in; one signal reports the change.
        selection->onItemDeleted({});
        QVERIFY(selection->selectedIDs().isEmpty());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
