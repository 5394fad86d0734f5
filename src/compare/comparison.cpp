// The comparison of two queries: evaluate each once over the whole input,
// start from the input rows that differing result rows come from, shrink,
// and search the few rows left for the smallest set that still differs.
#include "compare/comparison.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "compare/provenance.h"
#include "compare/shrink.h"
#include "files/iohandler.h"
#include "query/input_tables.h"

namespace compare {

namespace {

// One query evaluated over the whole input, every node's table kept.
struct Side {
  Side(std::string_view query, const std::vector<Table>& tables)
      : tree(query), nodes(tree), run(tree, tables, &nodes), provenance(tree, tables, nodes) {}

  const QueryTree tree;
  NodeTables nodes;
  const Evaluation run;
  Provenance provenance;
};

// Starting sets from result rows that one side has and the other lacks: the
// input rows that bring the row into one side, with those that keep it out
// of the other. Taken alternately from both sides, so that the first starts
// cover both kinds of difference.
std::vector<RowSubset> startsFromRows(Side& query, Side& reference, std::size_t perSide) {
  const Outcome& queryOutcome = query.run.outcome();
  const Outcome& referenceOutcome = reference.run.outcome();
  std::vector<RowSubset> fromQuery;
  std::vector<RowSubset> fromReference;
  if (queryOutcome.failed() || referenceOutcome.failed() || queryOutcome.header != referenceOutcome.header) return {};
  auto collect = [perSide](Side& having, Side& lacking, std::vector<RowSubset>& starts) {
    const std::unordered_set<std::string_view> other(lacking.run.outcome().rows.begin(),
                                                     lacking.run.outcome().rows.end());
    const std::vector<std::string>& lines = having.run.outcome().rows;
    for (std::size_t place = 0; place < lines.size() && starts.size() < perSide; ++place) {
      if (other.count(lines[place]) != 0) continue;
      const Values values = Provenance::valuesOf(having.run.rows()[place]);
      RowSubset rows;
      having.provenance.addPresence(having.tree.root().id, values, rows);
      lacking.provenance.addAbsence(lacking.tree.root().id, values, rows);
      starts.push_back(normalized(std::move(rows)));
    }
  };
  collect(query, reference, fromQuery);
  collect(reference, query, fromReference);
  std::vector<RowSubset> starts;
  for (std::size_t place = 0; place < std::max(fromQuery.size(), fromReference.size()); ++place) {
    if (place < fromQuery.size()) starts.push_back(std::move(fromQuery[place]));
    if (place < fromReference.size()) starts.push_back(std::move(fromReference[place]));
  }
  return starts;
}

// The rows of the input tables that either query names; no other row can
// change what they give.
RowSubset rowsRead(const Side& query, const Side& reference, const std::vector<Table>& tables) {
  const InputTables byName(tables);
  std::vector<bool> read(tables.size(), false);
  for (const QueryTree* tree : {&query.tree, &reference.tree}) {
    for (const QueryNode& node : tree->nodes()) {
      if (node.form != QueryForm::TABLE_NAME) continue;
      const Table* table = byName.find(tree->textOf(node.text));
      if (table != nullptr) read[static_cast<std::size_t>(table - tables.data())] = true;
    }
  }
  RowSubset rows;
  for (const InputRow& row : allRows(tables)) {
    if (read[row.table]) rows.push_back(row);
  }
  return rows;
}

struct Found {
  RowSubset rows;
  bool smallestSearched = false;
  std::size_t searchedRows = 0;
};

// A subset of the input on which the two sides differ, from which no one row
// can be dropped, as small as the search can make it.
Found findCounterexample(Side& query, Side& reference, const std::vector<Table>& tables, const SearchLimits& limits,
                         DifferenceTest& test) {
  if (test.differs({})) return {{}, true, 0};
  std::optional<RowSubset> best;
  // The rows of the starts that worked, the best first, for the search by size.
  std::vector<RowSubset> worked;
  std::set<RowSubset> tried;
  for (RowSubset& start : startsFromRows(query, reference, limits.startingRows)) {
    if (!tried.insert(start).second || !test.differs(start)) continue;
    RowSubset shrunk = dropRowsOneByOne(start, test);
    if (!best || shrunk.size() < best->size()) best = shrunk;
    worked.push_back(std::move(start));
  }
  if (!best) {
    // No start worked (a failure, or rows that a difference brings in once
    // others are gone): shrink the rows the queries read, in parts.
    best = dropRowsOneByOne(dropRowsInParts(rowsRead(query, reference, tables), test, limits.partTries), test);
    worked.push_back(*best);
  }
  Found found{*best, best->size() <= 1, 0};
  if (best->size() <= 1) return found;
  std::stable_sort(worked.begin(), worked.end(),
                   [](const RowSubset& left, const RowSubset& right) { return left.size() < right.size(); });
  RowSubset universe = *best;
  for (const RowSubset& start : worked) {
    RowSubset wider = universe;
    wider.insert(wider.end(), start.begin(), start.end());
    wider = normalized(std::move(wider));
    if (wider.size() > limits.searchRows) break;
    universe = std::move(wider);
  }
  bool exhausted = false;
  const std::optional<RowSubset> smaller = smallestSubset(universe, best->size(), limits.searchTries, test, exhausted);
  // A smallest subset of the search is 1-minimal already; the pass proves it.
  if (smaller) found.rows = dropRowsOneByOne(*smaller, test);
  found.smallestSearched = exhausted || smaller.has_value();
  found.searchedRows = universe.size();
  return found;
}

// Reads the counterexample's input file back and evaluates both queries on
// what it holds: the file must give what the tables in memory gave.
void checkInputFile(const Counterexample& counterexample, const Side& query, const Side& reference) {
  std::istringstream file(counterexample.inputFile);
  std::string line;
  const std::vector<Table> tables = IOHandler::readInput(file, line);
  if (outcomeOf(query.tree, tables) != counterexample.query ||
      outcomeOf(reference.tree, tables) != counterexample.reference) {
    throw std::runtime_error("the counterexample's input file does not give what its rows gave");
  }
}

}  // namespace

std::vector<std::string> rowsOnlyIn(const Outcome& outcome, const Outcome& other) {
  if (outcome.failed() || other.failed() || outcome.header != other.header) return {};
  const std::unordered_set<std::string_view> otherRows(other.rows.begin(), other.rows.end());
  std::vector<std::string> only;
  for (const std::string& row : outcome.rows) {
    if (otherRows.count(row) == 0) only.push_back(row);
  }
  return only;
}

Comparison compareQueries(std::string_view query, std::string_view reference, const std::vector<Table>& tables,
                          const SearchLimits& limits) {
  Side querySide(query, tables);
  Side referenceSide(reference, tables);
  Comparison comparison;
  comparison.query = querySide.run.outcome();
  comparison.reference = referenceSide.run.outcome();
  for (const Table& table : tables) comparison.inputRows += table.getRowCount();
  if (comparison.query == comparison.reference) return comparison;

  DifferenceTest test(querySide.tree, referenceSide.tree, tables);
  const Found found = findCounterexample(querySide, referenceSide, tables, limits, test);
  Counterexample& counterexample = comparison.counterexample.emplace();
  counterexample.rows = found.rows;
  counterexample.smallestSearched = found.smallestSearched;
  counterexample.searchedRows = found.searchedRows;
  counterexample.inputFile = inputFileText(query, tables, found.rows);
  const std::vector<Table> kept = keepRows(tables, found.rows);
  counterexample.query = outcomeOf(querySide.tree, kept);
  counterexample.reference = outcomeOf(referenceSide.tree, kept);
  counterexample.difference = {rowsOnlyIn(counterexample.query, counterexample.reference),
                               rowsOnlyIn(counterexample.reference, counterexample.query)};
  checkInputFile(counterexample, querySide, referenceSide);
  comparison.subsetsTried = test.count();
  return comparison;
}

}  // namespace compare
