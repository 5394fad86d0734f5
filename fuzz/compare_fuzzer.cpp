// Fuzz target for the comparison of two queries (relquery-explain
// --against): the fuzzer's first line is the reference query, the rest an
// input file whose query is compared with it. The comparison is held to
// relquery's own run (writeRun), on the whole input and on the
// counterexample's input file as printed:
// - the queries are called the same exactly when relquery writes the same
//   tables for both, or fails on both with the same message;
// - a counterexample is an input file with the query on its first line and
//   the input's tables, each with some of its own rows; the two queries
//   differ on it, and agree once any one of its row lines is dropped.
// Inputs the comparison does not take (unreadable, or holding a table
// relquery cannot write) are passed over, as are inputs on which memory
// runs out.
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "compare/comparison.h"
#include "compare/outcome.h"
#include "files/iohandler.h"
#include "fuzz/fuzz_support.h"

namespace {

// What relquery writes for `query` over the tables of `inputFile`, less the
// query line itself, or the message it fails with.
std::string written(const std::string& query, std::string_view inputFile) {
  std::istringstream input{std::string(inputFile)};
  std::string ignored;
  const std::vector<Table> tables = IOHandler::readInput(input, ignored);
  const fuzz::RunOutcome run = fuzz::runQuery(query, tables);
  if (run.failed) return "failure: " + run.message;
  return run.written.substr(run.written.find('\n'));
}

bool runsDiffer(const std::string& query, const std::string& reference, std::string_view inputFile) {
  return written(query, inputFile) != written(reference, inputFile);
}

// An input file as lines: the query line, then per table its header line
// and its row lines.
struct Blocks {
  std::string query;
  std::vector<fuzz::WrittenTable> tables;

  std::string text(std::size_t skippedTable, std::size_t skippedRow) const {
    std::string file = query + "\n";
    for (std::size_t table = 0; table < tables.size(); ++table) {
      if (table > 0) file += "\n";
      file += tables[table].header + "\n";
      for (std::size_t row = 0; row < tables[table].rows.size(); ++row) {
        if (table != skippedTable || row != skippedRow) file += tables[table].rows[row] + "\n";
      }
    }
    return file;
  }
};

Blocks blocksOf(std::string_view file) {
  const std::size_t lineEnd = file.find('\n');
  // writtenTables expects the empty line a run writes after the query.
  const std::string asWritten = std::string(file.substr(0, lineEnd)) + "\n\n" +
                                std::string(lineEnd == std::string_view::npos ? "" : file.substr(lineEnd + 1));
  return {std::string(file.substr(0, lineEnd)), fuzz::writtenTables(asWritten)};
}

void checkCounterexample(const std::string& query, const std::string& reference, const std::vector<Table>& tables,
                         const compare::Counterexample& counterexample) {
  const std::string& file = counterexample.inputFile;
  const Blocks blocks = blocksOf(file);
  if (blocks.query != query) fuzz::finding("the counterexample's first line is not the query", file);
  if (blocks.tables.size() != tables.size()) fuzz::finding("the counterexample has other tables", file);
  std::size_t rowCount = 0;
  for (std::size_t table = 0; table < tables.size(); ++table) {
    if (blocks.tables[table].header != IOHandler::headerLine(tables[table])) {
      fuzz::finding("the counterexample has another header", file);
    }
    std::set<std::string> inputRows;
    for (const Row& row : tables[table].rows()) inputRows.insert(IOHandler::rowLine(row));
    for (const std::string& row : blocks.tables[table].rows) {
      if (inputRows.count(row) == 0) fuzz::finding("the counterexample holds a row of no input table", row);
    }
    rowCount += blocks.tables[table].rows.size();
  }
  if (rowCount != counterexample.rows.size()) fuzz::finding("the counterexample's file and rows disagree", file);
  if (!runsDiffer(query, reference, file)) fuzz::finding("the queries agree on the counterexample", file);
  for (std::size_t table = 0; table < blocks.tables.size(); ++table) {
    for (std::size_t row = 0; row < blocks.tables[table].rows.size(); ++row) {
      if (runsDiffer(query, reference, blocks.text(table, row))) {
        fuzz::finding("the counterexample is not 1-minimal: row " + blocks.tables[table].rows[row] + " can go", file);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::bytesOf(data, size);
  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string_view::npos) return -1;
  const std::string reference(bytes.substr(0, lineEnd));
  const std::string_view inputFile = bytes.substr(lineEnd + 1);
  if (!fuzz::withinWorkBound(bytes) || !fuzz::withinWorkBound(inputFile)) return -1;
  const std::optional<fuzz::ReadInput> read = fuzz::readInputFile(inputFile);
  if (!read) return 0;
  const std::string& query = read->query;
  const std::vector<Table>& tables = read->tables;
  if (compare::unwritableInput(tables)) return 0;
  compare::Comparison comparison;
  try {
    comparison = compare::compareQueries(query, reference, tables);
  } catch (const std::bad_alloc&) {
    return 0;
  } catch (const std::runtime_error& fault) {
    fuzz::finding(std::string("the comparison fails its own check: ") + fault.what());
  }
  if (comparison.query.failure == fuzz::outOfMemoryMessage() ||
      comparison.reference.failure == fuzz::outOfMemoryMessage()) {
    return 0;
  }
  if (comparison.same() == runsDiffer(query, reference, inputFile)) {
    fuzz::finding(comparison.same() ? "called the same, and relquery's runs differ"
                                    : "called different, and relquery's runs agree");
  }
  if (!comparison.same()) checkCounterexample(query, reference, tables, *comparison.counterexample);
  return 0;
}
