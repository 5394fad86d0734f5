// Comparing a query with a reference query over the same input tables, and,
// where they differ, a small subset of the input rows on which they still
// differ: the counterexample. Plain data, independent of any report.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/outcome.h"
#include "compare/row_subset.h"
#include "model/table.h"

namespace compare {

// How hard the search for a small counterexample tries.
struct SearchLimits {
  // Differing result rows, from each side, whose provenance gives a start.
  std::size_t startingRows = 16;
  // The search by size looks at the rows of the best starts, at most this
  // many of them...
  std::size_t searchRows = 24;
  // ...and tries at most this many of their subsets.
  std::size_t searchTries = 3000;
  // Delta debugging, the last resort when no start works, tries at most
  // this many subsets.
  std::size_t partTries = 20000;
};

// Rows of the result of one side that the other lacks, both as row lines.
// Empty unless both give a result under one header.
struct RowDifference {
  std::vector<std::string> onlyInQuery;
  std::vector<std::string> onlyInReference;
};

// Input rows on which the two queries differ, and what each gives there.
struct Counterexample {
  RowSubset rows;             // ascending; the tables keep only these rows
  std::string inputFile;      // the input file of the query over these rows
  Outcome query;              // both outcomes over these rows
  Outcome reference;
  RowDifference difference;   // the rows only one side has there
  // Whether every smaller subset of the rows the search looked at was tried
  // (it makes the counterexample the smallest among them).
  bool smallestSearched = false;
  std::size_t searchedRows = 0;  // how many rows that search looked at
};

struct Comparison {
  Outcome query;       // both outcomes over the whole input
  Outcome reference;
  std::size_t inputRows = 0;
  // Set exactly when the outcomes differ. Then the queries differ on its
  // rows, and agree once any one of them is dropped (checked by evaluating
  // both queries without each row in turn).
  std::optional<Counterexample> counterexample;
  std::size_t subsetsTried = 0;  // evaluations of both queries on subsets

  bool same() const { return !counterexample.has_value(); }
};

// Compares `query` with `reference` over `tables`, each evaluated as relquery
// evaluates the query line of an input file holding these tables, and finds
// a counterexample when they differ. The tables must be ones relquery can
// write (unwritableInput finds none). Failures of either query are part of
// the comparison, never thrown; only exhausted memory is thrown.
Comparison compareQueries(std::string_view query, std::string_view reference, const std::vector<Table>& tables,
                          const SearchLimits& limits = {});

// The rows of `outcome` that `other` lacks, in `outcome`'s order; nothing
// unless both are results with one header.
std::vector<std::string> rowsOnlyIn(const Outcome& outcome, const Outcome& other);

}  // namespace compare
