// The relational operators: union, difference, product, projection and
// renaming, with the column header of a projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/dataset.h"
#include "files/iohandler.h"
#include "test_support.h"

namespace {

using namespace testSupport;



// The tables of an input file made of a query line and then `blocks`, by name.
std::map<std::string, Table> tablesByName(const std::string& blocks) {
  std::map<std::string, Table> byName;
  // If a name comes twice, its first table stays, as emplace() leaves an existing entry alone.
  // std::move is only a cast here: the map's pair builds the name first and moves the table after
  // it.
  for (Table& table : readTables(blocks)) byName.emplace(table.getTableName(), std::move(table));
  return byName;
}


// Tables shared by the cases below. XX and YY have two columns named a (only
// a renaming can make such), XB the columns a and b.
class Operators : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so no test sees another's changes. Cells need
  // not match their column's type: M2 holds a text in an int column, which gives its union with M1
  // the clash.
  Operators()
      : _tables(tablesByName(
            "T(a int, b char)\n1,'x'\n2,'y'\n1,'x'\n\n"
            "U(a int, b char)\n2,'y'\n3,'z'\n\n"
            "R(b char, a int)\n'y',2\n'w',9\n\n"
            "V(a int, b char)\n1,'x'\n\n"
            "E(a int, b char)\n\n"
            "K(a char, b char)\n1,'x'\n\n"
            "N(a int)\n1\n\n"
            "C(c int)\n7\n8\n\n"
            "G(a char, z int)\n5,5\n\n"
            "P(id int, name char, age int)\n1,'al',30\n2,'bo',40\n3,'al',30\n1,'al',30\n\n"
            "X(p int, q int)\n1,1\n1,5\n\n"
            "Y(p int, q int)\n1,5\n\n"
            "M1(a int)\n1\n\n"
            "M2(a int)\n'q'\n")) {
    // The keys are new but a rename keeps the table's own name, so results that take their name
    // from XX are called X and those from YY are called Y.
    _tables.emplace("XX", Table::rename(table("X"), "a,a"));
    _tables.emplace("XB", Table::rename(table("X"), "a,b"));
    _tables.emplace("YY", Table::rename(table("Y"), "a, a"));
  }

  // at() throws for a name that is not in the map, so a mistyped case fails instead of running on
  // an empty table.
  const Table& table(const std::string& name) const { return _tables.at(name); }

  std::map<std::string, Table> _tables;
};

struct BinaryCase {
  std::string left;
  std::string right;
  std::string expected;  // describe() of the result, or the failure
};

TEST_F(Operators, UnionKeepsLeftSchemaNameAndFirstRows) {
  // Repeats go even within one operand: T holds [1,'x'] twice and T with E gives it once. Columns
  // pair by name, so R's ('y',2) is turned into (2,'y'), which T already has, and only (9,'w') is
  // added. K has the names of T but a is char there, which fails.
  const std::vector<BinaryCase> cases = {
      {"T", "T", "T(a int, b char) [1,'x'] [2,'y']"},
      {"T", "U", "T(a int, b char) [1,'x'] [2,'y'] [3,'z']"},
      {"U", "T", "U(a int, b char) [2,'y'] [3,'z'] [1,'x']"},
      {"E", "U", "E(a int, b char) [2,'y'] [3,'z']"},
      {"T", "E", "T(a int, b char) [1,'x'] [2,'y']"},
      {"E", "E", "E(a int, b char)"},
      // Reordered columns: the right rows come in the left column order.
      {"T", "R", "T(a int, b char) [1,'x'] [2,'y'] [9,'w']"},
      {"R", "T", "R(b char, a int) ['y',2] ['w',9] ['x',1]"},
      {"T", "K", "SCHEMA_ERROR"},
      {"T", "N", "SCHEMA_ERROR"},
      {"N", "T", "SCHEMA_ERROR"},
      // Two columns of one name pair one to one.
      {"XX", "XX", "X(a int, a int) [1,1] [1,5]"},
      {"XX", "YY", "X(a int, a int) [1,1] [1,5]"},
      {"YY", "XX", "Y(a int, a int) [1,5] [1,1]"},
      {"XX", "XB", "SCHEMA_ERROR"},
      {"XB", "XX", "SCHEMA_ERROR"},
      // A number and a text in one column cannot be told apart.
      {"M1", "M2", "INVALID_TYPES"},
      {"M2", "M1", "INVALID_TYPES"},
  };
  for (const BinaryCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(table(test.left) + table(test.right)); }), test.expected)
        << "union of " << test.left << " and " << test.right;
  }
  EXPECT_EQ(describe(table("T")), "T(a int, b char) [1,'x'] [2,'y'] [1,'x']") << "operands stay unchanged";
}

