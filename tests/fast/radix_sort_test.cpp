// The radix sort of row positions against std::stable_sort with a plain row
// comparison, over a table of key layouts chosen to reach every path of the
// sort: digests that are whole numbers or cut, equal digests, texts that end
// inside or at the edge of a three-byte step and texts that share long
// prefixes, runs longer and shorter than the cutoffs, later columns settling
// ties, mixed kinds, repeats, and tables of more than one chunk.
#include "fast/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// A cell as the test holds it, apart from relquery's own cells.
struct PlainCell {
  bool isText;
  std::int64_t number;
  std::string bytes;
};
using PlainRow = std::vector<PlainCell>;

PlainCell number(std::int64_t value) { return {false, value, {}}; }
PlainCell text(std::string bytes) { return {true, 0, std::move(bytes)}; }

// The order the output needs, written out plainly: position by position, a
// number before a text, numbers by value, texts by unsigned bytes with a
// shorter prefix first.
bool plainLess(const PlainRow& left, const PlainRow& right) {
  for (std::size_t position = 0; position < left.size(); ++position) {
    const PlainCell& a = left[position];
    const PlainCell& b = right[position];
    if (a.isText != b.isText) return !a.isText;
    if (!a.isText && a.number != b.number) return a.number < b.number;
    if (a.isText && a.bytes != b.bytes) {
      // std::string compares bytes as unsigned char.
      return a.bytes < b.bytes;
    }
  }
  return false;
}

// The rows as a table; texts are copied.
Table makeTable(const std::vector<PlainRow>& plainRows, std::size_t width) {
  std::vector<std::vector<BasicType>> values;
  for (const PlainRow& plain : plainRows) {
    std::vector<BasicType> cells;
    for (const PlainCell& cell : plain) {
      cells.push_back(cell.isText ? BasicType::viewOf(cell.bytes) : BasicType(Number(cell.number)));
    }
    values.push_back(std::move(cells));
  }
  return testSupport::tableOfValues(values, width);
}

std::string randomBytes(std::mt19937_64& random, std::size_t length, const std::string& alphabet) {
  std::string bytes(length, ' ');
  for (char& byte : bytes) byte = alphabet[random() % alphabet.size()];
  return bytes;
}

struct Layout {
  const char* label;
  // The cells of one row.
  std::function<PlainRow(std::mt19937_64&)> row;
};

