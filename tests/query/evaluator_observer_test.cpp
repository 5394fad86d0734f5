// What an observer of the evaluation sees: every finished node with its
// table, in evaluation order, and the one node whose evaluation failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dataset.h"
#include "program/failure.h"
#include "query/evaluator.h"
#include "query/query_tree.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// Writes down each event as "text -> table" or "text !! FAILURE_NAME".
class Recorder : public QueryObserver {
 public:
  explicit Recorder(const QueryTree& tree) : _tree(tree) {}

  void nodeEvaluated(const QueryNode& node, const Table& result) override {
    events.push_back(std::string(_tree.textOf(node.text)) + " -> " + describe(result));
  }
  void nodeFailed(const QueryNode& node, const std::exception_ptr& failure) override {
    events.push_back(std::string(_tree.textOf(node.text)) + " !! " + std::string(failureOf(failure).name));
  }

  std::vector<std::string> events;

 private:
  const QueryTree& _tree;
};

const char* const kTables =
    "A(x int, y char)\n1,'a'\n2,'b'\n\n"
    "B(x int, y char)\n2,'b'\n3,'c'\n\n"
    "C(z int)\n7\n\n"
    "E(a int)\n";

TEST(EvaluatorObserver, SeesEveryNodeInEvaluationOrderAndTheFailingOne) {
  const std::vector<Table> tables = readTables(kTables);
  struct Case {
    std::string query;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"A", {"A -> A(x int, y char) [1,'a'] [2,'b']"}},
      {"Z", {"Z -> FAKE(A int)"}},
      {"union(A,B)",
       {"A -> A(x int, y char) [1,'a'] [2,'b']", "B -> B(x int, y char) [2,'b'] [3,'c']",
        "union(A,B) -> A(x int, y char) [1,'a'] [2,'b'] [3,'c']"}},
      {"project(minus(A,B),y)",
       {"A -> A(x int, y char) [1,'a'] [2,'b']", "B -> B(x int, y char) [2,'b'] [3,'c']",
        "minus(A,B) -> A(x int, y char) [1,'a']", "project(minus(A,B),y) -> (y char) ['a']"}},
      {"rename(C, W ( w ))", {"C -> C(z int) [7]", "rename(C, W ( w )) -> W(w int) [7]"}},
      // A malformed part fails when it is reached: after the left operand.
      {"union(A,minus(B))", {"A -> A(x int, y char) [1,'a'] [2,'b']", "minus(B) !! PARSE_ERROR"}},
      {"union(A)", {"union(A) !! PARSE_ERROR"}},
      // The left operand's failure comes first; the right one is never reached.
      {"union(product(A,A),select(A, x))",
       {"A -> A(x int, y char) [1,'a'] [2,'b']", "A -> A(x int, y char) [1,'a'] [2,'b']",
        "product(A,A) !! SCHEMA_ERROR"}},
      {"union(select(A, x),product(A,A))",
       {"A -> A(x int, y char) [1,'a'] [2,'b']", "select(A, x) !! PARSE_ERROR"}},
      // A table without rows never looks at its condition.
      {"select(E,EQ(a,1)", {"E -> E(a int)", "select(E,EQ(a,1) -> (a int)"}},
      {"union(C,Z)", {"C -> C(z int) [7]", "Z -> FAKE(A int)", "union(C,Z) !! SCHEMA_ERROR"}},
  };
  for (const Case& test : cases) {
    const QueryTree tree(test.query);
    Recorder recorder(tree);
    const std::string result = outcome([&] { return describe(evaluateQuery(tree, tables, &recorder).get()); });
    EXPECT_EQ(recorder.events, test.events) << "query \"" << test.query << "\"";
    // The root's event, when there is one, is the result itself.
    const std::string& last = recorder.events.back();
    const std::string rootText = test.query + " -> ";
    if (last.rfind(rootText, 0) == 0) {
      EXPECT_EQ(last.substr(rootText.size()), result) << "query \"" << test.query << "\"";
    } else {
      EXPECT_EQ(last.substr(last.find(" !! ") + 4), result) << "query \"" << test.query << "\"";
    }
    // Without an observer the result is the same.
    EXPECT_EQ(outcome([&] { return describe(evaluateQuery(tree, tables).get()); }), result)
        << "query \"" << test.query << "\"";
  }
}

TEST(EvaluatorObserver, NamedInputTablesAreNotCopied) {
  const std::vector<Table> tables = readTables(kTables);
  const QueryTree tree("B");
  const TableOperand result = evaluateQuery(tree, tables);
  EXPECT_EQ(&result.get(), &tables.at(1));
}

}  // namespace
