// The comparison of two queries: every counterexample is checked through
// relquery's own run (writeRun) on the input file it prints, to differ and to
// be 1-minimal, and its size against an exhaustive search over the subsets
// of small inputs that this test makes itself, row line by row line.
#include "compare/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/iohandler.h"
#include "program/failure.h"
#include "program/run.h"

namespace {

// An input file cut into its query line and table blocks, each a header line
// and row lines, written as relquery writes them.
struct Blocks {
  std::string query;
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
};

Blocks blocksOf(const std::string& file) {
  Blocks blocks;
  std::istringstream lines(file);
  std::getline(lines, blocks.query);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      inTable = false;
    } else if (!inTable) {
      blocks.headers.push_back(line);
      blocks.rows.emplace_back();
      inTable = true;
    } else {
      blocks.rows.back().push_back(line);
    }
  }
  return blocks;
}

// The input file of `query` over the blocks' tables, keeping the rows for
// which `keep(table, row)` holds.
template <typename Keep>
std::string fileOf(const std::string& query, const Blocks& blocks, Keep keep) {
  std::string file = query + "\n";
  for (std::size_t table = 0; table < blocks.headers.size(); ++table) {
    file += blocks.headers[table] + "\n";
    for (std::size_t row = 0; row < blocks.rows[table].size(); ++row) {
      if (keep(table, row)) file += blocks.rows[table][row] + "\n";
    }
    file += "\n";
  }
  return file;
}

// What relquery's run writes after the query line for `query` over the tables
// of `file`, or the message it fails with.
std::string runOutcome(const std::string& query, const std::string& file) {
  std::istringstream input(file);
  std::string ignored;
  const std::vector<Table> tables = IOHandler::readInput(input, ignored);
  std::ostringstream output;
  try {
    writeRun(query, tables, output);
  } catch (...) {
    return "failure: " + std::string(failureOf(std::current_exception()).message);
  }
  const std::string text = output.str();
  return text.substr(text.find('\n'));
}

bool runsDiffer(const std::string& query, const std::string& reference, const std::string& file) {
  return runOutcome(query, file) != runOutcome(reference, file);
}

// The size of the smallest subset of the rows of `file` on which the two
// queries differ, trying every subset by size; nothing when none does.
std::optional<std::size_t> smallestBySearch(const std::string& query, const std::string& reference,
                                            const std::string& file) {
  const Blocks blocks = blocksOf(file);
  std::vector<std::pair<std::size_t, std::size_t>> all;
  for (std::size_t table = 0; table < blocks.rows.size(); ++table) {
    for (std::size_t row = 0; row < blocks.rows[table].size(); ++row) all.emplace_back(table, row);
  }
  EXPECT_LE(all.size(), 16u) << "too many rows for an exhaustive search";
  std::optional<std::size_t> smallest;
  for (unsigned mask = 0; mask < (1u << all.size()); ++mask) {
    const auto size = static_cast<std::size_t>(std::popcount(mask));
    if (smallest && size >= *smallest) continue;
    const std::string subset = fileOf(query, blocks, [&](std::size_t table, std::size_t row) {
      for (std::size_t index = 0; index < all.size(); ++index) {
        if (all[index] == std::make_pair(table, row)) return (mask >> index & 1u) != 0;
      }
      return false;
    });
    if (runsDiffer(query, reference, subset)) smallest = size;
  }
  return smallest;
}

std::vector<Table> tablesOf(const std::string& file) {
  std::istringstream input(file);
  std::string ignored;
  return IOHandler::readInput(input, ignored);
}

// Checks what every counterexample promises, through relquery's run on the
// input file it prints: the query on its first line, the tables of the input
// with some of their rows, the queries differing there, and agreeing once any
// one row line is dropped.
void checkCounterexample(const std::string& query, const std::string& reference, const std::string& input,
                         const compare::Counterexample& counterexample) {
  const Blocks original = blocksOf(input);
  const Blocks printed = blocksOf(counterexample.inputFile);
  EXPECT_EQ(printed.query, query);
  ASSERT_EQ(printed.headers, original.headers);
  std::size_t rowCount = 0;
  for (std::size_t table = 0; table < printed.rows.size(); ++table) {
    for (const std::string& row : printed.rows[table]) {
      EXPECT_NE(std::find(original.rows[table].begin(), original.rows[table].end(), row),
                original.rows[table].end())
          << row << " is no row of " << original.headers[table];
    }
    rowCount += printed.rows[table].size();
  }
  EXPECT_EQ(rowCount, counterexample.rows.size());
  EXPECT_TRUE(runsDiffer(query, reference, counterexample.inputFile)) << counterexample.inputFile;
  for (std::size_t table = 0; table < printed.rows.size(); ++table) {
    for (std::size_t dropped = 0; dropped < printed.rows[table].size(); ++dropped) {
      const std::string without = fileOf(query, printed, [&](std::size_t keptTable, std::size_t row) {
        return keptTable != table || row != dropped;
      });
      EXPECT_FALSE(runsDiffer(query, reference, without))
          << "still differs without " << printed.rows[table][dropped] << " in\n" << counterexample.inputFile;
    }
  }
}

