// Where a window opens: at its remembered place when that is still on a screen (pulled fully onto it),
// else centred on the screen it was opened from, never larger than that screen.
#include "gantry/WindowPlacement.h"

#include <QtTest>

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the stored rectangle, the size used when nothing usable is stored, the screen
    // area the window is opened from, every available screen area, and the rectangle expected.
    void place_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QSize>("defaultSize");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("expected");
        const QRect left(0, 0, 1920, 1050);       // a 1920 x 1080 screen less a panel
        const QRect right(1920, 0, 1280, 1024);
        const QList<QRect> both{left, right};
        // Centring splits the spare room evenly: (1920 - 768) / 2 = 576 across and (1050 - 612) /
        // 2 = 219 down.
        QTest::newRow("nothing stored: centred on the anchor's screen")
            << QRect() << QSize(768, 612) << left << both << QRect(576, 219, 768, 612);
        QTest::newRow("nothing stored, opened from the second screen")
            << QRect() << QSize(768, 612) << right << both << QRect(2176, 206, 768, 612);
        // Each side is capped at 90% of the screen separately, so 800 gives 720 and 600 gives 540,
        // and centring leaves (800 - 720) / 2 = 40 and (600 - 540) / 2 = 30.
        QTest::newRow("default larger than a small screen: shrunk to 90% of it")
            << QRect() << QSize(1000, 720) << QRect(0, 0, 800, 600) << QList<QRect>{QRect(0, 0, 800, 600)}
            << QRect(40, 30, 720, 540);
        QTest::newRow("stored place on a screen: kept as it is")
            << QRect(100, 80, 900, 700) << QSize(768, 612) << left << both << QRect(100, 80, 900, 700);
        // The anchor is on the left screen, but a usable stored place wins over it.
        QTest::newRow("stored place on the second screen: kept there")
            << QRect(2000, 100, 900, 700) << QSize(768, 612) << left << both << QRect(2000, 100, 900, 700);
        // Only the left area is passed, so the overhang is pulled back against it: the right edge
        // goes to 1920, giving x = 1120, and the bottom to 1050, giving y = 450, with the size
        // unchanged.
        QTest::newRow("stored place half off the bottom right: pulled in")
            << QRect(1500, 800, 800, 600) << QSize(768, 612) << left << QList<QRect>{left}
            << QRect(1120, 450, 800, 600);
        QTest::newRow("stored above the top edge: moved down")
            << QRect(300, -200, 800, 600) << QSize(768, 612) << left << both << QRect(300, 0, 800, 600);
        // A stored rectangle too big for the screen it lies on is cut to exactly that screen, not
        // to 90% as when centring.
        QTest::newRow("stored larger than its screen: shrunk to it")
            << QRect(2000, 10, 1500, 1200) << QSize(768, 612) << left << both << QRect(1920, 0, 1280, 1024);
        QTest::newRow("its screen went away: centred on the anchor, size kept")
            << QRect(2000, 100, 900, 700) << QSize(768, 612) << left << QList<QRect>{left}
            << QRect(510, 175, 900, 700);
        // Falling back to the anchor applies the 90% cap in whole pixels: 1024 * 0.9 = 921.6
        // becomes 921 and 768 * 0.9 = 691.2 becomes 691, centred at 51 and 38.
        QTest::newRow("screen gone and stored too large for the anchor")
            << QRect(2000, 0, 1280, 1024) << QSize(768, 612) << QRect(0, 0, 1024, 768)
            << QList<QRect>{QRect(0, 0, 1024, 768)} << QRect(51, 38, 921, 691);
        QTest::newRow("a nonsense stored rectangle counts as none")
            << QRect(0, 0, 0, 0) << QSize(768, 612) << left << both << QRect(576, 219, 768, 612);
    }
    void place()
    {
        QFETCH(QRect, stored);
        QFETCH(QSize, defaultSize);
        QFETCH(QRect, anchor);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, expected);
        const QRect placed = WindowPlacement::place(stored, defaultSize, anchor, areas);
        QCOMPARE(placed, expected);
        // Whatever was stored, the window lies wholly on one screen.
        bool onScreen = false;
        // QRect::contains counts the edges, so a window that fills a screen exactly, as in the
        // shrunk row, still passes.
        for (const QRect& area : areas)
            onScreen = onScreen || area.contains(placed);
        QVERIFY(onScreen);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
