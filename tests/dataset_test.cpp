// The table model (headers, schemas, rows, tables, duplicate removal, order,
// lookup by name) and the query evaluator Table::parse.
#include "model/dataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/iohandler.h"
#include "test_support.h"

namespace {

using namespace testSupport;








// Builds a row as wide as the list. Text cells go through the store because the cells in the list
// end with the calling expression, while the row is read later; the store must therefore outlive
// the rows made from it.
Row makeRow(ValueStore& store, std::initializer_list<BasicType> cells) {
  Row row = store.newRow(static_cast<int>(cells.size()));
  int colIndex = 0;
  for (const BasicType& cell : cells) {
    row.setValue(colIndex++, cell.isText() ? store.text(cell.getText()) : cell);
  }
  return row;
}

// ---------------------------------------------------------------- headers

TEST(TableHeader, ParsesNameAndColumnsOrFailsWithSchemaError) {
  // Successes and failures share one string, so a single comparison covers both.
  struct Case {
    std::string header;
    std::string expected;  // describe() of the table, or the failure
  };
  // The name ends at the first "(", and a ")" must exist somewhere, even ahead of it: ")T(a int"
  // gives the name ")T", while "T(a int" fails. Exactly one blank parts a column's name from its
  // type. Types beginning with "int" are all described as "int", whereas char types keep their
  // spelling. A repeated column name fails even when the types differ, but "a" and "A" count as
  // two names.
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
    // The table is built inside the lambda so that an exception from its constructor becomes the
    // text that is compared.
    EXPECT_EQ(outcome([&] { return describe(Table(test.header)); }), test.expected)
        << "header \"" << test.header << "\"";
  }
}

// The outer blanks are trimmed from the name, but the two blanks between its words both stay.
TEST(TableHeader, StartsWithoutRowsAndKeepsBlanksInsideTheName) {
  const Table table(" Staff  List (id int)");
  EXPECT_EQ(table.getTableName(), "Staff  List");
  EXPECT_EQ(table.getRowCount(), 0u);
  EXPECT_EQ(table.getColCount(), 1u);
}

// ---------------------------------------------------------------- schemas

TEST(SchemaAccess, NamesTypesAndIndexesWithRangeChecks) {
  // The second and third names differ only in case, so a lookup that ignored case would return 1
  // for "Name" instead of 2.
  Schema schema("id int, name char, Name char(9)");
  EXPECT_EQ(schema.getColCount(), 3);
  EXPECT_EQ(schema.getColName(1), "name");
  EXPECT_EQ(schema.getColTypeName(2), "char(9)");
  EXPECT_EQ(schema.getColIndexByName("Name"), 2) << "names are case-sensitive";
  EXPECT_EQ(schema.getColIndexByName("name"), 1);
  EXPECT_EQ(schema.getColIndexByName("nam"), -1);
  EXPECT_EQ(schema.getColIndexByName(" id"), -1);
  // With three columns the valid indexes are 0 to 2, so these are the nearest values outside on
  // either side.
  for (int badIndex : {-1, 3}) {
    EXPECT_THROW(schema.getColName(badIndex), Schema::Exception) << "getColName " << badIndex;
    EXPECT_THROW(schema.getColTypeName(badIndex), Schema::Exception) << "getColTypeName " << badIndex;
    EXPECT_THROW(schema.setColName(badIndex, "x"), Schema::Exception) << "setColName " << badIndex;
  }
  // This creates two columns called "name", a state the header parser refuses. Lookups still have
  // to give a definite answer for it.
  schema.setColName(0, "name");
  EXPECT_EQ(columnsText(schema), "name int, name char, Name char(9)") << "setColName checks nothing";
  EXPECT_EQ(schema.getColIndexByName("name"), 0) << "the first column of a name wins";
}

