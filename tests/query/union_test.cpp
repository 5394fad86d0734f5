// union: the left rows, then the right ones in the left column order, without
// duplicates.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "query/operator_tables.h"
#include "test_support.h"

namespace {

using namespace testSupport;

TEST_F(Operators, UnionKeepsLeftSchemaNameAndFirstRows) {
  const std::vector<BinaryCase> cases = {
      {"T", "T", "T(a int, b char) [1,'x'] [2,'y']"},
      {"T", "U", "T(a int, b char) [1,'x'] [2,'y'] [3,'z']"},
      {"U", "T", "U(a int, b char) [2,'y'] [3,'z'] [1,'x']"},
      {"E", "U", "E(a int, b char) [2,'y'] [3,'z']"},
      {"T", "E", "T(a int, b char) [1,'x'] [2,'y']"},
      {"E", "E", "E(a int, b char)"},
      // Reordered columns: the right rows come in the left column order.
      {"T", "R", "T(a int, b char) [1,'x'] [2,'y'] [9,'w']"},
      {"R", "T", "R(b char, a int) ['y',2] ['w',9] ['x',1]"},
      {"T", "K", "SCHEMA_ERROR"},
      {"T", "N", "SCHEMA_ERROR"},
      {"N", "T", "SCHEMA_ERROR"},
      // Two columns of one name pair one to one.
      {"XX", "XX", "X(a int, a int) [1,1] [1,5]"},
      {"XX", "YY", "X(a int, a int) [1,1] [1,5]"},
      {"YY", "XX", "Y(a int, a int) [1,5] [1,1]"},
      {"XX", "XB", "SCHEMA_ERROR"},
      {"XB", "XX", "SCHEMA_ERROR"},
      // A number and a text in one column cannot be told apart.
      {"M1", "M2", "INVALID_TYPES"},
      {"M2", "M1", "INVALID_TYPES"},
  };
  for (const BinaryCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(table(test.left) + table(test.right)); }), test.expected)
        << "union of " << test.left << " and " << test.right;
  }
  EXPECT_EQ(describe(table("T")), "T(a int, b char) [1,'x'] [2,'y'] [1,'x']") << "operands stay unchanged";
}

TEST(UnionRandom, AgreesWithPlainRules) {
  // The left rows, then the right ones, first of equal rows kept; any clash
  // fails.
  std::mt19937 random(7321);
  for (int round = 0; round < 800; ++round) {
    const RandomOperands operands = randomOperands(random);
    const std::map<std::string, Table> tables = tablesByName(operands.input);
    FieldRows both = operands.left;
    both.insert(both.end(), operands.right.begin(), operands.right.end());
    FieldRows unique;
    const std::string expected = plainDistinct(both, unique) ? describeFields(operands.header, unique) : "INVALID_TYPES";
    EXPECT_EQ(outcome([&] { return describe(tables.at("L") + tables.at("R")); }), expected)
        << "union of\n" << operands.input;
  }
}

}  // namespace
