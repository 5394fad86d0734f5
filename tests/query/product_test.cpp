// product: every left row joined with every right row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/operator_tables.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// The left operand drives the outer loop, so T's three rows and C's two give six, with T's
// repeated row kept. A column name found in both operands fails whatever its type, and even when
// one operand has no rows, as for T and E.
TEST_F(Operators, ProductJoinsEveryRowPairWithoutName) {
  const std::vector<BinaryCase> cases = {
      {"T", "C", "(a int, b char, c int) [1,'x',7] [1,'x',8] [2,'y',7] [2,'y',8] [1,'x',7] [1,'x',8]"},
      {"C", "T", "(c int, a int, b char) [7,1,'x'] [7,2,'y'] [7,1,'x'] [8,1,'x'] [8,2,'y'] [8,1,'x']"},
      {"C", "E", "(c int, a int, b char)"},
      {"E", "C", "(a int, b char, c int)"},
      {"T", "T", "SCHEMA_ERROR"},
      {"T", "G", "SCHEMA_ERROR"},
      {"T", "E", "SCHEMA_ERROR"},
      {"C", "C", "SCHEMA_ERROR"},
  };
  for (const BinaryCase& test : cases) {
    EXPECT_EQ(outcome([&] { return describe(table(test.left) * table(test.right)); }), test.expected)
        << "product of " << test.left << " and " << test.right;
  }
}

}  // namespace
