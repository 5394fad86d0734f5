#include "program/run.h"

#include <exception>
#include <optional>
#include <ostream>

#include "files/iohandler.h"
#include "query/evaluator.h"
#include "query/output_order.h"
#include "query/query_tree.h"

void writeRun(const std::string& query, const std::vector<Table>& tables, std::ostream& os) {
  os << query << "\n\n";
  if (!os) throw IOHandler::IOEXCEPTION;
  // The query is evaluated before the input tables are written, so that an
  // input table holding exactly the result's rows (a query that names it,
  // say) is sorted once for both. Evaluation changes nothing, so only the
  // order of failures could tell: a failure of the evaluation is held back
  // until every input table is written, and a failure in writing them wins.
  const QueryTree tree(query);
  std::optional<TableOperand> result;
  std::exception_ptr evaluationFailure;
  try {
    result.emplace(evaluateQuery(tree, tables));
  } catch (...) {
    evaluationFailure = std::current_exception();
  }
  std::optional<OutputOrder> resultOrder;
  for (const Table& table : tables) {
    OutputOrder order(table);
    IOHandler::writeOrdered(table, order, os);
    if (result && !resultOrder && OutputOrder::sameRows(table.rows(), result->get().rows())) {
      resultOrder.emplace(std::move(order));
    }
  }
  if (evaluationFailure) std::rethrow_exception(evaluationFailure);
  const Table& resultTable = result->get();
  if (!resultOrder) resultOrder.emplace(resultTable);
  IOHandler::writeOrdered(resultTable, *resultOrder, os);
  os << '\n';
  os.flush();
  if (!os) throw IOHandler::IOEXCEPTION;
}
