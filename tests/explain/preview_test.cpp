// Views of tables: the rows picked out without a sort, and a product's view
// made from its operands' views, agree with the view of the whole order.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "explain/preview.h"
#include "files/iohandler.h"

namespace {

// A table of `rowCount` random rows over a few values, so that repeats
// abound; column c0 holds numbers, c1 texts (when there are two columns).
Table randomTable(std::mt19937& random, const std::string& header, std::size_t rowCount) {
  const std::vector<std::string> values[] = {{"-4", "0", "3", "12"}, {"''", "'a'", "'ab'", "'B'"}};
  const std::size_t columns = header.find(',') == std::string::npos ? 1 : 2;
  std::string text = "q\n" + header + "\n";
  for (std::size_t row = 0; row < rowCount; ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      text += (column > 0 ? "," : "") + values[column][random() % 4];
    }
    text += "\n";
  }
  std::istringstream is(text);
  std::string query;
  return IOHandler::readInput(is, query).at(0);
}

// The count and the first `rows` rows of a view, as one text.
std::string shown(const explain::TableView& view, std::size_t rows) {
  std::string text = view.preview->header + " [" + std::to_string(view.preview->rowCount) + "]";
  for (std::size_t row = 0; row < rows && row < view.preview->rows.size(); ++row) text += " " + view.preview->rows[row];
  return text + (view.everyRowDistinct ? " distinct" : "");
}

TEST(ExplainPreview, PickedRowsAndProductsAgreeWithTheWholeOrder) {
  // More rows than can be picked out: the view sorts them all.
  constexpr std::size_t kSorted = 100;
  std::mt19937 random(20240613);
  for (int round = 0; round < 200; ++round) {
    const Table left = randomTable(random, "L(a int, b char)", random() % 12);
    const Table right = randomTable(random, "R(c int)", random() % 6);
    for (const std::size_t rows : {std::size_t(0), std::size_t(1), std::size_t(5)}) {
      EXPECT_EQ(shown(explain::viewTable(left, rows), rows), shown(explain::viewTable(left, kSorted), rows));
      const Table product = left * right;
      EXPECT_EQ(shown(explain::productView(explain::viewTable(left, rows), explain::viewTable(right, rows), product, rows),
                      rows),
                shown(explain::viewTable(product, kSorted), rows))
          << "the product of " << left.getRowCount() << " and " << right.getRowCount() << " rows";
    }
  }
}

// A table of `columns` columns named prefix0, prefix1, ... and the given
// rows, each a number repeated across the row.
Table wideTable(const std::string& prefix, int columns, const std::vector<std::string>& rowValues) {
  std::string text = "q\n" + prefix + "(";
  for (int column = 0; column < columns; ++column) {
    if (column > 0) text += ", ";
    text += prefix;
    text += std::to_string(column);
    text += " int";
  }
  text += ")\n";
  for (const std::string& value : rowValues) {
    for (int column = 0; column < columns; ++column) {
      if (column > 0) text += ',';
      text += value;
    }
    text += "\n";
  }
  std::istringstream is(text);
  std::string query;
  return IOHandler::readInput(is, query).at(0);
}

TEST(ExplainPreview, HeadersAndRowsOfManyValuesAreCutAlikeInProducts) {
  // 7 columns of 8-byte values fit in a line's 200 bytes, 30 do not:
  // products where the left row is cut, where the right one is, and where
  // only their join is too long.
  const std::vector<std::string> values = {"1000000", "2000000"};
  for (const int leftColumns : {1, 7, 24, 30}) {
    for (const int rightColumns : {1, 7, 24, 30}) {
      const Table left = wideTable("a", leftColumns, values);
      const Table right = wideTable("b", rightColumns, {"3000000"});
      const Table product = left * right;
      const std::string name = std::to_string(leftColumns) + " by " + std::to_string(rightColumns) + " columns";
      const explain::TableView whole = explain::viewTable(product, 5);
      EXPECT_EQ(shown(explain::productView(explain::viewTable(left, 5), explain::viewTable(right, 5), product, 5), 5),
                shown(whole, 5))
          << name;
      for (const std::string& row : whole.preview->rows) EXPECT_LE(row.size(), 230u) << name;
      EXPECT_LE(whole.preview->header.size(), 240u) << name;
    }
  }
  // Worked out by hand: a0 int ... a9 int take 78 bytes, each further
  // column 9: a10 to a22 end at byte 195; "W(" and ")" around.
  const Table thirty = wideTable("a", 30, {"1000000"});
  std::string header = "a(";
  for (int column = 0; column <= 22; ++column) {
    header += column > 0 ? ", a" : "a";
    header += std::to_string(column);
    header += " int";
  }
  EXPECT_EQ(explain::shownHeader(thirty), header + ", ... and 7 more columns)");
  // Each value takes 8 bytes with its comma: 25 of them end at byte 199.
  std::string row = "1000000";
  for (int column = 1; column < 25; ++column) row += ",1000000";
  EXPECT_EQ(explain::shownRow(thirty.rows()[0]), row + ",... and 5 more values");
}

}  // namespace
