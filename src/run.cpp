#include "run.h"

#include <ostream>

#include "iohandler.h"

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
  // The output order of each input table is kept: a result that holds
  // exactly the rows of an input table (a query naming it, say) is written
  // in that order without sorting it again.
  std::vector<std::vector<Row>> orderedInputs;
  orderedInputs.reserve(tables.size());
  for (const Table& table : tables) {
    orderedInputs.push_back(Table::orderedDistinctRows(table));
    IOHandler::writeOrdered(table, orderedInputs.back(), os);
  }
  const Table result = Table::parse(tables, query);
  const std::vector<Row>* ordered = nullptr;
  for (std::size_t tableIndex = 0; tableIndex < tables.size() && ordered == nullptr; ++tableIndex) {
    if (sameRows(tables[tableIndex].rows(), result.rows())) ordered = &orderedInputs[tableIndex];
  }
  if (ordered != nullptr) {
    IOHandler::writeOrdered(result, *ordered, os);
  } else {
    IOHandler::write(result, os);
  }
  os << '\n';
  os.flush();
  if (!os) throw IOHandler::IOEXCEPTION;
}