TEST(RadixSort, AgreesWithStableSortOverKeyLayouts) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::string bytes = std::string("ab\0\x7f\x80\xff", 6);
  const std::vector<Layout> layouts = {
      {"few small numbers, ties settled by the second cell",
       [](std::mt19937_64& random) {
         return PlainRow{number(static_cast<std::int64_t>(random() % 100)),
                         number(static_cast<std::int64_t>(random() % 7))};
       }},
      {"numbers sharing their leading bytes",
       [](std::mt19937_64& random) {
         return PlainRow{number(1'000'000'000'000 + static_cast<std::int64_t>(random() % 1000))};
       }},
      {"numbers past 32 bits, both signs and the limits",
       [&](std::mt19937_64& random) {
         const std::int64_t pick[] = {kMin, kMax, -1, 0, 1, static_cast<std::int64_t>(random())};
         return PlainRow{number(pick[random() % 6]), number(static_cast<std::int64_t>(random() % 3))};
       }},
      {"numbers spanning 33 bits, so neighbours share a cut digest",
       [](std::mt19937_64& random) {
         return PlainRow{number(static_cast<std::int64_t>(random() % (std::uint64_t(1) << 33))),
                         number(static_cast<std::int64_t>(random() % 2))};
       }},
      {"numbers spanning 33 bits in pairs that differ in the lowest bit",
       [](std::mt19937_64& random) {
         return PlainRow{number(static_cast<std::int64_t>((random() % 16) * 2 + (random() % 2)) +
                                (std::int64_t(1) << 32) * static_cast<std::int64_t>(random() % 2))};
       }},
      {"texts sharing an 8-byte prefix",
       [&](std::mt19937_64& random) {
         return PlainRow{text("prefix00" + randomBytes(random, random() % 4, bytes))};
       }},
      {"texts of at most 8 bytes sharing leading bytes",
       [&](std::mt19937_64& random) { return PlainRow{text("ab" + randomBytes(random, random() % 7, bytes))}; }},
      {"empty, short and long texts of bytes 0 and 128-255",
       [&](std::mt19937_64& random) {
         return PlainRow{text(randomBytes(random, random() % 12, bytes)), number(static_cast<std::int64_t>(random() % 2))};
       }},
      {"numbers and texts in the first cell",
       [](std::mt19937_64& random) {
         return random() % 2 == 0 ? PlainRow{number(static_cast<std::int64_t>(random() % 5)), number(1)}
                                  : PlainRow{text(std::string(1, static_cast<char>('a' + random() % 3))), number(2)};
       }},
      {"numbers and texts behind an equal first cell",
       [](std::mt19937_64& random) {
         return PlainRow{number(42), random() % 2 == 0 ? number(static_cast<std::int64_t>(random() % 3))
                                                       : text(std::string(1, static_cast<char>('x' + random() % 2)))};
       }},
      {"a few rows repeated many times",
       [](std::mt19937_64& random) {
         return PlainRow{number(static_cast<std::int64_t>(random() % 3)), text(random() % 2 == 0 ? "same" : "other")};
       }},
      {"texts around three-byte steps, then a number",
       [&](std::mt19937_64& random) {
         return PlainRow{text(randomBytes(random, random() % 8, "ab")), number(static_cast<std::int64_t>(random() % 3))};
       }},
      {"long texts sharing one of two long prefixes",
       [&](std::mt19937_64& random) {
         return PlainRow{text(std::string(random() % 2 == 0 ? 95 : 96, 'p') + randomBytes(random, random() % 5, bytes))};
       }},
      {"three number columns, ties settled column after column",
       [](std::mt19937_64& random) {
         return PlainRow{number(static_cast<std::int64_t>(random() % 4)), number(static_cast<std::int64_t>(random() % 4)),
                         number(static_cast<std::int64_t>(random() % 200))};
       }},
      {"texts then numbers and texts mixed in the last column",
       [&](std::mt19937_64& random) {
         return PlainRow{text(randomBytes(random, 1, "ab")),
                         random() % 3 == 0 ? text(randomBytes(random, random() % 3, "xy"))
                                           : number(static_cast<std::int64_t>(random() % 5) - 2)};
       }},
      {"rows without cells", [](std::mt19937_64&) { return PlainRow{}; }},
  };
  // Sizes around the cutoffs for comparing and for insertion sort, past
  // them, and past the one for sorting in passes (for the layouts whose
  // first column decides most, so that large runs reach that sort).
  const std::vector<std::size_t> sizes = {0, 1, 2, 16, 17, 47, 48, 49, 300, 5000, 20000};
  const std::vector<std::size_t> largeSizes = {65535, 70000};
  std::mt19937_64 random(99);
  for (std::size_t layoutIndex = 0; layoutIndex < layouts.size(); ++layoutIndex) {
    const Layout& layout = layouts[layoutIndex];
    std::vector<std::size_t> layoutSizes = sizes;
    if (layoutIndex < 6 || layoutIndex == 8) layoutSizes.insert(layoutSizes.end(), largeSizes.begin(), largeSizes.end());
    for (std::size_t size : layoutSizes) {
      std::vector<PlainRow> plainRows;
      for (std::size_t index = 0; index < size; ++index) plainRows.push_back(layout.row(random));
      const Table table = makeTable(plainRows, size == 0 ? 0 : plainRows.front().size());

      std::vector<std::uint32_t> expected(size);
      std::iota(expected.begin(), expected.end(), 0u);
      std::stable_sort(expected.begin(), expected.end(),
                       [&](std::uint32_t left, std::uint32_t right) { return plainLess(plainRows[left], plainRows[right]); });

      const SortedRowIndexes sorted = sortRowIndexes(table.rows());
      std::vector<std::uint32_t> actual;
      std::vector<std::uint32_t> repeatsFound;
      std::vector<std::uint32_t> repeatsExpected;
      for (std::size_t place = 0; place < sorted.size(); ++place) {
        actual.push_back(sorted[place]);
        if (sorted.repeatsPrevious(place)) repeatsFound.push_back(static_cast<std::uint32_t>(place));
        if (place > 0 && !plainLess(plainRows[expected[place - 1]], plainRows[expected[place]])) {
          repeatsExpected.push_back(static_cast<std::uint32_t>(place));
        }
      }
      EXPECT_EQ(actual, expected) << layout.label << ", " << size << " rows";
      EXPECT_EQ(repeatsFound, repeatsExpected) << layout.label << ", " << size << " rows: repeats";
    }
  }
}

}  // namespace
