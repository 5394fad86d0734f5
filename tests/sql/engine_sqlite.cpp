// The check's SQLite engine: a fresh in-memory database per script.
#include <sqlite3.h>

#include "sql_engines.h"

namespace sqlcheck {

// Defines the cell formatting shared by the engines and runs each script on its own SQLite
// database, statement by statement. Every statement replaces the names and rows of the one before,
// so the last one's result is what remains. The first error ends that script but not the batch,
// and answers come back in script order.
std::string numberCell(const std::string& decimal) { return decimal; }
std::string textCell(const std::string& text) { return "'" + text + "'"; }

namespace {

std::string cellOf(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return numberCell(std::to_string(sqlite3_column_int64(statement, column)));
    case SQLITE_TEXT:
      return textCell(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                  static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    // Nulls, floating-point numbers and blobs end here; a null, type 5, shows as <value of SQLite
    // type 5>.
    default:
      return "<value of SQLite type " + std::to_string(sqlite3_column_type(statement, column)) + ">";
  }
}

Answer runOne(const std::string& script) {
  Answer answer;
  sqlite3* database = nullptr;
  sqlite3_open(":memory:", &database);
  const char* rest = script.c_str();
  while (answer.error.empty() && *rest != '\0') {
    sqlite3_stmt* statement = nullptr;
    // Compiles one statement and moves `rest` past it, which is what advances the loop.
    if (sqlite3_prepare_v2(database, rest, -1, &statement, &rest) != SQLITE_OK) {
      answer.error = sqlite3_errmsg(database);
      break;
    }
    if (statement == nullptr) continue;  // only comments or blanks were left
    // A script of CREATE, INSERT and SELECT thus ends with the SELECT's columns and rows alone.
    answer.names.clear();
    answer.rows.clear();
    const int columns = sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column) answer.names.emplace_back(sqlite3_column_name(statement, column));
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string row;
      for (int column = 0; column < columns; ++column) {
        if (column > 0) row += ',';
        row += cellOf(statement, column);
      }
      answer.rows.push_back(row);
    }
    // The message is copied while the connection is still open; rows read before a failing step
    // stay in the answer beside it.
    if (step != SQLITE_DONE) answer.error = sqlite3_errmsg(database);
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(statement);
  }
  sqlite3_close(database);
  return answer;
}

}  // namespace

std::vector<Answer> runOnSqlite(const std::vector<std::string>& scripts) {
  std::vector<Answer> answers;
  answers.reserve(scripts.size());
  for (const std::string& script : scripts) answers.push_back(runOne(script));
  return answers;
}

}  // namespace sqlcheck
