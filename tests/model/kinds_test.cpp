// The kinds of values: their order, whether rows can meet a number beside a
// text, and the scan of sorted rows for neighbours that do.
#include "model/kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast/radix_sort.h"
#include "query/mixed_kinds.h"
#include "test_support.h"

namespace {

using namespace testSupport;

TEST(Kinds, NumbersComeBeforeTexts) {
  EXPECT_LT(kinds::compare(BasicType::Kind::NUMBER, BasicType::Kind::TEXT), 0);
  EXPECT_GT(kinds::compare(BasicType::Kind::TEXT, BasicType::Kind::NUMBER), 0);
  EXPECT_EQ(kinds::compare(BasicType::Kind::TEXT, BasicType::Kind::TEXT), 0);
  for (const BasicType::Kind kind : {BasicType::Kind::NUMBER, BasicType::Kind::TEXT}) {
    EXPECT_EQ(kinds::ofRank(kinds::rank(kind)), kind);
  }
}

TEST(Kinds, RowsMayMeetANumberBesideATextWhereAColumnMayHoldBoth) {
  // Column a holds numbers in N, texts in S, both in M; column b texts in all.
  const std::map<std::string, Table> tables =
      tablesByName("N(a int, b char)\n1,'x'\n\nS(a int, b char)\n'1','x'\n\nM(a int, b char)\n1,'x'\n'1','y'\n\n"
                   "E(a int, b char)\n");
  struct Case {
    const char* first;
    const char* second;  // empty: the first list alone
    bool mayMeet;
  };
  const std::vector<Case> cases = {
      {"N", "", false}, {"S", "", false}, {"M", "", true},  {"N", "N", false},
      {"N", "S", true}, {"S", "N", true}, {"N", "E", false}, {"E", "M", true},
  };
  for (const Case& test : cases) {
    const RowList& first = tables.at(test.first).rows();
    const bool mayMeet = std::string(test.second).empty()
                             ? kinds::mayMeetNumberAndText(first)
                             : kinds::mayMeetNumberAndText(first, tables.at(test.second).rows());
    EXPECT_EQ(mayMeet, test.mayMeet) << test.first << " with " << (*test.second != 0 ? test.second : "itself");
  }
}

TEST(Kinds, SortedRowsShowEveryClashAsNeighbours) {
  for (const MixedKindsCase& test : mixedKindsCases()) {
    forEveryRowOrder(test, [&](const Table& table, const std::string& label) {
      const SortedRowIndexes order = sortRowIndexes(table.rows());
      const std::size_t place = kinds::firstClash(table.rows(), order);
      EXPECT_EQ(place != 0, test.clash) << label;
      if (place != 0) {
        EXPECT_TRUE(Row::firstDifference(table.rows()[order[place - 1]], table.rows()[order[place]]).kindsDiffer)
            << label;
      }
    });
  }
}

}  // namespace
