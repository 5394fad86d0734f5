// Rows: access, and where two rows first differ, in the order every
// comparison of rows follows.
#include "model/row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

// The valid indexes of this row are 0 and 1. The test takes the one just outside on each side, and
// both must throw instead of reading a neighbouring cell.
TEST(RowAccess, ValuesWithRangeChecks) {
  RowMaker maker;
  Row row = makeRow(maker, {Number(3), Text("x")});
  EXPECT_EQ(row.getColCount(), 2);
  EXPECT_EQ(rowText(row), "3,'x'");
  EXPECT_THROW(row.getValue(-1), Schema::Exception);
  EXPECT_THROW(row.getValue(2), Schema::Exception);
  const Row copy = row;
  EXPECT_EQ(rowText(copy), "3,'x'");
}

// Columns are compared from left to right and the first unequal one decides everything. For 1,5
// against 2,'5' that is column 0, so the number beside a text in column 1 goes unreported. If
// column 0 is equal, the same pair gives position 1, differing kinds and -1, as numbers come
// before texts whatever their values. Without a difference the position is -1 and the order 0.
TEST(RowDifference, FirstPositionKindAndOrder) {
  RowMaker maker;
  struct Case {
    const char* label;
    Row left;
    Row right;
    // Columns before this one are ignored, even when they differ.
    int from;
    std::string expected;  // "position kinds order"
  };
  const std::vector<Case> cases = {
      {"equal rows", makeRow(maker, {Number(1), Text("a")}), makeRow(maker, {Number(1), Text("a")}), 0, "-1 same 0"},
      {"number decides", makeRow(maker, {Number(1), Text("z")}), makeRow(maker, {Number(2), Text("a")}), 0,
       "0 same -1"},
      {"same number, then 'b' against 'a'", makeRow(maker, {Number(1), Text("b")}),
       makeRow(maker, {Number(1), Text("a")}), 0, "1 same 1"},
      {"kinds differ only behind a difference", makeRow(maker, {Number(1), Number(5)}),
       makeRow(maker, {Number(2), Text("5")}), 0, "0 same -1"},
      {"a number beside a text at the first difference", makeRow(maker, {Number(1), Number(5)}),
       makeRow(maker, {Number(1), Text("5")}), 0, "1 differ -1"},
      {"text decides by bytes", makeRow(maker, {Number(1), Text("b")}), makeRow(maker, {Number(1), Text("B")}), 0,
       "1 same 1"},
      {"a number before a text", makeRow(maker, {Number(9)}), makeRow(maker, {Text("0")}), 0, "0 differ -1"},
      {"a text after a number", makeRow(maker, {Text("")}), makeRow(maker, {Number(-5)}), 0, "0 differ 1"},
      {"reading from a later position", makeRow(maker, {Number(1), Number(3)}), makeRow(maker, {Number(2), Number(3)}),
       1, "-1 same 0"},
      {"empty rows", maker.make({}), maker.make({}), 0, "-1 same 0"},
  };
  for (const Case& test : cases) {
    const Row::Difference difference = Row::firstDifference(test.left, test.right, test.from);
    // The order is compared as a written number, so it must be exactly -1, 0 or 1; a result that
    // only had the right sign would fail.
    EXPECT_EQ(std::to_string(difference.position) + (difference.kindsDiffer ? " differ " : " same ") +
                  std::to_string(difference.order),
              test.expected)
        << test.label;
  }
}

}  // namespace
