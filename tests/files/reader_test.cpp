// Reading input text into a query and tables.
#include "files/iohandler.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

using namespace std::string_literals;

// The query and every table read from `input`, one per line, or the failure.
std::string readDescription(const std::string& input) {
  std::istringstream is(input);
  std::string query;
  try {
    const std::vector<Table> tables = IOHandler::readInput(is, query);
    // The line end goes before each table, not after it, so the expected strings end without one.
    std::string text = "query=" + query;
    for (const Table& table : tables) {
      text += '\n';
      text += describe(table);
    }
    return text;
  } catch (Schema::Exception) {
    // Only a Schema::Exception becomes a word to compare; an exception of an unrelated type leaves
    // this function and fails the calling test.
    return "SCHEMA_ERROR";
  }
}

// A header counts only once its line has ended: `T(a int)` as the last characters of the input
// gives no table, while the same header with a line end gives a table without rows. A last row
// needs no line end.
TEST(ReadInput, QueryLineAndTableBlocks) {
  struct Case {
    const char* label;
    std::string input;
    std::string expected;
  };
  // An empty line closes a block; a new header does not. `U(c int)` right after a row is thus a
  // row of T: its one field holds no number and gives 0, the missing second field gives 0 too,
  // hence [0,0]. A line of three blanks is not empty, so it is parsed as a header and fails.
  const std::vector<Case> cases = {
      {"empty input", "", "query="},
      {"query without line end", "Q", "query=Q"},
      {"query with line end", "Q\n", "query=Q"},
      {"query taken as written", "  select(T, EQ(a,1))  \n", "query=  select(T, EQ(a,1))  "},
      {"empty query line", "\nT(a int)\n1\n", "query=\nT(a int) [1]"},
      {"header right after the query", "Q\nT(a int)\n1\n", "query=Q\nT(a int) [1]"},
      {"empty lines between blocks and at the end", "Q\n\n\n\nT(a int)\n1\n\n\n\nU(b int)\n2\n\n\n",
       "query=Q\nT(a int) [1]\nU(b int) [2]"},
      {"header as last line without line end", "Q\nT(a int)", "query=Q"},
      {"header as last line with line end", "Q\nT(a int)\n", "query=Q\nT(a int)"},
      {"last header of several without line end", "Q\nT(a int)\n1\n\nU(b int)", "query=Q\nT(a int) [1]"},
      {"last row without line end", "Q\nT(a int)\n5", "query=Q\nT(a int) [5]"},
      {"header right after a row is a row", "Q\nT(a int, b char)\n1,'x'\nU(c int)\n",
       "query=Q\nT(a int, b char) [1,'x'] [0,0]"},
      {"blank line where a header belongs", "Q\n   \n", "SCHEMA_ERROR"},
      {"malformed later header", "Q\nT(a int)\n1\n\nno header\n", "SCHEMA_ERROR"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(readDescription(test.input), test.expected) << test.label;
  }
}

// A field whose first character after leading blanks is a quote becomes a text, any other a
// number, whatever type the header declares. Bad numbers do not fail: `7x` keeps the leading 7,
// `x7` gives 0, and values past 64 bits stop at the nearest limit.
TEST(ReadInput, FieldsDecideTheirKindByTheirForm) {
  struct Case {
    const char* label;
    std::string blocks;
    std::string expected;
  };
  // A quoted field loses its last character even where that is no quote, so `'abc` reads as ab.
  // Since commas split inside quotes too, `'a,b'` becomes `'a`, an empty text, and `b'`, the
  // number 0. A tab is not stripped as blanks are: it hides the quote of `'x'`, which gives 0, yet
  // 5 behind a tab still reads as 5.
  const std::vector<Case> cases = {
      {"quoted fields", "T(a char)\n'x y'\n  'x y'  \n' x '\n'\n'abc\n'a\n''\n",
       "T(a char) ['x y'] ['x y'] [' x '] [''] ['ab'] [''] ['']"},
      {"a comma always separates", "T(a char, b char)\n'a,b'\n", "T(a char, b char) ['',0]"},
      {"unquoted fields", "T(a int)\n-7\n+7\n7x\nx7\n   \n 42 \n", "T(a int) [-7] [7] [7] [0] [0] [42]"},
      {"missing fields are 0", "T(a int, b int, c int)\n1,,3\n1\n", "T(a int, b int, c int) [1,0,3] [1,0,0]"},
      {"kind ignores the declared type", "T(a int, b char)\n'1',2\n", "T(a int, b char) ['1',2]"},
      {"surplus fields are ignored", "T(a int, b char)\n1,'x','y',4\n9,'z',\n", "T(a int, b char) [1,'x'] [9,'z']"},
      {"64-bit numbers saturate",
       "T(a int)\n9223372036854775807\n-9223372036854775808\n9223372036854775808\n-99999999999999999999\n"
       "12345678901234\n",
       "T(a int) [9223372036854775807] [-9223372036854775808] [9223372036854775807] [-9223372036854775808] "
       "[12345678901234]"},
      {"tabs are kept", "T(a char, b int)\n\t'x',\t5\n", "T(a char, b int) [0,5]"},
      {"NUL and high bytes stay", "T(a char)\n'a\0b\xff\x80'\n"s, "T(a char) ['a\0b\xff\x80']"s},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(readDescription("Q\n" + test.blocks), "query=Q\n" + test.expected) << test.label;
  }
}

TEST(ReadInput, CarriageReturnBeforeLineFeedIsNoPartOfTheLine) {
  struct Case {
    const char* label;
    std::string input;
    std::string expected;
  };
  // A CR that stays is the last character of its field and is dropped in place of the closing
  // quote. So `'x'` with a CR at the end of the file holds the text x', which describe shows as
  // 'x''.
  const std::vector<Case> cases = {
      {"CR LF file", "Q\r\nT(a int, b char)\r\n1,'x'\r\n\r\nU(c char)\r\n'y'\r\n",
       "query=Q\nT(a int, b char) [1,'x']\nU(c char) ['y']"},
      {"empty query line", "\r\n", "query="},
      {"CR LF and LF mixed", "Q\r\nT(a char)\n'x'\r\n'y'\n", "query=Q\nT(a char) ['x'] ['y']"},
      {"CR inside a line stays", "Q\nT(a char)\n'a\rb'\n", "query=Q\nT(a char) ['a\rb']"},
      {"CR at the end of the file stays", "Q\nT(a char)\n'x'\r", "query=Q\nT(a char) ['x'']"},
      {"only the CR right before LF goes", "Q\nT(a char)\n'x'\r\r\n", "query=Q\nT(a char) ['x'']"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(readDescription(test.input), test.expected) << test.label;
  }
}

TEST(ReadInput, LongLinesAreReadWhole) {
  const std::string longText(3'000'000, 'x');
  const std::string longQuery(2'500'000, 'q');
  // The short row and the second table behind the long lines show that reading goes on at the
  // right place afterwards.
  const std::string input = longQuery + "\nT(a char, b int)\n'" + longText + "',1\n'short',2\n\nU(c int)\n3\n";
  std::istringstream is(input);
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(is, query);
  EXPECT_EQ(query, longQuery);
  ASSERT_EQ(tables.size(), 2u);
  ASSERT_EQ(tables[0].getRowCount(), 2u);
  EXPECT_EQ(tables[0].getRow(0).getValue(0).getText(), longText);
  EXPECT_EQ(tables[0].getRow(0).getValue(1).getNumber(), 1);
  EXPECT_EQ(tables[0].getRow(1).getValue(0).getText(), "short");
  EXPECT_EQ(describe(tables[1]), "U(c int) [3]");
}

TEST(ReadInputFile, MissingFileOrFolderFails) {
  std::string query;
  EXPECT_THROW(IOHandler::readInputFile("/no/such/folder/relquery-input.txt", query), IOHandler::Exception);
  // On some platforms a folder opens like a file and fails only when read, so checking the opening
  // alone would not be enough.
  EXPECT_THROW(IOHandler::readInputFile(::testing::TempDir(), query), IOHandler::Exception) << "a folder";
}

}  // namespace
