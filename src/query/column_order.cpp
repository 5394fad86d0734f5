// Bringing rows into another table's column order.
#include "query/column_order.h"

bool keepsColumnOrder(const std::vector<int>& match) {
  // An empty `match` passes as unchanged; {0, 2, 1} fails at position 1.
  for (std::size_t colIndex = 0; colIndex < match.size(); ++colIndex) {
    if (match[colIndex] != static_cast<int>(colIndex)) return false;
  }
  return true;
}

void addInColumnOrder(TableBuilder& builder, const std::vector<Row>& rows, const std::vector<int>& match) {
  if (keepsColumnOrder(match)) {
    builder.addRows(rows);
    return;
  }
  builder.reserve(builder.rows().size() + rows.size());
  for (const Row& row : rows) {
    // The new row already stands in the builder, so filling its cells completes it and no append
    // follows.
    Row copy = builder.newRow(static_cast<int>(match.size()));
    for (std::size_t colIndex = 0; colIndex < match.size(); ++colIndex) {
      // With `match` {2, 0, 1}, cells a, b, c become c, a, b.
      copy.setValue(static_cast<int>(colIndex), row.cells()[match[colIndex]]);
    }
  }
}
