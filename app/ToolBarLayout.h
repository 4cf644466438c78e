#pragma once
// The row of a tool bar page. Unlike a box layout, which cuts every item alike (or the widest first
// below the least widths, a pushed-notice picture among them), it shares a short width out as
// ToolBarFit says: the gaps give way first, then the captions that may be shortened; pictures and
// arrows keep their widths. A gap is a spacer that may shrink, a stretch one that expands; a widget
// may be shortened when its least width is below its wanted one. Two widgets added one after the other
// get a gap of the layout's spacing between them, which a hidden widget does not keep.
#include "ToolBarFit.h"

#include <QLayout>
#include <QList>

class ToolBarLayout : public QLayout {
    Q_OBJECT

public:
    explicit ToolBarLayout(QWidget* parent = nullptr);
    ~ToolBarLayout() override;

    void addGap(int width);
    void addStretch();

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

    // What the items ask for, as the fit sees them (hidden widgets ask for nothing).
    QVector<ToolBarFit::Item> fitItems() const;
    // The width the row needs for every caption whole with the gaps given away.
    int wholeCaptionsWidth() const;

private:
    int extraWidth() const;

    QList<QLayoutItem*> m_items;
    // The gaps the layout put between two widgets itself (the spacing), by item.
    QList<bool> m_spacingGaps;
};
