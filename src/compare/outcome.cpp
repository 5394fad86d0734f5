// A query's outcome as relquery would write or report it.
#include "compare/outcome.h"

#include <sstream>
#include <string_view>

#include "files/iohandler.h"
#include "program/failure.h"
#include "query/output_order.h"
#include "query/run_order.h"

namespace compare {

namespace {

// Writes the result of a run as the output file would hold it, and keeps
// the result and its distinct rows in output order.
class ResultWriter final : public RunWriter {
 public:
  // The input tables are not written: relquery can write them (the caller
  // checks, with unwritableInput), and so every subset of their rows.
  void writeInputTable(std::size_t, const Table&, const Table*) override {}

  void writeResult(const Table& result) override {
    const OutputOrder order(result);
    std::ostringstream written;
    IOHandler::writeOrdered(result, order, written);
    // The writer's own text, cut into lines, is what relquery writes: no
    // second formatting of values that could drift from it.
    text = std::move(written).str();
    table = result;
    order.forEachDistinctRow(table->rows(), [&](const Row& row) { rows.push_back(row); });
  }

  std::string text;
  std::optional<Table> table;
  std::vector<Row> rows;
};

}  // namespace

Evaluation::Evaluation(const QueryTree& tree, const std::vector<Table>& tables, QueryObserver* observer) {
  ResultWriter writer;
  const RunEnd end = followRun(tree, tables, writer, observer);
  if (end.failure) {
    _outcome.failure = std::string(failureOf(end.failure).message);
    return;
  }
  _result = std::move(writer.table);
  _rows = std::move(writer.rows);
  const std::string_view text = writer.text;
  std::size_t lineBegin = 0;
  for (std::size_t lineEnd = text.find('\n'); lineEnd != std::string_view::npos; lineEnd = text.find('\n', lineBegin)) {
    const std::string_view line = text.substr(lineBegin, lineEnd - lineBegin);
    if (lineBegin == 0) {
      _outcome.header = line;
    } else if (!line.empty()) {
      // A row line is never empty: even a row of one empty text is ''.
      _outcome.rows.emplace_back(line);
    }
    lineBegin = lineEnd + 1;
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
