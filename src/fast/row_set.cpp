// An open-addressing hash set of row positions.
#include "fast/row_set.h"

#include <algorithm>
#include <bit>
#include <functional>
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

// Inline: it is the inner step of every insert and lookup.
inline std::size_t RowSet::findSlot(const Row& row, std::uint64_t hash) const {
  std::size_t slot = hash & _mask;
  for (;; slot = (slot + 1) & _mask) {
    const std::uint64_t entry = _slots[slot];
    if (entry == 0) return slot;
    if ((entry & 0xffffffff00000000ULL) == fingerprint(hash) &&
        Row::firstDifference(_rows[(entry & 0xffffffffULL) - 1], row).position < 0) {
      return slot;
    }
  }
}

void RowSet::prefetch(const Row& row) const { ::prefetch(&_slots[hashRow(row) & _mask]); }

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
