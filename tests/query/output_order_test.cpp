// The output order: rows ascending; a number beside a text fails wherever it
// lies.
#include "query/output_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "query/mixed_kinds.h"
#include "test_support.h"

namespace {

using namespace testSupport;

TEST(TableLexicorder, SortsRowsAscending) {
  const std::vector<Table> tables = readTables(
      "T(a int, b char)\n2,'b'\n1,'b'\n-5,'z'\n1,'a'\n1,'b'\n10,''\n\n"
      "S(s char)\n'b'\n'B'\n'a'\n'10'\n'9'\n'ab'\n");
  EXPECT_EQ(describe(Table::lexicorder(tables.at(0))),
            "T(a int, b char) [-5,'z'] [1,'a'] [1,'b'] [1,'b'] [2,'b'] [10,'']");
  EXPECT_EQ(describe(Table::lexicorder(tables.at(1))), "S(s char) ['10'] ['9'] ['B'] ['a'] ['ab'] ['b']");
  EXPECT_EQ(rowText(outputRows(tables.at(0)).at(2)), "1,'b'");
  EXPECT_EQ(outputRows(tables.at(0)).size(), 5u);
}

TEST(OutputOrderMixedKinds, ClashFailsWhateverTheRowOrder) {
  for (const MixedKindsCase& test : mixedKindsCases()) {
    forEveryRowOrder(test, [&](const Table& table, const std::string& label) {
      if (test.clash) {
        EXPECT_THROW(Table::lexicorder(table), Schema::Exception) << label;
        EXPECT_THROW(outputRows(table), Schema::Exception) << label;
      } else {
        EXPECT_EQ(describe(Table::lexicorder(table)), "M(c0 int, c1 int) [1,'a'] [1,'b'] [2,5] [2,7]") << label;
      }
    });
  }
}

TEST(OutputOrderMixedKinds, RandomTablesAgreeWithPlainRules) {
  // A clash anywhere fails; otherwise rows sort position by position.
  std::mt19937 random(20240611);
  for (int round = 0; round < 600; ++round) {
    const RandomMixedTable mixed = randomMixedTable(random);
    std::string expected = "SCHEMA_ERROR";
    if (!anyKindClash(mixed.rows)) {
      FieldRows sorted = mixed.rows;
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& left, const auto& right) {
        bool kindsDiffer = false;
        const int position = firstDifference(left, right, kindsDiffer);
        return position >= 0 && fieldLess(left[position], right[position]);
      });
      expected = describeFields(mixed.header, sorted);
    }
    const Table table = readTables(mixed.input).at(0);
    EXPECT_EQ(outcome([&] { return describe(Table::lexicorder(table)); }), expected) << "lexicorder of\n" << mixed.input;
  }
}

}  // namespace