TEST(SchemaEquality, SameColumnsInAnyOrder) {
  struct Case {
    std::string left;
    std::string right;
    bool equal;
  };
  // The shorter list stands once on the right and once on the left, so a check that merely finds
  // the left columns in the right schema would not pass both.
  const std::vector<Case> cases = {
      {"a int, b char", "a int, b char", true},
      {"a int, b char", "b char, a int", true},
      {"a int, b char", "a int, b char(5)", false},
      {"a int, b char", "a char, b char", false},
      {"a int, b char", "a int", false},
      {"a int", "a int, b char", false},
      {"a int, b char", "A int, b char", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Schema(test.left) == Schema(test.right), test.equal) << test.left << " == " << test.right;
  }
}

TEST(SchemaCombination, ConcatenationAndSharedNames) {
  // The columns are deliberately out of alphabetical order, which shows that concatenation keeps
  // the operands' order and does not sort.
  EXPECT_EQ(columnsText(Schema("b char, a int") + Schema("c int")), "b char, a int, c int");
  EXPECT_TRUE(Schema::different(Schema("a int, b char"), Schema("c int, d char")));
  EXPECT_FALSE(Schema::different(Schema("a int, b char"), Schema("c int, b int")))
      << "one shared name is enough, whatever the types";
  EXPECT_FALSE(Schema::different(Schema("a int"), Schema("a int")));
  EXPECT_TRUE(Schema::different(Schema("a int"), Schema("A int")));
}

TEST(SchemaMatching, PairsColumnsOneToOneByNameAndType) {
  // Entry i of the result is the index of the right column paired with left column i, or -1 for
  // none. Here "a int" at 0 finds its partner at 1 and "b char" at 1 finds it at 0, giving {1, 0}.
  EXPECT_EQ(Schema::matchColumns(Schema("a int, b char"), Schema("b char, a int")), (std::vector<int>{1, 0}));
  EXPECT_EQ(Schema::matchColumns(Schema("a int, b char"), Schema("a int, b char")), (std::vector<int>{0, 1}));
  EXPECT_EQ(Schema::matchColumns(Schema("a int, b char"), Schema("a int, b int")), (std::vector<int>{0, -1}));
  // The doubled name is made in two steps: the schema starts with distinct names, and setColName,
  // which does not check for duplicates, then turns "q" into a second "p".
  Schema twice("p int, q int");
  twice.setColName(1, "p");
  EXPECT_EQ(Schema::matchColumns(twice, twice), (std::vector<int>{0, 1}))
      << "the second column of a doubled name takes the second partner";
  // The first "p" uses up the right side's one "p" at index 0. The second "p" has nothing left to
  // pair with, as the other column is "q", and gets -1.
  EXPECT_EQ(Schema::matchColumns(twice, Schema("p int, q int")), (std::vector<int>{0, -1}));
}

// ---------------------------------------------------------------- rows

TEST(RowAccess, ValuesWithRangeChecks) {
  // Declared before the rows so that it is destroyed after them.
  ValueStore store;
  Row row = makeRow(store, {Number(3), Text("x")});
  EXPECT_EQ(row.getColCount(), 2);
  EXPECT_EQ(rowText(row), "3,'x'");
  EXPECT_THROW(row.getValue(-1), Schema::Exception);
  EXPECT_THROW(row.getValue(2), Schema::Exception);
  EXPECT_THROW(row.setValue(2, Number(1)), Schema::Exception);
  EXPECT_THROW(row.setValue(-1, Number(1)), Schema::Exception);
  // Copied after the two failed writes above, so this also shows that an out-of-range setValue
  // leaves the cells as they were.
  const Row copy = row;
  EXPECT_EQ(rowText(copy), "3,'x'");
  EXPECT_EQ(rowText(Row::concat(row, makeRow(store, {Text("y"), Number(-1)}), store)), "3,'x','y',-1")
      << "concatenation keeps the left cells first";
  EXPECT_EQ(rowText(store.newRow(2)), "0,0") << "fresh cells hold the number 0";
}

