// Conditions of select: the separator search, and parsing and evaluation of
// Expression.
#include "query/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

// The separator search's answer as text: the position, "-1" or "PARSE_ERROR".
std::string separatorOf(std::string_view text) {
  // Turning the exception into text lets one expected column hold both positions and failures. Any
  // other exception type escapes and fails the test.
  try {
    return std::to_string(Expression::findParameterSeparator(text));
  } catch (Expression::Exception) {
    return "PARSE_ERROR";
  }
}

// The search keeps a parenthesis depth and a quote state side by side. In "f(a,b),c" the comma at
// 3 lies at depth 1 and is passed over; the depth is back to 0 at index 5, so the answer is 6. A
// depth below zero is an error, but one that never returns to zero just gives -1.
TEST(FindParameterSeparator, FirstCommaOutsideParenthesesAndQuotes) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Quotes hide commas but not parentheses. In "(')',b" the parenthesis at 2 closes the one at 0
  // although it is quoted, so the comma at 4 counts. In "''','a" the third quote opens a new text,
  // which shelters the comma at 3.
  const std::vector<Case> cases = {
      {"a,b", "1"},
      {"f(a,b),c", "6"},
      {"'a,b',c", "5"},
      {"(a,b", "-1"},
      {"", "-1"},
      {"a),b", "PARSE_ERROR"},
      {"')',b", "PARSE_ERROR"},
      {"abc", "-1"},
      {",", "0"},
      {"(a,b)", "-1"},
      {"a,b),c", "1"},            // nothing after the separator is examined
      {"a,(", "1"},
      {"(a)(b),c", "6"},
      {"'a,b", "-1"},             // a quote never closed shelters the rest
      {"'(',b", "-1"},            // parentheses count inside quotes
      {"(')',b", "4"},
      {"''','a", "-1"},
      {"'',b", "2"},
      {")", "PARSE_ERROR"},
      {"(()),x", "4"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(separatorOf(test.text), test.expected) << "separator of \"" << test.text << "\"";
  }
}

// One row of each kind of interest; code holds a number in row 0 and a text
// in row 1, big holds saturated numbers.
const char* const kConditionTable =
    "T(a int, b int, name char, code char, big int)\n"
    "1,2,'bo',5,99999999999999999999\n"
    "2,2,'al','x',-99999999999999999999\n"
    "0,7,'Zed',5,9223372036854775807\n";

// Parses the condition anew for each call and evaluates it on one row. Construction and evaluation
// share the try block, so "PARSE_ERROR" doesn't tell which of the two failed; the ExpressionParse
// test below separates them.
std::string evaluateOn(const Table& table, const std::string& condition, int rowIndex) {
  try {
    const Expression expression(condition, table.getSchema());
    return expression.evaluate(table.getRow(rowIndex)) ? "true" : "false";
  } catch (Expression::Exception) {
    return "PARSE_ERROR";
  }
}

