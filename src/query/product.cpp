// product(left,right): every left row joined with every right row.
#include "model/table.h"
#include "model/table_builder.h"

Table Table::operator*(const Table& table) const {
  if (!Schema::different(getSchema(), table.getSchema())) throw Schema::SCHEMA_ERROR;
  TableBuilder result(getSchema() + table.getSchema(), std::string(), {this, &table});
  result.reserve(rows().size() * table.rows().size());
  for (const Row& leftRow : rows()) {
    for (const Row& rightRow : table.rows()) result.addJoined(leftRow, rightRow);
  }
  return result.finish();
}
