// Duplicate removal: the first of equal rows stays; a number beside a text
// fails wherever it lies.
#include "query/distinct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "query/mixed_kinds.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// Runs Table::distinct on small fixed tables, on tables that mix numbers and texts in a column,
// and on random ones checked against a plain reimplementation of the rules. Results are compared
// as the text from describe, so names, columns and row order all count. A clash of kinds must
// throw even where the first of equal rows would otherwise be kept.
TEST(TableDistinct, KeepsTheFirstOfEqualRowsInOrder) {
  const std::vector<Table> tables = readTables(
      "T(a int, b char)\n1,'r1'\n2,'r2'\n1,'r1'\n3,'r3'\n2,'r2'\n\n"
      "E(a int)\n\n"
      "W(a int, b int)\n3,1\n1,2\n3,1\n3,1\n");
  EXPECT_EQ(describe(Table::distinct(tables.at(0))), "T(a int, b char) [1,'r1'] [2,'r2'] [3,'r3']");
  EXPECT_EQ(describe(Table::distinct(tables.at(1))), "E(a int)");
  EXPECT_EQ(describe(Table::distinct(tables.at(2))), "W(a int, b int) [3,1] [1,2]");
  EXPECT_EQ(tables.at(0).getRowCount(), 5u) << "the operand keeps its rows";
}

TEST(TableDistinct, TwoColumnsOfOneNameKeepDistinctRows) {
  const std::vector<Table> tables = readTables("X(p int, q int)\n1,1\n1,5\n1,1\n");
  // Both columns are now called a. Looking values up by name would read the first one twice and
  // merge [1,1] with [1,5]; the rows must be compared by position.
  const Table twice = Table::rename(tables.at(0), "a,a");
  EXPECT_EQ(describe(Table::distinct(twice)), "X(a int, a int) [1,1] [1,5]");
}

TEST(DistinctMixedKinds, ClashFailsWhateverTheRowOrder) {
  for (const MixedKindsCase& test : mixedKindsCases()) {
    forEveryRowOrder(test, [&](const Table& table, const std::string& label) {
      if (test.clash) {
        EXPECT_THROW(Table::distinct(table), BasicType::Exception) << label;
      } else {
        // Without a clash the result must equal the whole input, so these cases hold no duplicate
        // rows.
        EXPECT_EQ(describe(Table::distinct(table)), describe(table)) << label;
      }
    });
  }
}

TEST(DistinctMixedKinds, RandomTablesAgreeWithPlainRules) {
  // A clash anywhere fails; otherwise the first of equal rows stays.
  std::mt19937 random(20240611);
  // The fixed seed gives the same 600 tables in each run.
  for (int round = 0; round < 600; ++round) {
    const RandomMixedTable mixed = randomMixedTable(random);
    FieldRows unique;
    // plainDistinct fills unique and returns false on a clash; the conditional runs it before
    // describeFields reads the rows.
    const std::string expected =
        plainDistinct(mixed.rows, unique) ? describeFields(mixed.header, unique) : "INVALID_TYPES";
    const Table table = readTables(mixed.input).at(0);
    EXPECT_EQ(outcome([&] { return describe(Table::distinct(table)); }), expected) << "distinct of\n" << mixed.input;
  }
}

}  // namespace
