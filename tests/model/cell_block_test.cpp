// Packed rows: every layout a chunk can choose gives back the values put in,
// across chunk boundaries, and compares like the values themselves.
#include "model/cell_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// One column's values, drawn per row.
struct ColumnCase {
  const char* label;
  // The value of a row, from a random draw and the row's index.
  std::function<BasicType(std::mt19937_64&, std::size_t, std::vector<std::string>&)> value;
};

TEST(CellBlock, EveryLayoutGivesBackItsValues) {
  const std::vector<ColumnCase> columns = {
      {"one number throughout", [](auto&, std::size_t, auto&) { return Number(-7); }},
      {"small numbers", [](auto& random, std::size_t, auto&) { return Number(static_cast<std::int64_t>(random() % 200)); }},
      {"numbers growing past every byte width",
       [](auto& random, std::size_t row, auto&) {
         return Number(static_cast<std::int64_t>(random() >> (63 - (row / 600) % 64)));
       }},
      {"the limits and their neighbours",
       [](auto& random, std::size_t, auto&) {
         const std::int64_t pick[] = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
         return Number(pick[random() % 7]);
       }},
      {"short texts of bytes 0-255",
       [](auto& random, std::size_t, auto& held) {
         std::string bytes(random() % 9, '\0');
         for (char& byte : bytes) byte = static_cast<char>(random());
         held.push_back(bytes);
         return BasicType::viewOf(held.back());
       }},
      {"texts of 255 and 256 bytes",
       [](auto& random, std::size_t, auto& held) {
         held.push_back(std::string(255 + random() % 2, static_cast<char>('a' + random() % 3)));
         return BasicType::viewOf(held.back());
       }},
      {"texts of very different lengths",
       [](auto& random, std::size_t row, auto& held) {
         held.push_back(std::string(row % 50 == 0 ? 1000 + random() % 100 : random() % 3, 'x'));
         return BasicType::viewOf(held.back());
       }},
      {"numbers and texts",
       [](auto& random, std::size_t, auto& held) {
         if (random() % 2 == 0) return BasicType(Number(static_cast<std::int64_t>(random())));
         held.push_back(std::to_string(random() % 1000) + std::string(random() % 30, 'y'));
         return BasicType::viewOf(held.back());
       }},
  };
  std::mt19937_64 random(7);
  // Enough rows for many chunks; every column also alone, so chunks differ
  // in width.
  constexpr std::size_t kRows = 40000;
  std::vector<std::string> held;
  held.reserve(kRows * columns.size() * 2);
  std::vector<std::vector<BasicType>> all(kRows);
  for (std::size_t row = 0; row < kRows; ++row) {
    for (const ColumnCase& column : columns) all[row].push_back(column.value(random, row, held));
  }
  const Table table = tableOfValues(all, columns.size());
  ASSERT_EQ(table.getRowCount(), kRows);
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t colIndex = 0; colIndex < columns.size(); ++colIndex) {
      const BasicType expected = all[row][colIndex];
      const BasicType actual = table.getRow(static_cast<long>(row)).getValue(static_cast<int>(colIndex));
      ASSERT_EQ(actual.kind(), expected.kind()) << columns[colIndex].label << ", row " << row;
      ASSERT_EQ(actual.getNumber(), expected.getNumber()) << columns[colIndex].label << ", row " << row;
      ASSERT_EQ(actual.getText(), expected.getText()) << columns[colIndex].label << ", row " << row;
    }
  }
}

TEST(CellBlock, CellsOfDifferentLayoutsCompareLikeTheirValues) {
  // The same values in a chunk laid out one way and in a chunk laid out
  // another: a column of short texts against one of referenced texts,
  // numbers of one width against numbers of another.
  std::vector<std::string> held = {"b", "ab", "abc", "", std::string(400, 'a'), std::string(1, '\0')};
  std::vector<std::vector<BasicType>> narrow;
  std::vector<std::vector<BasicType>> wide;
  const std::vector<std::int64_t> numbers = {-1, 0, 3, 255, 256};
  for (std::size_t index = 0; index < held.size(); ++index) {
    // The narrow table leaves out the long text, so its texts stay in its rows.
    if (held[index].size() < 100) narrow.push_back({BasicType::viewOf(held[index]), Number(numbers[index % numbers.size()])});
    wide.push_back({BasicType::viewOf(held[index]), Number(numbers[index % numbers.size()])});
  }
  wide.push_back({BasicType::viewOf(held[4]), Number(kMin)});
  const Table narrowTable = tableOfValues(narrow, 2);
  const Table wideTable = tableOfValues(wide, 2);
  for (std::size_t left = 0; left < narrow.size(); ++left) {
    for (std::size_t right = 0; right < wide.size(); ++right) {
      for (int column = 0; column < 2; ++column) {
        const BasicType leftValue = narrowTable.getRow(static_cast<long>(left)).getValue(column);
        const BasicType rightValue = wideTable.getRow(static_cast<long>(right)).getValue(column);
        const int expected = BasicType::compareSameKind(leftValue, rightValue);
        bool kindsDiffer = true;
        const int actual = CellBlock::compare(narrowTable.rows().rowAt(left), column, wideTable.rows().rowAt(right),
                                              column, kindsDiffer);
        EXPECT_FALSE(kindsDiffer);
        EXPECT_EQ(actual, expected) << "rows " << left << " and " << right << ", column " << column;
      }
    }
  }
}

}  // namespace
