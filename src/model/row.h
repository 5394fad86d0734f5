// Rows: cheap handles to immutable cells, and the comparison of rows.
#pragma once

#include <cstdint>
#include <vector>

#include "model/schema.h"
#include "model/types.h"

class RowList;

// A row of a table: a handle to one row of the table's RowList, made on the
// fly and cheap to copy, that only reads. It stays valid while a table
// holding its RowList lives (copies of a table share it), and its cells
// never change. New rows are made by a TableBuilder (model/table_builder.h),
// never through a Row.
class Row {
 public:
  int getColCount() const;
  // The value of a column, texts viewing the table's bytes; SCHEMA_ERROR for
  // an index out of range.
  BasicType getValue(int colIndex) const;

  // Where two rows of one width first differ, reading from `fromPosition`:
  // the position (-1 when they agree to the end), whether the two cells
  // there are of different kinds, and the order there (-1, 0 or 1) in the
  // total order that puts the kinds apart first (a number before a text,
  // model/kinds.h). Every comparison of rows in relquery follows this order
  // (the fast paths through CellBlock::compare).
  struct Difference {
    int position;
    bool kindsDiffer;
    int order;
  };
  static Difference firstDifference(const Row& left, const Row& right, int fromPosition = 0);

  // The list the row belongs to and its position in the list's block, for
  // the fast paths.
  const RowList* list() const { return _list; }
  std::uint32_t blockPosition() const { return _position; }

 private:
  friend class RowList;
  Row(const RowList* list, std::uint32_t position) : _list(list), _position(position) {}

  const RowList* _list;
  std::uint32_t _position;
};
