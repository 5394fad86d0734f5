// Row lists: views of a block's rows and columns, and what they know of them.
#include "model/row_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

std::string listText(const RowList& rows) {
  std::string text;
  for (const Row& row : rows) {
    text += '[';
    text += rowText(row);
    text += ']';
  }
  return text;
}

// Indexes count within the list they are applied to, not within the block. Row 1 of `seen` is row
// 0 of the table, and its columns 2 and 0 give [10,1].
TEST(RowList, SubsetsAndColumnViewsShareTheBlock) {
  // The tables are kept in a variable because `rows` is a reference into them.
  const std::vector<Table> tables = readTables("T(a int, b char, c int)\n1,'x',10\n2,'y',20\n3,'z',30\n");
  const RowList& rows = tables.at(0).rows();
  const RowList chosen = rows.subset({2, 0});
  EXPECT_EQ(listText(chosen), "[3,'z',30][1,'x',10]");
  const RowList seen = chosen.withColumns({2, 0});
  EXPECT_EQ(listText(seen), "[30,3][10,1]");
  EXPECT_EQ(listText(seen.subset({1})), "[10,1]") << "a subset of a view keeps its columns";
  EXPECT_EQ(seen.block(), rows.block());
  EXPECT_EQ(seen.width(), 2);
}

// The comparison goes by which cells a list refers to, not by their values, so T and U differ
// although both hold 1 and 2. Empty lists are equal even across blocks.
TEST(RowList, SameRowsMeansTheVeryCellsInOrder) {
  const std::vector<Table> tables = readTables("T(a int)\n1\n2\n\nU(a int)\n1\n2\n");
  const RowList& rows = tables.at(0).rows();
  EXPECT_TRUE(rows.sameRows(rows.subset({0, 1}))) << "every row, in order";
  EXPECT_FALSE(rows.sameRows(rows.subset({1, 0}))) << "another order";
  EXPECT_FALSE(rows.sameRows(tables.at(1).rows())) << "equal values in another block";
  EXPECT_TRUE(rows.subset({}).sameRows(tables.at(1).rows().subset({}))) << "no rows are the same no rows";
}

// The answer comes from the cells, not the declared type: column a is int in both tables, but U
// holds '2' there.
TEST(RowList, KindsAColumnMayHold) {
  const std::vector<Table> tables = readTables("T(a int, b char)\n1,'x'\n2,'y'\n\nU(a int, b char)\n1,'x'\n'2',3\n");
  EXPECT_TRUE(tables.at(1).rows().mayHoldNumbers(0));
  EXPECT_TRUE(tables.at(1).rows().mayHoldTexts(0));
  EXPECT_FALSE(tables.at(0).rows().mayHoldTexts(0));
}

// Dropping column b turns 1,1,1 and 1,2,1 into two rows 1,1, so the mark must go.
TEST(RowList, DistinctnessSurvivesSubsetsAndReorderingsOnly) {
  const std::vector<Table> tables = readTables("T(a int, b int, c int)\n1,1,1\n1,2,1\n");
  RowList rows = tables.at(0).rows().subset({0, 1});
  EXPECT_FALSE(rows.knownDistinct()) << "rows read are not known to be distinct";
  rows.markDistinct();
  EXPECT_TRUE(rows.subset({1}).knownDistinct());
  EXPECT_TRUE(rows.withColumns({2, 0, 1}).knownDistinct()) << "all columns in another order";
  EXPECT_FALSE(rows.withColumns({0, 2}).knownDistinct()) << "fewer columns can make rows equal";
  // This view has three columns like the table, so comparing widths alone would wrongly keep the
  // mark; column 2 is absent.
  EXPECT_FALSE(rows.withColumns({0, 0, 1}).knownDistinct()) << "a column twice is not all columns";
}

}  // namespace
