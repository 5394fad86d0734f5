// What failing operations report, seen as an observer of the evaluation
// sees it: the operands, the rows that met a number beside a text, and where
// a condition failed.
#include "query/operation_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/failure.h"
#include "query/evaluator.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// Describes what the failing operation reported, in one line.
class ReportReader final : public QueryObserver {
 public:
  // Nothing is noted for a node that succeeds, so the text holds only what failures add, starting
  // empty for each reader.
  void nodeEvaluated(const QueryNode&, const Table&) override {}
  void nodeFailed(const QueryNode&, const std::exception_ptr& failure) override {
    // The text is still empty only when operationFailed has not run before. Otherwise it already
    // ends in a colon and a space, and the failure's name completes the line.
    if (seen.empty()) seen = "no operation: ";
    seen += failureOf(failure).name;
  }
  void operationFailed(const QueryNode&, const std::exception_ptr&, const FailedOperation& operation) override {
    // Assigning instead of appending drops whatever an earlier call left, so the line always
    // starts with the operands of the latest operation.
    seen = "left " + IOHandler::headerLine(operation.left);
    if (operation.right != nullptr) seen += ", right " + IOHandler::headerLine(*operation.right);
    const OperationReport& report = operation.report;
    if (report.clash) {
      const RowClash& clash = *report.clash;
      // Both clashing rows arrive as tables and are read at row 0. For minus(A,B) one row comes
      // from each operand, hence "against"; for minus(D,A) both rows lie in D, hence "beside".
      seen += "; clash " + rowText(clash.first.getRow(0)) + (clash.betweenOperands ? " against " : " beside ") +
              rowText(clash.second.getRow(0)) + " in " + clash.first.getSchema().getColName(clash.position);
    }
    if (report.conditionFault) seen += "; condition fault " + std::to_string(report.conditionFault->kind);
    if (report.row) seen += " at row " + std::to_string(*report.row);
    seen += ": ";
  }
  std::string seen;
};

TEST(OperationReport, FailingOperationsTellTheirOperandsAndWhatTheyMet) {
  const std::vector<Table> tables = readTables(
      "A(x int, y int)\n1,2\n\nB(x int, y int)\n1,'a'\n\nD(x int, y int)\n1,2\n1,'a'\n\n"
      "T(a int, b int)\n2,5\n1,7\n\nS(x char)\n'b'\n");
  struct Case {
    const char* query;
    std::string expected;
  };
  // Rows count from 0: in the select over T, row 0 has a = 2, so its b is not held against 'x',
  // and row 1 is the first to fail. A schema failure names its operands but no clash.
  const std::vector<Case> cases = {
      {"union(A,B)", "left A(x int, y int), right B(x int, y int); clash 1,2 beside 1,'a' in y: INVALID_TYPES"},
      {"minus(A,B)", "left A(x int, y int), right B(x int, y int); clash 1,2 against 1,'a' in y: INVALID_TYPES"},
      {"minus(D,A)", "left D(x int, y int), right A(x int, y int); clash 1,2 beside 1,'a' in y: INVALID_TYPES"},
      {"project(D,y)", "left D(x int, y int); clash 2 beside 'a' in y: INVALID_TYPES"},
      {"select(T,AND(EQ(a,1),EQ(b,'x')))",
       "left T(a int, b int); condition fault " + std::to_string(Expression::Fault::NUMBER_AND_TEXT) +
           " at row 1: PARSE_ERROR"},
      {"select(T,EQ(a,1)", "left T(a int, b int); condition fault " +
                               std::to_string(Expression::Fault::UNBALANCED) + ": PARSE_ERROR"},
      {"union(A,S)", "left A(x int, y int), right S(x char): SCHEMA_ERROR"},
      {"product(A,A)", "left A(x int, y int), right A(x int, y int): SCHEMA_ERROR"},
      {"union(A)", "no operation: PARSE_ERROR"},
  };
  for (const Case& test : cases) {
    ReportReader reader;
    // The cases fail with different exception types, so any throw is accepted here and the
    // comparison of the text checks the failure's name.
    EXPECT_ANY_THROW(evaluateQuery(QueryTree(test.query), tables, &reader)) << test.query;
    EXPECT_EQ(reader.seen, test.expected) << test.query;
  }
}

TEST(OperationReport, OnlyTheInnermostScopeIsFilledAndNoneWithoutAScope) {
  const std::vector<Table> tables = readTables("A(x int)\n1\n\nB(x int)\n'a'\n");
  EXPECT_THROW(tables.at(0) + tables.at(1), BasicType::Exception) << "no scope: the failure alone";
  EXPECT_EQ(OperationReport::active(), nullptr);
  OperationReport outer;
  OperationReport inner;
  {
    ReportScope outerScope(outer);
    {
      ReportScope innerScope(inner);
      // Two scopes are open here, and the failing union must fill the report of the inner one
      // alone.
      EXPECT_THROW(tables.at(0) + tables.at(1), BasicType::Exception);
    }
    // Closing the inner scope must bring the outer report back, not clear the active one.
    EXPECT_EQ(OperationReport::active(), &outer);
  }
  EXPECT_EQ(OperationReport::active(), nullptr);
  EXPECT_TRUE(inner.clash.has_value());
  EXPECT_FALSE(outer.clash.has_value());
}

}  // namespace
