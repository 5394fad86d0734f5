// The evaluator: keyword forms, argument cutting, names, nesting and the
// order of failures, with and without an observer.
#include "query/evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/failure.h"
#include "query/query_tree.h"
#include "test_support.h"

namespace {

using namespace testSupport;

const char* const kQueryTables =
    "A(x int, y char)\n1,'a'\n2,'b'\n\n"
    "B(x int, y char)\n2,'b'\n3,'c'\n\n"
    "C(z int)\n7\n\n"
    "F(A int)\n4\n\n"
    "products(p int)\n1\n\n"
    "A(x int, y char)\n9,'later'\n";

TEST(EvaluateQuery, KeywordFormsArgumentsAndNames) {
  const std::vector<Table> tables = readTables(kQueryTables);
  struct Case {
    std::string query;
    std::string expected;  // the written result, or the failure
  };
  const std::string unionAB = "A(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n";
  const std::string onlyF = "F(A int)\n4\n\n";
  const std::string fake = "FAKE(A int)\n\n";
  const std::vector<Case> cases = {
      // Names: exact, untrimmed, first of two; anything else is the fallback.
      {"A", "A(x int, y char)\n1,'a'\n2,'b'\n\n"},
      {"Z", fake},
      {" A", fake},
      {"a", fake},
      {"", fake},
      {"UNION(A,B)", fake},
      // The second argument keeps the blank after the comma.
      {"union(A,B)", unionAB},
      {"union(A, B)", "SCHEMA_ERROR"},
      {"union(F,B)", "SCHEMA_ERROR"},
      {"union(F, B)", onlyF},
      {"union(F,B,C)", onlyF},
      {"union(F,B", onlyF},
      // The character after the keyword and the last one are not examined.
      {"product[A,C]", "(x int, y char, z int)\n1,'a',7\n2,'b',7\n\n"},
      {"minus(union(A,B),B)", "A(x int, y char)\n1,'a'\n\n"},
      {"union(B,minus(A,B))", "B(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n"},
      // A query that begins with a keyword is that keyword's form.
      {"products", "PARSE_ERROR"},
      {"union2", "PARSE_ERROR"},
      {"union", "PARSE_ERROR"},
      {"minus", "PARSE_ERROR"},
      {"product", "PARSE_ERROR"},
      {"project", "PARSE_ERROR"},
      {"rename", "PARSE_ERROR"},
      {"select", "PARSE_ERROR"},
      {"union(A,select)", "PARSE_ERROR"},
      {"project(rename,x)", "PARSE_ERROR"},
      {"union(A)", "PARSE_ERROR"},
      {"union()", "PARSE_ERROR"},
      {"union(", "PARSE_ERROR"},
      {"union(A),B)", "PARSE_ERROR"},
      {"union(select(A,EQ(y,')')),B)", "PARSE_ERROR"},
      {"project(A)", "PARSE_ERROR"},
      {"rename(A)", "PARSE_ERROR"},
      // The operators, their names and their failures.
      {"product(A,C)", "(x int, y char, z int)\n1,'a',7\n2,'b',7\n\n"},
      {"product(A,B)", "SCHEMA_ERROR"},
      {"minus(A,B)", "A(x int, y char)\n1,'a'\n\n"},
      {"project(A,y)", "(y char)\n'a'\n'b'\n\n"},
      {"project(A,y, x)", "(x int, y char)\n1,'a'\n2,'b'\n\n"},
      {"project(A,z)", "SCHEMA_ERROR"},
      {"select(A,EQ(x,1))", "(x int, y char)\n1,'a'\n\n"},
      {"select(A, EQ(x,1))", "PARSE_ERROR"},
      {"select(A,EQ(x,1),EQ(y,'a'))", "PARSE_ERROR"},
      // Rename: the name before the first "(", the list up to the last ")".
      {"rename(A,B(p,q))", "B(p int, q char)\n1,'a'\n2,'b'\n\n"},
      {"rename(A, B ( p, q ))", "B(p int, q char)\n1,'a'\n2,'b'\n\n"},
      {"rename(A,(p, q))", "(p int, q char)\n1,'a'\n2,'b'\n\n"},
      {"rename(A,X(p, q)", "X(p int, q char)\n1,'a'\n2,'b'\n\n"},
      {"rename(C,p)", "p(p int)\n7\n\n"},
      {"rename(C,p)q)", "p)q(p int)\n7\n\n"},
      {"rename(A,X(p))", "SCHEMA_ERROR"},
      {"union(rename(C,W(z)),W)", "SCHEMA_ERROR"},
      {"union(rename(C,F(A)),F)", "F(A int)\n4\n7\n\n"},
      // Nesting, and the first argument fails first.
      {"select(product(A,rename(C,W(w))),GT(x,1))", "(x int, y char, w int)\n2,'b',7\n\n"},
      {"project(select(A,EQ(y,'b')),x)", "(x int)\n2\n\n"},
      {"union(product(A,A),select(A, x))", "SCHEMA_ERROR"},
      {"union(select(A, x),product(A,A))", "PARSE_ERROR"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(outcome([&] { return written(evaluateQuery(QueryTree(test.query), tables).get()); }), test.expected)
        << "query \"" << test.query << "\"";
  }
  EXPECT_EQ(tables.at(0).getRowCount(), 2u) << "evaluation leaves the input tables alone";
}

TEST(EvaluateQuery, DeepNesting) {
  const std::vector<Table> tables = readTables(kQueryTables);
  constexpr int kDepth = 5000;
  std::string query;
  for (int level = 0; level < kDepth; ++level) query += "union(";
  query += "A";
  for (int level = 0; level < kDepth; ++level) query += ",B)";
  EXPECT_EQ(written(evaluateQuery(QueryTree(query), tables).get()), "A(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n");
}

// ---------------------------------------------------------------- observer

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

const char* const kObserverTables =
    "A(x int, y char)\n1,'a'\n2,'b'\n\n"
    "B(x int, y char)\n2,'b'\n3,'c'\n\n"
    "C(z int)\n7\n\n"
    "E(a int)\n";

TEST(EvaluatorObserver, SeesEveryNodeInEvaluationOrderAndTheFailingOne) {
  const std::vector<Table> tables = readTables(kObserverTables);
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
  const std::vector<Table> tables = readTables(kObserverTables);
  const QueryTree tree("B");
  const TableOperand result = evaluateQuery(tree, tables);
  EXPECT_EQ(&result.get(), &tables.at(1));
}

}  // namespace
