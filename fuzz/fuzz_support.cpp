// relquery's run as the fuzz targets' second opinion, the work bound, the
// scratch file and the report of a finding.
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <new>
#include <random>
#include <sstream>

#include "files/iohandler.h"
#include "program/failure.h"
#include "program/run.h"

namespace fuzz {

bool withinWorkBound(std::string_view inputFile) {
  // Starts at 1 so that a last line without a newline counts too. Header, query and empty lines
  // are counted as if they were rows, which can only make the bound higher.
  std::size_t lines = 1;
  for (char byte : inputFile) lines += byte == '\n';
  const std::string_view query = inputFile.substr(0, inputFile.find('\n'));
  std::size_t products = 0;
  // Counts the word wherever it stands on the first line, even inside a name or a literal, so the
  // estimate errs upwards.
  for (std::size_t at = query.find("product"); at != std::string_view::npos; at = query.find("product", at + 1)) {
    ++products;
  }
  constexpr std::size_t kMaxRows = std::size_t{1} << 18;
  std::size_t bound = lines;
  // With 100 lines, one product gives 10,000 and passes; a second gives 1,000,000, above 262,144,
  // and is refused. Testing after each factor returns before further factors could overflow the
  // bound. A query without products passes whatever its line count.
  for (std::size_t factor = 0; factor < products; ++factor) {
    bound *= lines;
    if (bound > kMaxRows) return false;
  }
  return true;
}

namespace {

// Turns the failure being handled into the outcome; rethrows what the
// program has no message for.
RunOutcome failedWith(std::ostringstream& output) {
  // Must be called from inside a catch block: both current_exception and the bare throw below need
  // an exception being handled.
  const Failure failure = failureOf(std::current_exception());
  if (failure.kind == FailureKind::INTERNAL) throw;
  RunOutcome outcome;
  outcome.failed = true;
  outcome.message = std::string(failure.message);
  // Keeps what was written before the failure. The explain target counts these blocks to tell
  // whether the run ended on an input table.
  outcome.written = output.str();
  return outcome;
}

}  // namespace

RunOutcome runQuery(const std::string& query, const std::vector<Table>& tables) {
  std::ostringstream output;
  try {
    writeRun(query, tables, output);
  } catch (...) {
    return failedWith(output);
  }
  RunOutcome outcome;
  outcome.written = output.str();
  return outcome;
}

// Any exception while reading gives an empty result, running out of memory included.
std::optional<ReadInput> readInputFile(std::string_view inputFile) {
  std::istringstream input{std::string(inputFile)};
  ReadInput read;
  try {
    read.tables = IOHandler::readInput(input, read.query);
  } catch (...) {
    return std::nullopt;
  }
  return read;
}

RunOutcome runInputFile(std::string_view inputFile) {
  std::istringstream input{std::string(inputFile)};
  std::string query;
  std::vector<Table> tables;
  try {
    tables = IOHandler::readInput(input, query);
  } catch (...) {
    // The failure's message is read while it is being handled.
    std::ostringstream nothing;
    // Nothing is written before reading has succeeded, so the outcome's output is empty.
    return failedWith(nothing);
  }
  return runQuery(query, tables);
}

std::vector<WrittenTable> writtenTables(std::string_view written) {
  // The query line and an empty line, then blocks that each end with an
  // empty line; no header or row line is ever empty.
  std::vector<WrittenTable> tables;
  std::size_t start = written.find('\n');
  if (start == std::string_view::npos) return tables;
  // Steps over the newline of the query line and the empty line after it. In "q\n\nA(x int)\n" the
  // first newline is at 1, so the blocks start at 3. If the text ends before that, the loop does
  // not run.
  start += 2;
  bool inBlock = false;
  while (start < written.size()) {
    std::size_t end = written.find('\n', start);
    if (end == std::string_view::npos) end = written.size();
    const std::string_view line = written.substr(start, end - start);
    if (line.empty()) {
      // Only closes the block, so several empty lines in a row add no empty table.
      inBlock = false;
    } else if (!inBlock) {
      tables.push_back({std::string(line), {}});
      inBlock = true;
    } else {
      tables.back().rows.emplace_back(line);
    }
    start = end + 1;
  }
  return tables;
}

// Asks failureOf instead of repeating the text, so it equals the message a failed run reports.
std::string_view outOfMemoryMessage() { return failureOf(std::make_exception_ptr(std::bad_alloc())).message; }

ScratchFile::ScratchFile() {
  std::random_device random;
  // Two draws fill 64 bits, so that fuzzing processes running side by side do not share a file.
  const auto tag = (std::uint64_t{random()} << 32) | random();
  _path = std::filesystem::temp_directory_path() / ("relquery-fuzz-" + std::to_string(tag) + ".txt");
}

ScratchFile::~ScratchFile() {
  // The error_code overload keeps the destructor from throwing; a file never written is no error
  // either.
  std::error_code ignored;
  std::filesystem::remove(_path, ignored);
}

void ScratchFile::write(std::string_view bytes) {
  std::ofstream file(_path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes first, so the test below also sees a write that fails only then.
  file.close();
  if (!file) finding("cannot write the scratch file", _path.string());
}

void finding(std::string_view what, std::string_view detail) {
  constexpr std::size_t kShown = 2000;
  std::fprintf(stderr, "\n==== finding: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    const std::string_view shown = detail.substr(0, kShown);
    std::fprintf(stderr, "%.*s%s\n", static_cast<int>(shown.size()), shown.data(),
                 detail.size() > kShown ? "\n[...]" : "");
  }
  std::abort();
}

}  // namespace fuzz
