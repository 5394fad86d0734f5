// minus: the left distinct rows that equal no right row.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "query/operator_tables.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// Subtracts tables with operator- and compares the described result, or the failure's name, with
// the expected text. Fixed tables cover schemas and column order, then columns of mixed kinds, and
// last random operands are checked against a plain nested loop. The left operand gives the result
// its name and columns, and its rows are made distinct before the right rows are looked at.
TEST_F(Operators, DifferenceKeepsLeftRowsEqualToNoRightRow) {
  // R has its columns in the order b, a, yet T minus R removes [2,'y'], so columns are paired by
  // name. E has no rows, but E minus K still fails: the schemas are checked first.
  const std::vector<BinaryCase> cases = {
      {"T", "T", "T(a int, b char)"},
      {"T", "U", "T(a int, b char) [1,'x']"},
      {"U", "T", "U(a int, b char) [3,'z']"},
      {"T", "E", "T(a int, b char) [1,'x'] [2,'y']"},
      {"E", "T", "E(a int, b char)"},
      {"T", "V", "T(a int, b char) [2,'y']"},
      {"T", "R", "T(a int, b char) [1,'x']"},
      {"R", "T", "R(b char, a int) ['w',9]"},
      {"T", "K", "SCHEMA_ERROR"},
      {"E", "K", "SCHEMA_ERROR"},
      {"T", "N", "SCHEMA_ERROR"},
      {"XX", "XX", "X(a int, a int)"},
      {"XX", "YY", "X(a int, a int) [1,1]"},
      {"XX", "XB", "SCHEMA_ERROR"},
  };
  for (const BinaryCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(table(test.left) - table(test.right)); }), test.expected)
        << "difference of " << test.left << " and " << test.right;
  }
}

// Rows are compared column by column up to the first difference, so a clash counts only if all
// earlier columns are equal.
TEST(DifferenceMixedKinds, FailsOnlyWhenAClashComesBeforeTheFirstEqualRow) {
  const std::map<std::string, Table> tables = tablesByName(
      "L1(a int, b char)\n1,'a'\n\n"
      "L2(a int, b char)\n1,'a'\n1,3\n\n"
      "L3(a int, b char)\n2,'b'\n\n"
      "L4(a int, b char)\n1,'a'\n2,3\n\n"
      "R1(a int, b char)\n1,5\n1,'a'\n\n"
      "R2(a int, b char)\n1,'a'\n1,5\n\n"
      "R3(a int, b char)\n2,5\n\n"
      "R4(a int, b char)\n1,5\n\n"
      "R5(a int, b char)\n2,'b'\n'z','b'\n\n"
      "R6(a int, b char)\n\n"
      "R7(a int, b char)\n2,3\n\n"
      "R8(a int, b char)\n5,'a'\n5,1\n");
  // L1 against R1 meets 'a' beside 5 first and fails; R2 has the equal row first, so its clash is
  // never reached. With R3 the rows already differ at 1 and 2. L2 fails even against the empty R6,
  // because its own rows clash while being made distinct.
  const std::vector<BinaryCase> cases = {
      {"L1", "R1", "INVALID_TYPES"},
      {"L1", "R2", "L1(a int, b char)"},
      {"L1", "R3", "L1(a int, b char) [1,'a']"},
      {"L1", "R4", "INVALID_TYPES"},
      {"L1", "R5", "INVALID_TYPES"},
      {"L3", "R5", "L3(a int, b char)"},
      {"L1", "R6", "L1(a int, b char) [1,'a']"},
      {"L2", "R6", "INVALID_TYPES"},
      {"L4", "R7", "L4(a int, b char) [1,'a']"},
      {"L1", "R8", "L1(a int, b char) [1,'a']"},
  };
  for (const BinaryCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(tables.at(test.left) - tables.at(test.right)); }), test.expected)
        << "difference of " << test.left << " and " << test.right;
  }
}

TEST(MinusRandom, AgreesWithPlainRules) {
  // The distinct left rows, each compared with the right rows in order: an
  // equal row removes it, a clash before that fails.
  std::mt19937 random(7321);
  for (int round = 0; round < 800; ++round) {
    const RandomOperands operands = randomOperands(random);
    const std::map<std::string, Table> tables = tablesByName(operands.input);
    // Stays the answer unless both the left rows and the comparison with the right rows get
    // through without a clash.
    std::string expected = "INVALID_TYPES";
    FieldRows leftUnique;
    if (plainDistinct(operands.left, leftUnique)) {
      FieldRows kept;
      bool clash = false;
      for (const auto& row : leftUnique) {
        bool removed = false;
        for (const auto& other : operands.right) {
          bool kindsDiffer = false;
          // A negative position means that the rows are equal; otherwise kindsDiffer tells whether
          // the first difference is a number beside a text.
          const int position = firstDifference(row, other, kindsDiffer);
          if (position < 0) {
            removed = true;
            break;
          }
          if (kindsDiffer) {
            clash = true;
            break;
          }
        }
        // The break above leaves only the loop over the right rows; this one ends the left rows
        // too, since one clash fails the whole operation.
        if (clash) break;
        if (!removed) kept.push_back(row);
      }
      if (!clash) expected = describeFields(operands.header, kept);
    }
    EXPECT_EQ(outcome([&] { return describe(tables.at("L") - tables.at("R")); }), expected)
        << "difference of\n" << operands.input;
  }
}

}  // namespace
