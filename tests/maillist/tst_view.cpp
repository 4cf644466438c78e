// The mail list view over a real engine store: per-folder state, the enabled shared actions, the
// drag payload, header sorting, repaint-only updates on flag changes, and what the row painters draw.
#include "MailListTestEnv.h"

#include "gantry/Action.h"
#include "maillist/IdSelectionModel.h"
#include "maillist/MailListDelegate.h"
#include "maillist/MailListHeaderView.h"
#include "maillist/MailListModel.h"
#include "maillist/MailListRules.h"
#include "maillist/MailListView.h"
#include "maillist/MailListViewState.h"
#include "marrow/IMail.h"
#include "marrow/IMailLabel.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace MailListTest;

namespace {
// Counts the pixels of one colour inside area, comparing RGB only with alpha masked off. The area
// is first clipped to the image, so any part lying outside it counts nothing.
int countColour(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                ++n;
    return n;
}
// The fill expected on a painted search-key mark; highlightedKeys counts pixels of this colour.
const QRgb kHighlight = qRgb(0xff, 0xe3, 0x7a);
}

// init gives every test a fresh engine store and a 1000×400 view that is shown and exposed.
// cleanup drops the view, empties the shared model and then drops the store.
class TestView : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<MailListView> view;
    // System folders of the test account; init requires drafts and trash to exist.
    int inbox = -1, drafts = -1, trash = -1;
    // Mail name to id: the four inbox mails plus "draft", which is stored in drafts.
    QMap<QString, int> ids;
    IMailList* list() { return Singleton<IMailList>::instance(); }
    IMail* mail() { return Singleton<IMail>::instance(); }

    // Switches the list's folder, then lets queued notifications reach the view. It then makes the
    // view apply its pending reset, so the checks that follow see the new folder's rows.
    void showFolder(int folder)
    {
        QVERIFY(list()->setCurrentMailFolder(folder));
        QCoreApplication::processEvents();
        view->resetNow();
    }
    // repaint paints synchronously, so the grab holds the current state rather than an earlier
    // frame.
    QImage viewportImage()
    {
        view->viewport()->repaint();
        return view->viewport()->grab().toImage();
    }
    // The on-screen rectangle of a mail's cell in the given column; an unknown name gives an
    // invalid index and so an empty rectangle.
    QRect cell(const QString& name, int column)
    {
        return view->visualRect(MailListModel::instance()->indexOfID(ids.value(name), column));
    }

