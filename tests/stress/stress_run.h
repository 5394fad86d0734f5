// Running a built program of the stress suite and reading what it left
// behind, shared by the checks of relquery and of relquery-explain.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace stress {

// What one run left behind.
struct Result {
  int status = -1;
  std::string signalNote;             // set when the process did not exit normally
  std::string message;                // first line of standard error
  std::optional<std::string> output;  // the output file, when there is one
};

// The whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Writes `bytes` to `path`, replacing it; throws std::runtime_error when it
// cannot.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// A short printable rendering of the bytes from `from` on, for messages.
std::string excerpt(const std::string& bytes, std::size_t from);

// Runs `command` through the shell, with standard input empty and standard
// error into `errorPath`, and returns its status, or why it has none (a
// signal), and the first line of `errorPath`. `output` is left empty.
Result runShell(const std::string& command, const std::filesystem::path& errorPath);

// `path` between double quotes, for a shell command.
std::string quotedPath(const std::filesystem::path& path);

}  // namespace stress
