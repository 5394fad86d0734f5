// Tables whose columns mix numbers and texts, for the tests of the rules
// that must fail on a number beside a text whatever the order of the rows.
#pragma once

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

struct MixedKindsCase {
  const char* label;
  testSupport::FieldRows rows;
  bool clash;  // two rows agree up to a position and hold a number and a text there
};

inline const std::vector<MixedKindsCase>& mixedKindsCases() {
  static const std::vector<MixedKindsCase> cases = {
      {"clash at the second position", {{"1", "'a'"}, {"2", "5"}, {"1", "7"}, {"0", "'z'"}}, true},
      {"clash at the first position", {{"'x'", "1"}, {"3", "1"}, {"4", "1"}}, true},
      {"clash behind equal rows", {{"1", "'a'"}, {"1", "'a'"}, {"1", "3"}}, true},
      {"clash at the third position",
       {{"1", "'x'", "2"}, {"1", "'x'", "'y'"}, {"1", "'w'", "0"}, {"1", "'x'", "3"}},
       true},
      {"kinds differ only behind a difference", {{"1", "'a'"}, {"2", "5"}, {"1", "'b'"}, {"2", "7"}}, false},
  };
  return cases;
}

// Calls visit(table, label) for the table of `rows` in every order of its
// rows.
inline void forEveryRowOrder(const MixedKindsCase& test,
                             const std::function<void(const Table&, const std::string&)>& visit) {
  std::vector<std::size_t> order(test.rows.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  do {
    testSupport::FieldRows permuted;
    for (std::size_t index : order) permuted.push_back(test.rows[index]);
    const Table table =
        testSupport::readTables(testSupport::tableText("M", permuted.front().size(), permuted)).at(0);
    visit(table, std::string(test.label) + ", rows " + testSupport::describeFields("", permuted));
  } while (std::next_permutation(order.begin(), order.end()));
}

// A small random table over a few values of both kinds: 1 to 3 int columns
// c0, c1, ..., each holding numbers, texts or both, and up to 7 rows.
struct RandomMixedTable {
  std::size_t columns;
  testSupport::FieldRows rows;
  std::string input;   // the table block R
  std::string header;  // describe() of R without rows
};

inline RandomMixedTable randomMixedTable(std::mt19937& random) {
  const std::vector<std::string> numbers = {"0", "1", "-2"};
  const std::vector<std::string> texts = {"'a'", "'b'", "''"};
  const std::size_t columns = 1 + random() % 3;
  const std::size_t rowCount = random() % 8;
  std::vector<int> columnKind(columns);  // 0 number, 1 text, 2 mixed
  for (int& kind : columnKind) kind = static_cast<int>(random() % 3);
  testSupport::FieldRows rows(rowCount, std::vector<std::string>(columns));
  for (auto& row : rows) {
    for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
      const bool text = columnKind[colIndex] == 2 ? random() % 2 == 1 : columnKind[colIndex] == 1;
      row[colIndex] = (text ? texts : numbers)[random() % 3];
    }
  }
  const std::string input = testSupport::tableText("R", columns, rows);
  const std::string header = testSupport::describe(Table(testSupport::readTables(input).at(0).getSchema(), "R"));
  return {columns, rows, input, header};
}
