// The order tables are written in: rows ascending, each distinct row once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fast/prefetch.h"
#include "fast/radix_sort.h"
#include "model/row.h"
#include "model/table.h"

// The positions of a table's rows in ascending row order, equal rows next to
// each other (the first of them first). Made once per table; it serves any
// table that holds the very same rows.
class OutputOrder {
 public:
  // Sorts `table`'s rows. Throws SCHEMA_ERROR when two rows that agree up to
  // a position hold a number and a text there, whatever order the rows are
  // in: sorted with numbers before texts, every such pair meets as
  // neighbours.
  explicit OutputOrder(const Table& table);

  std::size_t size() const { return _positions.size(); }
  // The row position at a place of the order.
  std::uint32_t operator[](std::size_t place) const { return _positions[place]; }

  // Whether an order made for a table with `rows` serves one with `others`:
  // the very same rows (the same cells, not merely equal ones) in the same
  // order.
  static bool sameRows(const std::vector<Row>& rows, const std::vector<Row>& others);

  // Calls visit(row) for each distinct row of `rows` (the rows the order was
  // made for) in this order: a row equal to the one before is passed over.
  template <typename Visit>
  void forEachDistinctRow(const std::vector<Row>& rows, Visit&& visit) const;

 private:
  SortedPositions _positions;
};

// The distinct rows of `table` in output order. Throws as OutputOrder does.
std::vector<Row> outputRows(const Table& table);

template <typename Visit>
void OutputOrder::forEachDistinctRow(const std::vector<Row>& rows, Visit&& visit) const {
  // Rows come in sorted order, scattered in memory, and each is three
  // dependent fetches away: its handle, its cells, its text bytes. Fetch the
  // handles well ahead, the cells of nearer rows, the texts of nearer still.
  constexpr std::size_t kHandlesAhead = 24;
  constexpr std::size_t kCellsAhead = 16;
  constexpr std::size_t kTextsAhead = 8;
  const std::size_t count = size();
  const Row* previous = nullptr;
  for (std::size_t place = 0; place < count; ++place) {
    if (place + kHandlesAhead < count) prefetch(&rows[(*this)[place + kHandlesAhead]]);
    if (place + kCellsAhead < count) prefetch(rows[(*this)[place + kCellsAhead]].cells());
    if (place + kTextsAhead < count) {
      const Row& upcoming = rows[(*this)[place + kTextsAhead]];
      for (int colIndex = 0; colIndex < upcoming.getColCount(); ++colIndex) {
        if (upcoming.cells()[colIndex].isText()) prefetch(upcoming.cells()[colIndex].getText().data());
      }
    }
    const Row& row = rows[(*this)[place]];
    if (previous != nullptr && Row::firstDifference(*previous, row).position < 0) continue;
    previous = &row;
    visit(row);
  }
}
