#pragma once
// A table descriptor in an earlier state. FastDB rewrites a table's descriptor as the table grows; a torn
// write or a restored copy leaves one whose last row and row count agree with each other but stand some
// rows back, while the later rows are still linked after that last row.
#include "DamagedStore.h"

namespace EarlierDescriptor {

// Where a table descriptor keeps its row count and its last row (the older store's format).
constexpr int kRowCountAt = 32;
constexpr int kLastRowAt = 44;

// The descriptor of `table` as it stood `rowsShort` rows ago. False when the table has no more rows than that.
inline bool rewind(QByteArray& store, const char* table, int rowsShort)
{
    using namespace DamagedStore;
    const std::vector<Place> rows = rowsOf(store, table);
    const Place d = descriptorOf(store, table);
    if (d.offset < 0 || rowsShort <= 0 || rows.size() <= std::size_t(rowsShort))
        return false;
    const std::size_t kept = rows.size() - std::size_t(rowsShort);
    put32(store, d.offset + kRowCountAt, quint32(kept));
    put32(store, d.offset + kLastRowAt, rows[kept - 1].oid);
    return true;
}

} // namespace EarlierDescriptor
