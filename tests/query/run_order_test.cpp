// The order of a run's steps and which failure ends it.
#include "query/run_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/failure.h"
#include "query/output_order.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// Notes each table it is asked to write, and fails as relquery's writer does
// on a table whose rows have no order, and on an output that fails from the
// result on when `outputFailsAtResult`.
class LoggingWriter final : public RunWriter {
 public:
  void writeInputTable(std::size_t index, const Table& table, const Table* result) override {
    log += "input " + std::to_string(index) + (result != nullptr ? " (result known); " : "; ");
    OutputOrder{table};
  }
  void writeResult(const Table& result) override {
    log += "result " + result.getTableName() + "; ";
    if (outputFailsAtResult) throw IOHandler::IOEXCEPTION;
    OutputOrder{result};
  }
  std::string log;
  bool outputFailsAtResult = false;
};

std::string stepName(RunEnd::Step step) {
  switch (step) {
    case RunEnd::Step::COMPLETED: return "completed";
    case RunEnd::Step::INPUT_TABLE: return "input table";
    case RunEnd::Step::QUERY: return "query";
    case RunEnd::Step::RESULT: return "result";
  }
  return "?";
}

TEST(FollowRun, EvaluatesThenWritesInputTablesThenTheResultAndEndsAtTheFailureThatComesFirst) {
  // A and B can be written; M cannot (a number beside a text in x).
  const std::string writable = "A(x int)\n1\n\nB(x int)\n2\n";
  const std::string unwritable = "M(x int)\n1\n'a'\n";
  struct Case {
    std::string query;
    std::string blocks;
    std::string expected;  // the writer's log, then how the run ended
    bool outputFailsAtResult = false;
  };
  const std::vector<Case> cases = {
      {"union(A,B)", writable, "input 0 (result known); input 1 (result known); result A; | completed"},
      {"union(A)", writable, "input 0; input 1; | query PARSE_ERROR"},
      {"union(A)", writable + "\n" + unwritable,
       "input 0; input 1; input 2; | input table 2 SCHEMA_ERROR, the query failed with PARSE_ERROR"},
      {"A", unwritable + "\n" + writable, "input 0 (result known); | input table 0 SCHEMA_ERROR"},
      {"union(A,B)", "A(x int)\n1\n\nB(x int)\n'b'\n", "input 0; input 1; | query INVALID_TYPES"},
      {"A", writable, "input 0 (result known); input 1 (result known); result A; | result IOEXCEPTION", true},
  };
  for (const Case& test : cases) {
    const std::vector<Table> tables = readTables(test.blocks);
    const QueryTree tree(test.query);
    LoggingWriter writer;
    writer.outputFailsAtResult = test.outputFailsAtResult;
    const RunEnd end = followRun(tree, tables, writer);
    // Appended piece by piece: g++ 12 warns falsely on " " + a temporary string.
    std::string ended = stepName(end.step);
    if (end.step == RunEnd::Step::INPUT_TABLE) ended.append(" ").append(std::to_string(end.inputTable));
    if (end.failure) ended.append(" ").append(failureOf(end.failure).name);
    if (end.queryFailure && end.step != RunEnd::Step::QUERY) {
      ended.append(", the query failed with ").append(failureOf(end.queryFailure).name);
    }
    EXPECT_EQ(writer.log + "| " + ended, test.expected) << test.query << " over\n" << test.blocks;
  }
}

}  // namespace
