// The layout rules shared by relquery-explain's reports: shortened node
// texts, the window shown around a failing part, the marks under it, and
// HTML escaping.
#include <gtest/gtest.h>

#include <string>

#include "explain/html_report.h"
#include "explain/layout.h"

namespace {

using explain::kTextWidth;
using explain::kWindowWidth;

TEST(ExplainLayout, ShortensLongTextsInTheMiddle) {
  const std::string sixty(60, 'a');
  EXPECT_EQ(explain::shortenText(sixty), sixty) << "60 bytes stay";
  const std::string text = std::string(30, 'h') + std::string(10, 'm') + std::string(30, 't');
  const std::string shortened = explain::shortenText(text);
  EXPECT_EQ(shortened, std::string(28, 'h') + "..." + std::string(29, 't'));
  EXPECT_EQ(shortened.size(), kTextWidth);
  // A two-byte character across the cut is kept whole or left out, never split.
  const std::string accents = std::string(27, 'a') + "\xC3\xA9" + std::string(40, 'b') + "\xC3\xA9" + "zz";
  const std::string cut = explain::shortenText(accents);
  EXPECT_EQ(cut, std::string(27, 'a') + "..." + std::string(25, 'b') + "\xC3\xA9" + "zz");
}

TEST(ExplainLayout, ValuesLongerThanALineAreShortenedWithTheirLength) {
  // Up to a line's width a text is written as the output file writes it.
  const std::string line(100, 'x');
  EXPECT_EQ(explain::shownText(line), "'" + line + "'");
  const std::string text = std::string(50, 'h') + "m" + std::string(50, 't');
  std::string shortened(1, '\'');  // piece by piece, for g++ 12's false warning
  shortened += std::string(28, 'h') + "..." + std::string(29, 't') + "' (101 bytes)";
  EXPECT_EQ(explain::shownText(text), shortened);
  // In a row line only the long text changes; commas never fall inside a value.
  EXPECT_EQ(explain::shownRowLine("7,'" + text + "','y'"),
            "7,'" + std::string(28, 'h') + "..." + std::string(29, 't') + "' (101 bytes),'y'");
  EXPECT_EQ(explain::shownRowLine("7,'" + line + "'," + std::string(20, '9')),
            "7,'" + line + "'," + std::string(20, '9'));
  // A query past the page's width keeps its ends and says how long it was.
  EXPECT_EQ(explain::shortenLongText("abcdefghij", 10), "abcdefghij");
  EXPECT_EQ(explain::shortenLongText("abcdefghijk", 10), "abc...hijk (11 bytes)");
}

// "first" through "last" joined by `separator`, each piece made by `piece`.
template <typename Piece>
std::string joinedRange(int first, int last, const std::string& separator, Piece piece) {
  std::string text;
  for (int number = first; number <= last; ++number) {
    if (number > first) text += separator;
    text += piece(number);
  }
  return text;
}

TEST(ExplainLayout, RowsOfManyValuesKeepTheFirstOnesAndCountTheRest) {
  const auto number = [](int value) { return std::to_string(value); };
  const std::string text150 = std::string(75, 'h') + std::string(75, 't');
  // Built piece by piece: g++ 12 warns falsely on "'" + a temporary string.
  std::string shortText150(1, '\'');
  shortText150 += std::string(28, 'h') + "..." + std::string(29, 't') + "' (150 bytes)";
  const struct {
    const char* name;
    std::string line;
    std::string shown;
  } cases[] = {
      // 0-9 take 19 bytes and each further number 3: 10-69 end at byte 199.
      {"300 numbers", joinedRange(0, 299, ",", number), joinedRange(0, 69, ",", number) + ",... and 230 more values"},
      {"71 numbers, one left out", joinedRange(0, 70, ",", number), joinedRange(0, 69, ",", number) + ",... and 1 more value"},
      {"70 numbers fit", joinedRange(0, 69, ",", number), joinedRange(0, 69, ",", number)},
      // Each shortened text takes 74 bytes: two and a comma fit, a third not.
      {"long texts shortened first", "1,'" + text150 + "','" + text150 + "','" + text150 + "',2",
       "1," + shortText150 + "," + shortText150 + ",... and 2 more values"},
      {"empty texts are values", joinedRange(0, 99, ",", [](int) { return std::string("''"); }),
       joinedRange(0, 66, ",", [](int) { return std::string("''"); }) + ",... and 33 more values"},
  };
  for (const auto& rowCase : cases) {
    const std::string shown = explain::shownRowLine(rowCase.line);
    EXPECT_EQ(shown, rowCase.shown) << rowCase.name;
    // A row of product shows its operands' rows joined, however they were cut.
    explain::ShownList joined(",", "value", "values");
    explain::addShownRow(joined, shown);
    EXPECT_EQ(joined.text(), shown) << rowCase.name << ": read back";
  }
}

TEST(ExplainLayout, ListsJoinedFromShownPiecesLeaveOutTheRestAtOnce) {
  explain::ShownList list(", ", "column", "columns");
  list.add(std::string(150, 'a'));  // the first piece is always kept, however wide
  list.add("b int");                // 150 + 2 + 5 bytes fit
  list.add(std::string(50, 'c'));   // past 200 bytes: left out
  list.add("d int");                // would fit, but comes after one left out
  list.leaveOut(3);
  EXPECT_EQ(list.text(), std::string(150, 'a') + ", b int, ... and 5 more columns");
  explain::ShownList empty(",", "value", "values");
  EXPECT_EQ(empty.text(), "");
  explain::addShownRow(empty, "");  // a row without columns has no value
  EXPECT_EQ(empty.text(), "");
  EXPECT_EQ(explain::shownName(std::string(100, 'n')), std::string(100, 'n'));
  EXPECT_EQ(explain::shownName(std::string(101, 'n') + " int"),
            std::string(28, 'n') + "..." + std::string(25, 'n') + " int (105 bytes)");
}

TEST(ExplainLayout, RowCounts) {
  EXPECT_EQ(explain::rowCountText(0), "0 rows");
  EXPECT_EQ(explain::rowCountText(1), "1 row");
  EXPECT_EQ(explain::rowCountText(12), "12 rows");
}

struct MarkCase {
  const char* name;
  std::string line;
  Span span;
  std::string shown;
  std::string marks;
};

TEST(ExplainLayout, MarksUnderTheSpanOfAWindow) {
  const std::string longLine = std::string(150, 'x') + "union(A, B)" + std::string(150, 'y');
  const MarkCase cases[] = {
      {"short line whole", "union(A, B)", {6, 7}, "union(A, B)", "      ^"},
      {"empty span gets one mark", "union(A,)", {8, 8}, "union(A,)", "        ^"},
      {"tab kept for alignment", "a\tEQ(b)", {2, 7}, "a\tEQ(b)", " \t^^^^^"},
      {"one mark per UTF-8 character", "\xC3\xA9t\xC3\xA9 EQ", {6, 8}, "\xC3\xA9t\xC3\xA9 EQ", "    ^^"},
      {"long line: window centred on the span", longLine, {150, 161},
       "..." + std::string(44, 'x') + "union(A, B)" + std::string(45, 'y') + "...",
       std::string(47, ' ') + std::string(11, '^')},
      {"long span: its start shown", longLine, {20, 250},
       "..." + std::string(100, 'x') + "...",
       std::string(3 + 10, ' ') + std::string(90, '^')},
  };
  for (const MarkCase& markCase : cases) {
    const explain::Window window = explain::windowAround(markCase.line, markCase.span);
    EXPECT_EQ(explain::windowText(markCase.line, window), markCase.shown) << markCase.name;
    EXPECT_EQ(explain::markLine(markCase.line, window, markCase.span), markCase.marks) << markCase.name;
    EXPECT_LE(window.to - window.from, kWindowWidth) << markCase.name;
  }
}

TEST(ExplainLayout, EscapesForHtml) {
  const struct {
    std::string bytes;
    std::string html;
  } cases[] = {
      {"select(T,EQ(a,'<b>&\"'))", "select(T,EQ(a,&#39;&lt;b&gt;&amp;&quot;&#39;))"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {std::string("a\0b", 3), "a<span class=\"byte\">\\x00</span>b"},
      {"\xFF\xC3", "<span class=\"byte\">\\xFF</span><span class=\"byte\">\\xC3</span>"},
      {"\xEF\xBF\xBE", "<span class=\"byte\">\\xEF</span><span class=\"byte\">\\xBF</span><span class=\"byte\">\\xBE</span>"},
      {"tab\there\r", "tab\there<span class=\"byte\">\\x0D</span>"},
  };
  for (const auto& escapeCase : cases) {
    std::string out;
    explain::appendEscaped(out, escapeCase.bytes);
    EXPECT_EQ(out, escapeCase.html) << escapeCase.bytes;
  }
}

}  // namespace
