#pragma once
// The painter of header sections for HeaderView: background, split line, title and the
// decoration the model gives for the section (such as a sort arrow).
#include "ItemDelegate.h"

class HeaderDelegate : public ItemDelegate {
    Q_OBJECT
public:
    explicit HeaderDelegate(QObject* parent = nullptr);

    // Paints one section; option.widget is the header and option.rect the section.
    virtual void drawSection(QPainter* painter, const QStyleOptionViewItem& option, int logicalIndex) const;
    // A short vertical line at the section's right edge.
    void drawSplitLine(QPainter* painter, const QRect& rect) const;
    // The section's title (the model's header text) from the rectangle's left with 6 pixels of
    // padding, followed by the header decoration (a pixmap, an icon or a resource path).
    void drawTitle(QPainter* painter, const QStyleOptionViewItem& option, int logicalIndex) const;
};
