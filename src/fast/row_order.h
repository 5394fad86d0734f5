// Ordering, hashing and comparing whole rows: the machinery behind duplicate
// removal, the output order and difference.
#pragma once

#include <cstdint>
#include <vector>

#include "model/dataset.h"

namespace rowOrder {

// Asks the processor to start fetching what `address` points at, so that
// passes over rows in scattered order do not wait on each row in turn.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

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
RowOrder sortedIndexes(const std::vector<Row>& rows);

// The indexes of the distinct rows of `rows` in sorted order: of equal rows
// the first. Throws `clash` when two rows agree up to a position and hold a
// number and a text there, which a comparison sort could meet or miss
// depending on the order; sorted with kinds first, every such pair meets as
// neighbours.
template <typename Clash>
RowOrder distinctSortedIndexes(const std::vector<Row>& rows, Clash clash) {
  RowOrder order = sortedIndexes(rows);
  std::size_t kept = order.size() == 0 ? 0 : 1;
  for (std::size_t place = 1; place < order.size(); ++place) {
    const Difference difference = firstDifference(rows[order[kept - 1]], rows[order[place]]);
    if (difference.kindsDiffer) throw clash;
    if (difference.position >= 0) order.moveDown(place, kept++);
  }
  order.truncate(kept);
  return order;
}

// A set of rows of one width, by value, for duplicate tests in linear time.
// It holds positions in a row sequence owned by the caller, which must keep
// each added position's row in place while the set is used.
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

}  // namespace rowOrder
