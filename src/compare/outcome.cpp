// A query's outcome as relquery would write or report it.
#include "compare/outcome.h"

#include <exception>
#include <sstream>
#include <string_view>

#include "files/iohandler.h"
#include "program/failure.h"
#include "query/output_order.h"

namespace compare {

Evaluation::Evaluation(const QueryTree& tree, const std::vector<Table>& tables, QueryObserver* observer) {
  try {
    _result.emplace(evaluateQuery(tree, tables, observer));
    const Table& result = _result->get();
    // The writer's own text, cut into lines, is what relquery writes: no
    // second formatting of values that could drift from it.
    const OutputOrder order(result);
    std::ostringstream written;
    IOHandler::writeOrdered(result, order, written);
    order.forEachDistinctRow(result.rows(), [&](const Row& row) { _rows.push_back(row); });
    const std::string text = std::move(written).str();
    std::size_t lineBegin = 0;
    for (std::size_t lineEnd = text.find('\n'); lineEnd != std::string::npos; lineEnd = text.find('\n', lineBegin)) {
      const std::string_view line(text.data() + lineBegin, lineEnd - lineBegin);
      if (lineBegin == 0) {
        _outcome.header = line;
      } else if (!line.empty()) {
        // A row line is never empty: even a row of one empty text is ''.
        _outcome.rows.emplace_back(line);
      }
      lineBegin = lineEnd + 1;
    }
  } catch (...) {
    _outcome = Outcome{std::string(failureOf(std::current_exception()).message), {}, {}};
    _rows.clear();
  }
}

Outcome outcomeOf(const QueryTree& tree, const std::vector<Table>& tables) {
  return Evaluation(tree, tables).outcome();
}

std::optional<std::size_t> unwritableInput(const std::vector<Table>& tables) {
  for (std::size_t index = 0; index < tables.size(); ++index) {
    try {
      (void)OutputOrder(tables[index]);
    } catch (Schema::Exception) {
      return index;
    }
  }
  return std::nullopt;
}

}  // namespace compare
