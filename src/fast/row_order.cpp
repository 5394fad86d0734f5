#include "fast/row_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <numeric>
#include <string_view>

namespace rowOrder {

Difference firstDifference(const Row& left, const Row& right) {
  const BasicType* leftCells = left.cells();
  const BasicType* rightCells = right.cells();
  for (int position = 0; position < left.getColCount(); ++position) {
    if (leftCells[position].kind() != rightCells[position].kind()) return {position, true};
    if (BasicType::compareSameKind(leftCells[position], rightCells[position]) != 0) {
      return {position, false};
    }
  }
  return {-1, false};
}

int compareRows(const Row& left, const Row& right, int fromPosition) {
  const BasicType* leftCells = left.cells();
  const BasicType* rightCells = right.cells();
  for (int position = fromPosition; position < left.getColCount(); ++position) {
    const BasicType& leftCell = leftCells[position];
    const BasicType& rightCell = rightCells[position];
    if (leftCell.kind() != rightCell.kind()) return leftCell.isNumber() ? -1 : 1;
    const int order = BasicType::compareSameKind(leftCell, rightCell);
    if (order != 0) return order;
  }
  return 0;
}

bool kindsUniform(const std::vector<Row>& rows) {
  if (rows.empty()) return true;
  const Row& first = rows.front();
  for (const Row& row : rows) {
    for (int position = 0; position < row.getColCount(); ++position) {
      if (row.cells()[position].kind() != first.cells()[position].kind()) return false;
    }
  }
  return true;
}

namespace {

// Sort entries are 64-bit: in the high half an order-keeping 32-bit digest of
// the row's first cell, in the low half the row's position. The digest lets
// most comparisons of the sort look at the entries alone and never chase the
// rows' cells: it is the cell's 64-bit key (a number itself, or a text's first
// eight bytes) less the smallest such key, cut to its top 32 significant
// bits. Equal digests still need the full comparison. Eight bytes an entry:
// a million rows sort in eight megabytes.
using SortEntry = std::uint64_t;

std::uint32_t digestOf(SortEntry entry) { return static_cast<std::uint32_t>(entry >> 32); }
std::uint32_t positionOf(SortEntry entry) { return static_cast<std::uint32_t>(entry); }

std::uint64_t textKey(std::string_view text) {
  unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (!text.empty()) std::memcpy(bytes, text.data(), std::min<std::size_t>(8, text.size()));
  std::uint64_t key = 0;
  for (unsigned char byte : bytes) key = (key << 8) | byte;
  return key;
}

// Sorts by key in place: a most-significant-byte-first radix sort that
// deals each range into 256 buckets by one byte of the key and goes on with
// the next byte inside each bucket, so it needs no second array. Small ranges
// finish with insertion sort. Linear in the entries for fixed-width keys,
// where a comparison sort would chase rows for every comparison.
void radixSortByKey(SortEntry* begin, SortEntry* end, int shift) {
  constexpr std::ptrdiff_t kSmallRange = 48;
  if (end - begin <= kSmallRange) {
    for (SortEntry* current = begin + 1; current < end; ++current) {
      const SortEntry moving = *current;
      SortEntry* hole = current;
      for (; hole > begin && digestOf(*(hole - 1)) > digestOf(moving); --hole) *hole = *(hole - 1);
      *hole = moving;
    }
    return;
  }
  std::size_t counts[256] = {};
  for (const SortEntry* entry = begin; entry < end; ++entry) ++counts[(*entry >> shift) & 0xff];
  if (counts[(*begin >> shift) & 0xff] == static_cast<std::size_t>(end - begin)) {
    // One byte value throughout: nothing to deal at this byte.
    if (shift > 32) radixSortByKey(begin, end, shift - 8);
    return;
  }
  SortEntry* heads[256];
  SortEntry* tails[256];
  SortEntry* next = begin;
  for (int bucket = 0; bucket < 256; ++bucket) {
    heads[bucket] = next;
    next += counts[bucket];
    tails[bucket] = next;
  }
  // Cycle each misplaced entry into the next free slot of its bucket.
  for (int bucket = 0; bucket < 256; ++bucket) {
    while (heads[bucket] < tails[bucket]) {
      SortEntry moving = *heads[bucket];
      int target = static_cast<int>((moving >> shift) & 0xff);
      while (target != bucket) {
        std::swap(moving, *heads[target]++);
        target = static_cast<int>((moving >> shift) & 0xff);
      }
      *heads[bucket]++ = moving;
    }
  }
  if (shift == 32) return;
  SortEntry* bucketBegin = begin;
  for (int bucket = 0; bucket < 256; ++bucket) {
    SortEntry* bucketEnd = bucketBegin + counts[bucket];
    if (counts[bucket] > 1) radixSortByKey(bucketBegin, bucketEnd, shift - 8);
    bucketBegin = bucketEnd;
  }
}

}  // namespace

RowOrder sortedIndexes(const std::vector<Row>& rows) {
  if (rows.empty()) return RowOrder();
  bool numbersOnly = true;
  bool textsOnly = true;
  for (const Row& row : rows) {
    if (row.getColCount() == 0) break;
    (row.cells()[0].isNumber() ? textsOnly : numbersOnly) = false;
  }
  auto wideKey = [&](const Row& row) -> std::uint64_t {
    if (row.getColCount() == 0) return 0;
    const BasicType& cell = row.cells()[0];
    if (numbersOnly) return static_cast<std::uint64_t>(cell.getNumber()) ^ (std::uint64_t(1) << 63);
    if (textsOnly) return textKey(cell.getText());
    return cell.isText() ? 1 : 0;
  };
  std::uint64_t smallest = ~std::uint64_t(0);
  std::uint64_t largest = 0;
  for (const Row& row : rows) {
    const std::uint64_t key = wideKey(row);
    smallest = std::min(smallest, key);
    largest = std::max(largest, key);
  }
  const int spanBits = std::bit_width(largest - smallest);
  const int shift = spanBits > 32 ? spanBits - 32 : 0;
  std::vector<SortEntry> entries(rows.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const std::uint64_t digest = (wideKey(rows[index]) - smallest) >> shift;
    entries[index] = (digest << 32) | index;
  }
  // Sorts by the digest, the high half: its top byte is at bit 56.
  radixSortByKey(entries.data(), entries.data() + entries.size(), 56);
  // Where the digest is a whole number, equal digests resume at the second cell.
  const int tieFrom = numbersOnly && shift == 0 ? 1 : 0;
  auto before = [&](SortEntry left, SortEntry right) {
    const int order = compareRows(rows[positionOf(left)], rows[positionOf(right)], tieFrom);
    if (order != 0) return order < 0;
    return positionOf(left) < positionOf(right);
  };
  for (std::size_t runBegin = 0; runBegin < entries.size();) {
    std::size_t runEnd = runBegin + 1;
    while (runEnd < entries.size() && digestOf(entries[runEnd]) == digestOf(entries[runBegin])) ++runEnd;
    if (runEnd - runBegin > 1) std::sort(entries.begin() + static_cast<long>(runBegin),
                                         entries.begin() + static_cast<long>(runEnd), before);
    runBegin = runEnd;
  }
  return RowOrder(std::move(entries));
}

namespace {

std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  value *= 0xc4ceb9fe1a85ec53ULL;
  value ^= value >> 33;
  return value;
}

std::uint64_t hashRow(const Row& row) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL;
  for (int position = 0; position < row.getColCount(); ++position) {
    const BasicType& cell = row.cells()[position];
    const std::uint64_t cellHash =
        cell.isNumber() ? mix(static_cast<std::uint64_t>(cell.getNumber()))
                        : std::hash<std::string_view>()(cell.getText()) ^ 0x5bd1e995ULL;
    hash = mix(hash ^ cellHash) + static_cast<std::uint64_t>(position);
  }
  return hash;
}

}  // namespace

