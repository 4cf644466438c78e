#pragma once
// Sizes the condition items of the advanced search grid and decides its column count.
#include "AdvancedSearchLogic.h"

#include <QStyledItemDelegate>

class SearchListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SearchListDelegate(QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setItemWidth(int w);
    void setMultiColumn(bool multi) { m_multi = multi; }
    int columnCount() const { return m_grid.columns; }
    int itemWidth() const { return m_grid.itemWidth; }

signals:
    void sigRowCountChanged();

private:
    AdvancedSearch::Grid m_grid;
    bool m_multi = false;
};
