// The output order: ascending rows, a number beside a text failing wherever
// it lies.
#include "query/output_order.h"

OutputOrder::OutputOrder(const Table& table) : _positions(sortRowPositions(table.rows())) {
  // Where no column mixes kinds nothing can clash.
  const RowList& rows = table.rows();
  if (rows.kindsUniform()) return;
  for (std::size_t place = 1; place < _positions.size(); ++place) {
    if (Row::firstDifference(rows[_positions[place - 1]], rows[_positions[place]]).kindsDiffer) {
      throw Schema::SCHEMA_ERROR;
    }
  }
}
