// relquery-explain [--rows N|all] [--html FILE] inputFile: shows every step
// of the query of an input file, and why it failed if it does.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "explain/explainer.h"
#include "explain/html_report.h"
#include "explain/text_report.h"
#include "program/failure.h"

namespace {

struct Arguments {
  std::string input;
  std::size_t rows = 5;
  std::optional<std::string> html;
};

// Options in any order and the input path, each once; false for anything else.
bool parseArguments(int argc, char* argv[], Arguments& arguments) {
  bool haveInput = false;
  bool haveRows = false;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--rows" || argument == "--html") {
      if (index + 1 == argc) return false;
      const std::string_view value = argv[++index];
      if (argument == "--html") {
        if (arguments.html) return false;
        arguments.html = std::string(value);
        continue;
      }
      if (haveRows) return false;
      haveRows = true;
      if (value == "all") {
        arguments.rows = explain::kAllRows;
        continue;
      }
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), arguments.rows);
      if (value.empty() || error != std::errc() || end != value.data() + value.size()) return false;
    } else if (argument.substr(0, 2) == "--" || haveInput) {
      return false;
    } else {
      arguments.input = std::string(argument);
      haveInput = true;
    }
  }
  return haveInput;
}

}  // namespace

int main(int argc, char* argv[]) {
  Arguments arguments;
  if (!parseArguments(argc, argv, arguments)) {
    std::cout << "Usage: relquery-explain [--rows N|all] [--html FILE] inputFile" << std::endl;
    return 0;
  }
  try {
    const explain::Explanation explanation = explain::explainInputFile(arguments.input, arguments.rows);
    explain::writeText(explanation, std::cout);
    std::cout.flush();
    if (arguments.html) {
      std::ofstream page(std::filesystem::path(*arguments.html), std::ios::binary | std::ios::trunc);
      if (page.is_open()) explain::writeHtml(explanation, arguments.rows, page);
      page.close();
      if (page.fail()) {
        std::cerr << "relquery-explain: cannot write the page " << *arguments.html << std::endl;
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