RowSet::RowSet(const std::vector<Row>& rows, std::size_t expectedRows) : _rows(rows) {
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, expectedRows * 2));
  _slots.assign(slots, 0);
  _mask = slots - 1;
}

namespace {
std::uint64_t fingerprint(std::uint64_t hash) { return hash & 0xffffffff00000000ULL; }
}  // namespace

std::size_t RowSet::findSlot(const Row& row, std::uint64_t hash) const {
  std::size_t slot = hash & _mask;
  for (;; slot = (slot + 1) & _mask) {
    const std::uint64_t entry = _slots[slot];
    if (entry == 0) return slot;
    if ((entry & 0xffffffff00000000ULL) == fingerprint(hash) &&
        firstDifference(_rows[(entry & 0xffffffffULL) - 1], row).position < 0) {
      return slot;
    }
  }
}

void RowSet::prefetch(const Row& row) const { rowOrder::prefetch(&_slots[hashRow(row) & _mask]); }

bool RowSet::insert(std::uint32_t index) {
  if ((_size + 1) * 2 > _slots.size()) {
    // Keep the table at most half full: rebuild it twice as large.
    std::vector<std::uint64_t> old(_slots.size() * 2, 0);
    old.swap(_slots);
    _mask = _slots.size() - 1;
    for (std::uint64_t entry : old) {
      if (entry == 0) continue;
      std::size_t slot = hashRow(_rows[(entry & 0xffffffffULL) - 1]) & _mask;
      while (_slots[slot] != 0) slot = (slot + 1) & _mask;
      _slots[slot] = entry;
    }
  }
  const Row& row = _rows[index];
  const std::uint64_t hash = hashRow(row);
  const std::size_t slot = findSlot(row, hash);
  if (_slots[slot] != 0) return false;
  _slots[slot] = fingerprint(hash) | (std::uint64_t(index) + 1);
  ++_size;
  return true;
}

bool RowSet::contains(const Row& row) const { return _slots[findSlot(row, hashRow(row))] != 0; }

}  // namespace rowOrder
