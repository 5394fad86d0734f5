// A hash set of rows, for duplicate tests in linear time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/row.h"

// A set of rows of one width, by value: two rows are the same when
// Row::firstDifference finds no difference. It holds positions in a row
// sequence owned by the caller, which must keep each added position's row in
// place while the set is used; the sequence may grow meanwhile. Starts empty
// and grows as needed; `expectedRows` only sizes it up front.
class RowSet {
 public:
  RowSet(const std::vector<Row>& rows, std::size_t expectedRows);
  // Adds position `index` of the sequence unless an equal row is there; true
  // when it was added.
  bool insert(std::uint32_t index);
  // Whether a row equal to `row` was added.
  bool contains(const Row& row) const;
  // Starts fetching the slot that `row` hashes to, ahead of a call that
  // looks it up.
  void prefetch(const Row& row) const;

 private:
  std::size_t findSlot(const Row& row, std::uint64_t hash) const;

  const std::vector<Row>& _rows;
  // Each slot: the row's position plus one in the low half (0 is empty) and
  // the top half of its hash in the high half, so most unequal rows are told
  // apart without fetching them.
  std::vector<std::uint64_t> _slots;
  std::size_t _size = 0;
  std::size_t _mask;
};
