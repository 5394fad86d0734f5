// The sort behind the output order (and behind duplicate removal and
// difference where a column mixes kinds): row positions radix-sorted by a
// digest of their first cell, ties settled by comparing the rows.
#include "fast/radix_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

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

SortedPositions sortRowPositions(const std::vector<Row>& rows) {
  if (rows.empty()) return SortedPositions();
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
    const int order = Row::firstDifference(rows[positionOf(left)], rows[positionOf(right)], tieFrom).order;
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
  return SortedPositions(std::move(entries));
}
