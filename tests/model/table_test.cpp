// Tables: header parsing, rows by index, names and schemas of copies.
#include "model/table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

TEST(TableHeader, ParsesNameAndColumnsOrFailsWithSchemaError) {
  struct Case {
    std::string header;
    std::string expected;  // describe() of the table, or the failure
  };
  // Case matters in column names, so a and A may stand together, and in types, so Int fails. The
  // types integer and int32 come out as int, while chars and char(5) stay as written. In ")T(a
  // int" the only ")" stands before the "(", so the list runs to the end and the name is ")T";
  // with no ")" at all the header fails.
  const std::vector<Case> cases = {
      {"FAKE(A int)", "FAKE(A int)"},
      {"Emp(id int, name char)", "Emp(id int, name char)"},
      {"  My Table ( id int ,  name char(20) ) trailing", "My Table(id int, name char(20))"},
      {"T(a integer, b int32)", "T(a int, b int)"},
      {"T(a char, b chars, c char(5))", "T(a char, b chars, c char(5))"},
      {"(a int)", "(a int)"},
      {"T(a int, A int)", "T(a int, A int)"},
      {")T(a int", ")T(a int)"},
      {"T a int", "SCHEMA_ERROR"},
      {"T(a int", "SCHEMA_ERROR"},
      {"Ta int)", "SCHEMA_ERROR"},
      {"T()", "SCHEMA_ERROR"},
      {"T(  )", "SCHEMA_ERROR"},
      {"T(a int,)", "SCHEMA_ERROR"},
      {"T(,a int)", "SCHEMA_ERROR"},
      {"T(a)", "SCHEMA_ERROR"},
      {"T(a, b int)", "SCHEMA_ERROR"},
      {"T(a Int)", "SCHEMA_ERROR"},
      {"T(a CHAR)", "SCHEMA_ERROR"},
      {"T(a\tint)", "SCHEMA_ERROR"},
      {"T(a in)", "SCHEMA_ERROR"},
      {"T(a cha)", "SCHEMA_ERROR"},
      {"T(a text)", "SCHEMA_ERROR"},
      {"T(a int, a int)", "SCHEMA_ERROR"},
      {"T(a int, a char)", "SCHEMA_ERROR"},
      {"T(a  int)", "SCHEMA_ERROR"},
      {"T(a int extra)", "SCHEMA_ERROR"},
      {"T(a int, b char  (20))", "SCHEMA_ERROR"},
      {"   ", "SCHEMA_ERROR"},
  };
  for (const Case& test : cases) {
    // The table is made inside the lambda so that outcome() can turn a throw into the text
    // SCHEMA_ERROR, compared like a description.
    EXPECT_EQ(outcome([&] { return describe(Table(test.header)); }), test.expected)
        << "header \"" << test.header << "\"";
  }
}

TEST(TableHeader, StartsWithoutRowsAndKeepsBlanksInsideTheName) {
  const Table table(" Staff  List (id int)");
  EXPECT_EQ(table.getTableName(), "Staff  List");
  EXPECT_EQ(table.getRowCount(), 0u);
  EXPECT_EQ(table.getColCount(), 1u);
}

TEST(TableAccess, RowsByIndexAndNames) {
  const std::vector<Table> tables = readTables("T(a int)\n1\n2\n");
  const Table& table = tables.at(0);
  EXPECT_EQ(rowText(table.getRow(1)), "2");
  // Rows count from 0, so with two rows -1 and 2 are the nearest indexes outside the range.
  EXPECT_THROW(table.getRow(-1), Table::Exception);
  EXPECT_THROW(table.getRow(2), Table::Exception);
  // The copy is changed and the original read afterwards, which would show the change if the two
  // shared a name or schema.
  Table renamed = table;
  renamed.setTableName("  New Name  ");
  EXPECT_EQ(renamed.getTableName(), "New Name");
  EXPECT_EQ(table.getTableName(), "T") << "a copy owns its name";
  renamed.setSchema(Schema("b char"));
  EXPECT_EQ(columnsText(table.getSchema()), "a int") << "a copy owns its schema";
}

TEST(Table, ColumnListLiesBetweenTheFirstOpenAndTheLastCloseParenthesis) {
  struct Case {
    const char* header;
    bool found;
    std::size_t begin;
    std::size_t end;
  };
  // The span starts just after the first "(" and ends at the last ")", which it leaves out: in
  // "T(a char(5), b int) " the ")" at 10 is passed over and the one at 18 ends the list.
  const std::vector<Case> cases = {
      {"T(a int)", true, 2, 7},
      {"T(a char(5), b int) ", true, 2, 18},
      {"T)(a int", true, 3, 8},  // the ")" before the "(": the list runs to the end
      {"T(a int", false, 0, 0},
      {"T a int)", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Table::ColumnListSpan> span = Table::columnListSpan(c.header);
    ASSERT_EQ(span.has_value(), c.found) << c.header;
    // For headers without a list the zeros in the case are placeholders and are not compared.
    if (span) {
      EXPECT_EQ(span->begin, c.begin) << c.header;
      EXPECT_EQ(span->end, c.end) << c.header;
    }
  }
}

}  // namespace