TEST(RowOrder, LexicographicWithKindAndWidthChecks) {
  ValueStore store;
  // The rows in these cases hold texts from the store above, which therefore has to be declared
  // first.
  struct Case {
    const char* label;
    Row left;
    Row right;
    std::string expected;  // "less", "not less" or a failure
  };
  // Comparison stops at the first position that differs, and kinds matter only up to there: (1,5)
  // against (1,'5') fails at the second position, while (1,5) against (2,'5') is decided by 1 < 2
  // before the kinds are met. Rows of unequal width fail even though their shared cells agree.
  const std::vector<Case> cases = {
      {"same number, then 'b' against 'a'", makeRow(store, {Number(1), Text("b")}),
       makeRow(store, {Number(1), Text("a")}), "not less"},
      {"same number, then 'a' against 'b'", makeRow(store, {Number(1), Text("a")}),
       makeRow(store, {Number(1), Text("b")}), "less"},
      {"first position decides", makeRow(store, {Number(1), Text("z")}), makeRow(store, {Number(2), Text("a")}),
       "less"},
      {"identical rows", makeRow(store, {Number(1), Text("a")}), makeRow(store, {Number(1), Text("a")}),
       "not less"},
      {"empty rows", store.newRow(0), store.newRow(0), "not less"},
      {"different widths", makeRow(store, {Number(1)}), makeRow(store, {Number(1), Number(2)}), "SCHEMA_ERROR"},
      {"number beside text at the first difference", makeRow(store, {Number(1), Number(5)}),
       makeRow(store, {Number(1), Text("5")}), "SCHEMA_ERROR"},
      {"kinds differ only behind a difference", makeRow(store, {Number(1), Number(5)}),
       makeRow(store, {Number(2), Text("5")}), "less"},
  };
  for (const Case& test : cases) {
    // A failed comparison throws inside the lambda, so "less", "not less" and the error name can
    // all be checked as one string.
    EXPECT_EQ(outcome([&] { return std::string(test.left < test.right ? "less" : "not less"); }), test.expected)
        << test.label;
  }
}

// Two failures are kept apart by exception type: unequal schemas raise Schema::Exception, while a
// number meeting a text raises BasicType::Exception. The row order operator reports such a clash
// as a schema error instead.
TEST(RowEquality, MatchesColumnsOneToOneByName) {
  ValueStore store;
  const Schema ab("a int, b char");
  const Schema ba("b char, a int");
  const Row left = makeRow(store, {Number(1), Text("x")});
  EXPECT_TRUE(Row::equals(left, makeRow(store, {Number(1), Text("x")}), ab, ab));
  EXPECT_FALSE(Row::equals(left, makeRow(store, {Number(1), Text("y")}), ab, ab));
  EXPECT_TRUE(Row::equals(left, makeRow(store, {Text("x"), Number(1)}), ab, ba)) << "columns by name";
  // The same row stands on both sides, so the exception can come only from the schemas and not
  // from the cells.
  EXPECT_THROW(Row::equals(left, left, ab, Schema("a int, b int")), Schema::Exception) << "unequal schemas";
  EXPECT_THROW(Row::equals(left, makeRow(store, {Text("1"), Text("x")}), ab, ab), BasicType::Exception)
      << "number beside text before any difference";
  // Column "a" compares 1 with 2 and settles the result, so 'x' is not compared with 7.
  EXPECT_FALSE(Row::equals(left, makeRow(store, {Number(2), Number(7)}), ab, ab))
      << "the first difference ends the comparison before the kinds clash";

  Schema twice("p int, q int");
  twice.setColName(1, "p");
  // If both left columns took the first right column, 1 would meet 1 twice and the rows would
  // count as equal. Pairing one to one compares the second cell, 1, with 5.
  EXPECT_FALSE(Row::equals(makeRow(store, {Number(1), Number(1)}), makeRow(store, {Number(1), Number(5)}),
                           twice, twice))
      << "each of two columns of one name compares with a partner of its own";
  // The opposite check: a second column paired with the first partner would compare 5 with 1 and
  // call identical rows unequal.
  EXPECT_TRUE(Row::equals(makeRow(store, {Number(1), Number(5)}), makeRow(store, {Number(1), Number(5)}),
                          twice, twice));
}

