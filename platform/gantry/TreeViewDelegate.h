#pragma once
// The painter of tree rows: hover and selection background, the expand arrow drawn inside the
// first shown column (TreeView leaves the indentation area empty), then icon and text.
#include "ItemDelegate.h"

class TreeViewDelegate : public ItemDelegate {
    Q_OBJECT
public:
    static constexpr int kBranchWidth = 16;
    static constexpr int kRowHeight = 24;

    explicit TreeViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Hover and selection background of the row's cell.
    void drawBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // In the first shown column: for a row with children, its open or closed arrow at the left edge
    // and the edge moved past it; a leaf row moves the edge too when alignLeaves is true.
    void drawBranch(QPainter* painter, QStyleOptionViewItem& option, const QModelIndex& index, bool alignLeaves) const;
    // Logical index of the leftmost visible column of the view the option paints for (0 without one).
    static int firstShowColumn(const QWidget* view);
    static int firstShowColumn(const QStyleOptionViewItem& option);
};
