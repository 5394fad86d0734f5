// union(left,right): the left operand's rows, then the right operand's
// brought into the left column order, without duplicates.
#include "model/kinds.h"
#include "model/table.h"
#include "model/table_builder.h"
#include "query/distinct.h"

Table Table::operator+(const Table& table) const {
  // The columns pair before any row is looked at.
  const std::vector<int> match = Schema::pairColumns(getSchema(), table.getSchema());
  const RowList& left = rows();
  // The right rows in the left column order, sharing their cells.
  const RowList right = table.rows().withColumns(match);
  if (kinds::mayMeetNumberAndText(left, right)) {
    // Where a column mixes kinds, duplicate removal must see all the rows
    // as one list to find every clash.
    TableBuilder all(getSchema(), getTableName(), {this, &table});
    all.addRows(left);
    all.addRows(right);
    return Table::distinct(all.finish());
  }
  // The result shares the operands' cells where the kept rows all come from
  // one block seen the same way, and copies them into a block of its own
  // otherwise.
  TableBuilder result(getSchema(), getTableName(), {this, &table});
  for (const std::uint32_t index : distinctIndexes(left, right)) {
    result.addRow(index < left.size() ? left[index] : right[index - left.size()]);
  }
  result.markDistinct();
  return result.finish();
}
