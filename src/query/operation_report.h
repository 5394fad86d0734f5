// What an operation met when it failed on the values of its rows: told
// beside the failure, which is thrown as its bare value all the same, so
// that a tool that explains failures reads it instead of evaluating again.
#pragma once

#include <cstddef>
#include <optional>

#include "model/row_list.h"
#include "model/schema.h"
#include "model/table.h"
#include "query/expression.h"

// Two rows that agree up to column `position` and hold a number and a text
// there. Each is a table of one row in the columns the operation compared
// them in (`first.getSchema()`), sharing the row's cells and keeping them
// alive.
struct RowClash {
  Table first;
  Table second;
  int position = 0;
  // Whether the first row is the left operand's and the second the right
  // one's (minus compares them so); otherwise duplicate removal met both in
  // one list.
  bool betweenOperands = false;
};

// What the operation met, as far as it tells. Each operation fills the part
// that fits its failure just before it throws; the rest stays empty.
struct OperationReport {
  // Union, minus and project: the rows that met a number beside a text.
  std::optional<RowClash> clash;
  // Select: why the condition failed, and the index of the row of the
  // operand it failed on (none when it failed before any row, in parsing).
  std::optional<Expression::Fault> conditionFault;
  std::optional<std::size_t> row;

  // The report of the innermost ReportScope alive on this thread, or
  // nullptr: an operation asks before it fills one, and does no more work
  // when there is none.
  static OperationReport* active();
};

// While one lives, operations on this thread that fail on the values of
// their rows fill `report` (the evaluator opens one for an observer). Scopes
// nest; leaving one makes the one around it active again. Not copyable.
class ReportScope {
 public:
  explicit ReportScope(OperationReport& report);
  ~ReportScope();
  ReportScope(const ReportScope&) = delete;
  ReportScope& operator=(const ReportScope&) = delete;

 private:
  OperationReport* _outer;
};

// The clash of row `firstIndex` of `firstRows` and row `secondIndex` of
// `secondRows`, two rows of `columns` that agree up to a column and hold a
// number and a text there.
RowClash clashOf(const Schema& columns, const RowList& firstRows, std::size_t firstIndex, const RowList& secondRows,
                 std::size_t secondIndex, bool betweenOperands = false);

// Fills the active report, if any, with that clash.
void reportClash(const Schema& columns, const RowList& firstRows, std::size_t firstIndex, const RowList& secondRows,
                 std::size_t secondIndex, bool betweenOperands = false);
