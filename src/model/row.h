// Rows: cheap handles to immutable cells, and the comparison of rows.
#pragma once

#include <cstdint>
#include <vector>

#include "model/schema.h"
#include "model/types.h"

class RowList;
class TableBuilder;

// A row: a handle to one row of a table's RowList (or of a table that a
// TableBuilder is making), made on the fly and cheap to copy. A row stays
// valid while a table holding its RowList lives (copies of a table share
// it). Rows of finished tables never change; only the rows a builder makes
// are filled, with setValue, before the builder finishes.
class Row {
 public:
  int getColCount() const;
  // The value of a column, texts viewing the table's bytes; SCHEMA_ERROR for
  // an index out of range.
  BasicType getValue(int colIndex) const;
  // Stores a copy of `value` in a column of a row that a TableBuilder made
  // and has not finished; SCHEMA_ERROR for an index out of range.
  void setValue(int colIndex, const BasicType& value);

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
  // the fast paths; nullptr for a row a builder is making.
  const RowList* list() const { return _list; }
  std::uint32_t blockPosition() const { return _position; }

 private:
  friend class RowList;
  friend class TableBuilder;
  Row(const RowList* list, TableBuilder* builder, std::uint32_t position)
      : _list(list), _builder(builder), _position(position) {}

  const RowList* _list;
  TableBuilder* _builder;
  std::uint32_t _position;
};
