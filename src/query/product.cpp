// product(left,right): every left row joined with every right row.
#include "model/table.h"
#include "model/pieces.h"
#include "model/table_builder.h"

Table Table::operator*(const Table& table) const {
  if (!Schema::different(getSchema(), table.getSchema())) throw Schema::SCHEMA_ERROR;
  TableBuilder result(getSchema() + table.getSchema(), std::string(), {this, &table});
  // Each operand's cells are read once and joined as often as needed.
  const TableBuilder::Prepared left = result.prepare(rows());
  const TableBuilder::Prepared right = result.prepare(table.rows());
  // A piece of the pass is some left rows, each with every right row.
  forEachPiece(0, left.size(), [&](std::size_t leftBegin, std::size_t leftEnd) {
    for (std::size_t leftIndex = leftBegin; leftIndex < leftEnd; ++leftIndex) {
      for (std::size_t rightIndex = 0; rightIndex < right.size(); ++rightIndex) {
        result.addJoined(left, leftIndex, right, rightIndex);
      }
    }
  }, right.size());
  return result.finish();
}
