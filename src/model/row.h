// Rows: cheap handles to immutable cells, and the comparison of rows.
#pragma once

#include <vector>

#include "model/schema.h"
#include "model/types.h"

class ValueStore;

// A row: a cheap handle to an array of cells held by a ValueStore. Copies
// share the cells. A row stays valid while its store lives; a table keeps
// alive the stores of all its rows (TableBuilder sees to it). Rows are filled
// once, right after they are made, and never change afterwards.
class Row {
 public:
  int getColCount() const { return _size; }
  // The cell of a column; SCHEMA_ERROR for an index out of range.
  const BasicType& getValue(int colIndex) const;
  // Stores a copy of `value` in a column; SCHEMA_ERROR for an index out of
  // range. A text cell keeps viewing the same bytes, so they must live in a
  // store that the row's table keeps alive (TableBuilder::text makes such).
  void setValue(int colIndex, const BasicType& value);
  const BasicType* cells() const { return _values; }

  // Where two rows of one width first differ, reading from `fromPosition`:
  // the position (-1 when they agree to the end), whether the two cells
  // there are of different kinds, and the order there (-1, 0 or 1) in the
  // total order that puts a number before a text. Every comparison of rows
  // in relquery goes through this; it is inline because sorting and hashing
  // call it for nearly every row.
  struct Difference {
    int position;
    bool kindsDiffer;
    int order;
  };
  static Difference firstDifference(const Row& left, const Row& right, int fromPosition = 0) {
    for (int position = fromPosition; position < left._size; ++position) {
      const BasicType& leftCell = left._values[position];
      const BasicType& rightCell = right._values[position];
      if (leftCell.kind() != rightCell.kind()) return {position, true, leftCell.isNumber() ? -1 : 1};
      const int order = BasicType::compareSameKind(leftCell, rightCell);
      if (order != 0) return {position, false, order};
    }
    return {-1, false, 0};
  }

  // Lexicographic order of two rows of one width. Throws SCHEMA_ERROR for
  // rows of different widths, or for a number beside a text at the first
  // position where the rows differ.
  bool operator<(const Row& row) const;

  // Whether the rows hold equal values, with columns of `schema1` paired one
  // to one to columns of `schema2` (Schema::matchColumns). Throws SCHEMA_ERROR
  // when the schemas are not equal, or when the comparison reaches a column
  // without a partner or beyond `schema1`; INVALID_TYPES for a number beside
  // a text before the first difference.
  static bool equals(const Row& row1, const Row& row2, const Schema& schema1, const Schema& schema2);

  // Whether every column holds cells of one kind only across `rows`; then no
  // two of them can ever meet a number beside a text.
  static bool kindsUniform(const std::vector<Row>& rows);

  // A new row in `store`: the cells of `left`, then those of `right`. Text
  // bytes stay shared with the operands, whose stores must stay alive.
  static Row concat(const Row& left, const Row& right, ValueStore& store);

 private:
  friend class ValueStore;
  Row(BasicType* values, int size) : _values(values), _size(size) {}

  BasicType* _values;
  int _size;
};
