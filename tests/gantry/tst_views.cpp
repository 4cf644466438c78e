/*
 * Exercises the gantry view helpers: id lookup with ID2ModelIndex, the static ItemDelegate
 * painters that draw a line piece by piece and move the rectangle's left edge past each piece, key
 * splitting, TreeView and HeaderDelegate. Most TreeView tests use SilentModel, which emits no
 * change signals. The view therefore only notices changes through a notify event on one of its
 * channels or through resetNow. After such a reset it is expected to find its current row and
 * expanded groups again by id.
 */
#include "gantry/HeaderDelegate.h"
#include "gantry/ItemDelegate.h"
#include "gantry/TreeView.h"
#include "gantry/TreeViewDelegate.h"
#include "gantry/UiHelpers.h"
#include "tessel/Notify.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest/QTest>

Q_DECLARE_METATYPE(std::vector<int>)

// A two-level model that, like the engine's models, never announces its changes.
class SilentModel : public QAbstractItemModel {
public:
    // Each pair is one top-level row: its id first, then the ids of its children in row order.
    QVector<QPair<int, QVector<int>>> groups; // group id, child ids
    // Ids whose role-280 data is false; every other id reports true.
    QSet<int> unselectable;

    // Top-level indexes carry internal id 0, and children carry their group's row plus one. The
    // child at row 1 of group row 2 therefore gets internal id 3, so parent() can rebuild the
    // group index without a lookup.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return row >= 0 && row < groups.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
        // Children have no children of their own, so the tree is exactly two levels deep.
        if (parent.internalId() != 0)
            return QModelIndex();
        const auto& children = groups[parent.row()].second;
        return row >= 0 && row < children.size() ? createIndex(row, column, quintptr(parent.row() + 1)) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return QModelIndex();
        // Undoes the plus-one encoding: internal id 3 gives the group at row 2.
        return createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return groups.size();
        // Only column 0 of a group has children, as in the usual tree model convention; child rows
        // and other columns report none.
        if (parent.internalId() != 0 || parent.column() != 0)
            return 0;
        return parent.row() < groups.size() ? groups[parent.row()].second.size() : 0;
    }
    int columnCount(const QModelIndex&) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        // The same id is served for every column of a row; role 256 carries it for ID2ModelIndex
        // and the assertions below.
        const int id = index.internalId() == 0 ? groups[index.row()].first : groups[int(index.internalId() - 1)].second[index.row()];
        if (role == 256)
            return id;
        if (role == Qt::DisplayRole)
            return QString::number(id);
        if (role == 280)
            return !unselectable.contains(id);
        return QVariant();
    }
};

