// What the fuzz targets share: the bound on the work an input may ask for,
// relquery's own run as the second opinion the other programs are held to,
// and the way a target reports a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/table.h"

namespace fuzz {

// The fuzzer's bytes as a string view.
inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Whether an input file's products stay small enough to be worth running.
// A product multiplies row counts, so a few nested products over a few
// hundred rows legitimately need gigabytes; such inputs say nothing about
// robustness and would only end the fuzzing with an out-of-memory report.
// The bound is the largest product result that the line count and the
// number of "product" keywords on the first line allow.
bool withinWorkBound(std::string_view inputFile);

// What relquery does with one input: the message it fails with, or what it
// writes to the output file. `failed` mirrors the exit code (1 or 0).
struct RunOutcome {
  bool failed = false;
  std::string message;  // empty when the run completes
  std::string written;  // the whole output file, up to where the run ended
};

// An input file's query line and tables, as relquery reads them; empty when
// relquery cannot read it (a malformed header, say).
struct ReadInput {
  std::string query;
  std::vector<Table> tables;
};
std::optional<ReadInput> readInputFile(std::string_view inputFile);

// relquery's run on the bytes of an input file: reading, evaluating,
// writing, as the program's driver does, each failure turned into its
// message. Rethrows only a failure the program has no message for.
RunOutcome runInputFile(std::string_view inputFile);

// relquery's run of `query` over tables already read.
RunOutcome runQuery(const std::string& query, const std::vector<Table>& tables);

// The output file's blocks after the query line: the input tables and then
// the result, each its header line and its row lines.
struct WrittenTable {
  std::string header;
  std::vector<std::string> rows;
};
std::vector<WrittenTable> writtenTables(std::string_view written);

// The message relquery prints when memory runs out.
std::string_view outOfMemoryMessage();

// A file of this process's own in the temporary folder, for programs that
// read their input from a path. Removed when the object goes.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's bytes with `bytes`; a finding when it cannot.
  void write(std::string_view bytes);
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// Reports a finding and ends the process as a crash, which libFuzzer keeps
// as an artifact. `detail` is shown shortened when long.
[[noreturn]] void finding(std::string_view what, std::string_view detail = {});

}  // namespace fuzz
