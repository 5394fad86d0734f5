// Ordering, hashing and comparing whole rows: the machinery behind duplicate
// removal, the output order and difference.
#pragma once

#include <cstdint>
#include <vector>

#include "dataset.h"

namespace rowOrder {

// Where two rows of one width first differ: the position (-1 when they are
// equal) and whether the cells there are of different kinds.
struct Difference {
  int position;
  bool kindsDiffer;
};
Difference firstDifference(const Row& left, const Row& right);

// The total order used to sort rows: position by position, a number before a
// text, then the values. Where kinds never differ it is the row order.
int compareRows(const Row& left, const Row& right, int fromPosition = 0);

// Whether every column holds cells of one kind only across `rows`; then no
// two rows can ever meet a number beside a text.
bool kindsUniform(const std::vector<Row>& rows);

// The indexes of `rows` sorted by compareRows, equal rows by index.
std::vector<std::uint32_t> sortedIndexes(const std::vector<Row>& rows);

// A set of rows of one width, by value, for duplicate tests in linear time.
class RowSet {
 public:
  explicit RowSet(std::size_t expectedRows);
  // Adds the row unless an equal one is there; true when it was added.
  bool insert(const Row& row);
  bool contains(const Row& row) const;

 private:
  std::size_t findSlot(const Row& row, std::uint64_t hash) const;

  std::vector<std::uint32_t> _slots;  // index into _rows plus one; 0 is empty
  std::vector<Row> _rows;
  std::size_t _mask;
};

}  // namespace rowOrder
