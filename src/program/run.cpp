// One run of relquery written to its output: the query line, then the
// tables in the order of the run's steps (query/run_order.h), then the final
// line end.
#include "program/run.h"

#include <exception>
#include <optional>
#include <ostream>

#include "files/iohandler.h"
#include "query/output_order.h"
#include "query/query_tree.h"
#include "query/run_order.h"

namespace {

// Writes the tables of a run to the output file. An input table that holds
// the very rows of the result is sorted once for both.
class FileWriter final : public RunWriter {
 public:
  explicit FileWriter(std::ostream& os) : _os(os) {}

  void writeInputTable(std::size_t, const Table& table, const Table* result) override {
    if (result == nullptr || _resultOrder || !OutputOrder::sameRows(table.rows(), result->rows())) {
      IOHandler::write(table, _os);
      return;
    }
    OutputOrder order(table);
    IOHandler::writeOrdered(table, order, _os);
    _resultOrder.emplace(std::move(order));
  }

  void writeResult(const Table& result) override {
    if (_resultOrder) {
      IOHandler::writeOrdered(result, *_resultOrder, _os);
    } else {
      IOHandler::write(result, _os);
    }
  }

 private:
  std::ostream& _os;
  std::optional<OutputOrder> _resultOrder;
};

}  // namespace

void writeRun(const std::string& query, const std::vector<Table>& tables, std::ostream& os) {
  os << query << "\n\n";
  if (!os) throw IOHandler::IOEXCEPTION;
  const QueryTree tree(query);
  FileWriter writer(os);
  const RunEnd end = followRun(tree, tables, writer);
  if (end.failure) std::rethrow_exception(end.failure);
  os << '\n';
  os.flush();
  if (!os) throw IOHandler::IOEXCEPTION;
}
