// The output order: rows ascending; a number beside a text fails wherever it
// lies.
#include "query/output_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "query/mixed_kinds.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// The table's name and columns, then every row in its output order, a
// repeat marked with "=": "T(a int) [1] =[1] [2]".
std::string inOutputOrder(const Table& table) {
  // Building the order already throws when a number meets a text, so a caller gets either the full
  // text or the exception.
  const OutputOrder order(table);
  std::string text = table.getTableName() + "(" + columnsText(table.getSchema()) + ")";
  for (std::size_t place = 0; place < order.size(); ++place) {
    // order[place] is an index into the table's own rows, which stay where they are. The mark
    // tells that the row equals the one at the place before it.
    text += std::string(order.repeatsPrevious(place) ? " =[" : " [") + rowText(table.rows()[order[place]]) + "]";
  }
  return text;
}

// Numbers compare by value, so -5 comes first and 10 last, while texts compare character by
// character, so '10' precedes '9' and 'B' precedes 'a'.
TEST(OutputOrder, SortsRowsAscendingAndMarksRepeats) {
  const std::vector<Table> tables = readTables(
      "T(a int, b char)\n2,'b'\n1,'b'\n-5,'z'\n1,'a'\n1,'b'\n10,''\n\n"
      "S(s char)\n'b'\n'B'\n'a'\n'10'\n'9'\n'ab'\n");
  EXPECT_EQ(inOutputOrder(tables.at(0)), "T(a int, b char) [-5,'z'] [1,'a'] [1,'b'] =[1,'b'] [2,'b'] [10,'']");
  EXPECT_EQ(inOutputOrder(tables.at(1)), "S(s char) ['10'] ['9'] ['B'] ['a'] ['ab'] ['b']");
  std::vector<std::string> distinct;
  // The six rows hold 1,'b' twice, so the callback runs five times, in ascending order.
  OutputOrder(tables.at(0)).forEachDistinctRow(tables.at(0).rows(),
                                               [&](const Row& row) { distinct.push_back(rowText(row)); });
  EXPECT_EQ(distinct, (std::vector<std::string>{"-5,'z'", "1,'a'", "1,'b'", "2,'b'", "10,''"}));
}

TEST(OutputOrderMixedKinds, ClashFailsWhateverTheRowOrder) {
  for (const MixedKindsCase& test : mixedKindsCases()) {
    forEveryRowOrder(test, [&](const Table& table, const std::string& label) {
      if (test.clash) {
        // The constructor alone must throw; no place of the order is read.
        EXPECT_THROW(OutputOrder{table}, Schema::Exception) << label;
      } else {
        // One fixed text serves every permutation because the only case without a clash is the
        // last one, whose four rows are all different.
        EXPECT_EQ(inOutputOrder(table), "M(c0 int, c1 int) [1,'a'] [1,'b'] [2,5] [2,7]") << label;
      }
    });
  }
}

// The seed is fixed, so each run checks the same 600 tables. Expected and actual are both plain
// text, with a failure standing as its name.
TEST(OutputOrderMixedKinds, RandomTablesAgreeWithPlainRules) {
  // A clash anywhere fails; otherwise rows sort position by position.
  std::mt19937 random(20240611);
  for (int round = 0; round < 600; ++round) {
    const RandomMixedTable mixed = randomMixedTable(random);
    std::string expected = "SCHEMA_ERROR";
    if (!anyKindClash(mixed.rows)) {
      FieldRows sorted = mixed.rows;
      // The rule is written out a second time on the raw fields, independent of OutputOrder. A
      // negative position means equal rows, for which the comparison must give false, as a sort
      // requires. Tables with a clash never get here.
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& left, const auto& right) {
        bool kindsDiffer = false;
        const int position = firstDifference(left, right, kindsDiffer);
        return position >= 0 && fieldLess(left[position], right[position]);
      });
      expected = describeFields(mixed.header, sorted);
    }
    const Table table = readTables(mixed.input).at(0);
    // Repeats are marked in the order, so compare the rows alone.
    std::string ordered = outcome([&] { return inOutputOrder(table); });
    // Each pass removes one "=", turning " =[" into " [", so the search can restart from the front
    // and still ends.
    for (std::size_t at = ordered.find(" =["); at != std::string::npos; at = ordered.find(" =[")) ordered.erase(at + 1, 1);
    EXPECT_EQ(ordered, expected) << "output order of\n" << mixed.input;
  }
}

TEST(OutputOrder, FirstRowsWithoutSortingAgreeWithTheWholeOrder) {
  // Columns of one kind each, few values, so that repeats and ties abound.
  std::mt19937 random(20240612);
  const std::vector<std::string> numbers = {"-3", "0", "7", "10"};
  const std::vector<std::string> texts = {"''", "'a'", "'ab'", "'b'"};
  for (int round = 0; round < 300; ++round) {
    const std::size_t columns = 1 + random() % 3;
    std::vector<bool> textColumn(columns);
    // The kind is drawn once per column, so no number meets a text and building the order cannot
    // fail.
    for (std::size_t column = 0; column < columns; ++column) textColumn[column] = random() % 2 == 0;
    FieldRows fieldRows(random() % 40);
    for (auto& row : fieldRows) {
      for (std::size_t column = 0; column < columns; ++column) {
        row.push_back(textColumn[column] ? texts[random() % texts.size()] : numbers[random() % numbers.size()]);
      }
    }
    const Table table = readTables(tableText("R", columns, fieldRows)).at(0);
    std::vector<std::string> whole;
    OutputOrder(table).forEachDistinctRow(table.rows(), [&](const Row& row) { whole.push_back(rowText(row)); });
    // Tables have 0 to 39 rows, so 64 always asks for more than there are, and 0 must give an
    // empty result.
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(64)}) {
      std::vector<std::string> first;
      // The function returns row indices, not rows. Repeats must not use up the count: with rows
      // 7, 0, 0 and a count of 2, the texts are 0 and 7.
      for (const std::uint32_t index : firstRowsInOutputOrder(table.rows(), count)) {
        first.push_back(rowText(table.rows()[index]));
      }
      // The minimum keeps the end iterator inside the list when fewer distinct rows exist than
      // were asked for.
      const std::vector<std::string> expected(whole.begin(), whole.begin() + std::min(count, whole.size()));
      EXPECT_EQ(first, expected) << "the first " << count << " of\n" << describe(table);
    }
  }
}

}  // namespace
