// Reasons read from what the run met: a clash that minus finds after many
// comparisons is named all the same, whatever the size of the operands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "explain/explainer.h"

namespace {

// The explanation of an input file holding `text`.
explain::Explanation explainText(const std::string& text, const std::string& fileName) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / fileName;
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
  }
  explain::Explanation explanation = explain::explainInputFile(path, 0);
  std::filesystem::remove(path);
  return explanation;
}

TEST(ExplainReasons, MinusNamesTheClashHoweverLateItComes) {
  // Every left row differs from every right row in x, so each is compared
  // with all of them; only the last left row meets a number beside a text,
  // in the last right row: over 50 million comparisons of rows in all.
  constexpr int kRows = 7200;
  std::string input = "minus(A,B)\nA(x int, y int)\n";
  for (int row = 1; row < kRows; ++row) input += std::to_string(row) + ",0\n";
  input += "999999,5\n\nB(x int, y int)\n";
  for (int row = 1; row < kRows; ++row) input += std::to_string(row + 100000) + ",0\n";
  input += "999999,'a'\n";
  const explain::Explanation explanation = explainText(input, "relquery-reasons-minus.txt");
  ASSERT_TRUE(explanation.failure.has_value());
  const std::vector<std::string>& reason = explanation.failure->reason;
  ASSERT_EQ(reason.size(), 2u);
  EXPECT_EQ(reason[1],
            "The left row 999999,5 and the right row 999999,'a' differ first in column y, where one holds the number 5 "
            "and the other the text 'a'.");
}

}  // namespace