TEST_F(Operators, DifferenceKeepsLeftRowsEqualToNoRightRow) {
  // The left rows lose their repeats even when nothing is taken away, as T minus E shows. Schemas
  // must match even without rows: E is empty and still fails against K. XX minus YY pairs the two
  // columns a in order, so (1,5) goes and (1,1) stays.
  const std::vector<BinaryCase> cases = {
      {"T", "T", "T(a int, b char)"},
      {"T", "U", "T(a int, b char) [1,'x']"},
      {"U", "T", "U(a int, b char) [3,'z']"},
      {"T", "E", "T(a int, b char) [1,'x'] [2,'y']"},
      {"E", "T", "E(a int, b char)"},
      {"T", "V", "T(a int, b char) [2,'y']"},
      {"T", "R", "T(a int, b char) [1,'x']"},
      {"R", "T", "R(b char, a int) ['w',9]"},
      {"T", "K", "SCHEMA_ERROR"},
      {"E", "K", "SCHEMA_ERROR"},
      {"T", "N", "SCHEMA_ERROR"},
      {"XX", "XX", "X(a int, a int)"},
      {"XX", "YY", "X(a int, a int) [1,1]"},
      {"XX", "XB", "SCHEMA_ERROR"},
  };
  for (const BinaryCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(table(test.left) - table(test.right)); }), test.expected)
        << "difference of " << test.left << " and " << test.right;
  }
}

TEST(DifferenceMixedKinds, FailsOnlyWhenAClashComesBeforeTheFirstEqualRow) {
  const std::map<std::string, Table> tables = tablesByName(
      "L1(a int, b char)\n1,'a'\n\n"
      "L2(a int, b char)\n1,'a'\n1,3\n\n"
      "L3(a int, b char)\n2,'b'\n\n"
      "L4(a int, b char)\n1,'a'\n2,3\n\n"
      "R1(a int, b char)\n1,5\n1,'a'\n\n"
      "R2(a int, b char)\n1,'a'\n1,5\n\n"
      "R3(a int, b char)\n2,5\n\n"
      "R4(a int, b char)\n1,5\n\n"
      "R5(a int, b char)\n2,'b'\n'z','b'\n\n"
      "R6(a int, b char)\n\n"
      "R7(a int, b char)\n2,3\n\n"
      "R8(a int, b char)\n5,'a'\n5,1\n");
  // L1 is the row (1,'a'). R1 starts with (1,5): the first columns agree, then a text meets a
  // number, so it fails. R2 starts with the equal row, which settles the matter before (1,5). R3's
  // (2,5) already differs in the first column, so b does not count. L2 clashes within its own rows
  // and fails even against the empty R6.
  const std::vector<BinaryCase> cases = {
      {"L1", "R1", "INVALID_TYPES"},
      {"L1", "R2", "L1(a int, b char)"},
      {"L1", "R3", "L1(a int, b char) [1,'a']"},
      {"L1", "R4", "INVALID_TYPES"},
      {"L1", "R5", "INVALID_TYPES"},
      {"L3", "R5", "L3(a int, b char)"},
      {"L1", "R6", "L1(a int, b char) [1,'a']"},
      {"L2", "R6", "INVALID_TYPES"},
      {"L4", "R7", "L4(a int, b char) [1,'a']"},
      {"L1", "R8", "L1(a int, b char) [1,'a']"},
  };
  for (const BinaryCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(tables.at(test.left) - tables.at(test.right)); }), test.expected)
        << "difference of " << test.left << " and " << test.right;
  }
}

// ---------------------------------------------------------------- random union and difference

// The rows without repeats, first ones kept; false when two rows clash.
bool plainDistinct(const FieldRows& rows, FieldRows& unique) {
  // Rows are added to what `unique` already holds, so it must come in empty. On false it may hold
  // some of the rows and is not to be used.
  for (std::size_t first = 0; first < rows.size(); ++first) {
    for (std::size_t second = first + 1; second < rows.size(); ++second) {
      bool kindsDiffer = false;
      firstDifference(rows[first], rows[second], kindsDiffer);
      if (kindsDiffer) return false;
    }
    if (std::find(unique.begin(), unique.end(), rows[first]) == unique.end()) unique.push_back(rows[first]);
  }
  return true;
}

