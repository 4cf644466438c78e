/*
 * Gives each grid item a fixed height of 26 and the width AdvancedSearch::gridFor computes from
 * the panel width, the multi-column flag and the current grid.
 */
#include "SearchListDelegate.h"

SearchListDelegate::SearchListDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QSize SearchListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(m_grid.itemWidth, 26);
}

void SearchListDelegate::setItemWidth(int w)
{
    const AdvancedSearch::Grid next = AdvancedSearch::gridFor(w, m_multi, m_grid);
    const bool columnsChanged = next.columns != m_grid.columns;
    m_grid.itemWidth = next.itemWidth;
    // The signal fires before columns is stored, so a listener calling columnCount() still sees
    // the old count.
    if (columnsChanged)
        emit sigRowCountChanged();
    m_grid.columns = next.columns;
}
