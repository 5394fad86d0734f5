// The row hash set, grown from empty, against std::set.
#include "fast/row_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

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
        {true, std::string("a\0b", 3)}, {true, std::string(300, 'p')}}},
      // A number and a text that read alike are different cells.
      {"numbers and texts in one column", 3, {{false, "1"}, {true, "1"}, {false, "0"}, {true, ""}}},
      {"one column of many values", 1, {}},
  };
  std::mt19937 random(4242);
  for (const Domain& domain : domains) {
    // Rows drawn at random: the first 20,000 go into the set one by one, the
    // others are probed.
    std::vector<std::vector<BasicType>> values;
    std::vector<PlainRow> plainRows;
    std::vector<std::string> held;
    held.reserve(22000 * domain.columns);
    for (int draw = 0; draw < 22000; ++draw) {
      const auto bits = static_cast<std::uint32_t>(random());
      std::vector<BasicType> cells;
      PlainRow plain;
      for (std::size_t colIndex = 0; colIndex < domain.columns; ++colIndex) {
        std::pair<bool, std::string> value = domain.values.empty()
                                                  ? std::make_pair(false, std::to_string(bits % 20000))
                                                  : domain.values[(bits >> (4 * colIndex)) % domain.values.size()];
        held.push_back(value.second);
        cells.push_back(value.first ? BasicType(Text(held.back())) : BasicType(Number(std::stoll(value.second))));
        plain.push_back(std::move(value));
      }
      values.push_back(std::move(cells));
      plainRows.push_back(std::move(plain));
    }
    const Table table = tableOfValues(values, domain.columns);
    const RowList& rows = table.rows();

    RowSet set(rows, 0);
    std::set<PlainRow> reference;
    for (std::uint32_t index = 0; index < 20000; ++index) {
      const bool added = set.insert(index, RowSet::hash(rows, index));
      ASSERT_EQ(added, reference.insert(plainRows[index]).second) << domain.label << ", insert " << index;
    }
    for (std::uint32_t index = 20000; index < rows.size(); ++index) {
      EXPECT_EQ(set.contains(rows, index, RowSet::hash(rows, index)), reference.count(plainRows[index]) == 1)
          << domain.label << ", probe " << index;
    }
  }
}

TEST(RowSet, TwoListsReadAsOneAndProbedThroughOtherColumns) {
  // The set holds rows of two tables read one after the other; a probe may
  // come from a list that sees its cells through other columns.
  const std::vector<Table> tables = readTables(
      "A(a int, b char)\n1,'x'\n2,'y'\n1,'x'\n\n"
      "B(b char, a int)\n'y',2\n'z',3\n\n");
  const RowList& first = tables.at(0).rows();
  const RowList second = tables.at(1).rows().withColumns({1, 0});
  RowSet set(first, second, 0);
  std::vector<bool> added;
  for (std::uint32_t index = 0; index < first.size() + second.size(); ++index) {
    const std::uint64_t hash = index < first.size() ? RowSet::hash(first, index)
                                                    : RowSet::hash(second, index - first.size());
    added.push_back(set.insert(index, hash));
  }
  EXPECT_EQ(added, (std::vector<bool>{true, true, false, false, true}));
  const RowList& unmoved = tables.at(1).rows();
  EXPECT_FALSE(set.contains(unmoved, 0, RowSet::hash(unmoved, 0))) << "('y',2) is not (2,'y')";
}

TEST(RowSet, ExpectedRowsPastAddressableSlotsIsOutOfMemory) {
  // Doubled, these counts pass size_t's range (so would a billion rows on a
  // 32-bit machine); the set must not wrap them to a few slots and then fill
  // and probe them forever.
  const RowList none;
  const std::size_t largest = std::numeric_limits<std::size_t>::max();
  for (const std::size_t expected : {largest, largest / 2 + 1, largest / 4 + 1}) {
    EXPECT_THROW(RowSet(none, expected), std::bad_alloc) << expected << " rows expected";
  }
}

}  // namespace
