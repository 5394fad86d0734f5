// Row lists: views of a block's rows and columns.
#include "model/row_list.h"

#include <algorithm>

// Builds views over one shared, immutable block: a list holds block positions and block fields,
// and narrowing rows or columns rewrites only those numbers. A null block gives an empty list
// without columns.
RowList::RowList(std::shared_ptr<const CellBlock> block)
    : _block(std::move(block)),
      _count(_block != nullptr ? _block->rowCount() : 0),
      _width(_block != nullptr ? _block->width() : 0) {}

RowList RowList::subset(const std::vector<std::uint32_t>& indexes) const {
  RowList chosen;
  chosen._block = _block;
  chosen._columns = _columns;
  chosen._width = _width;
  chosen._distinct = _distinct;
  chosen._allRows = false;
  chosen._count = indexes.size();
  chosen._positions.reserve(indexes.size());
  // Indexes of this list become block positions here, so a subset of a subset still refers
  // straight to the block.
  for (const std::uint32_t index : indexes) chosen._positions.push_back(position(index));
  return chosen;
}

RowList RowList::withColumns(const std::vector<int>& columns) const {
  RowList seen = *this;
  seen._width = static_cast<int>(columns.size());
  seen._columns.clear();
  bool identity = _block != nullptr && seen._width == _block->width();
  for (std::size_t colIndex = 0; colIndex < columns.size(); ++colIndex) {
    // Composes the two mappings: if this list shows fields 2 and 0, asking for its column 1 stores
    // field 0.
    seen._columns.push_back(field(columns[colIndex]));
    identity = identity && seen._columns.back() == static_cast<int>(colIndex);
  }
  if (identity) seen._columns.clear();
  // Seeing every column, in any order, keeps rows apart that were apart.
  std::vector<int> fields = seen._columns;
  std::sort(fields.begin(), fields.end());
  // Sorting brings repeated fields together. Dropping or repeating a column clears the mark, since
  // rows that differed only in a dropped column would now look equal.
  const bool allColumns = seen._width == _width && std::adjacent_find(fields.begin(), fields.end()) == fields.end();
  seen._distinct = _distinct && allColumns;
  return seen;
}

bool RowList::sameRows(const RowList& other) const {
  if (_count != other._count) return false;
  if (_count == 0) return true;
  if (_block != other._block || _columns != other._columns) return false;
  if (_allRows && other._allRows) return true;
  for (std::size_t index = 0; index < _count; ++index) {
    if (position(index) != other.position(index)) return false;
  }
  return true;
}