// ---------------------------------------------------------------- tables

TEST(TableAccess, RowsByIndexAndNames) {
  // The vector must stay in scope, since the table below is a reference into it.
  const std::vector<Table> tables = readTables("T(a int)\n1\n2\n");
  const Table& table = tables.at(0);
  EXPECT_EQ(rowText(table.getRow(1)), "2");
  EXPECT_THROW(table.getRow(-1), Table::Exception);
  EXPECT_THROW(table.getRow(2), Table::Exception);
  // The changes below are made to the copy, and the original is then read to show that neither its
  // name nor its schema followed.
  Table renamed = table;
  renamed.setTableName("  New Name  ");
  EXPECT_EQ(renamed.getTableName(), "New Name");
  EXPECT_EQ(table.getTableName(), "T") << "a copy owns its name";
  renamed.setSchema(Schema("b char"));
  EXPECT_EQ(columnsText(table.getSchema()), "a int") << "a copy owns its schema";
}

TEST(TableDistinct, KeepsTheFirstOfEqualRowsInOrder) {
  // Equal rows are placed apart as well as side by side, so comparing neighbours would not be
  // enough. In W the row 3,1 stands before 1,2, which would reveal a result that had been sorted.
  // An empty line ends one table and starts the next.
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
  // A header with a repeated column name is refused, so the doubled name comes from a rename. The
  // list has no parenthesis here, and the table keeps its name X.
  const Table twice = Table::rename(tables.at(0), "a,a");
  // The row 1,5 must survive: if both columns were matched to the first one, it would look equal
  // to 1,1 and be dropped.
  EXPECT_EQ(describe(Table::distinct(twice)), "X(a int, a int) [1,1] [1,5]");
}

TEST(TableLexicorder, SortsRowsAscending) {
  // Numbers sort by value, so -5 comes first and 10 last. Texts sort byte by byte, so '10'
  // precedes '9' and 'B' precedes 'a', and a prefix such as 'a' precedes 'ab'.
  const std::vector<Table> tables = readTables(
      "T(a int, b char)\n2,'b'\n1,'b'\n-5,'z'\n1,'a'\n1,'b'\n10,''\n\n"
      "S(s char)\n'b'\n'B'\n'a'\n'10'\n'9'\n'ab'\n");
  EXPECT_EQ(describe(Table::lexicorder(tables.at(0))),
            "T(a int, b char) [-5,'z'] [1,'a'] [1,'b'] [1,'b'] [2,'b'] [10,'']");
  EXPECT_EQ(describe(Table::lexicorder(tables.at(1))), "S(s char) ['10'] ['9'] ['B'] ['a'] ['ab'] ['b']");
  // Unlike lexicorder, which keeps both rows 1,'b', this result drops the repeat: six rows become
  // five, and index 2 follows (-5,'z') and (1,'a').
  EXPECT_EQ(rowText(Table::orderedDistinctRows(tables.at(0)).at(2)), "1,'b'");
  EXPECT_EQ(Table::orderedDistinctRows(tables.at(0)).size(), 5u);
}

// Looks at every pair of rows, because neighbours are not enough: in (1,'a'), (2,5), (1,7) each
// neighbouring pair already differs in the first cell, and the clash lies between the first and
// the third row.
bool anyKindClash(const FieldRows& rows) {
  for (std::size_t first = 0; first < rows.size(); ++first) {
    for (std::size_t second = first + 1; second < rows.size(); ++second) {
      // Reset for each pair, so that one pair's result cannot carry over to the next.
      bool kindsDiffer = false;
      firstDifference(rows[first], rows[second], kindsDiffer);
      if (kindsDiffer) return true;
    }
  }
  return false;
}

