#pragma once
// The advanced search panel's arithmetic and texts, free of widgets: field labels, the summary and
// key list of the filled fields, the grid's item width and column count.
#include "marrow/MarrowTypes.h"

#include <QList>
#include <QString>

namespace AdvancedSearch {

// One condition as the panel shows it: type 0..4 a text field, 5 the date range (rangeIndex).
struct Field {
    int type = 0;
    QString text;
    int rangeIndex = 0;
};

// The label of a condition field (translated in the context of its item widget).
QString fieldLabel(int type);
// The texts of the date combo in order.
QStringList rangeTexts();
// The summary part of one field ("search theme:two words"), empty when the field adds nothing.
QString fieldDisplayText(const Field& field);
// Summary: each non-empty part followed by one space, in grid order.
QString summary(const QList<Field>& fields);
// Keys of the fields in grid order: (trimmed text, type) for every text field, also an empty one,
// then (day count, 5) for a chosen range. The quick-search box drops the empty pairs.
KeyList keyList(const QList<Field>& fields);

struct Grid {
    int itemWidth = 228;
    int columns = 1;
};
// The grid after a resize: w is the width handed to the delegate.
Grid gridFor(int w, bool multiColumn, const Grid& current);
// The width handed to the delegate for a grid of gridWidth pixels.
int delegateWidth(int gridWidth, bool stacked);
// Rows of the grid: items divided by columns, rounded up; -1 without columns.
int rowCount(int items, int columns);
// Fixed height of the panel: stacked from its rows, side layout from the number of conditions.
int stackedPanelHeight(int rows);
int sidePanelHeight(int checkedConditions);

}