class ViewsTest : public QObject {
    Q_OBJECT
private slots:
    void idToIndex_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("parentId");
        QTest::addColumn<QString>("found");
        // -1000 marks "search the whole model"; any other parentId is first looked up and used as
        // the subtree to search.
        QTest::newRow("top level") << 10 << -1000 << "10";
        QTest::newRow("child") << 11 << -1000 << "11";
        QTest::newRow("grandchild") << 111 << -1000 << "111";
        QTest::newRow("inside a subtree") << 111 << 10 << "111";
        QTest::newRow("outside the subtree") << 21 << 10 << "";
        // The search covers only rows below the given parent, so the parent's own id is not found
        // there.
        QTest::newRow("the parent itself is not below it") << 10 << 10 << "";
        QTest::newRow("none") << -1 << -1000 << "";
    }
    void idToIndex()
    {
        QFETCH(int, id);
        QFETCH(int, parentId);
        QFETCH(QString, found);
        QStandardItemModel model;
        auto item = [](int id) {
            auto* i = new QStandardItem(QString::number(id));
            i->setData(id, 256);
            return i;
        };
        QStandardItem* a = item(10);
        QStandardItem* a1 = item(11);
        a1->appendRow(item(111));
        a->appendRow(a1);
        QStandardItem* b = item(20);
        b->appendRow(item(21));
        model.appendRow(a);
        model.appendRow(b);
        // Tree built above: 10 holds 11, which holds 111, and 20 holds 21, so a grandchild must be
        // found by a recursive search.
        const QModelIndex parent = parentId == -1000 ? QModelIndex() : ID2ModelIndex(&model, parentId);
        const QModelIndex index = ID2ModelIndex(&model, id, parent);
        QCOMPARE(index.isValid() ? index.data().toString() : QString(), found);
        // A null model yields an invalid index instead of a crash.
        QVERIFY(!ID2ModelIndex(nullptr, 10).isValid());
    }

    void linePaintersAdvanceTheRectangle()
    {
        QImage image(400, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Spans x 10 to 309, because a QRect's right edge is left + width - 1.
        QRect rect(10, 5, 300, 30);

        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        // The given width 20, not the 16 px pixmap, sets the advance: left goes 10 → 30 while
        // right stays 309.
        ItemDelegate::drawPixmap(&painter, rect, icon, 20);
        QCOMPARE(rect.left(), 30);
        QCOMPARE(rect.right(), 309);
        QCOMPARE(image.pixelColor(12, 20), QColor(Qt::red)); // drawn at the old left edge

        ItemDelegate::drawPixmap(&painter, rect, icon);
        // 30 + 16 = 46.
        QCOMPARE(rect.left(), 46); // without a width the pixmap's own

        // The chip takes its width plus kChipGap; at x 50 it lies inside the chip, which runs from
        // 46 to 55.
        ItemDelegate::fillRect(&painter, rect, Qt::blue, QSize(10, 10));
        QCOMPARE(rect.left(), 46 + 10 + ItemDelegate::kChipGap);
        QCOMPARE(image.pixelColor(50, 20), QColor(Qt::blue));

        const int before = rect.left();
        const int textWidth = painter.fontMetrics().horizontalAdvance("Hello");
        ItemDelegate::drawALineText(&painter, rect, "Hello");
        QCOMPARE(rect.left(), before + textWidth);

        const int beforeKeys = rect.left();
        // Marking the key does not change the advance: it equals the width of the whole text.
        ItemDelegate::drawALineTextWithKeys(&painter, rect, "find me here", {"me"});
        QCOMPARE(rect.left(), beforeKeys + painter.fontMetrics().horizontalAdvance("find me here"));

        // A text wider than the rectangle is elided and never runs past it.
        QRect narrow(0, 0, 30, 20);
        // Two hundred W's are far wider than 30 px, so the left edge may reach the right edge but
        // must not pass it.
        ItemDelegate::drawALineText(&painter, narrow, QString(200, 'W'));
        QVERIFY(narrow.left() <= 30);
    }

    void keysSplitTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("marked");
        QTest::newRow("one key") << "Hello World" << QStringList{"world"} << "Hello [World]";
        QTest::newRow("two keys") << "abcabc" << QStringList{"b", "c"} << "a[b][c]a[b][c]";
        // Where two keys match at the same place, the longer one wins, so "mail" never splits
        // "mailbox".
        QTest::newRow("longer key first") << "mailbox" << QStringList{"mail", "mailbox"} << "[mailbox]";
        QTest::newRow("empty key ignored") << "abc" << QStringList{""} << "abc";
    }
    void keysSplitTheText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QString, marked);
        QString out;
        for (const auto& piece : ItemDelegate::splitByKeys(text, keys))
            out += piece.second ? '[' + piece.first + ']' : piece.first;
        QCOMPARE(out, marked);
    }

    void busEventResetsAndReportsVanishedRows()
    {
        // Registered so that QSignalSpy can store the vector argument of sigItemDeleted.
        qRegisterMetaType<std::vector<int>>("std::vector<int>");
        SilentModel model;
        model.groups = {{-2, {101, 102, 103}}, {-3, {201}}};
        TreeView view(NOTIFY_MAIL_LIST, NOTIFY_MAIL, true);
        view.setModel(&model);
        // This view was built with true and shows its groups expanded as soon as the model is set.
        QVERIFY(view.isExpanded(model.index(0, 0, QModelIndex())));
        QSignalSpy deleted(&view, &TreeView::sigItemDeleted);

        // The change drops child 102 and group -3 with its child 201, and adds group -4;
        // SilentModel announces none of it.
        model.groups = {{-2, {101, 103}}, {-4, {301, 302}}};
        // The view rereads on every event of its channels, whatever the event's number.
        const int anyEvent = 1;
        ExecNotify(NOTIFY_MAIL_LIST, anyEvent, nullptr);
        ExecNotify(NOTIFY_MAIL, anyEvent, nullptr);
        // Handling may be deferred, hence the retrying compare. Exactly one report is expected
        // across both events, so the second event adds nothing.
        QTRY_COMPARE(deleted.count(), 1);
        std::vector<int> gone = deleted.at(0).at(0).value<std::vector<int>>();
        std::sort(gone.begin(), gone.end());
        // Sorted, because the order of the reported ids is not part of the check: -3, 102 and 201
        // are exactly the ids no longer present.
        QCOMPARE(gone, (std::vector<int>{-3, 102, 201}));
        QCOMPARE(view.model()->rowCount(QModelIndex()), 2);
        QVERIFY(view.isExpanded(model.index(1, 0, QModelIndex()))); // new groups show expanded

        // Other channels leave the view alone.
        model.groups = {};
        // With every group removed, a reread would report all ids as gone, so a count still at 1
        // shows that no reread happened.
        ExecNotify(NOTIFY_WORK, anyEvent, nullptr);
        QTest::qWait(100);
        QCOMPARE(deleted.count(), 1);
    }

    void resetKeepsCurrentRowAndExpansionById()
    {
        SilentModel model;
        model.groups = {{1, {11, 12}}, {2, {21}}, {3, {31}}};
        TreeView view(-1, -1, false);
        view.setModel(&model);
        // This view was built with false, so only group 3 is expanded, and it is expanded by hand.
        view.expand(model.index(2, 0, QModelIndex()));
        view.setCurrentIndex(model.index(0, 0, model.index(2, 0, QModelIndex()))); // 31
        QSignalSpy changed(&view, &TreeView::sigSelectionChanged);

        // Group 1 moves from row 0 to row 1 and group 2 disappears; 31 and group 3 must be found
        // again by id, not by row.
        model.groups = {{0, {}}, {1, {11, 12}}, {3, {31}}}; // rows moved, 2 gone
        view.resetNow();
        QCOMPARE(view.currentIndex().data(256).toInt(), 31);
        QVERIFY(view.isExpanded(ID2ModelIndex(&model, 3)));
        QVERIFY(!view.isExpanded(ID2ModelIndex(&model, 1)));
        QCOMPARE(changed.count(), 0); // the same row stays current: no selection change
    }

    void soonComesBeforeTheChange()
    {
        SilentModel model;
        model.groups = {{1, {}}, {2, {}}};
        TreeView view(-1, -1, false);
        view.setModel(&model);
        QStringList order;
        // Both handlers log the id of the current row at the moment the signal fires; an invalid
        // index reads as 0.
        connect(&view, &TreeView::sigSelectionChangeSoon, &view, [&]() { order << "soon:" + QString::number(view.currentIndex().data(256).toInt()); });
        connect(&view, &TreeView::sigSelectionChanged, &view, [&]() { order << "changed:" + QString::number(view.currentIndex().data(256).toInt()); });
        view.setCurrentIndex(model.index(0, 0, QModelIndex()));
        view.setCurrentIndex(model.index(1, 0, QModelIndex()));
        // Leaving for no row and coming back reports both changes.
        view.setCurrentIndex(ID2ModelIndex(&model, -1));
        view.setCurrentIndex(model.index(1, 0, QModelIndex()));
        // Each "soon" still sees the old row and each "changed" sees the new one. Moving to the
        // invalid index from id -1 gives soon:2 then changed:0, and coming back gives soon:0 then
        // changed:2.
        QCOMPARE(order, QStringList({"soon:0", "changed:1", "soon:1", "changed:2", "soon:2", "changed:0", "soon:0", "changed:2"}));
    }

    void selectableCheckKeepsRowsFromBecomingCurrent()
    {
        SilentModel model;
        model.groups = {{1, {}}, {2, {}}};
        // Id 2 reports false in role 280, so with the check on it must not become current.
        model.unselectable = {2};
        TreeView view(-1, -1, false);
        view.setModel(&model);
        view.setSelectableCheck(true);
        view.setCurrentIndex(model.index(0, 0, QModelIndex()));
        QSignalSpy changed(&view, &TreeView::sigSelectionChanged);
        view.setCurrentIndex(model.index(1, 0, QModelIndex()));
        QCOMPARE(view.currentIndex().data(256).toInt(), 1);
        // A refused move leaves id 1 current and sends no change signal.
        QCOMPARE(changed.count(), 0);
        view.setSelectableCheck(false);
        view.setCurrentIndex(model.index(1, 0, QModelIndex()));
        QCOMPARE(view.currentIndex().data(256).toInt(), 2);
    }

    void stateRoundTrip()
    {
        SilentModel model;
        model.groups = {{1, {11}}, {2, {21}}};
        TreeView view(-1, -1, true);
        view.setModel(&model);
        view.collapse(ID2ModelIndex(&model, 2));
        view.header()->resizeSection(0, 123);
        TreeViewState state;
        view.saveState(&state);
        // In a view that starts expanded, only the collapsed group 2 is recorded as toggled.
        QCOMPARE(state.toggledIds, QList<int>{2});
        QCOMPARE(state.columnWidths.value(0), 123);
        // The state is disturbed both ways, by expanding everything and by narrowing column 0, so
        // that the restore has real work to do.
        view.expandAll();
        view.header()->resizeSection(0, 50);
        view.recoveryState(&state);
        QVERIFY(!view.isExpanded(ID2ModelIndex(&model, 2)));
        QVERIFY(view.isExpanded(ID2ModelIndex(&model, 1)));
        QCOMPARE(view.header()->sectionSize(0), 123);
    }

    void rowButtonsAreReported()
    {
        SilentModel model;
        model.groups = {{1, {11}}};
        TreeView view(-1, -1, true);
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        TreeViewButton star;
        star.id = 2;
        star.kind = 2;
        // QRect() has left 0 and right -1, so the adjustment yields x 20 to 39 and y 0 to 9. An
        // offset of 25 from the cell's left edge falls inside it.
        star.rect = QRect().adjusted(20, 0, 40, 10);
        view.addButton(&star);
        QSignalSpy clicked(&view, &TreeView::sigButtonClicked);
        const QModelIndex child = model.index(0, 0, model.index(0, 0, QModelIndex()));
        const QRect cell = view.visualRect(child);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 25, cell.center().y()));
        QCOMPARE(clicked.count(), 1);
        // Argument 1 is the button itself, compared by address with the registered one.
        QCOMPARE(clicked.at(0).at(1).value<TreeViewButton*>(), &star);
        // The same place on a group row is no star button.
        const QRect groupCell = view.visualRect(model.index(0, 0, QModelIndex()));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(groupCell.left() + 25, groupCell.center().y()));
        // The click at the same offset on the group row is not reported, so the button does not
        // apply to group rows.
        QCOMPARE(clicked.count(), 1);
    }

    void headerTitleComesFromTheModel()
    {
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({"Sender", "Subject"});
        QHeaderView header(Qt::Horizontal);
        header.setModel(&model);
        QStyleOptionViewItem option;
        option.widget = &header;
        option.rect = QRect(0, 0, 200, 24);
        QImage image(200, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        HeaderDelegate delegate;
        // Section 1 has no text of its own in the option; its title "Subject" can only come from
        // the header model.
        delegate.drawSection(&painter, option, 1);
        painter.end();
        int dark = 0;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 24; ++y)
                dark += qGray(image.pixel(x, y)) < 128;
        // On a white image, more than 10 pixels darker than mid-grey mean that text was drawn.
        QVERIFY(dark > 10); // the title was written
    }
};

QTEST_MAIN(ViewsTest)
#include "tst_views.moc"
