// relquery-explain --against REFERENCE ...: a query compared with a
// reference query over the tables of an input file, or many queries, one per
// line of a file, in a batch.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace explain {

// The usage lines of the comparison, for the program's usage text.
extern const char* const kCompareUsage;

// Whether the command line asks for a comparison.
bool asksForComparison(const std::vector<std::filesystem::path>& words);

// Runs the comparison the command line asks for and returns the exit code:
// 0 when every query gives what the reference gives, 1 when one differs,
// 2 on trouble (a file that cannot be read or written, a reference file
// without a query line, an input relquery itself cannot read or write), with
// a message on standard error. A command line it cannot use prints `usage`
// on standard error and gives 2.
int runComparison(const std::vector<std::filesystem::path>& words, std::string_view usage);

}  // namespace explain
