// The reports of relquery-explain --against: a query compared with a
// reference query, as text, as an HTML page with the two trees side by side,
// and as one tab-separated line per query for a batch.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "compare/comparison.h"
#include "explain/explanation.h"

namespace explain {

// A comparison and what its reports show beside it. Views the texts and
// the comparison, which must outlive it.
struct ComparisonReport {
  std::string_view query;
  std::string_view reference;
  const compare::Comparison& comparison;
  // Both queries explained on the counterexample's tables; set when the
  // queries differ.
  std::optional<Explanation> queryTree;
  std::optional<Explanation> referenceTree;
};

// Writes the text report: whether the queries agree on the input's tables;
// when they differ, how, then the counterexample's input file, what each
// query gives on it, the rows only one of them gives, and both trees.
void writeComparisonText(const ComparisonReport& report, std::ostream& os);

// Writes the page: the same as the text report, with the two trees side by
// side (at most `rows` rows per box) and the rows only one side gives marked.
// One self-contained page, like relquery-explain's own.
void writeComparisonHtml(const ComparisonReport& report, std::size_t rows, std::ostream& os);

// The batch line of one query, without its line end: its line number in the
// query file; "same", "fails" (the query fails on the whole input, not as
// the reference does) or "differs"; the number of rows of its
// counterexample ("-" when the same); and, for "fails", the message it
// fails with, "query fails: MESSAGE"; for "differs", the first difference on
// the counterexample: "query has ROW", "reference has ROW", "header: ... vs
// ...", or which side fails there with what message ("-" when the same). A
// tab in a value shows as \t.
std::string batchLine(std::size_t lineNumber, const compare::Comparison& comparison);

// In a few words, how two outcomes differ ("the query fails with Parse
// error; the reference gives (a int), 2 rows").
std::string differenceSummary(const compare::Outcome& query, const compare::Outcome& reference);

}  // namespace explain
