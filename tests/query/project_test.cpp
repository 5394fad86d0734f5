// project: the named columns in the table's order, duplicates removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/operator_tables.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// Entries are trimmed and empty ones skipped, and an unknown name is ignored as long as another
// one matches. No match at all, a column named twice, or a name that fits two columns, as in XX,
// fails even without rows. Projecting P on id and age turns 1,30, then 2,40, 3,30 and 1,30 into
// three rows, keeping the first of each.
TEST_F(Operators, ProjectKeepsNamedColumnsInTableOrder) {
  const std::vector<ListCase> cases = {
      {"P", "age, id", "(id int, age int) [1,30] [2,40] [3,30]"},
      {"P", " id ,  age ", "(id int, age int) [1,30] [2,40] [3,30]"},
      {"P", "id,,age,", "(id int, age int) [1,30] [2,40] [3,30]"},
      {"P", "name", "(name char) ['al'] ['bo']"},
      {"P", "name, nosuch", "(name char) ['al'] ['bo']"},
      {"P", "name,age", "(name char, age int) ['al',30] ['bo',40]"},
      {"P", "age,name,id", "(id int, name char, age int) [1,'al',30] [2,'bo',40] [3,'al',30]"},
      {"E", "b", "(b char)"},
      {"P", "NAME", "SCHEMA_ERROR"},
      {"P", "z", "SCHEMA_ERROR"},
      {"P", "", "SCHEMA_ERROR"},
      {"P", " , ", "SCHEMA_ERROR"},
      {"E", "z", "SCHEMA_ERROR"},
      {"E", "", "SCHEMA_ERROR"},
      {"P", "id, id", "SCHEMA_ERROR"},
      {"P", "id,age,id", "SCHEMA_ERROR"},
      {"XX", "a", "SCHEMA_ERROR"},
  };
  for (const ListCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(Table::project(table(test.table), test.list)); }), test.expected)
        << "project(" << test.table << ", \"" << test.list << "\")";
  }
}

}  // namespace