private slots:
    void init()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        const int account = env->addAccount(QStringLiteral("me@example.com"));
        inbox = IMailFolder::Instance()->inboxID(account);
        drafts = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS);
        trash = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DELETED);
        QVERIFY(drafts > 0 && trash > 0);
        const QDateTime old(QDate(2019, 5, 1), QTime(12, 0));
        ids.clear();
        const char* names[] = {"alpha", "beta", "gamma", "delta"};
        // Each mail is one day older than the one before, so the newest-first order is alpha,
        // beta, gamma, delta.
        for (int i = 0; i < 4; ++i) {
            const QString name = QString::fromLatin1(names[i]);
            ids[name] = env->store(inbox, makeMail(name + QStringLiteral(" subject"), QStringLiteral("x@example.com"),
                                                   QStringLiteral("me@example.com"), old.addDays(-i)));
            QVERIFY(ids[name] > 0);
        }
        ids["draft"] = env->store(drafts, makeMail(QStringLiteral("draft"), QStringLiteral("me@example.com"),
                                                   QStringLiteral("x@example.com"), old));
        QVERIFY(list()->setCurrentMailFolder(inbox));
        // Forces newest-first sorting on the time column: sortBy picks the column, and it is
        // called a second time while sortingOrder is still false.
        if (list()->sortingColumn() != SORT_TIME)
            list()->sortBy(SORT_TIME);
        if (!list()->sortingOrder())
            list()->sortBy(SORT_TIME);
        MailListModel::instance()->clear();
        Action(ACTION_READER_LAYOUT)->setEnabled(true);
        view.reset(new MailListView());
        view->resize(1000, 400);
        view->show();
        // The view must be exposed before initAfterShown. firstStateAndFirstMail shows that the
        // first mail is selected only once the view is shown, while a view that was never shown
        // keeps nothing selected.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->initAfterShown();
    }
    void cleanup()
    {
        view.reset();
        MailListModel::instance()->clear();
        env.reset();
    }

    void firstStateAndFirstMail()
    {
        MailListViewState* state = view->mailListState();
        QVERIFY(state->selectionModel());
        QCOMPARE(state->selectionModel()->folderId(), inbox);
        // alpha, the newest mail, is selected by init through the view being shown.
        QCOMPARE(view->selectedMailIDs(), QSet<int>{ids["alpha"]});   // the first mail, once shown
        QVERIFY(state->firstMailSelected);
        // A view that is never shown, used to read the default column widths.
        MailListView fresh;
        // Stretched columns (subject, summary) take what the view gives them; the rest keep their widths.
        const QVector<int> widths = fresh.mailListState()->columnWidths;
        // Seven columns: 0, 1, 4 and 5 keep fixed widths from this table, while 2 and 6 stretch
        // and are not checked.
        QCOMPARE(widths.size(), 7);
        for (int c : {0, 1, 4, 5})
            QCOMPARE(widths.at(c), (QVector<int>{230, 230, 300, 170, 60, 130, 0}).at(c));
        // The time column width is computed from the view width, a false flag, column 0's width
        // and the time text width for the font, so it is not a fixed number.
        QCOMPARE(widths.at(3), MailListRules::fittedTimeColumnWidth(fresh.width(), false, widths.at(0),
                                                                     MailListRules::timeColumnWidth(fresh.font())));
        QVERIFY(fresh.selectedMailIDs().isEmpty());   // not shown yet: nothing selected
    }

    // The wide list's Time column shows the whole "yyyy/MM/dd(dddd)hh:mm" of an unread (bold) mail,
    // weekday name included, wherever the subject keeps its room beside it, also after a resize.
    void timeTextFitsItsColumn()
    {
        QFont bold = view->font();
        bold.setBold(true);
        // Growing to 1400 and then shrinking back to 1100 checks that a resize in either direction
        // refits the column.
        for (int width : {1000, 1400, 1100}) {
            view->resize(width, 400);
            for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
                const int id = ids.value(QString::fromLatin1(name));
                // The mails must be unread so their time is drawn in bold, the widest case.
                QVERIFY(!Singleton<IMail>::instance()->isReaded(id));
                const QString text = MailListRules::columnTimeText(Singleton<IMail>::instance()->Time(id));
                // The column must fit the bold text's advance plus 10 px.
                const int needed = 10 + QFontMetrics(bold).horizontalAdvance(text);
                QVERIFY2(cell(QString::fromLatin1(name), 3).width() >= needed,
                         qPrintable(QStringLiteral("\"%1\" needs %2 px, the column has %3")
                                        .arg(text).arg(needed).arg(cell(QString::fromLatin1(name), 3).width())));
            }
        }
    }

    void stateCopyHasOwnEmptySelection()
    {
        MailListViewState* state = view->mailListState();
        // A marker value that proves plain fields are copied.
        state->topMailID = 42;
        // A copied state keeps fields such as topMailID but gets its own fresh, empty selection
        // model; a default-constructed state has none at all.
        MailListViewState copy(*state);
        QCOMPARE(copy.topMailID, 42);
        QVERIFY(copy.selectionModel());
        QVERIFY(copy.selectionModel() != state->selectionModel());
        QVERIFY(copy.selectedIDs().isEmpty());
        MailListViewState none;
        QVERIFY(!none.selectionModel());
        QVERIFY(none.selectedIDs().isEmpty());
    }

    void actionsFollowSelection()
    {
        QSignalSpy spy(view.get(), &MailListView::sigMailSelectionChanged);
        // With one mail selected, reply and view-contact-mails are enabled; the spam text is
        // compared exactly, leading spaces included.
        view->selectIndex(MailListModel::instance()->indexOfID(ids["beta"], 0));
        QCOMPARE(spy.count(), 1);
        QVERIFY(Action(ACTION_REPLY)->isEnabled());
        QVERIFY(Action(ACTION_VIEW_CONTACT_MAILS)->isEnabled());
        QCOMPARE(Action(ACTION_SPAM)->text(), QStringLiteral("     Spam"));
        IdSelectionModel* s = view->mailListState()->selectionModel();
        // Ctrl-adding gamma makes two mails selected, which disables reply while delete stays
        // enabled.
        s->applyClick(MailListModel::instance()->indexOfID(ids["gamma"], 0), 200, Qt::ControlModifier);
        QVERIFY(!Action(ACTION_REPLY)->isEnabled());
        QVERIFY(Action(ACTION_DELETE)->isEnabled());

        // In drafts, a selected draft disables viewing the contact's mails but keeps opening in a
        // new window available.
        showFolder(drafts);
        view->selectIndex(MailListModel::instance()->indexOfID(ids["draft"], 0));
        QVERIFY(!Action(ACTION_VIEW_CONTACT_MAILS)->isEnabled());
        QVERIFY(Action(ACTION_OPEN_NEW_WINDOW)->isEnabled());

        // The inbox kept its two selected mails while the drafts were shown.
        showFolder(inbox);
        // Each folder keeps its own selection state, so returning to the inbox restores beta and
        // gamma.
        QCOMPARE(view->selectedMailIDs(), (QSet<int>{ids["beta"], ids["gamma"]}));
    }

    void emptyFolderDisablesActions()
    {
        // Relies on init having selected alpha, so the switch starts from a non-empty selection.
        QVERIFY(!view->selectedMailIDs().isEmpty());
        // trash holds no mail, so nothing can be selected and each listed action must be disabled;
        // ActionName labels the failing check.
        showFolder(trash);
        QVERIFY(view->selectedMailIDs().isEmpty());
        for (ActionType_e a : {ACTION_REPLY, ACTION_DELETE, ACTION_MARK_READ, ACTION_EXPORT_MAIL, ACTION_OPEN_NEW_WINDOW})
            QVERIFY2(!Action(a)->isEnabled(), ActionName(a));
    }

    void dragPayload()
    {
        IdSelectionModel* s = view->mailListState()->selectionModel();
        // alpha is already selected by init, so Ctrl-adding beta and delta gives three mails.
        s->applyClick(MailListModel::instance()->indexOfID(ids["beta"], 0), 200, Qt::ControlModifier);
        s->applyClick(MailListModel::instance()->indexOfID(ids["delta"], 0), 200, Qt::ControlModifier);
        const QSet<int> selected = view->selectedMailIDs();
        QCOMPARE(selected.size(), 3);
        std::unique_ptr<QMimeData> data(view->selectionMimeData());
        const QByteArray bytes = data->data(QStringLiteral("application/x-emailIDs"));
        // Four bytes per id: three ids give 12 bytes.
        QCOMPARE(bytes.size(), 12);
        // The payload follows QSet iteration order, so the expected vector is built the same way
        // rather than in list order.
        QVector<int> inSetOrder;
        for (int id : selected)
            inSetOrder << id;
        QCOMPARE(MailListRules::decodeMailIds(bytes), inSetOrder);
        const int first = inSetOrder.first();
        // Ids are written big-endian: the first id in hex, zero-padded to eight digits, must equal
        // the first four bytes. For example, id 5 gives "00000005", which is bytes 00 00 00 05.
        QCOMPARE(bytes.left(4), QByteArray::fromHex(QByteArray::number(first, 16).rightJustified(8, '0')));

        s->clear();
        // With nothing selected the format is still present, but its data is empty.
        std::unique_ptr<QMimeData> empty(view->selectionMimeData());
        QVERIFY(empty->hasFormat(QStringLiteral("application/x-emailIDs")));
        QVERIFY(empty->data(QStringLiteral("application/x-emailIDs")).isEmpty());
    }

    // A drag carries the mail it starts on: pressing a mail outside the selection selects it at once
    // (the reading pane follows) and the drag moves that mail, never the one selected before.
    void dragCarriesThePressedMail_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("dragged");
        QTest::newRow("another mail selected") << QStringList{"alpha"} << "gamma" << QStringList{"gamma"};
        QTest::newRow("nothing selected") << QStringList() << "gamma" << QStringList{"gamma"};
        // Pressing a mail that is already selected keeps the whole selection, so the drag carries
        // both mails.
        QTest::newRow("pressed mail among the selected") << QStringList{"beta", "gamma"} << "gamma"
                                                         << QStringList{"beta", "gamma"};
    }
    void dragCarriesThePressedMail()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, pressed);
        QFETCH(QStringList, dragged);
        IdSelectionModel* s = view->mailListState()->selectionModel();
        // Drops init's alpha so each row starts from exactly its before list.
        s->clear();
        for (const QString& name : before)
            s->applyClick(MailListModel::instance()->indexOfID(ids[name], 0), 200, Qt::ControlModifier);
        QSet<int> want;
        for (const QString& name : dragged)
            want.insert(ids[name]);

        // The press lands in the subject column, away from the icon strip at the left edge.
        const QRect row = cell(pressed, 2);
        QVERIFY(row.isValid());
        const QPoint from = row.center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The selection changes on the press itself, before any move.
        QCOMPARE(view->selectedMailIDs(), want);
        // Moving further than startDragDistance with the left button held makes the view start a
        // drag.
        const QPoint to = from + QPoint(0, QApplication::startDragDistance() + 5);
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        // The drag has ended (nothing takes it here); its object waits for deletion with its data.
        auto* drag = view->findChild<QDrag*>();
        QVERIFY2(drag, "no drag started");
        QVERIFY(drag->mimeData()->hasFormat(QStringLiteral("application/x-emailIDs")));
        const QVector<int> carried = MailListRules::decodeMailIds(drag->mimeData()->data(QStringLiteral("application/x-emailIDs")));
        // Compared as sets, since the payload order follows set iteration.
        QCOMPARE(QSet<int>(carried.begin(), carried.end()), want);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        // Flushes deferred deletions so the drag object and its mime data are deleted before
        // cleanup runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Search results and label views add the folder column; the subject keeps room to be read.
    void subjectKeepsRoomBesideTheFolderColumn_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("minSubject");
        QTest::newRow("list beside the reader") << 600 << 100;
        QTest::newRow("medium") << 720 << 140;
        QTest::newRow("wide") << 1100 << 150;
    }
    void subjectKeepsRoomBesideTheFolderColumn()
    {
        QFETCH(int, viewWidth);
        QFETCH(int, minSubject);
        // A subject search shows the folder column, index 5.
        MailListModel::instance()->search({qMakePair(QStringLiteral("subject"), SEARCH_SUBJECT)});
        view->resize(viewWidth, 400);
        view->resetNow();
        QCoreApplication::processEvents();
        QVERIFY(!view->isColumnHidden(5));
        QHeaderView* h = view->header();
        // Column 0 may be hidden at some widths, in which case the first visible text column is 1.
        const int first = view->isColumnHidden(0) ? 1 : 0;
        QVERIFY2(h->sectionSize(2) >= minSubject,
                 qPrintable(QStringLiteral("subject %1, sender %2").arg(h->sectionSize(2)).arg(h->sectionSize(first))));
        // Beside the subject's minSubject, the first visible column must keep at least
        // kMinReadableSection.
        QVERIFY(h->sectionSize(first) >= MailListRules::kMinReadableSection);
        MailListModel::instance()->clear();
    }

    void headerClicksSort_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("sortColumn");
        QTest::newRow("read icon") << 5 << 0 << int(SORT_READ);
        QTest::newRow("star icon") << 30 << 0 << int(SORT_TIME);
        QTest::newRow("size title") << 700 << 4 << int(SORT_SIZE);
        QTest::newRow("subject title") << 400 << 2 << int(SORT_TIME);
    }
    void headerClicksSort()
    {
        QFETCH(int, x);
        QFETCH(int, section);
        QFETCH(int, sortColumn);
        // The header must be a MailListHeaderView for sortForClick to exist.
        auto* header = qobject_cast<MailListHeaderView*>(view->header());
        QVERIFY(header);
        QCOMPARE(list()->sortingColumn(), int(SORT_TIME));
        // sortForClick takes an x position and a section. In section 0, x 5 sorts by read state
        // while x 30, on the star icon, leaves time sorting. The size title sorts by size, and the
        // subject title leaves time sorting.
        header->sortForClick(x, section);
        QCOMPARE(list()->sortingColumn(), sortColumn);
    }

    void flagChangeRepaintsOnly()
    {
        const int full = view->fullResetCount();
        const int light = view->repaintOnlyCount();
        // A read-flag change must only repaint: no full reset, and exactly one more repaint-only
        // update.
        QVERIFY(mail()->SetReaded(ids["gamma"], true));
        QCoreApplication::processEvents();
        view->resetNow();
        QCOMPARE(view->fullResetCount(), full);
        QCOMPARE(view->repaintOnlyCount(), light + 1);
        // A mail that leaves the list makes the view read the model again.
        QVERIFY(list()->completelyDelete({ids["delta"]}, true));
        QCoreApplication::processEvents();
        view->resetNow();
        QCOMPARE(view->fullResetCount(), full + 1);
        QVERIFY(!MailListModel::instance()->indexOfID(ids["delta"], 0).isValid());
    }

    void doubleClickOpensMailsOnly()
    {
        QSignalSpy spy(view.get(), &MailListView::sigOpenMail);
        const QModelIndex mailRow = MailListModel::instance()->indexOfID(ids["alpha"], 2);
        // The parent of a mail index is its group row; double-clicking it opens nothing.
        view->doubleClick(mailRow.parent());
        QCOMPARE(spy.count(), 0);
        view->doubleClick(mailRow);
        QCOMPARE(spy.count(), 1);
        // sigOpenMail carries the mail id, with false as its second argument.
        QCOMPARE(spy.at(0).at(0).toInt(), ids["alpha"]);
        QCOMPARE(spy.at(0).at(1).toBool(), false);
    }

    void highlightedKeys()
    {
        MailListModel::instance()->search({qMakePair(QStringLiteral("gamma"), SEARCH_SUBJECT)});
        // The word index answers on its own thread; under load the answer comes after search() returns.
        QTRY_VERIFY(MailListModel::instance()->indexOfID(ids["gamma"], 2).isValid());
        view->resetNow();
        QImage image = viewportImage();
        const QRect subject = cell(QStringLiteral("gamma"), 2);
        // Some highlighted pixels must lie in gamma's subject cell.
        const int lit = countColour(image, subject, kHighlight);
        QVERIFY2(lit > 0, "the key is highlighted in the subject");
        // The mark covers the key "gamma" only, not the whole subject "gamma subject".
        QFontMetrics metrics(view->font());
        // The upper bound is the cell height times the advance of the whole subject text; fewer
        // lit pixels than that means only part of the subject is marked.
        QVERIFY(lit < subject.height() * metrics.horizontalAdvance(QStringLiteral("gamma subject")));
        // The time column carries no mark.
        QCOMPARE(countColour(image, cell(QStringLiteral("gamma"), 3), kHighlight), 0);

        MailListModel::instance()->clear();
        QCoreApplication::processEvents();
        view->resetNow();
        image = viewportImage();
        // After the search is cleared, no highlight remains anywhere in the viewport.
        QCOMPARE(countColour(image, image.rect(), kHighlight), 0);
    }

    void labelChips()
    {
        IMailLabel* labels = Singleton<IMailLabel>::instance();
        QList<QRgb> colours;
        for (int i = 0; i < 7; ++i) {
            // Seven hues 50 degrees apart, from 0 to 300, at full saturation, so each chip can be
            // told apart by its exact pixel colour.
            const QColor c = QColor::fromHsv(i * 50, 255, 200);
            colours << c.rgb();
            const MailLabel label = labels->newMailLabels(c.name(), QStringLiteral("L%1").arg(i));
            QVERIFY(label.isValid());
            QVERIFY(labels->attach({ids["beta"]}, label));
        }
        QCoreApplication::processEvents();
        view->resetNow();
        const QImage image = viewportImage();
        const QRect subject = cell(QStringLiteral("beta"), 2);
        int shown = 0;
        for (QRgb c : colours)
            if (countColour(image, subject, c) > 50)
                ++shown;
        // Seven labels are attached, but only five colours show more than 50 pixels in the subject
        // cell.
        QCOMPARE(shown, 5);
    }

    void statusIconsFollowState()
    {
        // Read, unstarred, no attachment: the icon strip stays empty until the row is selected.
        IdSelectionModel* s = view->mailListState()->selectionModel();
        s->clear();
        QVERIFY(mail()->SetReaded(ids["gamma"], true));
        QCoreApplication::processEvents();
        view->resetNow();
        auto strip = [&](const QString& name) {
            const QRect c = cell(name, 0);
            // 40 px wide from the cell's left edge, and one pixel short in height so the grid line
            // is left out.
            return QRect(c.left(), c.top(), 40, c.height() - 1);   // without the grid line
        };
        QImage image = viewportImage();
        const QRect readStrip = strip(QStringLiteral("gamma"));
        QCOMPARE(readStrip.left(), 0);   // the icons sit in the first 40 pixels of the view
        // Every pixel of the read mail's strip is white.
        QCOMPARE(countColour(image, readStrip, qRgb(255, 255, 255)), readStrip.width() * readStrip.height());
        // An unread mail shows its state at once.
        const QRect unreadStrip = strip(QStringLiteral("beta"));
        // The unread mail's strip has some non-white pixels.
        QVERIFY(countColour(image, unreadStrip, qRgb(255, 255, 255)) < unreadStrip.width() * unreadStrip.height());

        view->selectIndex(MailListModel::instance()->indexOfID(ids["gamma"], 0));
        image = viewportImage();
        // The selection fill depends on whether the view has focus, so the expected colour is
        // chosen at run time.
        const QRgb fill = view->hasFocus() ? qRgb(0x76, 0x98, 0xb9) : qRgb(0xbf, 0xcc, 0xd9);
        const int background = countColour(image, readStrip, fill);
        QVERIFY2(background > 0, "the selected row has the selection colour");
        // Some but not all of the strip's pixels have the fill, so icons are drawn over it.
        QVERIFY2(background < readStrip.width() * readStrip.height(), "read and star icons show on a selected row");
    }

    void chipOfNamelessLabel()
    {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        MailLabel nameless;
        nameless.id = 9;
        nameless.color = QStringLiteral("#ff0000");
        MailLabel broken;
        broken.id = 10;
        broken.name = QStringLiteral("x");
        broken.color = QStringLiteral("not a colour");
        MailListDelegate::drawLabelChips(&painter, {nameless, broken}, 200, 0);
        painter.end();
        // The first chip fills the 16×16 square at x 174 to 189 and y 4 to 19, giving 256 red
        // pixels for the nameless label. The label with an unreadable colour sits 20 px further
        // left and is drawn mostly in grey.
        QCOMPARE(countColour(image, QRect(200 - 26, 4, 16, 16), qRgb(255, 0, 0)), 256);
        QVERIFY(countColour(image, QRect(200 - 46, 4, 16, 16), qRgb(0x99, 0x99, 0x99)) > 100);
        // chipFont must name a font family.
        QVERIFY(!MailListDelegate::chipFont().family().isEmpty());
    }

    void twoLineRows()
    {
        // Layout 1 hides columns 0 to 5 and shows only column 6. Its mail rows are 60 px tall,
        // while group rows stay lower.
        view->setLayoutMode(1);
        QCOMPARE(view->layoutMode(), 1);
        for (int c = 0; c < 6; ++c)
            QVERIFY(view->isColumnHidden(c));
        QVERIFY(!view->isColumnHidden(6));
        const QModelIndex row = MailListModel::instance()->indexOfID(ids["alpha"], 6);
        QCOMPARE(view->visualRect(row).height(), 60);
        QVERIFY(view->visualRect(row.parent()).height() < 60);
        QVERIFY(!viewportImage().isNull());
        // Back in layout 0, column 6 is hidden and the subject is shown; column 1 is hidden
        // because an inbox shows senders.
        view->setLayoutMode(0);
        QVERIFY(view->isColumnHidden(6));
        QVERIFY(!view->isColumnHidden(2));
        QVERIFY(view->isColumnHidden(1));   // an inbox shows senders
    }

    // In the two-line layout the first icon button covers both lines: a click on its upper half
    // toggles read, on its lower half the star.
    void twoLineIconHalves_data()
    {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("readAfter");
        QTest::addColumn<bool>("starAfter");
        QTest::newRow("upper half reads") << true << true << false;
        QTest::newRow("lower half stars") << false << false << true;
    }
    void twoLineIconHalves()
    {
        QFETCH(bool, upper);
        QFETCH(bool, readAfter);
        QFETCH(bool, starAfter);
        view->setLayoutMode(1);
        const int id = ids["beta"];
        QVERIFY(!mail()->isReaded(id));
        QVERIFY(!mail()->isStar(id));
        const QRect row = view->visualRect(MailListModel::instance()->indexOfID(id, 6));
        QVERIFY(row.height() > 40);
        // x 10 lies inside the first icon button, and y sits a quarter of the row height from the
        // top or from the bottom.
        const QPoint at(row.left() + 10, upper ? row.top() + row.height() / 4 : row.bottom() - row.height() / 4);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Exactly one of the two flags changes.
        QTRY_VERIFY(mail()->isReaded(id) || mail()->isStar(id));
        QCOMPARE(mail()->isReaded(id), readAfter);
        QCOMPARE(mail()->isStar(id), starAfter);
    }

    void narrowColumnLayoutStaysReadable()
    {
        // The list beside the reader in the column layout: a pane under 300 pixels wide.
        view->resize(284, 400);
        QCoreApplication::processEvents();
        QHeaderView* h = view->header();
        const int first = view->isColumnHidden(0) ? 1 : 0;
        QVERIFY(!view->isColumnHidden(first));
        // The first text column keeps room for its three header icons (60 px) and some title.
        QVERIFY(h->sectionSize(first) >= MailListRules::kMinReadableSection);
        // The header's maximum section size must not fall below the minimum readable width.
        QVERIFY(h->maximumSectionSize() >= MailListRules::kMinReadableSection);

        // The group row paints its name after the branch arrow: dark text pixels on the grey fill.
        const QModelIndex group = MailListModel::instance()->index(0, first);
        QVERIFY(!group.parent().isValid());
        QVERIFY(!group.data().toString().isEmpty());
        const QImage image = viewportImage();
        QRect text = view->visualRect(group);
        // Skips 20 px for the branch arrow.
        text.setLeft(text.left() + 20);
        int dark = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 0x90;
        QVERIFY2(dark > 10, "group name not painted");
    }

    void sortKeepsSelectionInView()
    {
        // 120 extra mails an hour apart, all older than the four seeded ones, so the list needs
        // scrolling.
        for (int i = 0; i < 120; ++i)
            QVERIFY(env->store(inbox, makeMail(QStringLiteral("bulk %1").arg(i), QStringLiteral("x@example.com"),
                                               QStringLiteral("me@example.com"),
                                               QDateTime(QDate(2018, 1, 1), QTime(0, 0)).addSecs(i * 3600)))
                    > 0);
        QCoreApplication::processEvents();
        view->resetNow();
        const QModelIndex target = MailListModel::instance()->indexOfID(ids["alpha"], 2);
        view->selectIndex(target);
        view->scrollTo(target);
        // Re-sorting by subject moves alpha's row. Its centre must still lie inside the viewport
        // afterwards, and alpha must remain the only selected mail.
        MailListModel::instance()->sortBy(SORT_SUBJECT);
        QCoreApplication::processEvents();
        view->resetNow();
        const QRect r = view->visualRect(MailListModel::instance()->indexOfID(ids["alpha"], 2));
        QVERIFY(view->viewport()->rect().contains(r.center()));
        QCOMPARE(view->selectedMailIDs(), QSet<int>{ids["alpha"]});
    }
};

QTEST_MAIN(TestView)
#include "tst_view.moc"
