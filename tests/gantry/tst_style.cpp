// The upright labels of vertical tab bars: rendered offscreen, the ink of a label lies across the bar
// (wider than tall) and starts after the style's margin; without the style it runs along the bar.
#include "../shared/TabInk.h"
#include "gantry/ProxyStyle.h"

#include <QApplication>
#include <QTabBar>
#include <QtTest>

class StyleTest : public QObject {
    Q_OBJECT
private slots:
    void labelsOfVerticalTabsAreUpright_data();
    void labelsOfVerticalTabsAreUpright();
};

void StyleTest::labelsOfVerticalTabsAreUpright_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("styled");
    QTest::addColumn<bool>("across");
    QTest::newRow("west, plain style: along the bar") << int(QTabBar::TriangularWest) << false << false;
    QTest::newRow("west, upright style") << int(QTabBar::TriangularWest) << true << true;
    QTest::newRow("east, upright style") << int(QTabBar::RoundedEast) << true << true;
    QTest::newRow("north stays as it was") << int(QTabBar::RoundedNorth) << true << true;
}

void StyleTest::labelsOfVerticalTabsAreUpright()
{
    QFETCH(int, shape);
    QFETCH(bool, styled);
    QFETCH(bool, across);
    QTabBar bar;
    bar.setShape(QTabBar::Shape(shape));
    bar.setElideMode(Qt::ElideNone);
    ProxyStyle style;
    if (styled)
        bar.setStyle(&style);
    bar.addTab("someone@example.com");
    bar.addTab("second");
    bar.resize(bar.sizeHint());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QRect ink = TabInk::inkOfTab(&bar, 0);
    QVERIFY(!ink.isEmpty());
    QCOMPARE(ink.width() > ink.height(), across);
    if (styled && shape != int(QTabBar::RoundedNorth))
        QVERIFY2(ink.left() >= bar.tabRect(0).left() + 10 && ink.right() <= bar.tabRect(0).right(), qPrintable(QString("%1 %2").arg(ink.left()).arg(ink.right())));
    bar.setStyle(nullptr);
}

QTEST_MAIN(StyleTest)
#include "tst_style.moc"
