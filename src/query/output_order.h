// The order tables are written in: rows ascending, each distinct row once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fast/prefetch.h"
#include "fast/radix_sort.h"
#include "model/pieces.h"
#include "model/row.h"
#include "model/row_list.h"
#include "model/table.h"
#include "query/operation_report.h"

// The indexes of a table's rows in ascending row order, equal rows next to
// each other (the first of them first, the others marked as repeats). Made
// once per table; it serves any table that holds the very same rows.
class OutputOrder {
 public:
  // Sorts `table`'s rows. Throws SCHEMA_ERROR when two rows that agree up to
  // a position hold a number and a text there, whatever order the rows are
  // in: sorted with numbers before texts, every such pair meets as
  // neighbours.
  explicit OutputOrder(const Table& table);
  // The same order for a tool that shows such a table: where two rows clash
  // it describes the first such pair in `clash` instead of throwing, and the
  // order stands, the kinds apart (model/kinds.h).
  OutputOrder(const Table& table, std::optional<RowClash>& clash);

  std::size_t size() const { return _indexes.size(); }
  // The row index at a place of the order.
  std::uint32_t operator[](std::size_t place) const { return _indexes[place]; }
  // Whether the row at a place holds the same values as the one before it.
  bool repeatsPrevious(std::size_t place) const { return _indexes.repeatsPrevious(place); }

  // Whether an order made for a table with `rows` serves one with `others`:
  // the very same rows (the same cells, not merely equal ones) in the same
  // order.
  static bool sameRows(const RowList& rows, const RowList& others) { return rows.sameRows(others); }

  // Calls visit(row) for each distinct row of `rows` (the rows the order was
  // made for) in this order.
  template <typename Visit>
  void forEachDistinctRow(const RowList& rows, Visit&& visit) const;

 private:
  SortedRowIndexes _indexes;
};

// The indexes of the first `count` distinct rows of `rows` in output order,
// in that order (of equal rows, any one), found without sorting them all: in
// time linear in the rows for a few of them. For rows that cannot meet a
// number beside a text (kinds::mayMeetNumberAndText), the one way the output
// order can fail.
std::vector<std::uint32_t> firstRowsInOutputOrder(const RowList& rows, std::size_t count);

template <typename Visit>
void OutputOrder::forEachDistinctRow(const RowList& rows, Visit&& visit) const {
  // Rows come in sorted order, scattered in memory: fetch the start of each
  // well ahead of its turn, and the rest of a row that spans more than one
  // cache line shortly before.
  constexpr std::size_t kRowsAhead = 16;
  constexpr std::size_t kWholeRowsAhead = 2;
  constexpr std::size_t kLine = 64;
  const std::size_t count = size();
  forEachPiece(0, count, [&](std::size_t pieceBegin, std::size_t pieceEnd) {
    for (std::size_t place = pieceBegin; place < pieceEnd; ++place) {
      if constexpr (kFetchInBatches) {
        if (place % kRowsAhead == 0) {
          const std::size_t batchEnd = std::min(count, place + 2 * kRowsAhead);
          for (std::size_t ahead = place + kRowsAhead; ahead < batchEnd; ++ahead) {
            fetchNow(rows.rowAt((*this)[ahead]).bytes);
          }
        }
      } else if (place + kRowsAhead < count) {
        prefetch(rows.rowAt((*this)[place + kRowsAhead]).bytes);
      }
      if (!kFetchInBatches && place + kWholeRowsAhead < count) {
        const CellBlock::RowAt soon = rows.rowAt((*this)[place + kWholeRowsAhead]);
        // Its last byte, and every line between; the first line is on its way.
        const std::size_t last = soon.chunk->stride == 0 ? 0 : soon.chunk->stride - 1;
        for (std::size_t offset = kLine; offset < last; offset += kLine) prefetch(soon.bytes + offset);
        prefetch(soon.bytes + last);
      }
      if (repeatsPrevious(place)) continue;
      visit(rows[(*this)[place]]);
    }
  });
}
