// Rows: access, ordering and equality.
#include "model/row.h"

#include <algorithm>

#include "model/value_store.h"

const BasicType& Row::getValue(int colIndex) const {
  if (colIndex < 0 || colIndex >= _size) throw Schema::SCHEMA_ERROR;
  return _values[colIndex];
}

void Row::setValue(int colIndex, const BasicType& value) {
  if (colIndex < 0 || colIndex >= _size) throw Schema::SCHEMA_ERROR;
  _values[colIndex] = value;
}

bool Row::operator<(const Row& row) const {
  if (_size != row._size) throw Schema::SCHEMA_ERROR;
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
  for (int colIndex = 0; colIndex < row1._size; ++colIndex) {
    if (colIndex >= schema1.getColCount()) throw Schema::SCHEMA_ERROR;
    const BasicType& partner = row2.getValue(match[static_cast<std::size_t>(colIndex)]);
    // The value comparison: a number beside a text is INVALID_TYPES.
    if (!(row1._values[colIndex] == partner)) return false;
  }
  return true;
}

bool Row::kindsUniform(const std::vector<Row>& rows) {
  if (rows.empty()) return true;
  const Row& first = rows.front();
  for (const Row& row : rows) {
    for (int position = 0; position < row._size; ++position) {
      if (row._values[position].kind() != first._values[position].kind()) return false;
    }
  }
  return true;
}

Row Row::concat(const Row& left, const Row& right, ValueStore& store) {
  Row joined = store.newRow(left._size + right._size);
  std::copy(left._values, left._values + left._size, joined._values);
  std::copy(right._values, right._values + right._size, joined._values + left._size);
  return joined;
}
