/*
 * Lays out a tool bar row by turning each held item into a ToolBarFit item and placing the items
 * left to right at the widths ToolBarFit shares out. addItem keeps two lists in step: the items,
 * and a flag per item marking the spacing gaps the layout inserted itself. takeAt removes from
 * both lists, and fitItems reads the flag to drop the spacing before a hidden widget. sizeHint and
 * minimumSize add the margins to ToolBarFit's wanted and least sums, and setGeometry shares out
 * the width of the contents rectangle.
 */
#include "ToolBarLayout.h"

#include <QSpacerItem>
#include <QWidget>

ToolBarLayout::ToolBarLayout(QWidget* parent)
    : QLayout(parent)
{
    // Margins start at zero, so extraWidth is 0 unless margins are set later.
    setContentsMargins(0, 0, 0, 0);
}

ToolBarLayout::~ToolBarLayout()
{
    // The layout owns every item it holds, including the spacers it made itself; deleting an item
    // does not delete the widget inside it.
    while (!m_items.isEmpty())
        delete m_items.takeFirst();
}

void ToolBarLayout::addGap(int width)
{
    // Preferred horizontally, so the spacer does not expand and fitItems treats it as a Gap that
    // may shrink to nothing.
    addItem(new QSpacerItem(width, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
}

void ToolBarLayout::addStretch()
{
    // Expanding horizontally, which fitItems reads as a Stretch with a wanted width of 0.
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void ToolBarLayout::addItem(QLayoutItem* item)
{
    // Spacing goes in only between two widget items in a row: none is added after a spacer, before
    // the first item, or when spacing() is 0 or less. Example: widgets A and B with spacing 6 give
    // the items A, gap(6), B with the flags false, true, false.
    if (item->widget() && !m_items.isEmpty() && m_items.last()->widget() && spacing() > 0) {
        m_items.append(new QSpacerItem(spacing(), 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
        m_spacingGaps.append(true);
    }
    m_items.append(item);
    // Each appended item also appends a flag, so m_spacingGaps[i] always belongs to m_items[i].
    m_spacingGaps.append(false);
    invalidate();
}

int ToolBarLayout::count() const
{
    return m_items.size();
}

QLayoutItem* ToolBarLayout::itemAt(int index) const
{
    // value() gives null for an index out of range instead of failing.
    return m_items.value(index);
}

QLayoutItem* ToolBarLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    // The flag is removed with its item so the two lists stay index for index; the taken item now
    // belongs to the caller.
    m_spacingGaps.removeAt(index);
    invalidate();
    return item;
}

QVector<ToolBarFit::Item> ToolBarLayout::fitItems() const
{
    QVector<ToolBarFit::Item> out;
    out.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items[i];
        // A default Item is a Part of width 0. A hidden widget keeps that, so it takes no room but
        // keeps its index.
        ToolBarFit::Item fit;
        if (QSpacerItem* spacer = item->spacerItem()) {
            const bool expands = spacer->expandingDirections() & Qt::Horizontal;
            fit.kind = expands ? ToolBarFit::Kind::Stretch : ToolBarFit::Kind::Gap;
            // The spacing before a hidden widget goes with it.
            const bool beforeHidden = m_spacingGaps[i] && i + 1 < m_items.size() && m_items[i + 1]->isEmpty();
            // Example: with A, gap(6) and a hidden B, the gap before B asks for 0, so the row
            // looks as if B and its spacing were gone.
            fit.hint = expands || beforeHidden ? 0 : spacer->sizeHint().width();
        } else if (!item->isEmpty()) {
            fit.kind = ToolBarFit::Kind::Part;
            fit.hint = item->sizeHint().width();
            // qMin stops least from going above hint, so a widget whose minimum width exceeds its
            // size hint counts as a part that is never shortened.
            fit.least = qMin(fit.hint, item->minimumSize().width());
        }
        out << fit;
    }
    return out;
}

int ToolBarLayout::wholeCaptionsWidth() const
{
    int sum = extraWidth();
    // Only visible parts add their hint here; gaps and stretches add nothing.
    for (const ToolBarFit::Item& item : fitItems())
        sum += item.kind == ToolBarFit::Kind::Part ? item.hint : 0;
    return sum;
}

int ToolBarLayout::extraWidth() const
{
    const QMargins m = contentsMargins();
    return m.left() + m.right();
}

QSize ToolBarLayout::sizeHint() const
{
    int height = 0;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            height = qMax(height, item->sizeHint().height());
    const QMargins m = contentsMargins();
    return QSize(ToolBarFit::wantedWidth(fitItems()) + extraWidth(), height + m.top() + m.bottom());
}

QSize ToolBarLayout::minimumSize() const
{
    int height = 0;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty() && !item->spacerItem())
            height = qMax(height, item->minimumSize().height());
    const QMargins m = contentsMargins();
    return QSize(ToolBarFit::leastWidth(fitItems()) + extraWidth(), height + m.top() + m.bottom());
}

Qt::Orientations ToolBarLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

void ToolBarLayout::setGeometry(const QRect& rect)
{
    // The base call stores rect, so contentsRect() below is rect minus the margins.
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    // widths has one entry per item, in the same order, because fitItems yields one Item per item.
    const QVector<int> widths = ToolBarFit::widths(fitItems(), area.width());
    int x = area.x();
    for (int i = 0; i < m_items.size(); ++i) {
        // Each item gets the row's height; a widget of fixed height sits in its middle.
        m_items[i]->setGeometry(QRect(x, area.y(), widths[i], area.height()));
        // Items sit back to back from the left edge, and a hidden widget gets width 0 here.
        x += widths[i];
    }
}
