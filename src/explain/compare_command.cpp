// The comparison's command line: arguments, files, and which report goes
// where.
#include "explain/compare_command.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "compare/comparison.h"
#include "compare/outcome.h"
#include "explain/comparison_report.h"
#include "explain/explainer.h"
#include "files/iohandler.h"
#include "files/line_reader.h"
#include "model/table.h"
#include "program/failure.h"

namespace explain {

// Turns the command line into a CompareArguments and runs one of two paths over it: compareOne
// writes full reports for a single query, compareBatch prints one line for each query of a file.
// Both read the input file and the reference first, so trouble with either stops the run before
// anything is compared. The helpers report trouble by throwing Trouble, which runComparison turns
// into a message and exit code 2; codes 0 and 1 are what the two paths return.
const char* const kCompareUsage =
    "       relquery-explain --against REFERENCE [--counterexample FILE] [--html FILE] [--rows N|all] inputFile\n"
    "       relquery-explain --against REFERENCE --batch QUERIES [--batch-dir DIR] inputFile";

namespace {

namespace fs = std::filesystem;

// An optional that is still empty means its option was not given, which is also how parseArguments
// notices a repeated one. `rows` limits the rows shown in the trees, not the rows compared.
struct CompareArguments {
  fs::path input;
  fs::path reference;
  std::optional<fs::path> batch;
  std::optional<fs::path> batchDir;
  std::optional<fs::path> counterexample;
  std::optional<fs::path> html;
  std::size_t rows = 5;
};

// A reason to give up, said on standard error.
struct Trouble {
  std::string message;
};

// Each option once, with its value; one input path; the batch options apart
// from those of one comparison. False for anything else.
bool parseArguments(const std::vector<fs::path>& words, CompareArguments& arguments) {
  // These three values are no optionals, so flags record whether they were given: `rows` starts at
  // 5, and a given "--rows 5" would look just like the default.
  bool haveInput = false;
  bool haveReference = false;
  bool haveRows = false;
  for (std::size_t index = 0; index < words.size(); ++index) {
    const std::string word = words[index].string();
    // A word with a single dash, such as "-x", counts as the input path. A file whose own name
    // starts with two dashes has to be written with a folder in front, as in "./--x".
    if (word.substr(0, 2) != "--") {
      if (haveInput) return false;
      arguments.input = words[index];
      haveInput = true;
      continue;
    }
    // An option needs a word after it. That word is taken as the value whatever it looks like: in
    // "--html --rows", "--rows" becomes the path of the page.
    if (index + 1 == words.size()) return false;
    const fs::path& value = words[++index];
    // The options that take a path share one check for repeats through this pointer; null leaves
    // "--against", "--rows" and unknown options to the branches below.
    std::optional<fs::path>* path = word == "--batch"            ? &arguments.batch
                                    : word == "--batch-dir"      ? &arguments.batchDir
                                    : word == "--counterexample" ? &arguments.counterexample
                                    : word == "--html"           ? &arguments.html
                                                                 : nullptr;
    if (path != nullptr) {
      if (*path) return false;
      *path = value;
    } else if (word == "--against") {
      if (haveReference) return false;
      arguments.reference = value;
      haveReference = true;
    } else if (word == "--rows") {
      if (haveRows) return false;
      haveRows = true;
      const std::string count = value.string();
      if (count == "all") {
        arguments.rows = kAllRows;
        continue;
      }
      // For an unsigned number from_chars takes digits alone, so "-1" and " 5" give an error, as
      // does a number too large for the type. Comparing `end` with the end of the text refuses
      // "5x", where the digits are followed by something else.
      const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), arguments.rows);
      if (count.empty() || error != std::errc() || end != count.data() + count.size()) return false;
    } else {
      return false;
    }
  }
  // `haveRows` is asked rather than the value, so even a "--rows 5" that changes nothing is
  // refused beside "--batch".
  if (arguments.batch && (arguments.counterexample || arguments.html || haveRows)) return false;
  if (arguments.batchDir && !arguments.batch) return false;
  return haveInput && haveReference;
}

// The lines of a file (all of them, or only the first), read as relquery
// reads its input: a carriage return before a line feed is no part of a line.
std::vector<std::string> linesOf(const fs::path& path, std::string_view what, bool firstOnly) {
  std::error_code error;
  std::ifstream file;
  // On some systems a directory opens like a file and fails at the first read, so it is ruled out
  // first. With an error code is_directory does not throw; if it cannot tell, it gives false and
  // the opening decides.
  if (!fs::is_directory(path, error)) file.open(path, std::ios::binary);
  if (!file.is_open()) throw Trouble{"cannot read the " + std::string(what) + " " + path.string()};
  std::vector<std::string> lines;
  try {
    LineReader reader(file);
    std::string_view line;
    bool ended = false;
    // "a\nb\n" gives "a" and "b": the empty piece after the last line feed is dropped. An empty
    // file still gives one empty line, since nothing was collected before it.
    while (!ended && !(firstOnly && !lines.empty())) {
      ended = reader.next(line);
      // The end of a file right after a line feed is no line of its own.
      if (!(ended && line.empty() && !lines.empty())) lines.emplace_back(line);
    }
  } catch (IOHandler::Exception) {
    throw Trouble{"cannot read the " + std::string(what) + " " + path.string()};
  }
  return lines;
}

std::string referenceQuery(const fs::path& path) {
  const std::vector<std::string> lines = linesOf(path, "reference file", true);
  // A line of spaces counts as no query. Any other line is returned as it stands, its leading and
  // trailing spaces included.
  if (lines.empty() || lines.front().find_first_not_of(' ') == std::string::npos) {
    throw Trouble{"the reference file " + path.string() + " holds no query on its first line"};
  }
  return lines.front();
}