const char* const kStaff =
    "Staff(id int, name char, dept int)\n1,'alice',10\n2,'bob',20\n3,'carol',10\n4,'dave',30\n\n"
    "Dept(dno int, dname char)\n10,'sales'\n20,'research'\n30,'legal'\n\n";

const char* const kSets =
    "A(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n"
    "B(x int, y char)\n2,'b'\n3,'c'\n4,'d'\n\n"
    "C(y char, x int)\n'b',2\n'e',5\n\n";

struct Pair {
  const char* name;
  const char* tables;
  std::string query;
  std::string reference;
  std::size_t smallest;  // worked out by hand
};

// Checks each pair's counterexample, and its size against the figure worked
// out by hand, which the test's own search confirms first.
void checkPairs(const std::vector<Pair>& pairs) {
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    const std::string input = "q\n" + std::string(pair.tables);
    const std::optional<std::size_t> searched = smallestBySearch(pair.query, pair.reference, input);
    ASSERT_EQ(searched, pair.smallest) << "the hand-worked figure is wrong";
    const compare::Comparison comparison = compare::compareQueries(pair.query, pair.reference, tablesOf(input));
    ASSERT_FALSE(comparison.same());
    checkCounterexample(pair.query, pair.reference, input, *comparison.counterexample);
    EXPECT_EQ(comparison.counterexample->rows.size(), pair.smallest) << comparison.counterexample->inputFile;
  }
}

// Pairs whose smallest counterexample is known by reasoning; the test's own
// search confirms each figure before the comparison is held to it.
TEST(CompareQueries, FindsTheSmallestCounterexampleOfKnownPairs) {
  const std::vector<Pair> pairs = {
      // id 2 alone: GTE keeps it, GT does not.
      {"comparison turned around", kStaff, "select(Staff,GT(id,2))", "select(Staff,GTE(id,2))", 1},
      // bob and research: the join row with id 2 needs one row of each table.
      {"join with a changed comparison", kStaff,
       "project(select(product(Staff,Dept),AND(EQ(dept,dno),GT(id,2))),name,dname)",
       "project(select(product(Staff,Dept),AND(EQ(dept,dno),GTE(id,2))),name,dname)", 2},
      // Without the join condition one row of each table pairs wrongly.
      {"join condition dropped", kStaff, "project(select(product(Staff,Dept),GT(id,2)),name,dname)",
       "project(select(product(Staff,Dept),AND(EQ(dept,dno),GT(id,2))),name,dname)", 2},
      // One row of B that is not in A: union keeps it, minus never does.
      {"union for minus", kSets, "union(A,B)", "minus(A,B)", 1},
      // A row of A alone is in A-B, not in B-A.
      {"minus operands swapped", kSets, "project(minus(B,A),x)", "project(minus(A,B),x)", 1},
      // The result takes the left operand's name, so the headers differ
      // whatever the rows: the tables without rows show it.
      {"minus operands swapped, result named after them", kSets, "minus(B,A)", "minus(A,B)", 0},
      // Columns are paired by name: C's row 'b',2 is A's 2,'b'; 'e',5 is in C
      // only, so one row of C tells them apart.
      {"union of reordered columns", kSets, "union(A,C)", "A", 1},
      // A row of A in B: minus drops it only when B holds it too (two rows).
      {"difference against the left operand alone", kSets, "minus(A,B)", "A", 2},
  };
  checkPairs(pairs);
}

const char* const kKinds =
    "N(x int)\n1\n2\n\n"
    "M(x int)\n'one'\n3\n\n";

const char* const kNested =
    "A(x int)\n1\n2\n\n"
    "B(x int)\n1\n2\n3\n\n"
    "C(x int)\n1\n\n";

