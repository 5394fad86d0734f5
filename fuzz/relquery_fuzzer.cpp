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
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::bytesOf(data, size);
  if (!fuzz::withinWorkBound(bytes)) return -1;  // keeps it out of the corpus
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
