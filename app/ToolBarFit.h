#pragma once
// How the tool bar shares a width out among its buttons and gaps. With room to spare every button
// keeps its whole caption and the stretches take the rest. Short of room, the gaps give way first,
// then the captions that may be shortened (the widest first, each down to its own least width); a
// part that cannot be shortened (a picture, an arrow) always keeps its width.
#include <QVector>

namespace ToolBarFit {

enum class Kind {
    Gap,       // room between buttons: gives way first, down to nothing
    Part,      // a button: shortened only down to its least width (equal to its width: never)
    Stretch,   // takes what is left over; none when short of room
};

struct Item {
    Kind kind = Kind::Part;
    int hint = 0;      // the width it wants
    int least = 0;     // the width below which it is never made (0 for gaps and stretches)
};

// The width of each item when `available` pixels are shared out. Below the sum of the least widths
// every item gets its least width and the row runs past `available`.
QVector<int> widths(const QVector<Item>& items, int available);

// The sum of the wanted widths, and of the least widths.
int wantedWidth(const QVector<Item>& items);
int leastWidth(const QVector<Item>& items);

}
