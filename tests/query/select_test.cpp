// select: the rows for which a condition holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/expression.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// Runs conditions over three small tables parsed from one text and checks which rows survive and
// when a condition is evaluated at all. Passing rows keep their input order and their duplicates,
// and the result has no name. Without rows even malformed condition text is accepted; with rows, a
// mismatched comparison throws only once a row reaches it.
TEST(TableSelect, KeepsPassingRowsInOrderWithoutName) {
  const std::vector<Table> tables = readTables(
      "T(a int, b char)\n3,'x'\n1,'y'\n3,'x'\n2,'z'\n\n"
      "E(a int, b char)\n\n"
      "M(a int, b char)\n1,'p'\n'q','r'\n");
  const Table& table = tables.at(0);
  // Column a holds 3, 1, 3, 2; only the 1 fails, which leaves 3, 3, 2.
  const Table selected = Table::select(table, "GT(a,1)");
  EXPECT_EQ(selected.getTableName(), "");
  ASSERT_EQ(selected.getRowCount(), 3u) << "equal rows that pass are all kept";
  EXPECT_EQ(selected.getRow(0).getValue(0).getNumber(), 3);
  EXPECT_EQ(selected.getRow(1).getValue(0).getNumber(), 3);
  EXPECT_EQ(selected.getRow(2).getValue(0).getNumber(), 2);
  EXPECT_EQ(written(Table::select(table, "EQ(a,9)")), "(a int, b char)\n\n");

  const Table& empty = tables.at(1);
  for (const char* condition : {"EQ(a,1", " EQ(a,1)", "a", "LT(a,'x')", ""}) {
    EXPECT_EQ(written(Table::select(empty, condition)), "(a int, b char)\n\n")
        << "a table without rows never looks at \"" << condition << "\"";
  }

  const Table& mixed = tables.at(2);
  EXPECT_EQ(written(Table::select(mixed, "AND(EQ(b,'p'),EQ(a,1))")), "(a int, b char)\n1,'p'\n\n")
      << "the second row never reaches the comparison of its text 'q' with 1";
  // OR goes on to its right side just when the left is false, as 'r' against 'p' is here.
  EXPECT_THROW(Table::select(mixed, "OR(EQ(b,'p'),EQ(a,1))"), Expression::Exception)
      << "the second row reaches the comparison of its text 'q' with 1";
}

}  // namespace