TEST(SetOperatorsRandom, AgreeWithPlainRules) {
  // Union: the left rows, then the right ones, first of equal rows kept, any
  // clash fails. Difference: the distinct left rows, each compared with the
  // right rows in order; an equal row removes it, a clash before that fails.
  std::mt19937 random(7321);
  // Numbers come first and texts after them, two of each; the index arithmetic in makeRows depends
  // on this order.
  const std::vector<std::string> values = {"0", "1", "'a'", "'b'"};
  for (int round = 0; round < 800; ++round) {
    const std::size_t columns = 1 + random() % 3;
    // Per column: values of one kind only, or both kinds.
    std::vector<unsigned> columnValues(columns);
    // 0 stands for numbers only, 1 for texts only and 2 for both.
    for (unsigned& choice : columnValues) choice = static_cast<unsigned>(random() % 3);
    // Both tables are filled from the same `columnValues`, so a clash can come only from a column
    // whose choice is 2.
    auto makeRows = [&](std::size_t count) {
      FieldRows rows(count, std::vector<std::string>(columns));
      for (auto& row : rows) {
        for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
          const unsigned choice = columnValues[colIndex];
          const std::size_t pick = random() % (choice == 2 ? 4 : 2);
          // A column of texts with pick 1 takes values[1 + 2 * 1], which is 'b'; a mixed column
          // uses pick, 0 to 3, as the index itself.
          row[colIndex] = values[choice == 2 ? pick : pick + 2 * choice];
        }
      }
      return rows;
    };
    const FieldRows left = makeRows(random() % 6);
    const FieldRows right = makeRows(random() % 6);
    const std::string input = tableText("L", columns, left) + tableText("R", columns, right);
    const std::map<std::string, Table> tables = tablesByName(input);
    const Table& leftTable = tables.at("L");
    const Table& rightTable = tables.at("R");
    // Both operators keep the left name and schema, so one header, taken from a table without
    // rows, serves both expected results.
    const std::string header = describe(Table(leftTable.getSchema(), "L"));

    FieldRows both = left;
    both.insert(both.end(), right.begin(), right.end());
    FieldRows unionRows;
    const std::string expectedUnion =
        plainDistinct(both, unionRows) ? describeFields(header, unionRows) : "INVALID_TYPES";

    // Failure is assumed until the left rows prove free of clashes among themselves and with the
    // right rows they are compared with.
    std::string expectedDifference = "INVALID_TYPES";
    FieldRows leftUnique;
    if (plainDistinct(left, leftUnique)) {
      FieldRows kept;
      bool clash = false;
      for (const auto& row : leftUnique) {
        bool removed = false;
        for (const auto& other : right) {
          bool kindsDiffer = false;
          const int position = firstDifference(row, other, kindsDiffer);
          // A negative position means that no field differs. Leaving the loop here is what hides a
          // clash in a later right row, as with L1 and R2 above.
          if (position < 0) {
            removed = true;
            break;
          }
          if (kindsDiffer) {
            clash = true;
            break;
          }
        }
        if (clash) break;
        if (!removed) kept.push_back(row);
      }
      if (!clash) expectedDifference = describeFields(header, kept);
    }
    EXPECT_EQ(outcome([&] { return describe(leftTable + rightTable); }), expectedUnion) << "union of\n" << input;
    EXPECT_EQ(outcome([&] { return describe(leftTable - rightTable); }), expectedDifference)
        << "difference of\n" << input;
  }
}

TEST_F(Operators, ProductJoinsEveryRowPairWithoutName) {
  // For each left row the right rows are run through in order, and repeats stay: 3 rows of T by 2
  // of C give 6. The result has no name, so its description begins with the parenthesis. One
  // shared column name is enough to fail, as a in T and G, even if a side has no rows.
  const std::vector<BinaryCase> cases = {
      {"T", "C", "(a int, b char, c int) [1,'x',7] [1,'x',8] [2,'y',7] [2,'y',8] [1,'x',7] [1,'x',8]"},
      {"C", "T", "(c int, a int, b char) [7,1,'x'] [7,2,'y'] [7,1,'x'] [8,1,'x'] [8,2,'y'] [8,1,'x']"},
      {"C", "E", "(c int, a int, b char)"},
      {"E", "C", "(a int, b char, c int)"},
      {"T", "T", "SCHEMA_ERROR"},
      {"T", "G", "SCHEMA_ERROR"},
      {"T", "E", "SCHEMA_ERROR"},
      {"C", "C", "SCHEMA_ERROR"},
  };
  for (const BinaryCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(table(test.left) * table(test.right)); }), test.expected)
        << "product of " << test.left << " and " << test.right;
  }
}

struct ListCase {
  std::string table;
  std::string list;
  std::string expected;  // describe() of the result, or the failure
};

TEST_F(Operators, ProjectKeepsNamedColumnsInTableOrder) {
  // Repeats are judged on the columns that remain: P's four rows give three for id and age, and
  // two for name. Blank entries and unknown names are passed over as long as one column is found.
  // A column named twice in the list fails, and so does a in XX, which matches two columns.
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

TEST(SchemaHeaderForColumns, NamedColumnsInSchemaOrder) {
  const Schema schema("id int, name char(20), age int");
  struct Case {
    std::string list;
    std::string expected;
  };
  // Lists that project() refuses are still answered here: a column named twice is written twice,
  // and a list that matches nothing gives an empty header. The schema's order rules, so
  // "age,id,age" starts with id.
  const std::vector<Case> cases = {
      {"age,id", "id int, age int"},
      {"name", "name char(20)"},
      {"", ""},
      {"nosuch", ""},
      {"NAME", ""},
      {"age,age", "age int, age int"},
      {"age,id,age", "id int, age int, age int"},
      {" age , , id,", "id int, age int"},
      {"id, nosuch, name", "id int, name char(20)"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Schema::getHeaderForColumns(schema, test.list), test.expected) << "columns \"" << test.list << "\"";
  }
}

TEST_F(Operators, RenameNamesColumnsByPosition) {
  // The number of names must match the columns. An empty list counts as one empty name: it fits N,
  // giving "N( int)", and fails for T and P. Blanks around a name go, those inside stay, and rows
  // are kept with their repeats.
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
