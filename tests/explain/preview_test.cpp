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

}  // namespace
