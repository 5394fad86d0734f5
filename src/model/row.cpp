// Rows: access, and where two rows first differ.
#include "model/row.h"

#include "model/row_list.h"

// Reads cells by joining the row's block position with the block field that its list gives for a
// column, so a projected or reordered list needs no cells of its own.
int Row::getColCount() const { return _list->width(); }

BasicType Row::getValue(int colIndex) const {
  if (colIndex < 0 || colIndex >= getColCount()) throw Schema::SCHEMA_ERROR;
  return CellBlock::value(_list->block()->row(_position), _list->field(colIndex));
}

Row::Difference Row::firstDifference(const Row& left, const Row& right, int fromPosition) {
  // Only the left row's width bounds the loop, so the right row must have at least as many
  // columns.
  const int width = left.getColCount();
  const CellBlock::RowAt leftAt = left._list->block()->row(left._position);
  const CellBlock::RowAt rightAt = right._list->block()->row(right._position);
  for (int position = fromPosition; position < width; ++position) {
    bool kindsDiffer = false;
    const int order =
        CellBlock::compare(leftAt, left._list->field(position), rightAt, right._list->field(position), kindsDiffer);
    if (order != 0) return {position, kindsDiffer, order};
  }
  return {-1, false, 0};
}