// Field order of cells of one kind: numbers by value, texts by bytes.
bool fieldLess(const std::string& left, const std::string& right) {
  // Both fields must be of one kind, as only the left one is examined. The quotes are cut off so
  // that the closing quote is not compared as a character of the shorter text; '' becomes an empty
  // string.
  if (isTextField(left)) return left.substr(1, left.size() - 2) < right.substr(1, right.size() - 2);
  // Compared as numbers, because as strings "10" would come before "9".
  return std::stoll(left) < std::stoll(right);
}

// A sort or a duplicate search need not compare all pairs, so whether it meets a clash could
// depend on the input order. Each set of rows is therefore tried in all its orders, 24 for four
// rows and 6 for three.
TEST(TableMixedKinds, ClashFailsWhateverTheRowOrder) {
  struct Case {
    const char* label;
    FieldRows rows;
    bool clash;
  };
  const std::vector<Case> cases = {
      {"clash at the second position", {{"1", "'a'"}, {"2", "5"}, {"1", "7"}, {"0", "'z'"}}, true},
      {"clash at the first position", {{"'x'", "1"}, {"3", "1"}, {"4", "1"}}, true},
      {"clash behind equal rows", {{"1", "'a'"}, {"1", "'a'"}, {"1", "3"}}, true},
      {"clash at the third position", {{"1", "'x'", "2"}, {"1", "'x'", "'y'"}, {"1", "'w'", "0"}, {"1", "'x'", "3"}},
       true},
      {"kinds differ only behind a difference", {{"1", "'a'"}, {"2", "5"}, {"1", "'b'"}, {"2", "7"}}, false},
  };
  for (const Case& test : cases) {
    // Indexes are permuted instead of the rows themselves, so no order is defined on the rows and
    // two equal rows still count as separate positions.
    std::vector<std::size_t> order(test.rows.size());
    // next_permutation stops after the last order in ascending sequence, so the start must be
    // sorted for all orders to be visited.
    for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
    do {
      FieldRows permuted;
      for (std::size_t index : order) permuted.push_back(test.rows[index]);
      // Held by value, since the vector returned by readTables is gone after this statement. The
      // width is taken from the first row, so a case needs at least one row and equal widths.
      const Table table = readTables(tableText("M", permuted.front().size(), permuted)).at(0);
      const std::string label = std::string(test.label) + ", rows " + describeFields("", permuted);
      if (test.clash) {
        // The two operations report the same clash by different exception types: distinct by the
        // one for cell types, the ordering functions by the one for schemas.
        EXPECT_THROW(Table::distinct(table), BasicType::Exception) << label;
        EXPECT_THROW(Table::lexicorder(table), Schema::Exception) << label;
        EXPECT_THROW(Table::orderedDistinctRows(table), Schema::Exception) << label;
      } else {
        // The rows in the case without a clash are all different, so distinct must return the
        // table in its permuted order.
        EXPECT_EQ(describe(Table::distinct(table)), describe(table)) << label;
        // The expected text is fixed for the one case without a clash; a further such case would
        // need its own expected order.
        EXPECT_EQ(describe(Table::lexicorder(table)), "M(c0 int, c1 int) [1,'a'] [1,'b'] [2,5] [2,7]") << label;
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(TableMixedKinds, RandomTablesAgreeWithPlainRules) {
  // Small random tables over a few values of both kinds, checked against the
  // rules stated plainly: a clash anywhere fails; otherwise the first of equal
  // rows stays, and sorting goes position by position.
  std::mt19937 random(20240611);
  // With three values of each kind, equal rows and shared leading cells turn up often. Each value
  // has a single spelling, which lets the test compare fields as plain strings.
  const std::vector<std::string> numbers = {"0", "1", "-2"};
  const std::vector<std::string> texts = {"'a'", "'b'", "''"};
  // The generator has a fixed seed and is used with % instead of library distributions, whose
  // results vary between implementations, so each run checks the same tables.
  for (int round = 0; round < 600; ++round) {
    const std::size_t columns = 1 + random() % 3;
    // From 0 to 7 rows, so empty and single-row tables, which cannot clash, are covered too.
    const std::size_t rowCount = random() % 8;
    std::vector<int> columnKind(columns);  // 0 number, 1 text, 2 mixed
    for (int& kind : columnKind) kind = static_cast<int>(random() % 3);
    FieldRows rows(rowCount, std::vector<std::string>(columns));
    for (auto& row : rows) {
      for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
        // A column of kind 2 chooses anew for each cell. Clashes can arise in such columns alone,
        // as the other two kinds fix the choice for the whole column.
        const bool text = columnKind[colIndex] == 2 ? random() % 2 == 1 : columnKind[colIndex] == 1;
        row[colIndex] = (text ? texts : numbers)[random() % 3];
      }
    }
    const std::string input = tableText("R", columns, rows);
    const Table table = readTables(input).at(0);
    // Described from a table without rows, which yields just the header text to put before the
    // expected rows.
    const std::string header = describe(Table(table.getSchema(), "R"));

    // Failure is the starting assumption for both operations; the two strings are replaced below
    // if no pair of rows clashes.
    std::string expectedDistinct = "INVALID_TYPES";
    std::string expectedOrder = "SCHEMA_ERROR";
    if (!anyKindClash(rows)) {
      FieldRows unique;
      for (const auto& row : rows) {
        // A linear search keeps the first of equal rows and their order, which is the rule for
        // distinct in its plainest form.
        if (std::find(unique.begin(), unique.end(), row) == unique.end()) unique.push_back(row);
      }
      expectedDistinct = describeFields(header, unique);
      FieldRows sorted = rows;
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& left, const auto& right) {
        bool kindsDiffer = false;
        const int position = firstDifference(left, right, kindsDiffer);
        // A negative position means equal rows and must give false, as the sort requires of its
        // comparison. kindsDiffer can be ignored here because clashes were ruled out above.
        return position >= 0 && fieldLess(left[position], right[position]);
      });
      expectedOrder = describeFields(header, sorted);
    }
    EXPECT_EQ(outcome([&] { return describe(Table::distinct(table)); }), expectedDistinct) << "distinct of\n" << input;
    EXPECT_EQ(outcome([&] { return describe(Table::lexicorder(table)); }), expectedOrder) << "lexicorder of\n" << input;
  }
}

TEST(TableLookup, FirstTableOfTheExactNameOrTheFallback) {
  // The two tables named T have different columns, so the description shows which of them was
  // found. U has no rows, which tells a found empty table from the fallback.
  const std::vector<Table> tables = readTables("T(a int)\n1\n\nT(b char)\n'x'\n\nU(c int)\n");
  EXPECT_EQ(describe(Table::getTableByName(tables, "T")), "T(a int) [1]");
  EXPECT_EQ(describe(Table::getTableByName(tables, "U")), "U(c int)");
  // The near misses differ from "T" by case or by a blank on either side, so names are neither
  // trimmed nor folded before comparison.
  for (const char* name : {"Z", "t", " T", "T ", ""}) {
    EXPECT_EQ(describe(Table::getTableByName(tables, name)), "FAKE(A int)") << "name \"" << name << "\"";
  }
  EXPECT_EQ(describe(Table::getTableByName({}, "T")), "FAKE(A int)");
}

// ---------------------------------------------------------------- evaluator

const char* const kQueryTables =
    "A(x int, y char)\n1,'a'\n2,'b'\n\n"
    "B(x int, y char)\n2,'b'\n3,'c'\n\n"
    "C(z int)\n7\n\n"
    "F(A int)\n4\n\n"
    "products(p int)\n1\n\n"
    "A(x int, y char)\n9,'later'\n";

// The tables are chosen to overlap: A and B share the row 2,'b', and F has the same single column
// as the fallback table. The name "products" begins with a keyword, so a query cannot reach that
// table. The second A differs in its row, which would show if it were picked.
TEST(TableParse, KeywordFormsArgumentsAndNames) {
  const std::vector<Table> tables = readTables(kQueryTables);
  struct Case {
    std::string query;
    std::string expected;  // the written result, or the failure
  };
  // The written rows come in ascending order, not operand order: union(B,minus(A,B)) also gives 1,
  // 2, 3, although B begins with 2. The shared row 2,'b' appears once.
  const std::string unionAB = "A(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n";
  // In union(F, B) the second argument is " B", which names no table and yields the empty
  // fallback. Its column A int matches F, so the union is F alone, while union(F,B) finds the real
  // B and fails on the columns.
  const std::string onlyF = "F(A int)\n4\n\n";
  const std::string fake = "FAKE(A int)\n\n";
  // The two failing arguments in the last pair of cases are swapped to show evaluation order:
  // product(A,A) gives a schema error and select(A, x) a parse error, and whichever stands first
  // decides the result. Projection keeps the operand's column order, so project(A,y, x) still
  // gives x before y.
  const std::vector<Case> cases = {
      // Names: exact, untrimmed, first of two; anything else is the fallback.
      {"A", "A(x int, y char)\n1,'a'\n2,'b'\n\n"},
      {"Z", fake},
      {" A", fake},
      {"a", fake},
      {"", fake},
      {"UNION(A,B)", fake},
      // The second argument keeps the blank after the comma.
      {"union(A,B)", unionAB},
      {"union(A, B)", "SCHEMA_ERROR"},
      {"union(F,B)", "SCHEMA_ERROR"},
      {"union(F, B)", onlyF},
      {"union(F,B,C)", onlyF},
      {"union(F,B", onlyF},
      // The character after the keyword and the last one are not examined.
      {"product[A,C]", "(x int, y char, z int)\n1,'a',7\n2,'b',7\n\n"},
      {"minus(union(A,B),B)", "A(x int, y char)\n1,'a'\n\n"},
      {"union(B,minus(A,B))", "B(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n"},
      // A query that begins with a keyword is that keyword's form.
      {"products", "PARSE_ERROR"},
      {"union2", "PARSE_ERROR"},
      {"union", "PARSE_ERROR"},
      {"minus", "PARSE_ERROR"},
      {"product", "PARSE_ERROR"},
      {"project", "PARSE_ERROR"},
      {"rename", "PARSE_ERROR"},
      {"select", "PARSE_ERROR"},
      {"union(A,select)", "PARSE_ERROR"},
      {"project(rename,x)", "PARSE_ERROR"},
      {"union(A)", "PARSE_ERROR"},
      {"union()", "PARSE_ERROR"},
      {"union(", "PARSE_ERROR"},
      {"union(A),B)", "PARSE_ERROR"},
      {"union(select(A,EQ(y,')')),B)", "PARSE_ERROR"},
      {"project(A)", "PARSE_ERROR"},
      {"rename(A)", "PARSE_ERROR"},
      // The operators, their names and their failures.
      {"product(A,C)", "(x int, y char, z int)\n1,'a',7\n2,'b',7\n\n"},
      {"product(A,B)", "SCHEMA_ERROR"},
      {"minus(A,B)", "A(x int, y char)\n1,'a'\n\n"},
      {"project(A,y)", "(y char)\n'a'\n'b'\n\n"},
      {"project(A,y, x)", "(x int, y char)\n1,'a'\n2,'b'\n\n"},
      {"project(A,z)", "SCHEMA_ERROR"},
      {"select(A,EQ(x,1))", "(x int, y char)\n1,'a'\n\n"},
      {"select(A, EQ(x,1))", "PARSE_ERROR"},
      {"select(A,EQ(x,1),EQ(y,'a'))", "PARSE_ERROR"},
      // Rename: the name before the first "(", the list up to the last ")".
      {"rename(A,B(p,q))", "B(p int, q char)\n1,'a'\n2,'b'\n\n"},
      {"rename(A, B ( p, q ))", "B(p int, q char)\n1,'a'\n2,'b'\n\n"},
      {"rename(A,(p, q))", "(p int, q char)\n1,'a'\n2,'b'\n\n"},
      {"rename(A,X(p, q)", "X(p int, q char)\n1,'a'\n2,'b'\n\n"},
      {"rename(C,p)", "p(p int)\n7\n\n"},
      {"rename(C,p)q)", "p)q(p int)\n7\n\n"},
      {"rename(A,X(p))", "SCHEMA_ERROR"},
      {"union(rename(C,W(z)),W)", "SCHEMA_ERROR"},
      {"union(rename(C,F(A)),F)", "F(A int)\n4\n7\n\n"},
      // Nesting, and the first argument fails first.
      {"select(product(A,rename(C,W(w))),GT(x,1))", "(x int, y char, w int)\n2,'b',7\n\n"},
      {"project(select(A,EQ(y,'b')),x)", "(x int)\n2\n\n"},
      {"union(product(A,A),select(A, x))", "SCHEMA_ERROR"},
      {"union(select(A, x),product(A,A))", "PARSE_ERROR"},
  };
  for (const Case& test : cases) {
    // Evaluation and writing both run inside the lambda, so a failure in either becomes the
    // compared text.
    EXPECT_EQ(outcome([&] { return written(Table::parse(tables, test.query)); }), test.expected)
        << "query \"" << test.query << "\"";
  }
  EXPECT_EQ(tables.at(0).getRowCount(), 2u) << "evaluation leaves the input tables alone";
}

// Nests on the left side, so the innermost A is reached through all the levels. For a depth of 2
// the query is union(union(A,B),B).
TEST(TableParse, DeepNesting) {
  const std::vector<Table> tables = readTables(kQueryTables);
  constexpr int kDepth = 5000;
  std::string query;
  for (int level = 0; level < kDepth; ++level) query += "union(";
  query += "A";
  // Must run as often as the loop above, or the parentheses no longer balance.
  for (int level = 0; level < kDepth; ++level) query += ",B)";
  // Adding B again changes nothing once its rows are present, so the result equals that of a
  // single union and stays at three rows.
  EXPECT_EQ(written(Table::parse(tables, query)), "A(x int, y char)\n1,'a'\n2,'b'\n3,'c'\n\n");
}

}  // namespace

