// The check's DuckDB engine: the scripts go to a Node runner in one batch
// file, and its answers come back in another (duckdb_runner.mjs says how
// both are laid out).
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sql_engines.h"

namespace sqlcheck {

namespace {

// Writes all scripts to one file, runs the runner once through the shell, then parses its answers
// with readField. Answers are matched to scripts by position alone, so the runner must keep the
// batch order. An error reported for one script stays in its Answer, while trouble with the runner
// or the files throws and gives up the whole batch.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single-quoted shell word cannot hold a quote, so each one closes the word, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// One length-prefixed field: its length in bytes, a line end, its bytes.
std::string readField(std::istream& in) {
  std::size_t length = 0;
  // Takes exactly one line end after the length, so blanks that begin the field itself survive.
  if (!(in >> length) || in.get() != '\n') throw std::runtime_error("DuckDB runner: malformed answers");
  std::string field(length, '\0');
  if (!in.read(field.data(), static_cast<std::streamsize>(length))) {
    throw std::runtime_error("DuckDB runner: answers cut short");
  }
  return field;
}

}  // namespace

std::vector<Answer> runOnDuckdb(const std::vector<std::string>& scripts, const std::string& node,
                                const std::string& runner, const std::string& workFolder) {
  const std::string batchPath = workFolder + "/duckdb-batch.sql";
  const std::string answersPath = workFolder + "/duckdb-answers.txt";
  {
    // Binary mode keeps the byte counts true, and the enclosing block closes the stream, flushing
    // the batch before the runner starts.
    std::ofstream batch(batchPath, std::ios::binary | std::ios::trunc);
    for (const std::string& script : scripts) batch << script.size() << '\n' << script;
    if (!batch) throw std::runtime_error("cannot write " + batchPath);
  }
  const std::string command =
      shellQuoted(node) + " " + shellQuoted(runner) + " " + shellQuoted(batchPath) + " " + shellQuoted(answersPath);
  if (std::system(command.c_str()) != 0) throw std::runtime_error("DuckDB runner failed: " + command);
  std::ifstream in(answersPath, std::ios::binary);
  std::vector<Answer> answers;
  std::string kind;
  while (answers.size() < scripts.size() && in >> kind) {
    Answer answer;
    if (kind == "error") {
      answer.error = readField(in);
    } else {
      std::size_t columns = 0;
      std::size_t rows = 0;
      in >> columns >> rows;
      // Names come first, then one field per whole row, already formatted: 2 columns and 3 rows
      // make five fields.
      for (std::size_t column = 0; column < columns; ++column) answer.names.push_back(readField(in));
      for (std::size_t row = 0; row < rows; ++row) answer.rows.push_back(readField(in));
    }
    answers.push_back(std::move(answer));
  }
  if (answers.size() != scripts.size()) throw std::runtime_error("DuckDB runner: too few answers");
  return answers;
}

}  // namespace sqlcheck
