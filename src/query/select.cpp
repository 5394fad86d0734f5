// Selection: the rows of a table for which a condition holds.
#include "model/dataset.h"

Table Table::select(const Table& table, std::string_view condition) {
  Table result(table._schema, std::string());
  result._stores = table._stores;
  // A table without rows never looks at its condition, so even a malformed
  // one selects nothing without complaint.
  if (table._rows.empty()) return result;
  // The condition is parsed once and bound to each row in turn; parsing does
  // not depend on the row, so a syntax error surfaces at the first row as it
  // would if each row parsed it anew.
  const Expression expression(condition, table._schema);
  for (const Row& row : table._rows) {
    if (expression.evaluate(row)) result._rows.push_back(row);
  }
  return result;
}