// Failures on one side, headers alone, and differences that dropping rows
// creates: the figures are worked out by hand and confirmed by the search.
TEST(CompareQueries, FailuresHeadersAndRowsThatDroppingBringsIn) {
  const std::vector<Pair> pairs = {
      // Any row makes the text compared with a number fail; without rows the
      // condition is never read, so both give an empty table.
      {"the query fails on any row", kStaff, "select(Staff,EQ(name,3))", "select(Staff,EQ(id,3))", 1},
      {"the reference fails on any row", kStaff, "select(Staff,EQ(id,3))", "select(Staff,EQ(name,3))", 1},
      // A left row meets a text where it is a number only when both are
      // there: 1 or 2 from N with 'one' from M.
      {"a difference meets a number beside a text", kKinds, "minus(N,M)", "N", 2},
      // Two columns named alike fail whatever the rows.
      {"a product of tables sharing a column", kKinds, "product(N,M)", "N", 0},
      // B-C holds 2 and 3: A's 2 with B's 2 leaves A-(B-C) empty.
      {"a difference of a difference", kNested, "minus(A,minus(B,C))", "A", 2},
      // A's 1 stays in the query because C's 1 takes 1 out of B-C, and leaves
      // the reference because B's 1 is there: without C's row the query loses
      // it as well, so all three rows are needed.
      {"a row that a dropped row would bring in", kNested, "minus(A,minus(B,C))", "minus(A,B)", 3},
      // B's 1 is out of B-C only while C's 1 is there.
      {"a difference against its left operand", kNested, "minus(B,C)", "B", 2},
  };
  checkPairs(pairs);
}

// The header line counts as relquery writes it: both headers are reported.
TEST(CompareQueries, HeaderDifferenceIsShownOnTablesWithoutRows) {
  const std::string input = "q\n" + std::string(kStaff);
  const compare::Comparison comparison =
      compare::compareQueries("project(Staff,name)", "project(Staff,id)", tablesOf(input));
  ASSERT_FALSE(comparison.same());
  const compare::Counterexample& counterexample = *comparison.counterexample;
  EXPECT_EQ(counterexample.inputFile,
            "project(Staff,name)\nStaff(id int, name char, dept int)\n\nDept(dno int, dname char)\n");
  EXPECT_EQ(counterexample.query.header, "(name char)");
  EXPECT_EQ(counterexample.reference.header, "(id int)");
  EXPECT_TRUE(counterexample.difference.onlyInQuery.empty());
}

TEST(CompareQueries, AgreeingQueriesHaveNoCounterexample) {
  const std::string input = "q\n" + std::string(kStaff);
  struct Case {
    std::string query;
    std::string reference;
  };
  const std::vector<Case> cases = {
      {"select(Staff,GT(id,2))", "select(Staff,GTE(id,3))"},
      {"project(select(Staff,EQ(dept,10)),name)", "project(select(Staff,NOT(NEQ(dept,10))),name)"},
      // Both fail, with the same message.
      {"select(Staff,EQ(name,1))", "select(Staff,LT(name,2))"},
      {"union(Staff,Dept)", "minus(Dept,Staff)"},
  };
  for (const Case& pair : cases) {
    SCOPED_TRACE(pair.query);
    ASSERT_FALSE(runsDiffer(pair.query, pair.reference, input));
    const compare::Comparison comparison = compare::compareQueries(pair.query, pair.reference, tablesOf(input));
    EXPECT_TRUE(comparison.same());
    EXPECT_EQ(comparison.query, comparison.reference);
  }
}

// Pairs made by the benchmark's generator (a query and a slightly changed
// copy over tables of 11 rows): every counterexample holds, and is at most
// two rows above the smallest one the search finds.
TEST(CompareQueries, GeneratedPairsAgainstTheExhaustiveSearch) {
  std::ifstream file(std::string(RELQUERY_COMPARE_TEST_DATA) + "/generated_pairs.txt", std::ios::binary);
  ASSERT_TRUE(file.is_open());
  std::vector<std::vector<std::string>> records;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("## ", 0) == 0) {
      records.emplace_back();
    } else if (!records.empty()) {
      records.back().push_back(line);
    }
  }
  ASSERT_EQ(records.size(), 40u);
  std::size_t differing = 0;
  std::size_t smallest = 0;
  for (const std::vector<std::string>& record : records) {
    const std::string& query = record[0];
    const std::string& reference = record[1];
    SCOPED_TRACE(query + " against " + reference);
    std::string input = query + "\n";
    for (std::size_t line = 2; line < record.size(); ++line) input += record[line] + "\n";
    const compare::Comparison comparison = compare::compareQueries(query, reference, tablesOf(input));
    ASSERT_EQ(comparison.same(), !runsDiffer(query, reference, input));
    if (comparison.same()) continue;
    ++differing;
    checkCounterexample(query, reference, input, *comparison.counterexample);
    const std::optional<std::size_t> searched = smallestBySearch(query, reference, input);
    ASSERT_TRUE(searched.has_value());
    EXPECT_LE(comparison.counterexample->rows.size(), *searched + 2);
    if (comparison.counterexample->rows.size() == *searched) ++smallest;
  }
  // Not a bound, a record: the benchmark measures the share on more pairs.
  std::cout << "[          ] " << smallest << " of " << differing << " differing pairs got the smallest counterexample\n";
}

}  // namespace
