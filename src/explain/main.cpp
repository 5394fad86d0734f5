// relquery-explain [--rows N|all] [--html FILE] inputFile: shows every step
// of the query of an input file, and why it failed if it does.
// relquery-explain --sql [--sql-query-only] inputFile: says the query in SQL.
// relquery-explain --against REFERENCE ... inputFile: compares the query with
// a reference query.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "explain/compare_command.h"
#include "explain/explainer.h"
#include "explain/html_report.h"
#include "explain/sql_report.h"
#include "explain/text_report.h"
#include "program/failure.h"
#include "program/platform.h"

namespace {

struct Arguments {
  std::filesystem::path input;
  std::size_t rows = 5;
  std::optional<std::filesystem::path> html;
  bool sql = false;
  bool sqlQueryOnly = false;
};

constexpr const char* kUsage =
    "Usage: relquery-explain [--rows N|all] [--html FILE] inputFile\n"
    "       relquery-explain --sql [--sql-query-only] inputFile";

std::string usage() { return std::string(kUsage) + "\n" + explain::kCompareUsage; }

// Whether --help stands anywhere among the words: it wins over everything
// else, even over words that are no use.
bool asksForHelp(const std::vector<std::filesystem::path>& words) {
  return std::find(words.begin(), words.end(), std::filesystem::path("--help")) != words.end();
}

// Options in any order and the input path, each once; false for anything else.
bool parseArguments(const std::vector<std::filesystem::path>& words, Arguments& arguments) {
  bool haveInput = false;
  bool haveRows = false;
  for (std::size_t index = 0; index < words.size(); ++index) {
    const std::string argument = words[index].string();
    if (argument == "--sql" || argument == "--sql-query-only") {
      bool& flag = argument == "--sql" ? arguments.sql : arguments.sqlQueryOnly;
      if (flag) return false;
      flag = true;
    } else if (argument == "--rows" || argument == "--html") {
      if (index + 1 == words.size()) return false;
      const std::filesystem::path& value = words[++index];
      if (argument == "--html") {
        if (arguments.html) return false;
        arguments.html = value;
        continue;
      }
      if (haveRows) return false;
      haveRows = true;
      const std::string count = value.string();
      if (count == "all") {
        arguments.rows = explain::kAllRows;
        continue;
      }
      const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), arguments.rows);
      if (count.empty() || error != std::errc() || end != count.data() + count.size()) return false;
    } else if (argument.substr(0, 2) == "--" || haveInput) {
      return false;
    } else {
      arguments.input = words[index];
      haveInput = true;
    }
  }
  // The SQL stands alone: no rows to show, no page to draw.
  if (arguments.sqlQueryOnly) arguments.sql = true;
  if (arguments.sql && (haveRows || arguments.html)) return false;
  return haveInput;
}

}  // namespace

int main(int argc, char* argv[]) {
  useBinaryConsoleOutput();
  const std::vector<std::filesystem::path> words = commandLineArguments(argc, argv);
  if (asksForHelp(words)) {
    std::cout << usage() << std::endl;
    return 0;
  }
  if (explain::asksForComparison(words)) return explain::runComparison(words, usage());
  // A bad use fails as other command line tools do, so that a script can
  // tell a typo from success.
  Arguments arguments;
  if (!parseArguments(words, arguments)) {
    std::cerr << usage() << std::endl;
    return 2;
  }
  try {
    if (arguments.sql) {
      return explain::writeSqlReport(arguments.input, SqlOptions{arguments.sqlQueryOnly}, arguments.rows, std::cout,
                                     std::cerr);
    }
    const explain::Explanation explanation = explain::explainInputFile(arguments.input, arguments.rows);
    explain::writeText(explanation, std::cout);
    std::cout.flush();
    // A report lost to a full disk or a closed pipe must not pass for one
    // that was read.
    if (!std::cout) {
      std::cerr << "relquery-explain: cannot write the report to standard output" << std::endl;
      return 1;
    }
    if (arguments.html) {
      std::ofstream page(*arguments.html, std::ios::binary | std::ios::trunc);
      if (page.is_open()) explain::writeHtml(explanation, arguments.rows, page);
      page.close();
      if (page.fail()) {
        std::cerr << "relquery-explain: cannot write the page " << arguments.html->string() << std::endl;
        return 1;
      }
    }
    return explanation.failure ? 1 : 0;
  } catch (...) {
    // Only explaining itself can fail here, for want of memory.
    std::cerr << failureOf(std::current_exception()).message << std::endl;
    return 1;
  }
}
