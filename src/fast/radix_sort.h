// Sorting rows fast: a radix sort of row positions keyed on the first cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/row.h"

// Positions of rows in sorted order, as the sort leaves them: each entry
// keeps the sort key it was ordered by in its high half and the row's
// position in its low half, so the order needs no second array.
class SortedPositions {
 public:
  SortedPositions() = default;
  explicit SortedPositions(std::vector<std::uint64_t> entries) : _entries(std::move(entries)) {}

  std::size_t size() const { return _entries.size(); }
  // The row position at a place of the order.
  std::uint32_t operator[](std::size_t place) const { return static_cast<std::uint32_t>(_entries[place]); }

 private:
  std::vector<std::uint64_t> _entries;
};

// The positions of `rows` sorted by Row::firstDifference's order (position by
// position, a number before a text, then the values), equal rows by
// position, so the first of equal rows comes first. Where no column mixes
// kinds this is the row order. All rows must have one width; at most 2^32
// rows.
SortedPositions sortRowPositions(const std::vector<Row>& rows);
