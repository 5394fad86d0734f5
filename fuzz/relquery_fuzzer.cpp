// Coverage-guided fuzz target over one whole run: the input bytes are read as
// an input file, and the query, the tables and the result are written to a
// string. Every failure kind that the driver turns into a message is an
// expected outcome; anything else that leaves the run (another exception, a
// crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/dataset.h"
#include "files/iohandler.h"
#include "program/failure.h"
#include "program/run.h"

namespace {

// A product multiplies row counts, so a few nested products over a few
// hundred rows legitimately need gigabytes. Such inputs say nothing about
// robustness and would only end the fuzzing with an out-of-memory report, so
// they are skipped: the bound below is the largest product result that the
// line count and the number of "product" keywords allow.
bool withinWorkBound(std::string_view data) {
  std::size_t lines = 1;
  for (char byte : data) lines += byte == '\n';
  const std::string_view query = data.substr(0, data.find('\n'));
  std::size_t products = 0;
  for (std::size_t at = query.find("product"); at != std::string_view::npos;
       at = query.find("product", at + 1)) {
    ++products;
  }
  constexpr std::size_t kMaxRows = std::size_t{1} << 18;
  std::size_t bound = lines;
  for (std::size_t factor = 0; factor < products; ++factor) {
    bound *= lines;
    if (bound > kMaxRows) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!withinWorkBound(bytes)) return -1;  // keeps it out of the corpus
  std::istringstream input{std::string(bytes)};
  std::ostringstream output;
  try {
    std::string query;
    const std::vector<Table> tables = IOHandler::readInput(input, query);
    writeRun(query, tables, output);
  } catch (...) {
    // Every failure the program reports with a message of its own is an
    // expected outcome; anything else is a finding.
    if (failureOf(std::current_exception()).kind == FailureKind::INTERNAL) throw;
  }
  return 0;
}
