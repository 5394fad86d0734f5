// The text, page and batch reports of a comparison of two queries.
#include "explain/comparison_report.h"

#include <ostream>
#include <unordered_set>
#include <vector>

#include "explain/html_report.h"
#include "explain/layout.h"
#include "explain/text_report.h"

namespace explain {

namespace {

using compare::Outcome;

// Puts a finished comparison into words and works out no counterexample itself. Two pairs of
// outcomes run through it: those in the Comparison come from the whole input, those in its
// Counterexample from the few rows kept, and mixing them up would give wrong counts.
// writeComparisonText words agreement itself and leaves a difference to writeDifferent; batchLine
// squeezes the same facts into one line. The counterexample is read only once same() has been
// ruled out, and an outcome's header and rows only once failed() has.
std::string resultText(const Outcome& outcome) {
  return outcome.header + ", " + rowCountText(outcome.rows.size());
}

// "2 rows of the input's 10000" or, for none, a sentence that says the
// tables are empty.
std::string sizeText(const compare::Comparison& comparison) {
  const std::size_t rows = comparison.counterexample->rows.size();
  if (rows == 0) return "no rows at all, every table kept without its rows";
  return rowCountText(rows) + " of the input's " + std::to_string(comparison.inputRows);
}

// What the search by size says of the counterexample's size, if anything
// beyond what dropping one row at a time does.
std::string searchText(const compare::Counterexample& counterexample) {
  const std::size_t rows = counterexample.rows.size();
  // A counterexample stops differing when any one of its rows is dropped. With a single row,
  // dropping it leaves none, so agreement on empty tables is already known and no search is needed
  // to say so.
  if (rows == 1) return " Without rows they agree, so no set is smaller.";
  // The claim names how many rows were searched because it reaches no further: a smaller set that
  // uses other input rows is not ruled out.
  if (counterexample.smallestSearched && counterexample.searchedRows > rows) {
    return " No smaller set of rows differs among the " + std::to_string(counterexample.searchedRows) +
           " input rows the search looked at.";
  }
  return "";
}

// A result as the output file writes it, indented; or its failure.
void writeOutcome(const Outcome& outcome, std::ostream& os) {
  if (outcome.failed()) {
    os << "  fails: " << *outcome.failure << "\n";
    return;
  }
  os << "  " << outcome.header << "\n";
  for (const std::string& row : outcome.rows) os << "  " << row << "\n";
  if (outcome.rows.empty()) os << "  (no rows)\n";
}

void writeOnly(std::string_view side, const std::vector<std::string>& rows, std::ostream& os) {
  os << "Rows only " << side << " gives:" << (rows.empty() ? " none\n" : "\n");
  for (const std::string& row : rows) os << "  " << row << "\n";
}

void writeDifferent(const ComparisonReport& report, std::ostream& os) {
  const compare::Comparison& comparison = report.comparison;
  const compare::Counterexample& counterexample = *comparison.counterexample;
  // The first summary speaks of the whole input, the one after the input file of the
  // counterexample, so their counts can differ. The end marker follows `inputFile` directly and
  // stands on a line of its own when that text ends with a line feed.
  os << "The query and the reference differ on these tables: "
     << differenceSummary(comparison.query, comparison.reference) << ".\n"
     << "  query:     " << report.query << "\n"
     << "  reference: " << report.reference << "\n\n"
     << "Counterexample: " << sizeText(comparison) << "."
     << (counterexample.rows.empty() ? "" : " The two differ on them, and agree once any one is dropped.")
     << searchText(counterexample) << "\n\n"
     << "----- the counterexample as an input file, which relquery runs as it is -----\n"
     << counterexample.inputFile << "----- end of the input file -----\n\n"
     << "On these tables: " << differenceSummary(counterexample.query, counterexample.reference) << ".\n"
     << "The query gives:\n";
  writeOutcome(counterexample.query, os);
  os << "The reference gives:\n";
  writeOutcome(counterexample.reference, os);
  // Lists of rows mean something only between two results with the same header. After a failure or
  // with different headers the summary above has already named the difference.
  if (!counterexample.query.failed() && !counterexample.reference.failed() &&
      counterexample.query.header == counterexample.reference.header) {
    writeOnly("the query", counterexample.difference.onlyInQuery, os);
    writeOnly("the reference", counterexample.difference.onlyInReference, os);
  }
  if (report.queryTree) {
    os << "\nThe query on these tables:\n";
    writeText(*report.queryTree, os);
  }
  if (report.referenceTree) {
    os << "\nThe reference on these tables:\n";
    writeText(*report.referenceTree, os);
  }
}

}  // namespace

// The order of the cases matters: a failure is told before headers are compared, and headers
// before rows, since each later case relies on the earlier ones being ruled out.
std::string differenceSummary(const Outcome& query, const Outcome& reference) {
  if (query.failed() && reference.failed()) {
    return "the query fails with " + *query.failure + ", the reference with " + *reference.failure;
  }
  if (query.failed()) return "the query fails with " + *query.failure + "; the reference gives " + resultText(reference);
  if (reference.failed()) {
    return "the query gives " + resultText(query) + "; the reference fails with " + *reference.failure;
  }
  if (query.header != reference.header) {
    return "the query's header is " + query.header + ", the reference's " + reference.header;
  }
  // Rows are counted in both directions, as each side may have some of its own: with rows 1, 2, 3
  // against 3, 4, 5, 6 the query alone gives 2 and the reference alone gives 3.
  const std::size_t onlyQuery = compare::rowsOnlyIn(query, reference).size();
  const std::size_t onlyReference = compare::rowsOnlyIn(reference, query).size();
  return rowCountText(onlyQuery) + " only the query gives, " + rowCountText(onlyReference) +
         " only the reference gives";
}

std::string batchLine(std::size_t lineNumber, const compare::Comparison& comparison) {
  std::string line = std::to_string(lineNumber) + "\t";
  if (comparison.same()) return line + "same\t-\t-";
  const compare::Counterexample& counterexample = *comparison.counterexample;
  // Taken from the whole input, unlike the outcomes read below. A query that fails just on the
  // counterexample is therefore "differs", with its message in the last column.
  const bool queryFails = comparison.query.failed();
  line += queryFails ? "fails\t" : "differs\t";
  line += std::to_string(counterexample.rows.size()) + "\t";
  const Outcome& query = counterexample.query;
  const Outcome& reference = counterexample.reference;
  std::string first;
  if (queryFails) {
    first = "query fails: " + *comparison.query.failure;
  } else if (query.failed() || reference.failed()) {
    // Both sides can fail here with different messages; the line then holds "query fails: " and
    // "reference fails: " joined by a semicolon.
    if (query.failed()) first = "query fails: " + *query.failure;
    if (query.failed() && reference.failed()) first += "; ";
    if (reference.failed()) first += "reference fails: " + *reference.failure;
  } else if (query.header != reference.header) {
    first = "header: " + query.header + " vs " + reference.header;
  } else if (!counterexample.difference.onlyInQuery.empty()) {
    // One row is enough for a batch line. The query's own rows come first, and the reference's are
    // used when the query has none of its own.
    first = "query has " + counterexample.difference.onlyInQuery.front();
  } else if (!counterexample.difference.onlyInReference.empty()) {
    first = "reference has " + counterexample.difference.onlyInReference.front();
  }
  // A tab inside a row or message would start a fifth column, so it is written as a backslash and
  // a "t"; the line keeps its four columns.
  for (const char byte : first) {
    if (byte == '\t') {
      line += "\\t";
    } else {
      line += byte;
    }
  }
  return line;
}

void writeComparisonText(const ComparisonReport& report, std::ostream& os) {
  const compare::Comparison& comparison = report.comparison;
  if (!comparison.same()) {
    writeDifferent(report, os);
    return;
  }
  // Two queries that fail with the same message count as the same. This is checked first because a
  // failed outcome has no result for resultText to describe.
  if (comparison.query.failed()) {
    os << "Both queries fail on these tables, with the same message: " << *comparison.query.failure << "\n";
  } else {
    os << "The results agree on these tables: " << resultText(comparison.query) << ".\n";
  }
  os << "  query:     " << report.query << "\n"
     << "  reference: " << report.reference << "\n"
     << "This is no proof that the queries are equal: other tables may tell them apart.\n";
}

}  // namespace explain
