// Writing tables in the output format.
#include "files/iohandler.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

using namespace std::string_literals;

TEST(Write, HeaderDistinctSortedRowsAndEmptyLine) {
  struct Case {
    const char* label;
    std::string blocks;
    std::string expected;
  };
  // Repeats are judged by value, not by spelling: 3 and +3 make one row, as do 0 and -0, so nine
  // number rows come out as seven. Texts sort by bytes, which puts '10' before '9' and 'B' before
  // 'a'. In the rows 2,3 and 1,'a' the first column already decides, so the number 3 never meets
  // the text 'a' and nothing fails.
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

TEST(Write, NumberBesideTextFailsBeforeWritingAnything) {
  // The clash is tried with the number first and the text first, in the first column and behind
  // equal cells, and among repeated rows, since none of these may change the outcome.
  for (const char* blocks : {"T(a int, b char)\n1,'a'\n1,2\n", "T(a int, b char)\n1,2\n1,'a'\n",
                             "T(a int)\n'x'\n5\n", "T(a int, b int)\n3,3\n'x',1\n0,0\n3,3\n"}) {
    std::ostringstream os;
    os << "before|";
    EXPECT_THROW(IOHandler::write(readTables(blocks).at(0), os), Schema::Exception) << blocks;
    // Not even the header may have gone out, so clashes must be found before the first byte is
    // written.
    EXPECT_EQ(os.str(), "before|") << blocks;
  }
}

TEST(Write, FailingStreamThrowsIOException) {
  std::ostringstream os;
  // A stream in this state drops output without throwing by default, so write has to check the
  // state itself to report the loss.
  os.setstate(std::ios::badbit);
  EXPECT_THROW(IOHandler::write(readTables("T(a int)\n1\n").at(0), os), IOHandler::Exception);
}

}  // namespace
