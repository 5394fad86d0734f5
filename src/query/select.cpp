// select(operand,condition): the rows for which a condition holds.
#include "model/table.h"
#include "model/table_builder.h"
#include "query/expression.h"

Table Table::select(const Table& table, std::string_view condition) {
  TableBuilder result(table.getSchema(), std::string(), {&table});
  // A table without rows never looks at its condition, so even a malformed
  // one selects nothing without complaint.
  if (table.rows().empty()) return result.finish();
  // The condition is parsed once and bound to each row in turn; parsing does
  // not depend on the row, so a syntax error surfaces at the first row as it
  // would if each row parsed it anew.
  const Expression expression(condition, table.getSchema());
  for (const Row& row : table.rows()) {
    if (expression.evaluate(row)) result.addRow(row);
  }
  return result.finish();
}