TEST(ValueStoreText, KeepsTextsOfEverySizeIntact) {
  // Sizes around the first chunks' room and around the cutoff for a chunk of
  // its own, each read back after all of them were made.
  ValueStore store;
  std::vector<std::string> originals;
  std::vector<BasicType> cells;
  // The final 3 places a small text after the large ones, so returning to ordinary storage is
  // covered as well.
  for (std::size_t size : {0u, 1u, 8u, 9u, 63u, 64u, 65u, 200u, 4096u, 70000u, 1u << 20, (1u << 20) + 1, 3u}) {
    std::string bytes(size, '\0');
    // The bytes wrap modulo 256 and include zeros: the text of 4096 bytes starts with one, so a
    // store that stopped at a zero byte would lose it. Adding the size makes most texts start
    // differently.
    for (std::size_t position = 0; position < size; ++position) bytes[position] = static_cast<char>(position * 7 + size);
    originals.push_back(bytes);
    // Later additions may move the strings inside originals, so the cells must not rely on the
    // memory of the string passed in here.
    cells.push_back(store.text(originals.back()));
  }
  for (std::size_t index = 0; index < cells.size(); ++index) {
    EXPECT_EQ(cells[index].getText(), originals[index]) << "text of " << originals[index].size() << " bytes";
  }
}
