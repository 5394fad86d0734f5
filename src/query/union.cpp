// union(left,right): the left operand's rows, then the right operand's
// brought into the left column order, without duplicates.
#include "model/table.h"
#include "model/table_builder.h"
#include "query/column_order.h"
#include "query/distinct.h"

Table Table::operator+(const Table& table) const {
  // The columns pair before any row is looked at.
  const std::vector<int> match = Schema::pairColumns(getSchema(), table.getSchema());
  TableBuilder combined(*this, {&table});
  addInColumnOrder(combined, table.rows(), match);
  removeDuplicates(combined.rows());
  return combined.finish();
}
