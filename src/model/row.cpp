// Rows: access, and where two rows first differ.
#include "model/row.h"

#include <cassert>

#include "model/kinds.h"
#include "model/row_list.h"
#include "model/table_builder.h"

int Row::getColCount() const { return _list != nullptr ? _list->width() : _builder->schema().getColCount(); }

BasicType Row::getValue(int colIndex) const {
  if (colIndex < 0 || colIndex >= getColCount()) throw Schema::SCHEMA_ERROR;
  if (_list != nullptr) return CellBlock::value(_list->block()->row(_position), _list->field(colIndex));
  return _builder->valueAt(_position, colIndex);
}

void Row::setValue(int colIndex, const BasicType& value) {
  if (colIndex < 0 || colIndex >= getColCount()) throw Schema::SCHEMA_ERROR;
  // The rows of finished tables never change.
  assert(_builder != nullptr);
  if (_builder != nullptr) _builder->setValueAt(_position, colIndex, value);
}

Row::Difference Row::firstDifference(const Row& left, const Row& right, int fromPosition) {
  const int width = left.getColCount();
  if (left._list != nullptr && right._list != nullptr) {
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
  for (int position = fromPosition; position < width; ++position) {
    const BasicType leftCell = left.getValue(position);
    const BasicType rightCell = right.getValue(position);
    if (leftCell.kind() != rightCell.kind()) return {position, true, kinds::compare(leftCell.kind(), rightCell.kind())};
    const int order = BasicType::compareSameKind(leftCell, rightCell);
    if (order != 0) return {position, false, order};
  }
  return {-1, false, 0};
}
