#pragma once
// Where a tab bar's label ink lies: the bounding box of the dark pixels of one tab in a rendering.
#include <QImage>
#include <QRect>
#include <QTabBar>

namespace TabInk {
inline QRect inkOfTab(QTabBar* bar, int index)
{
    const QImage image = bar->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The tab without its frame.
    const QRect tab = bar->tabRect(index).adjusted(3, 3, -3, -3);
    QRect box;
    for (int y = tab.top(); y <= tab.bottom(); ++y) {
        for (int x = tab.left(); x <= tab.right(); ++x) {
            if (qGray(image.pixel(int(x * ratio), int(y * ratio))) < 110)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}
}
