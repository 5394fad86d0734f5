// Rows: access, ordering, equality by column name, and where two rows differ.
#include "model/row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/value_store.h"
#include "test_support.h"

namespace {

using namespace testSupport;

TEST(RowAccess, ValuesWithRangeChecks) {
  ValueStore store;
  Row row = makeRow(store, {Number(3), Text("x")});
  EXPECT_EQ(row.getColCount(), 2);
  EXPECT_EQ(rowText(row), "3,'x'");
  EXPECT_THROW(row.getValue(-1), Schema::Exception);
  EXPECT_THROW(row.getValue(2), Schema::Exception);
  EXPECT_THROW(row.setValue(2, Number(1)), Schema::Exception);
  EXPECT_THROW(row.setValue(-1, Number(1)), Schema::Exception);
  const Row copy = row;
  EXPECT_EQ(rowText(copy), "3,'x'");
  EXPECT_EQ(rowText(Row::concat(row, makeRow(store, {Text("y"), Number(-1)}), store)), "3,'x','y',-1")
      << "concatenation keeps the left cells first";
  EXPECT_EQ(rowText(store.newRow(2)), "0,0") << "fresh cells hold the number 0";
}

TEST(RowOrdering, LexicographicWithKindAndWidthChecks) {
  ValueStore store;
  struct Case {
    const char* label;
    Row left;
    Row right;
    std::string expected;  // "less", "not less" or a failure
  };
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
    EXPECT_EQ(outcome([&] { return std::string(test.left < test.right ? "less" : "not less"); }), test.expected)
        << test.label;
  }
}

TEST(RowEquality, MatchesColumnsOneToOneByName) {
  ValueStore store;
  const Schema ab("a int, b char");
  const Schema ba("b char, a int");
  const Row left = makeRow(store, {Number(1), Text("x")});
  EXPECT_TRUE(Row::equals(left, makeRow(store, {Number(1), Text("x")}), ab, ab));
  EXPECT_FALSE(Row::equals(left, makeRow(store, {Number(1), Text("y")}), ab, ab));
  EXPECT_TRUE(Row::equals(left, makeRow(store, {Text("x"), Number(1)}), ab, ba)) << "columns by name";
  EXPECT_THROW(Row::equals(left, left, ab, Schema("a int, b int")), Schema::Exception) << "unequal schemas";
  EXPECT_THROW(Row::equals(left, makeRow(store, {Text("1"), Text("x")}), ab, ab), BasicType::Exception)
      << "number beside text before any difference";
  EXPECT_FALSE(Row::equals(left, makeRow(store, {Number(2), Number(7)}), ab, ab))
      << "the first difference ends the comparison before the kinds clash";

  Schema twice("p int, q int");
  twice.setColName(1, "p");
  EXPECT_FALSE(Row::equals(makeRow(store, {Number(1), Number(1)}), makeRow(store, {Number(1), Number(5)}),
                           twice, twice))
      << "each of two columns of one name compares with a partner of its own";
  EXPECT_TRUE(Row::equals(makeRow(store, {Number(1), Number(5)}), makeRow(store, {Number(1), Number(5)}),
                          twice, twice));
}

TEST(RowDifference, FirstPositionKindAndOrder) {
  ValueStore store;
  struct Case {
    const char* label;
    Row left;
    Row right;
    int from;
    std::string expected;  // "position kinds order"
  };
  const std::vector<Case> cases = {
      {"equal rows", makeRow(store, {Number(1), Text("a")}), makeRow(store, {Number(1), Text("a")}), 0, "-1 same 0"},
      {"number decides", makeRow(store, {Number(1), Text("z")}), makeRow(store, {Number(2), Text("a")}), 0,
       "0 same -1"},
      {"text decides by bytes", makeRow(store, {Number(1), Text("b")}), makeRow(store, {Number(1), Text("B")}), 0,
       "1 same 1"},
      {"a number before a text", makeRow(store, {Number(9)}), makeRow(store, {Text("0")}), 0, "0 differ -1"},
      {"a text after a number", makeRow(store, {Text("")}), makeRow(store, {Number(-5)}), 0, "0 differ 1"},
      {"reading from a later position", makeRow(store, {Number(1), Number(3)}), makeRow(store, {Number(2), Number(3)}),
       1, "-1 same 0"},
      {"empty rows", store.newRow(0), store.newRow(0), 0, "-1 same 0"},
  };
  for (const Case& test : cases) {
    const Row::Difference difference = Row::firstDifference(test.left, test.right, test.from);
    EXPECT_EQ(std::to_string(difference.position) + (difference.kindsDiffer ? " differ " : " same ") +
                  std::to_string(difference.order),
              test.expected)
        << test.label;
  }
}

TEST(RowKinds, UniformWhenNoColumnMixesKinds) {
  ValueStore store;
  EXPECT_TRUE(Row::kindsUniform({}));
  EXPECT_TRUE(Row::kindsUniform({makeRow(store, {Number(1), Text("a")}), makeRow(store, {Number(2), Text("")})}));
  EXPECT_FALSE(Row::kindsUniform({makeRow(store, {Number(1), Text("a")}), makeRow(store, {Number(2), Number(0)})}));
}

}  // namespace
