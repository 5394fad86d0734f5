// Sorting rows fast: a radix sort of row indexes, column after column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/row_list.h"

// Indexes of rows in sorted order, as the sort leaves them: each entry keeps
// the row's index in its low half and, in its top bit, whether the row
// equals the one before it, so neither needs a second array.
class SortedRowIndexes {
 public:
  SortedRowIndexes() = default;
  SortedRowIndexes(std::unique_ptr<std::uint64_t[]> entries, std::size_t size)
      : _entries(std::move(entries)), _size(size) {}

  std::size_t size() const { return _size; }
  // The row index at a place of the order.
  std::uint32_t operator[](std::size_t place) const { return static_cast<std::uint32_t>(_entries[place]); }
  // Whether the row at a place holds the same values as the row before it.
  bool repeatsPrevious(std::size_t place) const { return (_entries[place] >> 63) != 0; }

 private:
  std::unique_ptr<std::uint64_t[]> _entries;
  std::size_t _size = 0;
};

// The indexes of `rows` sorted by Row::firstDifference's order (position by
// position, a number before a text, then the values), equal rows by index,
// so the first of equal rows comes first. Where no column mixes kinds this
// is the row order. At most 2^32 - 1 rows.
SortedRowIndexes sortRowIndexes(const RowList& rows);
