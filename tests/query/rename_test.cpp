// rename: new column names, position by position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/operator_tables.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// The list is cut at commas and each name trimmed at its ends, with inner blanks kept. The number
// of names must equal the number of columns. An empty list counts as one empty name, so it fits N
// but not T. Equal names are allowed, and types, rows and repeats stay.
TEST_F(Operators, RenameNamesColumnsByPosition) {
  const std::vector<ListCase> cases = {
      {"P", "n, m, k", "P(n int, m char, k int) [1,'al',30] [2,'bo',40] [3,'al',30] [1,'al',30]"},
      {"C", " q ", "C(q int) [7] [8]"},
      {"N", "", "N( int) [1]"},
      {"T", "a, a", "T(a int, a char) [1,'x'] [2,'y'] [1,'x']"},
      {"T", " x y , z", "T(x y int, z char) [1,'x'] [2,'y'] [1,'x']"},
      {"E", "p,q", "E(p int, q char)"},
      {"P", "a,b", "SCHEMA_ERROR"},
      {"P", "a,b,c,d", "SCHEMA_ERROR"},
      {"P", "", "SCHEMA_ERROR"},
      {"T", "", "SCHEMA_ERROR"},
  };
  for (const ListCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(Table::rename(table(test.table), test.list)); }), test.expected)
        << "rename(" << test.table << ", \"" << test.list << "\")";
  }
  EXPECT_EQ(describe(table("C")), "C(c int) [7] [8]") << "the operand keeps its names";
}

}  // namespace
