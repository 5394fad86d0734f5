// Rows: access, ordering and equality.
#include "model/row.h"

#include <cassert>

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
    if (leftCell.kind() != rightCell.kind()) return {position, true, leftCell.isNumber() ? -1 : 1};
    const int order = BasicType::compareSameKind(leftCell, rightCell);
    if (order != 0) return {position, false, order};
  }
  return {-1, false, 0};
}

bool Row::operator<(const Row& row) const {
  if (getColCount() != row.getColCount()) throw Schema::SCHEMA_ERROR;
  // Ordering reads the cells directly, so a number beside a text is the
  // schema's fault here, not the values' (which would be INVALID_TYPES).
  const Difference difference = firstDifference(*this, row);
  if (difference.kindsDiffer) throw Schema::SCHEMA_ERROR;
  return difference.order < 0;
}

bool Row::equals(const Row& row1, const Row& row2, const Schema& schema1, const Schema& schema2) {
  if (!(schema1 == schema2)) throw Schema::SCHEMA_ERROR;
  // Columns pair one to one, so two columns of one name (a renaming can make
  // them) each compare with a column of their own. A column left without a
  // partner fails only when the comparison reaches it.
  const std::vector<int> match = Schema::matchColumns(schema1, schema2);
  for (int colIndex = 0; colIndex < row1.getColCount(); ++colIndex) {
    if (colIndex >= schema1.getColCount()) throw Schema::SCHEMA_ERROR;
    const BasicType partner = row2.getValue(match[static_cast<std::size_t>(colIndex)]);
    // The value comparison: a number beside a text is INVALID_TYPES.
    if (!(row1.getValue(colIndex) == partner)) return false;
  }
  return true;
}

bool Row::kindsUniform(const std::vector<Row>& rows) {
  if (rows.empty()) return true;
  const Row& first = rows.front();
  for (const Row& row : rows) {
    for (int position = 0; position < row.getColCount(); ++position) {
      if (row.getValue(position).kind() != first.getValue(position).kind()) return false;
    }
  }
  return true;
}
