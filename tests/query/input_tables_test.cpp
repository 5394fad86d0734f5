// Input tables by name: the first of a name, exactly, or the fallback.
#include "query/input_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

// Looks up tables by exact name in an InputTables built over a vector. Table::getTableByName
// returns a reference to the first match, or the empty table FAKE when nothing matches, while
// InputTables::find returns a pointer and reports a miss as null. Comparing addresses proves that
// no table is copied.
TEST(TableLookup, FirstTableOfTheExactNameOrTheFallback) {
  const std::vector<Table> tables = readTables("T(a int)\n1\n\nT(b char)\n'x'\n\nU(c int)\n");
  const InputTables inputs(tables);
  EXPECT_EQ(&Table::getTableByName(inputs, "T"), &tables.at(0)) << "the input table itself, not a copy";
  EXPECT_EQ(describe(Table::getTableByName(inputs, "T")), "T(a int) [1]");
  EXPECT_EQ(describe(Table::getTableByName(inputs, "U")), "U(c int)");
  for (const char* name : {"Z", "t", " T", "T ", ""}) {
    EXPECT_EQ(describe(Table::getTableByName(inputs, name)), "FAKE(A int)") << "name \"" << name << "\"";
  }
  const std::vector<Table> none;
  // The temporary InputTables lives until the end of the full expression, so it outlasts the call
  // to describe.
  EXPECT_EQ(describe(Table::getTableByName(InputTables(none), "T")), "FAKE(A int)");
}

TEST(InputTables, FindsTheFirstTableOfANameOrNothing) {
  const std::vector<Table> tables = readTables("T(a int)\n1\n\nT(b char)\n\nU(c int)\n");
  const InputTables inputs(tables);
  EXPECT_EQ(inputs.find("T"), &tables.at(0));
  EXPECT_EQ(inputs.find("U"), &tables.at(2));
  EXPECT_EQ(inputs.find("V"), nullptr);
  EXPECT_EQ(inputs.find(" T"), nullptr);
}

}  // namespace
