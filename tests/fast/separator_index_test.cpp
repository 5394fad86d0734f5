// The separator index against a plain scan of each range.
#include "fast/separator_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

// The plain scan, written out as the rule says: parentheses count inside
// quotes too, quotes shelter commas, and a ")" that drives the count below
// zero ends the scan. Answers "comma@P", "none" or "excess@P" with P the
// position in the range.
std::string plainScan(std::string_view text) {
  long bracketCount = 0;
  bool inQuote = false;
  for (std::size_t position = 0; position < text.size(); ++position) {
    const char current = text[position];
    if (current == '(') {
      ++bracketCount;
    } else if (current == ')') {
      --bracketCount;
    } else if (current == '\'') {
      inQuote = !inQuote;
    }
    if (bracketCount < 0) return "excess@" + std::to_string(position);
    if (current == ',' && bracketCount == 0 && !inQuote) return "comma@" + std::to_string(position);
  }
  return "none";
}

std::string indexed(const SeparatorIndex& index, std::size_t begin, std::size_t end) {
  const SeparatorIndex::Search search = index.find(begin, end);
  if (search.failed()) {
    EXPECT_EQ(search.separator, SeparatorIndex::npos) << "a failed scan finds no separator";
    return "excess@" + std::to_string(search.excessClose - begin);
  }
  return search.separator == SeparatorIndex::npos ? "none" : "comma@" + std::to_string(search.separator - begin);
}

TEST(SeparatorIndex, AgreesWithThePlainScanOnEveryRange) {
  // The index answers for any range of a text what the plain scan answers for
  // that range cut out; random short texts over the characters that matter.
  const std::string alphabet = "(),'a";
  std::mt19937 random(1234567);
  int ranges = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 13, ' ');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    const SeparatorIndex index(text);
    for (std::size_t begin = 0; begin <= text.size(); ++begin) {
      for (std::size_t end = begin; end <= text.size(); ++end) {
        const std::string_view range = std::string_view(text).substr(begin, end - begin);
        ASSERT_EQ(indexed(index, begin, end), plainScan(range))
            << "text \"" << text << "\", range [" << begin << ", " << end << ")";
        const std::size_t open = range.find('(');
        const std::size_t close = range.rfind(')');
        ASSERT_EQ(index.firstOpen(begin, end), open == std::string_view::npos ? SeparatorIndex::npos : begin + open)
            << "first ( of \"" << text << "\", range [" << begin << ", " << end << ")";
        ASSERT_EQ(index.lastClose(begin, end), close == std::string_view::npos ? SeparatorIndex::npos : begin + close)
            << "last ) of \"" << text << "\", range [" << begin << ", " << end << ")";
        ++ranges;
      }
    }
  }
  EXPECT_GT(ranges, 50000);
}

}  // namespace
