// What relquery writes for one query over some tables: the result table as
// the output file holds it, or the message of the failure it reports.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/table.h"
#include "query/evaluator.h"
#include "query/query_tree.h"

namespace compare {

// The result of a query as relquery writes it: its header line and its
// distinct rows in output order, each as a row line; or a failure. Two
// outcomes are equal exactly when relquery writes the same result for both,
// or fails with the same message on both.
struct Outcome {
  std::optional<std::string> failure;  // the message relquery prints: "Schema error"
  std::string header;                  // empty after a failure
  std::vector<std::string> rows;       // empty after a failure

  bool failed() const { return failure.has_value(); }
  bool operator==(const Outcome&) const = default;
};

// One evaluation of a query, kept for a closer look at its result: the
// outcome, and the result's distinct rows (row i of `rows` is the row that
// outcome.rows[i] writes). Holds the result table, so the rows stay valid
// while the evaluation lives. Movable, not copyable.
class Evaluation {
 public:
  // Follows relquery's run (followRun) of `tree` over `tables`, with
  // `observer` (when given) watching each node, writing the result as the
  // output file would hold it. Every failure of the run, exhausted memory
  // included, becomes the outcome, as it becomes relquery's message; nothing
  // is thrown. The input tables are taken as written: they must be ones
  // relquery can write (unwritableInput finds none).
  Evaluation(const QueryTree& tree, const std::vector<Table>& tables, QueryObserver* observer = nullptr);

  const Outcome& outcome() const { return _outcome; }
  const std::vector<Row>& rows() const { return _rows; }

 private:
  std::optional<Table> _result;
  Outcome _outcome;
  std::vector<Row> _rows;
};

// The outcome alone.
Outcome outcomeOf(const QueryTree& tree, const std::vector<Table>& tables);

// The index of the first of `tables` that relquery cannot write (a number and
// a text meet where two rows first differ), or nothing when it can write them
// all. A table it can write keeps that property in every subset of its rows,
// as the failure comes from a pair of rows.
std::optional<std::size_t> unwritableInput(const std::vector<Table>& tables);

}  // namespace compare