struct Input {
  std::string query;
  std::vector<Table> tables;
};

// The input file as relquery reads it; trouble where relquery could not
// read it, or could not write one of its tables (it writes them all before
// the result, so every query would fail alike).
Input readInput(const fs::path& path) {
  Input input;
  // Filled in while reading goes on, so that the handler below still knows the line of the header
  // that stopped it.
  std::size_t linesRead = 0;
  try {
    input.tables = IOHandler::readInputFile(path, input.query, &linesRead);
  } catch (IOHandler::Exception) {
    throw Trouble{"cannot read the input file " + path.string()};
  } catch (Schema::Exception) {
    throw Trouble{"relquery cannot read the input file " + path.string() + ": the table header on line " +
                  std::to_string(linesRead) + " is malformed (Schema error)"};
  }
  if (const std::optional<std::size_t> table = compare::unwritableInput(input.tables)) {
    throw Trouble{"relquery cannot write the input table " + IOHandler::headerLine(input.tables[*table]) + " of " +
                  path.string() + " (a number and a text meet where two of its rows first differ), so every "
                  "query fails on it with Schema error"};
  }
  return input;
}

// Writes `text` to the file at `path`, replacing it.
void writeFile(const fs::path& path, std::string_view text, std::string_view what) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file.is_open()) file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing comes before the test because buffered text may reach the disk only then, and a full
  // disk would otherwise go unnoticed. A failed opening leaves the stream in a failed state too,
  // so one test covers both.
  file.close();
  if (!file) throw Trouble{"cannot write the " + std::string(what) + " " + path.string()};
}

int compareOne(const CompareArguments& arguments) {
  const Input input = readInput(arguments.input);
  const std::string reference = referenceQuery(arguments.reference);
  const compare::Comparison comparison = compare::compareQueries(input.query, reference, input.tables);
  ComparisonReport report{input.query, reference, comparison, std::nullopt, std::nullopt};
  if (!comparison.same()) {
    // The trees are built over the rows of the counterexample, not the whole input, so that they
    // show the same tables as the rest of the report.
    const std::vector<Table> kept = compare::keepRows(input.tables, comparison.counterexample->rows);
    report.queryTree = explainQuery(input.query, kept, arguments.rows);
    report.referenceTree = explainQuery(reference, kept, arguments.rows);
  }
  // The text goes out before the files are written: if one of them fails, the verdict has been
  // printed although the exit code is 2.
  writeComparisonText(report, std::cout);
  std::cout.flush();
  // When the queries agree no file is written, and one left at this path by an earlier run stays
  // as it was. The page below is written in both cases.
  if (arguments.counterexample && !comparison.same()) {
    writeFile(*arguments.counterexample, comparison.counterexample->inputFile, "counterexample file");
  }
  if (arguments.html) {
    std::ostringstream page;
    writeComparisonHtml(report, arguments.rows, page);
    writeFile(*arguments.html, page.str(), "page");
  }
  return comparison.same() ? 0 : 1;
}

int compareBatch(const CompareArguments& arguments) {
  const Input input = readInput(arguments.input);
  const std::string reference = referenceQuery(arguments.reference);
  const std::vector<std::string> queries = linesOf(*arguments.batch, "query file", false);
  if (arguments.batchDir) {
    std::error_code error;
    // The error is left aside because the check after it decides: a folder that exists already is
    // fine. Doing this before the first comparison keeps an unusable path from stopping a batch
    // halfway.
    fs::create_directories(*arguments.batchDir, error);
    if (!fs::is_directory(*arguments.batchDir, error)) {
      throw Trouble{"cannot make the folder " + arguments.batchDir->string()};
    }
  }
  bool allSame = true;
  for (std::size_t index = 0; index < queries.size(); ++index) {
    // An empty line holds no query.
    if (queries[index].empty()) continue;
    const compare::Comparison comparison = compare::compareQueries(queries[index], reference, input.tables);
    std::cout << batchLine(index + 1, comparison) << '\n';
    if (comparison.same()) continue;
    allSame = false;
    if (arguments.batchDir) {
      writeFile(*arguments.batchDir / (std::to_string(index + 1) + ".txt"), comparison.counterexample->inputFile,
                "counterexample file");
    }
  }
  std::cout.flush();
  return allSame ? 0 : 1;
}

}  // namespace

// Looks at every word, even one that stands as another option's value; whether the words fit
// together is left to parseArguments.
bool asksForComparison(const std::vector<fs::path>& words) {
  for (const fs::path& word : words) {
    if (word.string() == "--against") return true;
  }
  return false;
}

int runComparison(const std::vector<fs::path>& words, std::string_view usage) {
  CompareArguments arguments;
  if (!parseArguments(words, arguments)) {
    std::cerr << usage << std::endl;
    return 2;
  }
  try {
    return arguments.batch ? compareBatch(arguments) : compareOne(arguments);
  } catch (const Trouble& trouble) {
    // Flushing first puts the batch lines printed so far ahead of the message when both streams go
    // to the same place.
    std::cout.flush();
    std::cerr << "relquery-explain: " << trouble.message << std::endl;
  } catch (const std::runtime_error& fault) {
    std::cout.flush();
    std::cerr << "relquery-explain: internal error: " << fault.what() << std::endl;
  } catch (...) {
    // The comparison's own work ran out of memory.
    std::cout.flush();
    std::cerr << "relquery-explain: " << failureOf(std::current_exception()).message << std::endl;
  }
  return 2;
}

}  // namespace explain