TEST(ExpressionEvaluate, TableOfConditions) {
  const Table table = readTables(kConditionTable).at(0);
  struct Case {
    std::string condition;
    int row;
    std::string expected;  // "true", "false" or "PARSE_ERROR"
  };
  // The row index picks the values: row 0 has a=1, b=2, row 1 has a=2, b=2, and row 2 has a=0,
  // b=7. An operand without digits reads as 0, hence EQ(a,) holds on row 2 only. Twenty nines
  // saturate to 9223372036854775807, which makes them equal to the value stored in row 2. A quoted
  // parenthesis still counts, so 'a(b' leaves the condition unbalanced.
  const std::vector<Case> cases = {
      // Comparisons of numbers.
      {"EQ(a,1)", 0, "true"},
      {"EQ(a,1)", 1, "false"},
      {"EQ( a , 1 )", 0, "true"},
      {"NEQ(a,1)", 0, "false"},
      {"LT(a,1)", 0, "false"},
      {"LTE(a,1)", 0, "true"},
      {"GT(a,1)", 0, "false"},
      {"GTE(a,1)", 0, "true"},
      {"GT(a,-1)", 0, "true"},
      {"LT(b,a)", 1, "false"},
      {"LTE(b,a)", 1, "true"},
      {"GT(b,a)", 0, "true"},
      {"EQ(a,+1)", 0, "true"},
      {"EQ(a,1x)", 0, "true"},
      // A name that is no column reads as a number.
      {"EQ(a,)", 2, "true"},
      {"EQ(a,)", 0, "false"},
      {"EQ(nosuch,0)", 0, "true"},
      {"EQ(nosuch,0)", 1, "true"},
      {"EQ(A,0)", 0, "true"},
      // Texts: byte order, quotes, blanks.
      {"EQ(name,'bo')", 0, "true"},
      {"EQ(name,  'bo'  )", 0, "true"},
      {"EQ(name,' bo ')", 0, "false"},
      {"NEQ(name,'bo')", 0, "false"},
      {"GT(name,'bo')", 0, "false"},
      {"GTE(name,'bo')", 0, "true"},
      {"LT(name,'bob')", 0, "true"},
      {"LTE(name,'bo')", 0, "true"},
      {"GT(name,'Zz')", 0, "true"},
      {"LT(name,'a')", 2, "true"},
      {"EQ(name,'a,b')", 0, "false"},
      {"EQ('a,b','a,b')", 0, "true"},
      {"EQ('','')", 0, "true"},
      {"EQ(name,')", 0, "false"},  // a lone quote is the empty text
      {"NEQ(name,')", 0, "true"},
      {"EQ(name,'a(b')", 0, "PARSE_ERROR"},
      {"EQ(name,'x)", 0, "PARSE_ERROR"},
      // A number beside a text fails, whatever the column's declared type.
      {"LT(a,'x')", 0, "PARSE_ERROR"},
      {"EQ(a,'1')", 0, "PARSE_ERROR"},
      {"EQ(code,5)", 0, "true"},
      {"EQ(code,5)", 1, "PARSE_ERROR"},
      // 64-bit numbers, saturated beyond.
      {"EQ(big,9223372036854775807)", 0, "true"},
      {"EQ(big,99999999999999999999)", 2, "true"},
      {"EQ(big,-9223372036854775808)", 1, "true"},
      {"GT(9223372036854775807,9223372036854775806)", 0, "true"},
      {"LT(-9223372036854775808,-9223372036854775807)", 0, "true"},
      // Keywords: exact, untrimmed; AND, OR, NOT.
      {" EQ(a,1)", 0, "PARSE_ERROR"},
      {"EQ (a,1)", 0, "PARSE_ERROR"},
      {"eq(a,1)", 0, "PARSE_ERROR"},
      {"AND(EQ(a,1), EQ(b,2))", 0, "PARSE_ERROR"},
      {"AND(EQ(a,1),EQ(b,2))", 0, "true"},
      {"AND(EQ(a,1),EQ(b,2))", 1, "false"},
      {"OR(EQ(a,5),EQ(b,2))", 1, "true"},
      {"OR(EQ(a,5),EQ(b,5))", 1, "false"},
      {"NOT(EQ(a,1))", 0, "false"},
      {"NOT(EQ(a,1))", 1, "true"},
      {"NOT(NOT(EQ(a,1)))", 0, "true"},
      {"EQ(a,1)xyz", 0, "true"},
      // Malformed texts.
      {"EQ(a,1", 0, "PARSE_ERROR"},
      {"EQ a,1)", 0, "PARSE_ERROR"},
      {"EQ(a)", 0, "PARSE_ERROR"},
      {"NOT(a,b)", 0, "PARSE_ERROR"},
      {"EQ(a,b,c)", 0, "PARSE_ERROR"},
      {"XOR(EQ(a,1),EQ(b,2))", 0, "PARSE_ERROR"},
      {"EQ(a),1)", 0, "PARSE_ERROR"},
      // Operands where conditions belong and the reverse.
      {"NOT(a)", 0, "PARSE_ERROR"},
      {"AND(a,b)", 0, "PARSE_ERROR"},
      {"OR(a,b)", 0, "PARSE_ERROR"},
      {"EQ(EQ(a,1),1)", 0, "PARSE_ERROR"},
      {"EQ(1,NOT(EQ(a,1)))", 0, "PARSE_ERROR"},
      {"a", 0, "PARSE_ERROR"},
      {"'x'", 0, "PARSE_ERROR"},
      {"", 0, "PARSE_ERROR"},
      // The second condition of AND and OR is looked at only when needed.
      {"OR(EQ(a,1),EQ(a,'x'))", 0, "true"},
      {"OR(EQ(a,1),EQ(a,'x'))", 1, "PARSE_ERROR"},
      {"AND(EQ(a,2),EQ(a,'x'))", 0, "false"},
      {"AND(EQ(a,2),EQ(a,'x'))", 1, "PARSE_ERROR"},
      {"OR(EQ(a,1),a)", 0, "true"},
      {"OR(EQ(a,1),a)", 1, "PARSE_ERROR"},
      {"AND(EQ(a,2),NOT(a))", 0, "false"},
      {"AND(EQ(a,2),NOT(a))", 1, "PARSE_ERROR"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(evaluateOn(table, test.condition, test.row), test.expected)
        << "condition \"" << test.condition << "\" on row " << test.row;
  }
}

// Checks three pairs of opposite comparisons on texts and on numbers, including equal values, the
// empty text, negative numbers and mixed case. Row 2 holds equal values in both pairs, the case
// where a strict comparison and its inclusive form differ.
TEST(ExpressionEvaluate, GreaterIsTheNegationOfLessOrEqual) {
  const Table table = readTables(
                          "S(x char, y char, m int, n int)\n"
                          "'a','b',1,2\n'b','a',2,1\n'a','a',3,3\n'','a',-4,0\n'B','a',0,-4\n")
                          .at(0);
  for (int rowIndex = 0; rowIndex < static_cast<int>(table.getRowCount()); ++rowIndex) {
    for (const char* pair : {"x,y", "m,n"}) {
      const std::string args = std::string("(") + pair + ")";
      // The answers are compared as strings, so exactly one of the two may be "true". If both
      // sides failed, the equal "PARSE_ERROR" texts would fail the check too.
      EXPECT_NE(evaluateOn(table, "GT" + args, rowIndex), evaluateOn(table, "LTE" + args, rowIndex))
          << "GT against LTE" << args << " on row " << rowIndex;
      EXPECT_NE(evaluateOn(table, "GTE" + args, rowIndex), evaluateOn(table, "LT" + args, rowIndex))
          << "GTE against LT" << args << " on row " << rowIndex;
      EXPECT_NE(evaluateOn(table, "NEQ" + args, rowIndex), evaluateOn(table, "EQ" + args, rowIndex))
          << "NEQ against EQ" << args << " on row " << rowIndex;
    }
  }
  // Row 4 compares 'B' with 'a' and row 3 compares '' with 'a'. The loop above shows only that the
  // operators are consistent with each other; these two lines fix the direction of the order.
  EXPECT_EQ(evaluateOn(table, "LT(x,y)", 4), "true") << "upper case sorts before lower case";
  EXPECT_EQ(evaluateOn(table, "LT(x,y)", 3), "true") << "the empty text sorts first";
}

// An operand is looked up among the column names before it is read as a number, so a column called
// 1 hides the number 1.
TEST(ExpressionEvaluate, ColumnNameWinsOverANumberWrittenTheSame) {
  const Table table = readTables("T(x int, 1 int)\n5,7\n").at(0);
  // Compares 5 with 7, the value in column 1. The next line compares that same 7 with the number
  // 7, which names no column.
  EXPECT_EQ(evaluateOn(table, "EQ(x,1)", 0), "false") << "1 is the column holding 7";
  EXPECT_EQ(evaluateOn(table, "EQ(1,7)", 0), "true");
  EXPECT_EQ(evaluateOn(table, "EQ(x,5)", 0), "true");
}

// The constructor rejects broken syntax, but an operand in a condition's place, or a number beside
// a text, is accepted until evaluation reaches it. That delay is what lets OR(EQ(a,1),a) be true
// on a row where a is 1.
TEST(ExpressionParse, SyntaxFailsAtOnceMisplacedPartsOnlyWhenReached) {
  const Schema schema("a int, name char");
  for (const char* malformed :
       {" EQ(a,1)", "EQ(a,1", "EQ a,1)", "EQ(a)", "NOT(a,b)", "EQ(a,b,c)", "eq(a,1)", "EQ(name,'x)",
        "EQ(name,'a(b')", "AND(EQ(a,1), EQ(a,2))", "a,b"}) {
    EXPECT_THROW((void)Expression(malformed, schema), Expression::Exception) << "parsing \"" << malformed << "\"";
  }
  // Each of these gives "PARSE_ERROR" when evaluated in the table of conditions above, yet must
  // construct without a throw.
  for (const char* misplaced : {"NOT(a)", "AND(a,b)", "EQ(EQ(a,1),1)", "a", "LT(a,'x')"}) {
    EXPECT_NO_THROW((void)Expression(misplaced, schema)) << "parsing \"" << misplaced << "\"";
  }
}

// Nesting this deep would cost a parser or evaluator that recurses one call per level at least
// 20001 nested calls, so the test guards stack use as well as the result.
TEST(ExpressionEvaluate, DeeplyNestedConditions) {
  const Table table = readTables(kConditionTable).at(0);
  // Must stay odd: on row 0 EQ(a,1) is true and an odd number of negations makes it false, while
  // row 1 starts from false and ends true.
  constexpr int kDepth = 20001;
  std::string negations;
  for (int level = 0; level < kDepth; ++level) negations += "NOT(";
  negations += "EQ(a,1)";
  negations += std::string(kDepth, ')');
  EXPECT_EQ(evaluateOn(table, negations, 0), "false") << "an odd number of negations";
  EXPECT_EQ(evaluateOn(table, negations, 1), "true");

  std::string chain;
  // Each AND holds the next one as its second condition. Rows 0 and 1 have b=2, so evaluation goes
  // down through all 10000 levels and EQ(a,1) decides; row 2 has b=7 and is false at the outermost
  // AND.
  for (int level = 0; level < 10000; ++level) chain += "AND(EQ(b,2),";
  chain += "EQ(a,1)";
  chain += std::string(10000, ')');
  EXPECT_EQ(evaluateOn(table, chain, 0), "true");
  EXPECT_EQ(evaluateOn(table, chain, 1), "false");
  EXPECT_EQ(evaluateOn(table, chain, 2), "false");
}

}  // namespace
