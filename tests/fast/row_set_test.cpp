// The row hash set, grown from empty, against std::set.
#include "fast/row_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/value_store.h"

namespace {

// A row as std::set holds it: per cell its kind and its written value.
using PlainRow = std::vector<std::pair<bool, std::string>>;

struct Domain {
  const char* label;
  std::size_t columns;
  // The values a cell may take; few, so that rows repeat.
  std::vector<std::pair<bool, std::string>> values;
};

TEST(RowSet, GrownFromEmptyAgreesWithStdSet) {
  const std::vector<Domain> domains = {
      {"numbers", 2, {{false, "0"}, {false, "1"}, {false, "-1"}, {false, "4294967296"}, {false, "-9223372036854775808"}}},
      {"texts, short, long and sharing prefixes",
       2,
       {{true, ""}, {true, "a"}, {true, "prefix00"}, {true, "prefix00a"}, {true, "prefix00b"},
        {true, std::string("a\0b", 3)}}},
      // A number and a text that read alike are different cells.
      {"numbers and texts in one column", 3, {{false, "1"}, {true, "1"}, {false, "0"}, {true, ""}}},
      {"one column of many values", 1, {}},
  };
  std::mt19937 random(4242);
  for (const Domain& domain : domains) {
    ValueStore store;
    std::vector<Row> rows;
    auto makeRow = [&](std::uint32_t draw) {
      PlainRow plain;
      Row row = store.newRow(static_cast<int>(domain.columns));
      for (std::size_t colIndex = 0; colIndex < domain.columns; ++colIndex) {
        std::pair<bool, std::string> value =
            domain.values.empty() ? std::make_pair(false, std::to_string(draw % 20000))
                                  : domain.values[(draw >> (4 * colIndex)) % domain.values.size()];
        row.setValue(static_cast<int>(colIndex),
                     value.first ? store.text(value.second) : Number(std::stoll(value.second)));
        plain.push_back(std::move(value));
      }
      return std::make_pair(row, plain);
    };

    RowSet set(rows, 0);
    std::set<PlainRow> reference;
    for (int insert = 0; insert < 20000; ++insert) {
      auto [row, plain] = makeRow(static_cast<std::uint32_t>(random()));
      rows.push_back(row);
      const bool added = set.insert(static_cast<std::uint32_t>(rows.size() - 1));
      ASSERT_EQ(added, reference.insert(plain).second) << domain.label << ", insert " << insert;
    }
    for (int probe = 0; probe < 2000; ++probe) {
      auto [row, plain] = makeRow(static_cast<std::uint32_t>(random()));
      EXPECT_EQ(set.contains(row), reference.count(plain) == 1) << domain.label << ", probe " << probe;
    }
    for (std::size_t index = 0; index < rows.size(); index += 97) {
      EXPECT_TRUE(set.contains(rows[index])) << domain.label << ", row " << index << " added earlier";
    }
  }
}

}  // namespace
