// Tables and case records shared by the tests of the operators, and the
// random operands of their randomised tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

// Tables shared by the operators' cases. XX and YY have two columns named a
// (only a renaming can make such), XB the columns a and b.
class Operators : public ::testing::Test {
 protected:
  Operators()
      : _tables(testSupport::tablesByName(
            "T(a int, b char)\n1,'x'\n2,'y'\n1,'x'\n\n"
            "U(a int, b char)\n2,'y'\n3,'z'\n\n"
            "R(b char, a int)\n'y',2\n'w',9\n\n"
            "V(a int, b char)\n1,'x'\n\n"
            "E(a int, b char)\n\n"
            "K(a char, b char)\n1,'x'\n\n"
            "N(a int)\n1\n\n"
            "C(c int)\n7\n8\n\n"
            "G(a char, z int)\n5,5\n\n"
            "P(id int, name char, age int)\n1,'al',30\n2,'bo',40\n3,'al',30\n1,'al',30\n\n"
            "X(p int, q int)\n1,1\n1,5\n\n"
            "Y(p int, q int)\n1,5\n\n"
            "M1(a int)\n1\n\n"
            "M2(a int)\n'q'\n")) {
    _tables.emplace("XX", Table::rename(table("X"), "a,a"));
    _tables.emplace("XB", Table::rename(table("X"), "a,b"));
    _tables.emplace("YY", Table::rename(table("Y"), "a, a"));
  }

  const Table& table(const std::string& name) const { return _tables.at(name); }

  std::map<std::string, Table> _tables;
};

struct BinaryCase {
  std::string left;
  std::string right;
  std::string expected;  // describe() of the result, or the failure
};

struct ListCase {
  std::string table;
  std::string list;
  std::string expected;  // describe() of the result, or the failure
};

// Two random operands with the same int columns c0, c1, ...: per column,
// values of one kind only or of both kinds, so that some pairs of tables
// clash and most do not.
struct RandomOperands {
  testSupport::FieldRows left;
  testSupport::FieldRows right;
  std::string input;  // table blocks L and R
  std::string header; // describe() of L without rows
};

inline RandomOperands randomOperands(std::mt19937& random) {
  const std::vector<std::string> values = {"0", "1", "'a'", "'b'"};
  const std::size_t columns = 1 + random() % 3;
  std::vector<unsigned> columnValues(columns);
  for (unsigned& choice : columnValues) choice = static_cast<unsigned>(random() % 3);
  auto makeRows = [&](std::size_t count) {
    testSupport::FieldRows rows(count, std::vector<std::string>(columns));
    for (auto& row : rows) {
      for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
        const unsigned choice = columnValues[colIndex];
        const std::size_t pick = random() % (choice == 2 ? 4 : 2);
        row[colIndex] = values[choice == 2 ? pick : pick + 2 * choice];
      }
    }
    return rows;
  };
  RandomOperands operands;
  operands.left = makeRows(random() % 6);
  operands.right = makeRows(random() % 6);
  operands.input = testSupport::tableText("L", columns, operands.left) + testSupport::tableText("R", columns, operands.right);
  operands.header = "L(";
  for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
    operands.header += (colIndex > 0 ? ", c" : "c") + std::to_string(colIndex) + " int";
  }
  operands.header += ")";
  return operands;
}
