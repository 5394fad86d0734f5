// Checks the SQL translation by running it: every input's script goes to
// SQLite, whose result columns and rows, formatted as relquery formats rows,
// must equal relquery's own result table byte for byte. Usage:
//   relquery_sql_check FILE...                 inputs read from files
//   relquery_sql_check --seed N --count C      generated inputs, seeds N...N+C-1
//   relquery_sql_check --print FILE            prints the script of one input
// --show-refusals prints why each refused input was refused.
// Counts translated and refused inputs; fails on any disagreement, on a
// translation relquery's own run contradicts, and when fewer than
// --min-translated inputs (default 1) were translated.
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../differential/case_generator.h"
#include "files/iohandler.h"
#include "program/run.h"
#include "query/evaluator.h"
#include "query/query_tree.h"
#include "sql/sql_translation.h"

namespace {

// A result as both sides are compared: column names and formatted rows.
struct Result {
  std::vector<std::string> names;
  std::vector<std::string> rows;
};

std::string formatted(const Result& result) {
  std::string text = "(";
  for (std::size_t index = 0; index < result.names.size(); ++index) text += (index > 0 ? ", " : "") + result.names[index];
  text += ")\n";
  for (const std::string& row : result.rows) text += row + "\n";
  return text;
}

// relquery's result table, as a whole run writes it (the header's types left
// out, since SQL keeps none of them). Throws what the run throws, which
// includes a failure in writing an input table the query never names.
Result relqueryResult(const std::vector<Table>& tables, const std::string& query) {
  std::ostringstream written;
  writeRun(query, tables, written);
  // After the query line and an empty line come the tables, each its header,
  // its rows and an empty line (no row line is ever empty); the last is the
  // result.
  std::istringstream lines(written.str());
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  std::vector<std::string> block;
  for (std::size_t table = 0; table <= tables.size(); ++table) {
    block.clear();
    while (std::getline(lines, line) && !line.empty()) block.push_back(line);
  }
  const TableOperand evaluated = evaluateQuery(QueryTree(query), tables);
  const Table& table = evaluated.get();
  Result result;
  for (int colIndex = 0; colIndex < table.getSchema().getColCount(); ++colIndex) {
    result.names.push_back(table.getSchema().getColName(colIndex));
  }
  result.rows.assign(block.begin() + 1, block.end());
  return result;
}

// Runs every statement of `script` on a fresh SQLite database and returns
// the last one's result; `error` says what went wrong, if anything.
Result sqliteResult(const std::string& script, std::string& error) {
  Result result;
  sqlite3* database = nullptr;
  sqlite3_open(":memory:", &database);
  const char* rest = script.c_str();
  while (error.empty() && *rest != '\0') {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, rest, -1, &statement, &rest) != SQLITE_OK) {
      error = sqlite3_errmsg(database);
      break;
    }
    if (statement == nullptr) continue;  // only comments or blanks were left
    result = Result();
    const int columns = sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column) result.names.emplace_back(sqlite3_column_name(statement, column));
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string row;
      for (int column = 0; column < columns; ++column) {
        if (column > 0) row += ',';
        switch (sqlite3_column_type(statement, column)) {
          case SQLITE_INTEGER:
            row += std::to_string(sqlite3_column_int64(statement, column));
            break;
          case SQLITE_TEXT:
            row += '\'';
            row.append(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            row += '\'';
            break;
          default:
            row += "<value of SQLite type " + std::to_string(sqlite3_column_type(statement, column)) + ">";
        }
      }
      result.rows.push_back(row);
    }
    if (step != SQLITE_DONE) error = sqlite3_errmsg(database);
    sqlite3_finalize(statement);
  }
  sqlite3_close(database);
  return result;
}

struct Tally {
  long translated = 0;
  long refused = 0;
  long failing = 0;
  long unreadable = 0;
  long wrong = 0;
};

bool showRefusals = false;

// Checks one input; prints what went wrong, naming it `label`.
void check(const std::string& inputText, const std::string& label, Tally& tally) {
  std::istringstream input(inputText);
  std::string query;
  std::vector<Table> tables;
  try {
    tables = IOHandler::readInput(input, query);
  } catch (...) {
    ++tally.unreadable;
    return;
  }
  const QueryTree tree(query);
  const SqlTranslation translation = translateToSql(tree, tables);
  bool relqueryFails = false;
  Result expected;
  try {
    expected = relqueryResult(tables, query);
  } catch (...) {
    relqueryFails = true;
  }
  if (translation.failure || relqueryFails) {
    if (!translation.failure || !relqueryFails) {
      ++tally.wrong;
      std::cout << label << ": relquery " << (relqueryFails ? "fails" : "succeeds")
                << " but the translation says otherwise\n";
    }
    ++tally.failing;
    return;
  }
  if (!translation.translated()) {
    ++tally.refused;
    if (showRefusals) std::cout << label << ": refused: " << translation.reason << "\n";
    return;
  }
  ++tally.translated;
  std::string error;
  const Result actual = sqliteResult(translation.script, error);
  if (!error.empty() || formatted(actual) != formatted(expected)) {
    ++tally.wrong;
    std::cout << label << ": SQLite " << (error.empty() ? "disagrees" : "fails: " + error) << "\nquery: " << query
              << "\nrelquery:\n" << formatted(expected) << "SQLite:\n" << formatted(actual) << "script:\n"
              << translation.script << "\n";
  }
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<std::string> files;
  long long seed = -1;
  long long count = 0;
  long minTranslated = 1;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--seed" && index + 1 < argc) {
      seed = std::atoll(argv[++index]);
    } else if (argument == "--count" && index + 1 < argc) {
      count = std::atoll(argv[++index]);
    } else if (argument == "--min-translated" && index + 1 < argc) {
      minTranslated = std::atol(argv[++index]);
    } else if (argument == "--show-refusals") {
      showRefusals = true;
    } else if (argument == "--print" && index + 1 < argc) {
      std::istringstream input(fileText(argv[++index]));
      std::string query;
      const std::vector<Table> tables = IOHandler::readInput(input, query);
      const SqlTranslation translation = translateToSql(QueryTree(query), tables);
      std::cout << (translation.translated() ? translation.script : "refused: " + translation.reason + "\n");
      return 0;
    } else {
      files.push_back(argument);
    }
  }
  Tally tally;
  for (const std::string& path : files) check(fileText(path), path, tally);
  differential::Coverage coverage;
  for (long long offset = 0; seed >= 0 && offset < count; ++offset) {
    const differential::DiffCase diffCase =
        differential::generateCase(static_cast<std::uint64_t>(seed + offset), coverage, differential::TextBytes::UTF8);
    check(diffCase.inputText, "seed " + std::to_string(seed + offset), tally);
  }
  std::cout << tally.translated << " translated and checked on SQLite, " << tally.refused << " refused, "
            << tally.failing << " failing in relquery as in translation, " << tally.unreadable << " unreadable, "
            << tally.wrong << " wrong\n";
  if (tally.wrong > 0 || tally.translated < minTranslated) return 1;
  return 0;
}
