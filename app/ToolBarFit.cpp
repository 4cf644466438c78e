#include "ToolBarFit.h"

#include <algorithm>

namespace ToolBarFit {

int wantedWidth(const QVector<Item>& items)
{
    int sum = 0;
    for (const Item& item : items)
        sum += item.kind == Kind::Stretch ? 0 : item.hint;
    return sum;
}

int leastWidth(const QVector<Item>& items)
{
    int sum = 0;
    for (const Item& item : items)
        sum += item.kind == Kind::Part ? qMin(item.least, item.hint) : 0;
    return sum;
}

namespace {

// The parts' widths when every part wider than `cap` is cut to it (never below its least width).
int cappedSum(const QVector<Item>& items, int cap)
{
    int sum = 0;
    for (const Item& item : items)
        if (item.kind == Kind::Part)
            sum += qMax(qMin(item.least, item.hint), qMin(item.hint, cap));
    return sum;
}

} // namespace

QVector<int> widths(const QVector<Item>& items, int available)
{
    QVector<int> out(items.size(), 0);
    const int wanted = wantedWidth(items);
    if (available >= wanted) {
        int stretches = 0;
        for (const Item& item : items)
            stretches += item.kind == Kind::Stretch ? 1 : 0;
        int spare = available - wanted;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].kind != Kind::Stretch) {
                out[i] = items[i].hint;
            } else {
                // The spare room shared evenly; the first stretches take the odd pixels.
                const int share = (spare + stretches - 1) / stretches;
                out[i] = share;
                spare -= share;
                --stretches;
            }
        }
        return out;
    }

    // The gaps give way first, each in proportion to its width.
    int gaps = 0;
    for (const Item& item : items)
        gaps += item.kind == Kind::Gap ? item.hint : 0;
    const int fromGaps = qMin(gaps, wanted - available);
    int taken = 0;
    int seen = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].kind != Kind::Gap)
            continue;
        seen += items[i].hint;
        // Rounded on the running sum, so that exactly `fromGaps` pixels go.
        const int due = gaps > 0 ? int(qint64(fromGaps) * seen / gaps) : 0;
        out[i] = items[i].hint - (due - taken);
        taken = due;
    }

    // Then the widest captions, down to one level: the highest cap at which the parts fit.
    int partsWanted = 0;
    int widest = 0;
    for (const Item& item : items) {
        if (item.kind == Kind::Part) {
            partsWanted += item.hint;
            widest = qMax(widest, item.hint);
        }
    }
    const int room = partsWanted - ((wanted - available) - fromGaps);
    int low = 0;
    int high = widest;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (cappedSum(items, mid) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    const int cap = low;
    int spare = qMax(0, room - cappedSum(items, cap));
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].kind != Kind::Part)
            continue;
        const Item& item = items[i];
        const int least = qMin(item.least, item.hint);
        out[i] = qMax(least, qMin(item.hint, cap));
        // The pixels the cap leaves over go one each to the parts it cut.
        if (spare > 0 && out[i] < item.hint && out[i] == cap) {
            ++out[i];
            --spare;
        }
    }
    return out;
}

} // namespace ToolBarFit
