// The output order: ascending rows, a number beside a text failing wherever
// it lies.
#include "query/output_order.h"

#include "model/table_builder.h"

OutputOrder::OutputOrder(const Table& table) : _positions(sortRowPositions(table.rows())) {
  // Where no column mixes kinds nothing can clash.
  const std::vector<Row>& rows = table.rows();
  if (Row::kindsUniform(rows)) return;
  for (std::size_t place = 1; place < _positions.size(); ++place) {
    if (Row::firstDifference(rows[_positions[place - 1]], rows[_positions[place]]).kindsDiffer) {
      throw Schema::SCHEMA_ERROR;
    }
  }
}

bool OutputOrder::sameRows(const std::vector<Row>& rows, const std::vector<Row>& others) {
  if (rows.size() != others.size()) return false;
  for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
    if (rows[rowIndex].cells() != others[rowIndex].cells()) return false;
  }
  return true;
}

std::vector<Row> outputRows(const Table& table) {
  std::vector<Row> rows;
  OutputOrder(table).forEachDistinctRow(table.rows(), [&](const Row& row) { rows.push_back(row); });
  return rows;
}

Table Table::lexicorder(const Table& table) {
  const OutputOrder order(table);
  TableBuilder result(table);
  std::vector<Row>& rows = result.rows();
  for (std::size_t place = 0; place < order.size(); ++place) rows[place] = table.rows()[order[place]];
  return result.finish();
}
