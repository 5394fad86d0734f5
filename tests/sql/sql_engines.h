// The SQL engines the translation is checked on. Each runs a batch of
// scripts, every one on a database of its own (or one whose changes are
// rolled back), and gives back what the last statement of each selected:
// its column names and its rows formatted as relquery writes rows (numbers
// in decimal, texts between single quotes, values joined by commas), or the
// engine's error.
#pragma once

#include <string>
#include <vector>

namespace sqlcheck {

struct Answer {
  std::vector<std::string> names;
  std::vector<std::string> rows;
  std::string error;  // empty when the script ran
};

// The formatting of one value that every engine shares: a value the engine
// holds as neither an integer nor a text shows as <...> and so never equals
// a row of relquery's.
std::string numberCell(const std::string& decimal);
std::string textCell(const std::string& text);

// SQLite, in memory, in this process.
std::vector<Answer> runOnSqlite(const std::vector<std::string>& scripts);

// The PostgreSQL server that the environment names (PGHOST and so on):
// each script in a transaction that is rolled back. Throws std::runtime_error
// when it cannot connect.
std::vector<Answer> runOnPostgres(const std::vector<std::string>& scripts);

// DuckDB through its Node package: `node` runs `runner` over a batch file
// written in `workFolder`. Throws std::runtime_error when the runner fails.
std::vector<Answer> runOnDuckdb(const std::vector<std::string>& scripts, const std::string& node,
                                const std::string& runner, const std::string& workFolder);

}  // namespace sqlcheck
