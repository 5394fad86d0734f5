// Lines from a stream: line ends, carriage returns, the end of the stream.
#include "files/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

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
      EXPECT_FALSE(reader.ended()) << "before line \"" << expectedLine << "\" of \"" << test.input << "\"";
      std::string_view line;
      const bool reachedEnd = reader.next(line);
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
    const std::string body(length, 'a');
    std::istringstream is(body + "\r\nnext\r\n");
    LineReader reader(is);
    std::string_view line;
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(line.size(), length) << "line of " << length << " characters";
    EXPECT_EQ(line.find('\r'), std::string_view::npos) << "line of " << length << " characters";
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(line, "next") << "after a line of " << length << " characters";
  }
}

}  // namespace
