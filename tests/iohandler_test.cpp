// Reading input text into a query and tables, delivering lines, and writing
// tables in the output format.
#include "files/iohandler.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program/run.h"

namespace {

using namespace testSupport;

using namespace std::string_literals;



// The query and every table read from `input`, one per line, or the failure.
std::string readDescription(const std::string& input) {
  std::istringstream is(input);
  std::string query;
  // A Schema::Exception becomes plain text here, so a malformed header can stand in a case list as
  // one more expected value. The query and the tables read before the failure do not show in that
  // text.
  try {
    const std::vector<Table> tables = IOHandler::readInput(is, query);
    std::string text = "query=" + query;
    for (const Table& table : tables) {
      // The line break goes before a table, not after it, so input without tables gives the query
      // part alone: "Q" becomes "query=Q".
      text += '\n';
      text += describe(table);
    }
    return text;
  } catch (Schema::Exception) {
    return "SCHEMA_ERROR";
  }
}



// ---------------------------------------------------------------- reader

TEST(ReadInput, QueryLineAndTableBlocks) {
  // Position alone decides what a line is: the first is the query, the next non-empty one a
  // header, and the lines up to an empty line are its rows. So "U(c int)" straight after a row is
  // read as a row: its one field has no leading digits and gives 0, the missing second field gives
  // 0 too, hence [0,0]. A line of blanks is not empty, so it is parsed as a header and fails. A
  // header that the input ends without a line end makes no table, while the same header with a
  // line end makes an empty one.
  struct Case {
    const char* label;
    std::string input;
    std::string expected;
  };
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

// Blanks around a field are dropped first. If a quote then comes first, the field is a text made
// by cutting off its first and last characters, whatever the last one is: 'abc without a closing
// quote gives ab, and a lone quote gives the empty text. Otherwise the field is read as a number.
// Quotes do not protect a comma, so 'a,b' splits into 'a, which gives the empty text, and b',
// which gives 0. A tab is not a blank: before 'x' it hides the quote and the field becomes 0,
// while before 5 the number reading skips it.
TEST(ReadInput, FieldsDecideTheirKindByTheirForm) {
  struct Case {
    const char* label;
    std::string blocks;
    std::string expected;
  };
  // The case with a NUL byte needs the s suffix on both its strings; a plain literal would be cut
  // at the NUL when turned into a std::string, and the bytes after it would go untested.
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

// Exactly one CR is dropped, and only when an LF follows it. Where a CR stays behind 'x', it is
// the field's last character, so it is cut off in place of the closing quote and the text is x
// followed by a quote. That is why two expected values end in two quotes.
TEST(ReadInput, CarriageReturnBeforeLineFeedIsNoPartOfTheLine) {
  struct Case {
    const char* label;
    std::string input;
    std::string expected;
  };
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

// Both the query and the first row run past two million characters, so a reader with a fixed line
// limit would cut them. The short row and the second table behind them show that reading goes on
// at the right byte after a long line.
TEST(ReadInput, LongLinesAreReadWhole) {
  const std::string longText(3'000'000, 'x');
  const std::string longQuery(2'500'000, 'q');
  const std::string input = longQuery + "\nT(a char, b int)\n'" + longText + "',1\n'short',2\n\nU(c int)\n3\n";
  std::istringstream is(input);
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(is, query);
  EXPECT_EQ(query, longQuery);
  // The counts are asserted, not just expected, because the lines below index into the tables and
  // rows and must not run when one is absent.
  ASSERT_EQ(tables.size(), 2u);
  ASSERT_EQ(tables[0].getRowCount(), 2u);
  EXPECT_EQ(tables[0].getRow(0).getValue(0).getText(), longText);
  EXPECT_EQ(tables[0].getRow(0).getValue(1).getNumber(), 1);
  EXPECT_EQ(tables[0].getRow(1).getValue(0).getText(), "short");
  EXPECT_EQ(describe(tables[1]), "U(c int) [3]");
}

// The result of next() is true when the stream's end closed the line and false when an LF did. An
// LF therefore promises another line, even an empty one: "a\n" delivers "a" with false and then ""
// with true. Empty input still delivers one empty line.
TEST(LineReader, DeliversLinesAndTellsWhereTheStreamEnded) {
  struct Case {
    std::string input;
    std::vector<std::pair<std::string, bool>> lines;  // line, reached the end
  };
  const std::vector<Case> cases = {
      {"", {{"", true}}},
      {"a", {{"a", true}}},
      {"a\n", {{"a", false}, {"", true}}},
      {"a\nb\r\nc", {{"a", false}, {"b", false}, {"c", true}}},
      {"\r\n\n", {{"", false}, {"", false}, {"", true}}},
      {"a\r\r\n", {{"a\r", false}, {"", true}}},
      {"a\rb\n", {{"a\rb", false}, {"", true}}},
      {"x\r", {{"x\r", true}}},
  };
  for (const Case& test : cases) {
    std::istringstream is(test.input);
    LineReader reader(is);
    for (const auto& [expectedLine, expectedEnd] : test.lines) {
      // ended() must stay false until next() has returned true. After the "a" of "a\n" no
      // characters are left, yet the final empty line is still due, so a loop that stops on
      // ended() would lose it if this turned true too early.
      EXPECT_FALSE(reader.ended()) << "before line \"" << expectedLine << "\" of \"" << test.input << "\"";
      std::string_view line;
      const bool reachedEnd = reader.next(line);
      // The view is compared before next() is called again, so the test does not depend on how
      // long the characters behind it stay valid.
      EXPECT_EQ(line, expectedLine) << "input \"" << test.input << "\"";
      EXPECT_EQ(reachedEnd, expectedEnd) << "line \"" << expectedLine << "\" of \"" << test.input << "\"";
    }
    EXPECT_TRUE(reader.ended()) << "input \"" << test.input << "\"";
  }
}

TEST(LineReader, CarriageReturnAcrossLargeLines) {
  // Lines around a megabyte, so that a CR and its LF can fall on either side
  // of wherever the reader's buffering splits the stream.
  for (std::size_t length : {(1u << 20) - 2, (1u << 20) - 1, 1u << 20, (1u << 21) - 1}) {
    // With 2^20 - 2 characters, the CR and LF are the last two bytes of the first 1048576. One
    // character more puts the CR last in that stretch and the LF first in the following one, and
    // with 2^20 characters both lie beyond it. The length 2^21 - 1 repeats the split one megabyte
    // later.
    const std::string body(length, 'a');
    std::istringstream is(body + "\r\nnext\r\n");
    LineReader reader(is);
    std::string_view line;
    EXPECT_FALSE(reader.next(line));
    // Comparing the size instead of the text keeps a failure message from printing a million
    // characters.
    EXPECT_EQ(line.size(), length) << "line of " << length << " characters";
    EXPECT_EQ(line.find('\r'), std::string_view::npos) << "line of " << length << " characters";
    // The second line shows that no byte behind the long line is lost or delivered twice. It also
    // ends in an LF, so next() again returns false.
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(line, "next") << "after a line of " << length << " characters";
  }
}

// On some platforms a folder can be opened like a file and fails only when it is read. A
// successful open is therefore not enough to accept the path, which is what the second check
// covers.
TEST(ReadInputFile, MissingFileOrFolderFails) {
  std::string query;
  EXPECT_THROW(IOHandler::readInputFile("/no/such/folder/relquery-input.txt", query), IOHandler::Exception);
  EXPECT_THROW(IOHandler::readInputFile(::testing::TempDir(), query), IOHandler::Exception) << "a folder";
}

// ---------------------------------------------------------------- writer

TEST(Write, HeaderDistinctSortedRowsAndEmptyLine) {
  struct Case {
    const char* label;
    std::string blocks;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"staff example", "Staff(id int, name char)\n2,'bo'\n1,'al'\n2,'bo'\n",
       "Staff(id int, name char)\n1,'al'\n2,'bo'\n\n"},
      {"no rows", "T(a int)\n", "T(a int)\n\n"},
      {"types as held", "T(a char(20), b integer)\n", "T(a char(20), b int)\n\n"},
      {"texts by bytes", "S(s char)\n'b'\n'B'\n'a'\n'10'\n'9'\n''\n'b'\n", "S(s char)\n''\n'10'\n'9'\n'B'\n'a'\n'b'\n\n"},
      {"numbers as held",
       "N(n int)\n10\n-3\n3\n9223372036854775807\n-9223372036854775808\n0\n-0\n+3\n007\n",
       "N(n int)\n-9223372036854775808\n-3\n0\n3\n7\n10\n9223372036854775807\n\n"},
      {"rows lexicographic", "T(a int, b char)\n1,'b'\n1,'a'\n0,'z'\n1,'a'\n", "T(a int, b char)\n0,'z'\n1,'a'\n1,'b'\n\n"},
      {"kinds differ only behind a difference", "T(a int, b char)\n2,3\n1,'a'\n",
       "T(a int, b char)\n1,'a'\n2,3\n\n"},
      {"empty text read first", "T(a char)\n''\n'b'\n''\n", "T(a char)\n''\n'b'\n\n"},
      {"texts unescaped", "T(a char)\n'it's'\n'a b'\n", "T(a char)\n'a b'\n'it's'\n\n"},
      {"NUL and high bytes", "T(a char)\n'\xff\0'\n'a'\n"s, "T(a char)\n'a'\n'\xff\0'\n\n"s},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(written(readTables(test.blocks).at(0)), test.expected) << test.label;
  }
  EXPECT_EQ(written(Table(Schema("a int, b char"), "")), "(a int, b char)\n\n") << "a table without name";
}

// The rows need checking as a whole before the header goes out. In the last input the text 'x'
// stands between rows of numbers, so a writer that compared rows while writing could already have
// sent some of them. The marker in the stream shows that not even the header was added.
TEST(Write, NumberBesideTextFailsBeforeWritingAnything) {
  for (const char* blocks : {"T(a int, b char)\n1,'a'\n1,2\n", "T(a int, b char)\n1,2\n1,'a'\n",
                             "T(a int)\n'x'\n5\n", "T(a int, b int)\n3,3\n'x',1\n0,0\n3,3\n"}) {
    std::ostringstream os;
    os << "before|";
    EXPECT_THROW(IOHandler::write(readTables(blocks).at(0), os), Schema::Exception) << blocks;
    EXPECT_EQ(os.str(), "before|") << blocks;
  }
}

// A standard stream does not throw on its own by default; it silently drops what is written after
// an error. The writer has to look at the stream's state and turn a failure into an exception.
TEST(Write, FailingStreamThrowsIOException) {
  std::ostringstream os;
  os.setstate(std::ios::badbit);
  EXPECT_THROW(IOHandler::write(readTables("T(a int)\n1\n").at(0), os), IOHandler::Exception);
}

// ---------------------------------------------------------------- whole run

const std::string kEmpDept =
    "Emp(id int, name char)\n2,'bo'\n1,'al'\n\nDept(dno int, dname char)\n10,'sales'";

// The three inputs differ only in their line ends, so they must give one and the same output. Both
// input tables come out sorted, and the result follows as a table without a name.
TEST(WriteRun, QueryInputTablesResultAndFinalLineEnd) {
  // The three line ends at the close are the end of the row 'bo', the empty line that finishes
  // every table, and the one that finishes the run.
  const std::string expected =
      "project(Emp,name)\n\n"
      "Emp(id int, name char)\n1,'al'\n2,'bo'\n\n"
      "Dept(dno int, dname char)\n10,'sales'\n\n"
      "(name char)\n'al'\n'bo'\n\n\n";
  const std::vector<std::string> inputs = {
      "project(Emp,name)\n" + kEmpDept,
      "project(Emp,name)\n" + kEmpDept + "\n",
      "project(Emp,name)\r\nEmp(id int, name char)\r\n2,'bo'\r\n1,'al'\r\n\r\nDept(dno int, dname char)\r\n"
      "10,'sales'\r\n",
  };
  for (const std::string& input : inputs) {
    std::istringstream is(input);
    std::string query;
    const std::vector<Table> tables = IOHandler::readInput(is, query);
    std::ostringstream os;
    writeRun(query, tables, os);
    EXPECT_EQ(os.str(), expected) << "input:\n" << input;
  }
}

// The union has only one operand, so evaluating it throws. By then the query and both tables are
// already in the stream and stay there, but neither a result nor the run's final line end follows.
TEST(WriteRun, FailureLeavesWhatWasWrittenBefore) {
  std::istringstream is("union(Emp)\n" + kEmpDept + "\n");
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(is, query);
  std::ostringstream os;
  EXPECT_THROW(writeRun(query, tables, os), Expression::Exception);
  EXPECT_EQ(os.str(),
            "union(Emp)\n\n"
            "Emp(id int, name char)\n1,'al'\n2,'bo'\n\n"
            "Dept(dno int, dname char)\n10,'sales'\n\n");
}

}  // namespace
