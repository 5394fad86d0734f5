// Which bytes are a UTF-8 character, and where a text may be cut.
#include "model/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LengthCase {
  std::string bytes;
  std::size_t length;  // of the character that starts `bytes`; 0: none
};

TEST(Utf8, CharacterLengthFollowsTheStandardsTable) {
  const std::vector<LengthCase> cases = {
      {"", 0},
      {"a", 1},
      {std::string("\0", 1), 1},
      {"\x7F", 1},
      {"\xC3\xA9", 2},          // é
      {"\xC3\xA9x", 2},         // only the first character counts
      {"\x80", 0},              // a continuation byte on its own
      {"\xC0\xAF", 0},          // '/' written overlong in two bytes
      {"\xC1\xBF", 0},
      {"\xC3", 0},              // cut short
      {"\xC3x", 0},             // no continuation byte after the lead
      {"\xE2\x82\xAC", 3},      // €
      {"\xE0\x80\xAF", 0},      // overlong in three bytes
      {"\xE0\xA0\x80", 3},      // U+0800, the first three-byte character
      {"\xED\x9F\xBF", 3},      // U+D7FF, just below the surrogates
      {"\xED\xA0\x80", 0},      // U+D800, a surrogate
      {"\xEF\xBF\xBF", 3},      // U+FFFF is a character of UTF-8
      {"\xE2\x82", 0},
      {"\xF0\x9F\x98\x80", 4},  // U+1F600
      {"\xF0\x8F\xBF\xBF", 0},  // overlong in four bytes
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, the last code point
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(utf8::characterLength(c.bytes), c.length) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, AWholeTextIsValidOnlyWhenEveryCharacterIs) {
  EXPECT_TRUE(utf8::isValid(""));
  EXPECT_TRUE(utf8::isValid("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(utf8::isValid("caf\xC3\xA9\xC3"));     // last character cut short
  EXPECT_FALSE(utf8::isValid("a\xED\xA0\x80z"));     // a surrogate inside
  EXPECT_FALSE(utf8::isValid("\xC3\xA9\xA9"));        // one continuation byte too many
}

TEST(Utf8, CutsFallBetweenCharacters) {
  const std::string text = "a\xE2\x82\xAC" "b";  // a, €, b: bytes 0, 1-3, 4
  EXPECT_EQ(utf8::cutAtOrBefore(text, 0), 0U);
  EXPECT_EQ(utf8::cutAtOrBefore(text, 1), 1U);
  EXPECT_EQ(utf8::cutAtOrBefore(text, 2), 1U);
  EXPECT_EQ(utf8::cutAtOrBefore(text, 3), 1U);
  EXPECT_EQ(utf8::cutAtOrBefore(text, 4), 4U);
  EXPECT_EQ(utf8::cutAtOrBefore(text, 5), 5U);
  EXPECT_EQ(utf8::cutAtOrAfter(text, 2), 4U);
  EXPECT_EQ(utf8::cutAtOrAfter(text, 4), 4U);
  EXPECT_EQ(utf8::cutAtOrAfter("\xE2\x82\xAC", 1), 3U);  // to the end when nothing starts after
}

TEST(Utf8, ALongTextIsShortenedInTheMiddleBetweenCharacters) {
  // 10 bytes into 9: 3 bytes at most from the start, the other 3 from the end.
  EXPECT_EQ(utf8::joinedWithEllipsis(utf8::cutInTheMiddle("abcdefghij", 9)), "abc...hij");
  // The € (3 bytes) across the head's cut is left out whole, as is the é
  // across the tail's.
  const utf8::MiddleCut cut = utf8::cutInTheMiddle("ab\xE2\x82\xAC" "cdefg\xC3\xA9hi", 9);
  EXPECT_EQ(cut.head, "ab");
  EXPECT_EQ(cut.tail, "hi");
  EXPECT_TRUE(utf8::isValid(utf8::joinedWithEllipsis(cut)));
}

}  // namespace
