// The rows of a table: which rows of a cell block, in which order, through
// which of its columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "model/cell_block.h"
#include "model/row.h"

// A table's rows as a view of a CellBlock: all of its rows or some of them
// (by position, in any order, a position at most once), and all of its
// columns or some of them (by field, in any order). Selection, duplicate
// removal, difference, projection and renaming make new lists over their
// operand's block, so their results share its cells instead of copying
// them. A plain value; copies share the block. The block lives as long as
// some list (or table) holds it.
class RowList {
 public:
  class Iterator;

  // No rows.
  RowList() = default;
  // Every row of `block`, through all of its columns.
  explicit RowList(std::shared_ptr<const CellBlock> block);

  std::size_t size() const { return _count; }
  bool empty() const { return _count == 0; }
  // The columns of each row.
  int width() const { return _width; }
  Row operator[](std::size_t index) const { return Row(this, position(index)); }
  Row front() const { return (*this)[0]; }
  Row back() const { return (*this)[_count - 1]; }
  Iterator begin() const;
  Iterator end() const;

  // The rows at `indexes` of this list, in that order; each index at most once.
  RowList subset(const std::vector<std::uint32_t>& indexes) const;
  // These rows through column `columns[i]` of this list as column i.
  RowList withColumns(const std::vector<int>& columns) const;

  // Whether no two rows are known to hold equal values: set by whoever
  // removed the duplicates, and kept by subsets and by reorderings of all
  // the columns. A list without the mark may still hold distinct rows.
  bool knownDistinct() const { return _distinct; }
  RowList& markDistinct() {
    _distinct = true;
    return *this;
  }
  // Whether `other` holds the very same rows: the same block, rows and
  // columns, in the same order (not merely equal values).
  bool sameRows(const RowList& other) const;
  // Whether `other` sees its block through the same columns as this one, so
  // that rows of the two lists can share one list.
  bool sameView(const RowList& other) const { return _block == other._block && _columns == other._columns; }

  // Whether the column may hold numbers / texts. Decided for the whole
  // block, so a list of a few of its rows may hold one kind only without
  // this saying so.
  bool mayHoldNumbers(int column) const { return _block != nullptr && _block->holdsNumbers(field(column)); }
  bool mayHoldTexts(int column) const { return _block != nullptr && _block->holdsTexts(field(column)); }

  // For the fast paths: the block, the block position of a row, the block
  // field of a column, and a row found in the block.
  const CellBlock* block() const { return _block.get(); }
  const std::shared_ptr<const CellBlock>& sharedBlock() const { return _block; }
  // Whether the list holds every row of its block in order, so that a row's
  // index is its position.
  bool holdsAllRows() const { return _allRows; }
  std::uint32_t position(std::size_t index) const {
    return _allRows ? static_cast<std::uint32_t>(index) : _positions[index];
  }
  int field(int column) const { return _columns.empty() ? column : _columns[static_cast<std::size_t>(column)]; }
  CellBlock::RowAt rowAt(std::size_t index) const { return _block->row(position(index)); }

 private:
  friend class TableBuilder;

  std::shared_ptr<const CellBlock> _block;
  std::vector<std::uint32_t> _positions;
  bool _allRows = true;
  std::size_t _count = 0;
  // Empty when the columns are the block's fields in order.
  std::vector<int> _columns;
  int _width = 0;
  bool _distinct = false;
};

// Walks a list's rows in order.
class RowList::Iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Row;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Row;

  Iterator() = default;
  Iterator(const RowList* list, std::size_t index) : _list(list), _index(index) {}
  Row operator*() const { return (*_list)[_index]; }
  Iterator& operator++() {
    ++_index;
    return *this;
  }
  Iterator operator++(int) {
    Iterator before = *this;
    ++_index;
    return before;
  }
  bool operator==(const Iterator& other) const { return _index == other._index; }

 private:
  const RowList* _list = nullptr;
  std::size_t _index = 0;
};

inline RowList::Iterator RowList::begin() const { return Iterator(this, 0); }
inline RowList::Iterator RowList::end() const { return Iterator(this, _count); }
