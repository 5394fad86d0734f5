// An open-addressing hash set of row indexes.
#include "fast/row_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "fast/prefetch.h"

namespace {

std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  value *= 0xc4ceb9fe1a85ec53ULL;
  value ^= value >> 33;
  return value;
}

std::uint64_t load64(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

std::uint64_t load32(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  return word;
}

// A hash of a text's bytes: two lanes of sixteen bytes at a time for long
// texts, a couple of overlapping loads for short ones. Equal texts hash
// alike on one machine; nothing else depends on the values.
std::uint64_t hashText(std::string_view text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  std::uint64_t first = 0x9e3779b97f4a7c15ULL ^ size;
  std::uint64_t second = 0xc2b2ae3d27d4eb4fULL;
  if (size >= 16) {
    auto step = [&](const char* at) {
      first = std::rotl((first ^ load64(at)) * 0x87c37b91114253d5ULL, 29);
      second = std::rotl((second ^ load64(at + 8)) * 0x4cf5ad432745937fULL, 31);
    };
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) step(bytes + at);
    if (at < size) step(bytes + size - 16);
  } else if (size >= 8) {
    first ^= load64(bytes);
    second ^= load64(bytes + size - 8);
  } else if (size >= 4) {
    first ^= load32(bytes);
    second ^= load32(bytes + size - 4);
  } else if (size > 0) {
    first ^= (std::uint64_t(static_cast<unsigned char>(bytes[0])) << 16) |
             (std::uint64_t(static_cast<unsigned char>(bytes[size / 2])) << 8) |
             static_cast<unsigned char>(bytes[size - 1]);
  }
  return mix(first ^ mix(second));
}

// A slot holds the low half of its row's hash in its high half, so that a
// grown table places it again without hashing the row anew, and most unequal
// rows are told apart without fetching them.
std::uint64_t fingerprint(std::uint64_t hash) { return hash << 32; }
// Whether a filled slot holds a row whose hash agrees with `hash`.
bool fingerprintMatches(std::uint64_t slot, std::uint64_t hash) {
  return (slot & 0xffffffff00000000ULL) == fingerprint(hash);
}
// The row index a filled slot holds.
std::uint32_t indexIn(std::uint64_t slot) { return static_cast<std::uint32_t>((slot & 0xffffffffULL) - 1); }

}  // namespace

namespace {
const RowList& noRows() {
  static const RowList none;
  return none;
}
}  // namespace

RowSet::RowSet(const RowList& rows, std::size_t expectedRows) : RowSet(rows, noRows(), expectedRows) {}

RowSet::RowSet(const RowList& first, const RowList& second, std::size_t expectedRows)
    : _first(first), _second(second) {
  // Twice the expected rows, rounded up to a power of two. A count whose
  // double has no power of two in size_t (past a quarter of its range, on a
  // 32-bit machine a billion rows) would wrap to a tiny table, or make
  // bit_ceil undefined; so many slots could never be allocated anyway.
  if (expectedRows > std::numeric_limits<std::size_t>::max() / 4) throw std::bad_alloc();
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, expectedRows * 2));
  _slots.assign(slots, 0);
  _mask = slots - 1;
}

std::uint64_t RowSet::hash(const RowList& rows, std::size_t index) {
  // Each cell is folded in by one multiply and one rotation, both one-to-one,
  // so two rows that differ in one cell (a number, or a text whose own hash
  // differs) never share a hash; the whole is mixed once at the end. A full
  // mix per cell would make each row wait on a chain of them.
  const CellBlock::RowAt row = rows.rowAt(index);
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL;
  for (int column = 0; column < rows.width(); ++column) {
    std::uint64_t cell = 0;
    CellBlock::visit(
        row, rows.field(column), [&](std::int64_t number) { cell = static_cast<std::uint64_t>(number); },
        [&](std::string_view text) { cell = hashText(text); });
    hash = std::rotl((hash ^ cell) * 0x9fb21c651e98df25ULL, 29);
  }
  return mix(hash);
}

const RowList& RowSet::listOf(std::uint32_t& index) const {
  if (index < _first.size()) return _first;
  index -= static_cast<std::uint32_t>(_first.size());
  return _second;
}


bool RowSet::equal(std::uint32_t index, const RowList& rows, std::size_t otherIndex) const {
  const RowList& own = listOf(index);
  const CellBlock::RowAt ownRow = own.rowAt(index);
  const CellBlock::RowAt otherRow = rows.rowAt(otherIndex);
  for (int column = 0; column < own.width(); ++column) {
    bool kindsDiffer = false;
    if (CellBlock::compare(ownRow, own.field(column), otherRow, rows.field(column), kindsDiffer) != 0) return false;
  }
  return true;
}

std::size_t RowSet::findSlot(const RowList& rows, std::size_t index, std::uint64_t hash) const {
  std::size_t slot = hash & _mask;
  for (;; slot = (slot + 1) & _mask) {
    const std::uint64_t entry = _slots[slot];
    if (entry == 0) return slot;
    if (fingerprintMatches(entry, hash) && equal(indexIn(entry), rows, index)) {
      return slot;
    }
  }
}

namespace {

// A prefetch, or where there is none a read of a batch (forEachHashed).
void startFetching(const void* address) {
  if constexpr (kFetchInBatches) {
    fetchNow(address);
  } else {
    ::prefetch(address);
  }
}

}  // namespace

void RowSet::prefetch(std::uint64_t hash) const { startFetching(&_slots[hash & _mask]); }

void RowSet::prefetchCandidate(std::uint64_t hash) const {
  const std::uint64_t entry = _slots[hash & _mask];
  if (entry == 0 || !fingerprintMatches(entry, hash)) return;
  std::uint32_t index = indexIn(entry);
  const RowList& rows = listOf(index);
  startFetching(rows.rowAt(index).bytes);
}

bool RowSet::insert(std::uint32_t index, std::uint64_t hash) {
  if ((_size + 1) * 2 > _slots.size()) {
    // Keep the table at most half full: rebuild it twice as large.
    std::vector<std::uint64_t> old(_slots.size() * 2, 0);
    old.swap(_slots);
    _mask = _slots.size() - 1;
    for (std::uint64_t entry : old) {
      if (entry == 0) continue;
      std::size_t slot = (entry >> 32) & _mask;
      while (_slots[slot] != 0) slot = (slot + 1) & _mask;
      _slots[slot] = entry;
    }
  }
  std::uint32_t local = index;
  const RowList& rows = listOf(local);
  const std::size_t slot = findSlot(rows, local, hash);
  if (_slots[slot] != 0) return false;
  _slots[slot] = fingerprint(hash) | (std::uint64_t(index) + 1);
  ++_size;
  return true;
}

bool RowSet::contains(const RowList& rows, std::size_t index, std::uint64_t hash) const {
  return _slots[findSlot(rows, index, hash)] != 0;
}
