// Helper: trimming blanks, counting, splitting and reading numbers.
#include "model/helper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Only the space character is removed, and only from the outside in until another character is
// met: " \r x \r " loses its outer spaces but keeps those between the carriage returns.
TEST(HelperTrim, RemovesBlanksOnlyAtBothEnds) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"   ", ""},
      {"abc", "abc"},
      {"  abc  ", "abc"},
      {" a b ", "a b"},
      {"\tabc\t", "\tabc\t"},      // a tab is no blank
      {" \r x \r ", "\r x \r"},    // nor is a carriage return
      {" \n", "\n"},
      {std::string(" a\0b ", 5), std::string("a\0b", 3)},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Helper::trim(test.input), test.expected) << "trim of \"" << test.input << "\"";
  }
}

TEST(HelperCountChar, CountsEveryPosition) {
  EXPECT_EQ(Helper::countChar("", ','), 0);
  EXPECT_EQ(Helper::countChar("abc", ','), 0);
  EXPECT_EQ(Helper::countChar(",a,,b,", ','), 4);
  EXPECT_EQ(Helper::countChar("a a  a", ' '), 3);
  // The explicit length of 3 makes the view cover both NULs; built from the pointer alone it would
  // be empty and the count 0.
  EXPECT_EQ(Helper::countChar(std::string_view("\0x\0", 3), '\0'), 2);
}

// Separators are not merged and none is ignored at the ends, so ",a,,b," with its four commas
// gives five pieces, three of them empty. Text without a separator gives one piece, even when it
// is empty.
TEST(HelperSplit, CutsIntoCountPlusOneTrimmedPieces) {
  struct Case {
    std::string input;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", {""}},
      {"   ", {""}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {" a , b ,c ", {"a", "b", "c"}},
      {",", {"", ""}},
      {",a,,b,", {"", "a", "", "b", ""}},
      {" x y , z", {"x y", "z"}},
      {"\ta ,b\t", {"\ta", "b\t"}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Helper::split(test.input, ','), test.expected) << "split of \"" << test.input << "\"";
  }
  // With a blank as separator, two blanks in a row leave an empty piece between them, so a caller
  // must not expect the type at index 1.
  EXPECT_EQ(Helper::split("id  int", ' '), (std::vector<std::string>{"id", "", "int"}));
}

// Leading whitespace is skipped, including the tabs and carriage returns that trim keeps, then one
// sign is taken, then digits up to the first other character. Without a digit right after the sign
// the result is 0.
TEST(HelperParseNumber, ReadsLeadingDigitsAndSaturates) {
  struct Case {
    std::string input;
    std::int64_t expected;
  };
  // Eighteen digits always fit into 64 bits, nineteen may not, and leading zeros must not count
  // towards that. The value 18446744073709551616 is 2^64, which would wrap round to 0 in unsigned
  // arithmetic instead of saturating.
  const std::vector<Case> cases = {
      {"", 0},
      {"   ", 0},
      {"0", 0},
      {"42", 42},
      {"-7", -7},
      {"+7", 7},
      {"7x", 7},
      {"12abc", 12},
      {"x7", 0},
      {"-", 0},
      {"+", 0},
      {"--5", 0},
      {"+-5", 0},
      {"- 5", 0},
      {"1 2", 1},
      {"007", 7},
      {"-0", 0},
      {" \t\n\v\f\r15", 15},
      {"\t-15", -15},
      {"1.5", 1},
      {"12345678901234", 12345678901234},
      {"999999999999999999", 999999999999999999},
      {"999999999999999999x", 999999999999999999},
      {"1234567890123456789", 1234567890123456789},
      {"000000000000000000012", 12},
      {"9223372036854775807", kMax},
      {"-9223372036854775807", -kMax},
      {"-9223372036854775808", kMin},
      {"9223372036854775808", kMax},
      {"-9223372036854775809", kMin},
      {"99999999999999999999999999", kMax},
      {"-99999999999999999999999999", kMin},
      {"+00000000000000000000000000009", 9},
      {"18446744073709551616", kMax},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Helper::parseNumber(test.input), test.expected) << "number \"" << test.input << "\"";
  }
}

}  // namespace
