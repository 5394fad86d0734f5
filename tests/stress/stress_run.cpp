// Processes run through the shell, their ends read from the wait status.
#include "stress_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/wait.h>

namespace stress {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string excerpt(const std::string& bytes, std::size_t from) {
  std::string shown;
  const std::size_t to = std::min(bytes.size(), from + 60);
  for (std::size_t at = from; at < to; ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      shown += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
  }
  return "\"" + shown + (to < bytes.size() ? "\"..." : "\"");
}

// Built by appending: g++ 12 takes "\"" + text + "\"" at -O3 for an
// overlapping copy and warns (-Wrestrict), wrongly.
std::string quotedPath(const std::filesystem::path& path) {
  std::string quoted = "\"";
  quoted += path.string();
  quoted += '"';
  return quoted;
}

Result runShell(const std::string& command, const std::filesystem::path& errorPath) {
  const std::string line = command + " < /dev/null 2> " + quotedPath(errorPath);
  const int raw = std::system(line.c_str());
  Result result;
  if (WIFEXITED(raw)) {
    result.status = WEXITSTATUS(raw);
    // The shell reports a process killed by a signal as 128 + the signal.
    if (result.status > 128) result.signalNote = "killed by signal " + std::to_string(result.status - 128);
  } else if (WIFSIGNALED(raw)) {
    result.signalNote = "killed by signal " + std::to_string(WTERMSIG(raw));
  } else {
    result.signalNote = "no exit status (raw status " + std::to_string(raw) + ")";
  }
  const std::string errors = readFile(errorPath);
  result.message = errors.substr(0, errors.find('\n'));
  return result;
}

}  // namespace stress
