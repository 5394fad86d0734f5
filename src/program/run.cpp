#include "program/run.h"

#include <exception>
#include <optional>
#include <ostream>

#include "files/iohandler.h"
#include "query/evaluator.h"
#include "query/query_tree.h"

namespace {

// Whether two row sequences hold the very same rows (the same cells, not
// merely equal ones) in the same order.
bool sameRows(const std::vector<Row>& left, const std::vector<Row>& right) {
  if (left.size() != right.size()) return false;
  for (std::size_t rowIndex = 0; rowIndex < left.size(); ++rowIndex) {
    if (left[rowIndex].cells() != right[rowIndex].cells()) return false;
  }
  return true;
}

}  // namespace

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
  RowOrder resultOrder;
  bool resultOrdered = false;
  for (const Table& table : tables) {
    RowOrder order = Table::outputOrder(table);
    IOHandler::writeOrdered(table, order, os);
    if (result && !resultOrdered && sameRows(table.rows(), result->get().rows())) {
      resultOrder = std::move(order);
      resultOrdered = true;
    }
  }
  if (evaluationFailure) std::rethrow_exception(evaluationFailure);
  const Table& resultTable = result->get();
  if (!resultOrdered) resultOrder = Table::outputOrder(resultTable);
  IOHandler::writeOrdered(resultTable, resultOrder, os);
  os << '\n';
  os.flush();
  if (!os) throw IOHandler::IOEXCEPTION;
}
