// The output order: ascending rows, a number beside a text failing wherever
// it lies.
#include "query/output_order.h"

#include "model/kinds.h"

OutputOrder::OutputOrder(const Table& table) : _positions(sortRowPositions(table.rows())) {
  const RowList& rows = table.rows();
  if (kinds::mayMeetNumberAndText(rows) && kinds::firstClash(rows, _positions) != 0) throw Schema::SCHEMA_ERROR;
}
