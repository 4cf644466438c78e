// The composer's attachment strip on its own: its menu, its height, emptying it and opening files.
#include "../app/ModalCloser.h"
#include "writer/AttachmentEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

// Holds one temporary directory for the whole run; each call to makeFiles writes into it again, so
// later calls reuse and overwrite the same file names.
class TestStrip : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Creates n files in the temporary directory, each holding the four bytes "data", and returns
    // their full paths in creation order; n of zero gives an empty list.
    QStringList makeFiles(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            // The names carry a blank and a '#', the same characters the "blank and hash" row of
            // the address test checks.
            const QString path = dir.filePath(QString("file %1 #x.txt").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("data");
            out << path;
        }
        return out;
    }

    // The menu's entries and whether each is enabled, or nothing when no menu shows.
    QList<QPair<QString, bool>> menuAt(AttachmentEdit& strip, const QPoint& pos)
    {
        QList<QPair<QString, bool>> entries;
        // The timer fires either inside the menu's own event loop or during the wait below; either
        // way it records each action's text and enabled flag and closes the menu. If no popup is
        // active, entries stays empty, which is how "no menu" shows up.
        QTimer::singleShot(50, [&]() {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    entries << qMakePair(a->text(), a->isEnabled());
                menu->close();
            }
        });
        // The event carries both the viewport-local point and its global counterpart, as a
        // mouse-driven context menu would.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, strip.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(strip.viewport(), &event);
        // Waiting 100 ms lets the 50 ms timer fire even when no menu opened, before entries is
        // returned.
        QTest::qWait(100);
        return entries;
    }

private slots:
    void menuFollowsTheSelection_data();
    void menuFollowsTheSelection();
    void deletingTheLastEntryHidesTheStrip();
    void resizingChangesNothingOfTheMail();
    void fileAddressKeepsTheName_data();
    void fileAddressKeepsTheName();
    void openingAMissingFileSaysSo();
};

// Each row gives how many entries to select, starting from the first of three; whether to click on
// the first entry or on free space; and the expected enabled flags in menu order. For example,
// with all three selected, Open and Rename are off and Select All is off too, leaving only Delete.
void TestStrip::menuFollowsTheSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("onEntry");
    QTest::addColumn<QList<bool>>("enabled");   // Open, Rename, Delete, Select All; empty: no menu
    QTest::newRow("one selected") << 1 << true << QList<bool>{true, true, true, true};
    QTest::newRow("two selected") << 2 << true << QList<bool>{false, false, true, true};
    QTest::newRow("all selected") << 3 << true << QList<bool>{false, false, true, false};
    // Both of the last two rows expect no menu at all: one clicks empty space while an entry is
    // selected, the other clicks an entry while nothing is selected.
    QTest::newRow("free space") << 1 << false << QList<bool>();
    QTest::newRow("nothing selected") << 0 << true << QList<bool>();
}

void TestStrip::menuFollowsTheSelection()
{
    QFETCH(int, selected);
    QFETCH(bool, onEntry);
    QFETCH(QList<bool>, enabled);
    AttachmentEdit strip;
    strip.resize(600, 78);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.addFiles(makeFiles(3));
    for (int i = 0; i < selected; ++i)
        strip.item(i)->setSelected(true);
    // The free-space point is 3 pixels in from the viewport's bottom-right corner, which the test
    // takes to lie beyond the three entries at a width of 600.
    const QPoint pos = onEntry ? strip.visualItemRect(strip.item(0)).center() : QPoint(strip.viewport()->width() - 3, strip.viewport()->height() - 3);
    QList<bool> got;
    // Only the enabled flags are compared and the texts are ignored, so position alone ties each
    // flag to Open, Rename, Delete and Select All.
    for (const auto& e : menuAt(strip, pos))
        got << e.second;
    QCOMPARE(got, enabled);
}

void TestStrip::deletingTheLastEntryHidesTheStrip()
{
    AttachmentEdit strip;
    strip.resize(600, 78);
    strip.addFiles(makeFiles(1));
    // Clears the modified flag after adding, so the check at the end reflects only the deletion.
    strip.setModify(false);
    QSignalSpy hidden(&strip, &AttachmentEdit::sigHide);
    strip.item(0)->setSelected(true);
    // The strip is never shown here. Delete with the single entry selected must empty it, emit
    // sigHide exactly once, shrink it to RowHeight and mark it modified.
    QTest::keyClick(&strip, Qt::Key_Delete);
    QCOMPARE(strip.count(), 0);
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(strip.height(), int(AttachmentEdit::RowHeight));
    QVERIFY(strip.isModify());
}

void TestStrip::resizingChangesNothingOfTheMail()
{
    AttachmentEdit strip;
    strip.resize(600, 78);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.addFiles(makeFiles(5));
    strip.setModify(false);
    strip.resize(200, 78);
    // The short wait lets any deferred layout from the resize run before the flag and height are
    // read.
    QTest::qWait(20);
    QVERIFY(!strip.isModify());
    // Narrow, five entries take more than three rows' width: the strip is at its largest.
    QCOMPARE(strip.height(), int(AttachmentEdit::MaxHeight));
}

void TestStrip::fileAddressKeepsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blank and hash") << "file 1 #x.txt";
    QTest::newRow("percent and question mark") << "50%?.pdf";
    QTest::newRow("non-latin") << QString::fromUtf8("Bericht März 报告.doc");
}

void TestStrip::fileAddressKeepsTheName()
{
    QFETCH(QString, name);
    const QString path = dir.filePath(name);
    // A path goes to an address and back again, and must come back unchanged for every row name.
    const QUrl url = AttachmentEdit::fileUrl(path);
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), path);
}

void TestStrip::openingAMissingFileSaysSo()
{
    // Created before the strip so it is in place when the double-click raises its message; the
    // test expects exactly one entry in seen.
    ModalCloser closer;
    AttachmentEdit strip;
    strip.addFiles(makeFiles(1));
    // Deletes the file behind the entry through its PathRole data, so the entry stays while its
    // file is gone.
    QFile::remove(strip.item(0)->data(AttachmentEdit::PathRole).toString());
    // Calls the double-click slot directly with the item instead of sending mouse events.
    strip.slotDoubleClidked(strip.item(0));
    QCOMPARE(closer.seen.size(), 1);
    QVERIFY(closer.seen.first().contains("is not there any more"));
}

QTEST_MAIN(TestStrip)
#include "tst_strip.moc"
