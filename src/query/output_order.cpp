// The output order: ascending rows, a number beside a text failing wherever
// it lies.
#include "query/output_order.h"

#include "model/table_builder.h"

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

std::vector<Row> outputRows(const Table& table) {
  std::vector<Row> rows;
  OutputOrder(table).forEachDistinctRow(table.rows(), [&](const Row& row) { rows.push_back(row); });
  return rows;
}

Table Table::lexicorder(const Table& table) {
  const OutputOrder order(table);
  std::vector<std::uint32_t> sorted(order.size());
  for (std::size_t place = 0; place < order.size(); ++place) sorted[place] = order[place];
  return TableBuilder::share(table.getSchema(), table.getTableName(), table.rows().subset(sorted));
}
