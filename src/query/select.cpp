// select(operand,condition): the rows for which a condition holds.
#include "model/table.h"
#include "model/table_builder.h"
#include "query/expression.h"
#include "query/operation_report.h"

Table Table::select(const Table& table, std::string_view condition) {
  const RowList& rows = table.rows();
  // A table without rows never looks at its condition, so even a malformed
  // one selects nothing without complaint.
  if (rows.empty()) return TableBuilder::share(table.getSchema(), std::string(), RowList());
  // The condition is parsed once and bound to each row in turn; parsing does
  // not depend on the row, so a syntax error surfaces at the first row as it
  // would if each row parsed it anew.
  // A failing condition tells the active report, if any, why, and at which row.
  OperationReport* report = OperationReport::active();
  Expression::Fault* fault = report != nullptr ? &report->conditionFault.emplace() : nullptr;
  const Expression expression(condition, table.getSchema(), fault);
  std::vector<std::uint32_t> kept;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (report != nullptr) report->row = index;
    if (expression.evaluate(rows[index], fault)) kept.push_back(static_cast<std::uint32_t>(index));
  }
  // The result shares the operand's cells.
  return TableBuilder::share(table.getSchema(), std::string(), rows.subset(kept));
}
