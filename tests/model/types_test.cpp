// Cell values: kinds, accessors and the comparisons of numbers and texts.
#include "model/types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The ends of the range catch a comparison made by subtraction: kMin - kMax does not fit into 64
// bits.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(BasicTypeKinds, AccessorsAnswerForTheirKindOnly) {
  const Number number(-12);
  EXPECT_TRUE(number.isNumber());
  EXPECT_FALSE(number.isText());
  EXPECT_EQ(number.kind(), BasicType::Kind::NUMBER);
  EXPECT_EQ(number.getNumber(), -12);
  // Asking a cell for the other kind does not throw: a number answers with an empty text and a
  // text with 0, so a caller must check the kind to tell this from a real empty text or 0.
  EXPECT_EQ(number.getText(), "");

  const Text text("abc");
  EXPECT_TRUE(text.isText());
  EXPECT_FALSE(text.isNumber());
  EXPECT_EQ(text.kind(), BasicType::Kind::TEXT);
  EXPECT_EQ(text.getText(), "abc");
  EXPECT_EQ(text.getNumber(), 0);

  const BasicType zero;
  EXPECT_TRUE(zero.isNumber());
  EXPECT_EQ(zero.getNumber(), 0);

  // The length is given because a plain literal would end at the NUL, leaving only "a".
  const std::string bytes("a\0b\xff", 4);
  EXPECT_EQ(Text(bytes).getText(), bytes) << "a text holds NUL and high bytes whole";

  // Copied into a plain BasicType, a Text still gives its text; the fields of Comparison below
  // depend on that.
  const BasicType copy = text;
  EXPECT_EQ(copy.getText(), "abc") << "a copy views the same bytes";
}

// One comparison of two cells of one kind and what ==, <= and < answer.
struct Comparison {
  const char* label;
  BasicType left;
  BasicType right;
  bool equal;
  bool lessOrEqual;
  bool less;
};

TEST(BasicTypeComparison, NumbersAsSignedIntegersTextsAsUnsignedBytes) {
  // Texts compare byte by byte, not as numbers: '10' comes before '9' since '1' is below '9'. As a
  // signed char, \x80 would be -128 and sort before 'z' (122); as an unsigned byte it is 128 and
  // sorts after. NULs count as bytes, so 'a' is a proper prefix of 'a\0' and comes first.
  const std::vector<Comparison> cases = {
      {"3 vs 10", Number(3), Number(10), false, true, true},
      {"10 vs 3", Number(10), Number(3), false, false, false},
      {"5 vs 5", Number(5), Number(5), true, true, false},
      {"-4 vs 2", Number(-4), Number(2), false, true, true},
      {"min vs max", Number(kMin), Number(kMax), false, true, true},
      {"max vs min", Number(kMax), Number(kMin), false, false, false},
      {"'10' vs '9'", Text("10"), Text("9"), false, true, true},
      {"'9' vs '10'", Text("9"), Text("10"), false, false, false},
      {"'ab' vs 'abc' (prefix first)", Text("ab"), Text("abc"), false, true, true},
      {"'abc' vs 'ab'", Text("abc"), Text("ab"), false, false, false},
      {"'' vs 'a'", Text(""), Text("a"), false, true, true},
      {"'' vs ''", Text(""), Text(""), true, true, false},
      {"'Z' vs 'a' (upper before lower)", Text("Z"), Text("a"), false, true, true},
      {"'b' vs 'B'", Text("b"), Text("B"), false, false, false},
      {"'same' vs 'same'", Text("same"), Text("same"), true, true, false},
      {"'\\x80' vs 'z' (bytes unsigned)", Text("\x80"), Text("z"), false, false, false},
      {"'z' vs '\\xff'", Text("z"), Text("\xff"), false, true, true},
      {"'a\\0b' vs 'a\\0c'", Text(std::string_view("a\0b", 3)), Text(std::string_view("a\0c", 3)),
       false, true, true},
      {"'a' vs 'a\\0'", Text("a"), Text(std::string_view("a\0", 2)), false, true, true},
  };
  for (const Comparison& test : cases) {
    EXPECT_EQ(test.left == test.right, test.equal) << test.label << ": ==";
    EXPECT_EQ(test.left <= test.right, test.lessOrEqual) << test.label << ": <=";
    EXPECT_EQ(test.left < test.right, test.less) << test.label << ": <";
    // Only the sign of the order is compared with the expected answers; its size is left open.
    const int order = BasicType::compareSameKind(test.left, test.right);
    EXPECT_EQ(order < 0, test.less) << test.label << ": compareSameKind sign";
    EXPECT_EQ(order == 0, test.equal) << test.label << ": compareSameKind zero";
  }
}

TEST(BasicTypeComparison, NumberBesideTextThrowsInvalidTypes) {
  const Number number(1);
  const Text text("1");
  // Both operand orders are tried for each operator; the cast to void marks the result as unused
  // on purpose.
  EXPECT_THROW((void)(number == text), BasicType::Exception) << "== never answers false";
  EXPECT_THROW((void)(text == number), BasicType::Exception);
  EXPECT_THROW((void)(number <= text), BasicType::Exception);
  EXPECT_THROW((void)(text <= number), BasicType::Exception);
  EXPECT_THROW((void)(number < text), BasicType::Exception);
  EXPECT_THROW((void)(text < number), BasicType::Exception);
  // EXPECT_THROW above checks that an exception of this type comes; the value it carries is read
  // here.
  try {
    (void)(number == text);
  } catch (BasicType::Exception failure) {
    EXPECT_EQ(failure, BasicType::INVALID_TYPES);
  }
}

}  // namespace
