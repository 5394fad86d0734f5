// A hash set of rows, for duplicate tests in linear time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fast/prefetch.h"
#include "model/pieces.h"
#include "model/row_list.h"

// A set of rows of one width, by value: two rows are the same when
// Row::firstDifference finds no difference. It holds indexes into a
// sequence of rows made of one or two lists read one after the other (the
// rows of the first, then those of the second), which must outlive it.
// Starts empty and grows as needed; `expectedRows` only sizes it up front.
// Throws std::bad_alloc when memory, or the room to address it, runs out.
// Slots are placed by the low half of a row's hash: at most 2^32 of them.
class RowSet {
 public:
  RowSet(const RowList& rows, std::size_t expectedRows);
  RowSet(const RowList& first, const RowList& second, std::size_t expectedRows);

  // The hash of a row of any list of the set's width.
  static std::uint64_t hash(const RowList& rows, std::size_t index);

  // Adds the row at `index` of the sequence, whose hash is `hash`, unless an
  // equal row is there; true when it was added.
  bool insert(std::uint32_t index, std::uint64_t hash);
  // Whether a row equal to row `index` of `rows` (any list of the set's
  // width) was added; `hash` is its hash.
  bool contains(const RowList& rows, std::size_t index, std::uint64_t hash) const;
  // Starts fetching the slot of a row with hash `hash`, ahead of a call that
  // looks it up.
  void prefetch(std::uint64_t hash) const;
  // Once that slot has arrived: starts fetching the row it holds when that
  // row may be the one looked up (its hash agrees), which the lookup will
  // then compare, field by field.
  void prefetchCandidate(std::uint64_t hash) const;

 private:
  const RowList& listOf(std::uint32_t& index) const;
  bool equal(std::uint32_t index, const RowList& rows, std::size_t otherIndex) const;
  std::size_t findSlot(const RowList& rows, std::size_t index, std::uint64_t hash) const;

  const RowList& _first;
  const RowList& _second;
  // Each slot: the row's index plus one in the low half (0 is empty) and
  // the low half of its hash in the high half.
  std::vector<std::uint64_t> _slots;
  std::size_t _size = 0;
  std::size_t _mask;
};

// Calls visit(index, hash) for the indexes 0 to count - 1 in order, with
// hash = hashOf(index). Each hash is made kAhead indexes ahead, so that its
// slot of `set` is fetched by the time the row kNear indexes before it is
// visited; then the row that slot holds, if it may be equal, is fetched in
// turn. A lookup then waits neither for its slot nor for the row it compares.
template <typename HashOf, typename Visit>
void forEachHashed(const RowSet& set, std::size_t count, HashOf&& hashOf, Visit&& visit) {
  constexpr std::size_t kAhead = 16;
  constexpr std::size_t kNear = 8;
  std::uint64_t hashes[kAhead];
  if constexpr (kFetchInBatches) {
    // A batch at a time: every slot of the batch, then every row they hold.
    forEachPiece(0, count, [&](std::size_t begin, std::size_t end) {
      for (std::size_t batch = begin; batch < end; batch += kAhead) {
        const std::size_t size = std::min(kAhead, end - batch);
        for (std::size_t at = 0; at < size; ++at) {
          hashes[at] = hashOf(batch + at);
          set.prefetch(hashes[at]);
        }
        for (std::size_t at = 0; at < size; ++at) set.prefetchCandidate(hashes[at]);
        for (std::size_t at = 0; at < size; ++at) visit(batch + at, hashes[at]);
      }
    });
    return;
  }
  for (std::size_t index = 0; index < count && index < kAhead; ++index) {
    hashes[index] = hashOf(index);
    set.prefetch(hashes[index]);
  }
  for (std::size_t index = 0; index < count && index < kNear; ++index) set.prefetchCandidate(hashes[index]);
  for (std::size_t index = 0; index < count; ++index) {
    const std::uint64_t hash = hashes[index % kAhead];
    if (index + kAhead < count) {
      hashes[index % kAhead] = hashOf(index + kAhead);
      set.prefetch(hashes[index % kAhead]);
    }
    if (index + kNear < count) set.prefetchCandidate(hashes[(index + kNear) % kAhead]);
    visit(index, hash);
  }
}
