// The differential test: random well-typed cases, each evaluated by relquery
// (in process, from its input file text) and by SQLite, whose result columns
// and distinct rows must agree. Usage:
//   relquery_differential [--seed N] [--count C] [--write-input FILE] [--show]
// runs the cases of seeds N, N+1, ..., N+C-1. A failure prints its seed, the
// query, the SQL, the input file and the command that replays it alone.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_generator.h"
#include "model/dataset.h"
#include "files/iohandler.h"
#include "program/failure.h"
#include "query/evaluator.h"
#include "query/output_order.h"
#include "query/query_tree.h"

namespace {

using differential::Cell;
using differential::Column;
using differential::Coverage;
using differential::DiffCase;
using differential::Values;

// What an engine made of a query: its columns (name, and INTEGER or TEXT),
// its rows, or why it failed.
struct Outcome {
  // Empty means success. After a failure the other two fields may be empty or half filled, so
  // difference() looks here first.
  std::string failure;
  std::vector<Column> columns;
  // For SQLite these are sorted by runSqlite. For relquery they keep the order in which its output
  // step delivered them, so that a wrong order can be noticed.
  std::vector<Values> rows;
};

// Feeds the whole input text through relquery's own reader, evaluates the query it read, and turns
// the result into the same Column and Cell form that runSqlite produces, so the two can be
// compared with ==.
Outcome runRelquery(const DiffCase& diffCase) {
  Outcome outcome;
  try {
    std::istringstream input(diffCase.inputText);
    std::string query;
    const std::vector<Table> tables = IOHandler::readInput(input, query);
    // The reader must hand back the query line unchanged, byte for byte; otherwise the two engines
    // would be answering different queries and the comparison would mean nothing.
    if (query != diffCase.query) {
      outcome.failure = "relquery read the query line as \"" + query + "\"";
      return outcome;
    }
    // Kept as a named local because `result` and `schema` below are references obtained through
    // it.
    const TableOperand evaluated = evaluateQuery(QueryTree(query), tables);
    const Table& result = evaluated.get();
    const Schema& schema = result.getSchema();
    for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) {
      const std::string& type = schema.getColTypeName(colIndex);
      // Brings relquery's type text to the words SQLite reports: "int" gives INTEGER, while "char"
      // and "char(16)" both start with "char" and give TEXT. Any other type gets a leading "?",
      // which matches neither word and so shows up as a column mismatch.
      outcome.columns.push_back({schema.getColName(colIndex), differential::isNumberType(type) ? "INTEGER"
                                                              : type.rfind("char", 0) == 0  ? "TEXT"
                                                                                            : "?" + type});
    }
    // The rows are stored as they arrive and not sorted here: difference() has to see relquery's
    // own order and any repeated row.
    OutputOrder(result).forEachDistinctRow(result.rows(), [&](const Row& row) {
      Values values;
      for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
        const BasicType& value = row.getValue(colIndex);
        Cell cell;
        cell.isText = value.isText();
        cell.number = value.getNumber();
        // An owned copy of the bytes, since the outcome outlives the tables and the evaluated
        // result.
        cell.text = std::string(value.getText());
        values.push_back(cell);
      }
      outcome.rows.push_back(values);
    });
  } catch (...) {
    // Catches whatever is thrown, so a failing case is reported with its seed like any mismatch
    // instead of ending the run.
    outcome.failure = "relquery raised " + std::string(failureOf(std::current_exception()).name);
  }
  return outcome;
}

// An in-memory database, closed when it goes.
class Database {
 public:
  Database() {
    if (sqlite3_open(":memory:", &_db) != SQLITE_OK) throw std::runtime_error("sqlite3_open failed");
#ifdef SQLITE_DBCONFIG_DQS_DML
    // A double-quoted name that is no column must fail, not become a string.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
#endif
  }
  // A copy would hold the same handle, and both destructors would then close it.
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  // SQLite refuses to close a connection that still has unfinalized statements, so each Statement
  // must go before its Database. In runSqlite the Database is declared first and is therefore
  // destroyed last.
  ~Database() { sqlite3_close(_db); }

  sqlite3* get() const { return _db; }
  // Describes the most recent failed call on this connection, so read it before making another
  // call.
  std::string error() const { return sqlite3_errmsg(_db); }

 private:
  sqlite3* _db = nullptr;
};

// A prepared statement, finalized when it goes.
class Statement {
 public:
  // When preparing fails, SQLite leaves the statement null, so there is nothing to finalize
  // although the destructor does not run after the throw.
  Statement(const Database& db, const std::string& sql) {
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), static_cast<int>(sql.size()), &_stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error("SQLite cannot prepare \"" + sql + "\": " + db.error());
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(_stmt); }

  sqlite3_stmt* get() const { return _stmt; }

 private:
  sqlite3_stmt* _stmt = nullptr;
};

// Quoted, a name that is also an SQL keyword still works as a table or column name.
std::string quoteName(const std::string& name) { return "\"" + name + "\""; }

// For statements that return no rows: a first step that yields a row counts as a failure too.
void execute(const Database& db, const std::string& sql) {
  Statement statement(db, sql);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) throw std::runtime_error("SQLite failed on \"" + sql + "\": " + db.error());
}

// Loads the tables (numbers as INTEGER, texts as BLOB in TEXT columns, so
// every byte survives and texts compare byte-wise) and runs the query with
// its rows made distinct.
Outcome runSqlite(const DiffCase& diffCase) {
  Outcome outcome;
  try {
    Database db;
    // One transaction around the whole load; without it each INSERT would be a transaction of its
    // own.
    execute(db, "BEGIN");
    for (const differential::InputTable& table : diffCase.tables) {
      std::string create = "CREATE TABLE " + quoteName(table.name) + "(";
      // Grows in step with the column list, one placeholder per column: two columns give "?, ?".
      std::string marks;
      for (std::size_t colIndex = 0; colIndex < table.columns.size(); ++colIndex) {
        const Column& column = table.columns[colIndex];
        create += colIndex > 0 ? ", " : "";
        // These declared types come back later through sqlite3_column_decltype, so their spelling
        // must match the words runRelquery uses.
        create += quoteName(column.name) +
                  (differential::isNumberType(column.type) ? " INTEGER" : " TEXT");
        marks += colIndex > 0 ? ", ?" : "?";
      }
      execute(db, create + ")");
      Statement insert(db, "INSERT INTO " + quoteName(table.name) + " VALUES (" + marks + ")");
      for (const Values& row : table.rows) {
        // A statement that has been stepped must be reset before new values can be bound. On the
        // first row this does nothing.
        sqlite3_reset(insert.get());
        for (std::size_t colIndex = 0; colIndex < row.size(); ++colIndex) {
          // SQLite numbers parameters from 1, the row's cells from 0.
          const int slot = static_cast<int>(colIndex) + 1;
          // A BLOB is stored unchanged even in a TEXT column. SQLITE_TRANSIENT makes SQLite take
          // its own copy of the bytes. An empty string's data() is not null, so an empty text is
          // bound as an empty BLOB and not as NULL.
          if (row[colIndex].isText)
            sqlite3_bind_blob(insert.get(), slot, row[colIndex].text.data(),
                              static_cast<int>(row[colIndex].text.size()), SQLITE_TRANSIENT);
          else
            sqlite3_bind_int64(insert.get(), slot, row[colIndex].number);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE) throw std::runtime_error("SQLite insert failed: " + db.error());
      }
    }
    execute(db, "COMMIT");

    Statement query(db, diffCase.sql);
    const int colCount = sqlite3_column_count(query.get());
    for (int colIndex = 0; colIndex < colCount; ++colIndex) {
      // Null when the result column is an expression and not a plain table column; "(none)" then
      // makes the column comparison fail visibly.
      const char* declared = sqlite3_column_decltype(query.get(), colIndex);
      outcome.columns.push_back({sqlite3_column_name(query.get(), colIndex), declared ? declared : "(none)"});
    }
    for (;;) {
      const int step = sqlite3_step(query.get());
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) throw std::runtime_error("SQLite query failed: " + db.error());
      Values values;
      for (int colIndex = 0; colIndex < colCount; ++colIndex) {
        Cell cell;
        // Decided by the stored value and not by the column's declaration: texts were bound as
        // BLOB, so they are expected back as BLOB although their column says TEXT.
        switch (sqlite3_column_type(query.get(), colIndex)) {
          case SQLITE_INTEGER:
            cell.number = sqlite3_column_int64(query.get(), colIndex);
            break;
          case SQLITE_BLOB: {
            cell.isText = true;
            const void* bytes = sqlite3_column_blob(query.get(), colIndex);
            const int size = sqlite3_column_bytes(query.get(), colIndex);
            // SQLite returns a null pointer for an empty BLOB; the cell's text then simply stays
            // empty.
            if (size > 0) cell.text.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
            break;
          }
          default:
            // NULL, REAL and TEXT were never loaded, so seeing one means a value was changed or
            // made up on the way.
            throw std::runtime_error("SQLite gave a value that is neither INTEGER nor BLOB");
        }
        values.push_back(cell);
      }
      outcome.rows.push_back(values);
    }
    // SELECT DISTINCT promises no order. Sorting by the Cell order gives the sequence relquery
    // must match, and difference() relies on it for its set operations.
    std::sort(outcome.rows.begin(), outcome.rows.end());
  } catch (const std::exception& exception) {
    outcome.failure = exception.what();
  }
  return outcome;
}

std::string showCell(const Cell& cell) {
  if (!cell.isText) return std::to_string(cell.number);
  std::string shown = "'";
  // Unsigned, so that bytes from 128 up do not turn negative and index outside kHex. Byte 233 is
  // written as \xe9: 233 >> 4 is 14, "e", and 233 & 15 is 9.
  for (unsigned char byte : cell.text) {
    if (byte >= 32 && byte < 127) {
      shown += static_cast<char>(byte);
    } else {
      static const char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  return shown + "'";
}

std::string showRow(const Values& row) {
  std::string shown = "(";
  for (std::size_t index = 0; index < row.size(); ++index) {
    shown += index > 0 ? ", " : "";
    shown += showCell(row[index]);
  }
  return shown + ")";
}

std::string showColumns(const std::vector<Column>& columns) {
  std::string shown = "(";
  for (std::size_t index = 0; index < columns.size(); ++index) {
    shown += index > 0 ? ", " : "";
    shown += columns[index].name + " " + columns[index].type;
  }
  return shown + ")";
}

// Why the two outcomes differ, or the empty text when they agree. relquery's
// rows must already be distinct and in ascending order, exactly as SQLite's
// distinct rows sorted by the same order.
std::string difference(const Outcome& relquery, const Outcome& sqlite) {
  // Without SQLite's answer there is nothing to compare with, so its failure is reported ahead of
  // relquery's. Either one counts as a mismatch.
  if (!sqlite.failure.empty()) return "SQLite failed: " + sqlite.failure;
  if (!relquery.failure.empty()) return relquery.failure;
  std::string report;
  bool columnsAgree = relquery.columns.size() == sqlite.columns.size();
  // With different column counts the loop never starts, which keeps the index valid for both
  // lists; otherwise it stops at the first column that differs.
  for (std::size_t index = 0; columnsAgree && index < relquery.columns.size(); ++index)
    columnsAgree = relquery.columns[index].name == sqlite.columns[index].name &&
                   relquery.columns[index].type == sqlite.columns[index].type;
  if (!columnsAgree)
    report += "columns differ: relquery " + showColumns(relquery.columns) + ", SQLite " + showColumns(sqlite.columns) + "\n";
  // This comparison depends on order: the same rows in another sequence also differ, and then only
  // the order line below explains why.
  if (relquery.rows != sqlite.rows) {
    report += "rows differ: relquery " + std::to_string(relquery.rows.size()) + ", SQLite " +
              std::to_string(sqlite.rows.size()) + "\n";
    // A sorted copy, because set_difference needs sorted input and adjacent_find sees repeats only
    // when equal rows are neighbours.
    std::vector<Values> sorted = relquery.rows;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != relquery.rows) report += "  relquery's rows are not in ascending order\n";
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) report += "  relquery repeats a row\n";
    std::vector<Values> onlyRelquery;
    std::vector<Values> onlySqlite;
    // Repeats are counted: a row that relquery gives twice and SQLite once is listed here once.
    std::set_difference(sorted.begin(), sorted.end(), sqlite.rows.begin(), sqlite.rows.end(),
                        std::back_inserter(onlyRelquery));
    std::set_difference(sqlite.rows.begin(), sqlite.rows.end(), sorted.begin(), sorted.end(),
                        std::back_inserter(onlySqlite));
    // At most ten rows a side keep the report readable; the full row counts are already given
    // above.
    for (std::size_t index = 0; index < onlyRelquery.size() && index < 10; ++index)
      report += "  only relquery: " + showRow(onlyRelquery[index]) + "\n";
    for (std::size_t index = 0; index < onlySqlite.size() && index < 10; ++index)
      report += "  only SQLite:   " + showRow(onlySqlite[index]) + "\n";
  }
  return report;
}

// True only if at least one digit was read and nothing follows it: "12" passes, "" and "12x" do
// not. `value` is overwritten even when the result is false.
bool parseNumberArgument(const char* text, std::uint64_t& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

// Status 2 sets a wrong command line apart from a failed test, which ends with 1.
int usage(const char* program) {
  std::cerr << "usage: " << program << " [--seed N] [--count C] [--write-input FILE] [--show]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  std::uint64_t count = 2000;
  std::string writeInput;
  bool show = false;
  // An option that takes a value matches only if another argument follows, so a trailing "--seed"
  // falls through to the usage message.
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--seed" && index + 1 < argc) {
      if (!parseNumberArgument(argv[++index], seed)) return usage(argv[0]);
    } else if (argument == "--count" && index + 1 < argc) {
      if (!parseNumberArgument(argv[++index], count)) return usage(argv[0]);
    } else if (argument == "--write-input" && index + 1 < argc) {
      writeInput = argv[++index];
    } else if (argument == "--show") {
      show = true;
    } else {
      return usage(argv[0]);
    }
  }

  Coverage coverage;
  std::uint64_t failures = 0;
  std::uint64_t withRows = 0;
  std::uint64_t rowsCompared = 0;
  for (std::uint64_t caseSeed = seed; caseSeed < seed + count; ++caseSeed) {
    const DiffCase diffCase = differential::generateCase(caseSeed, coverage);
    // Only the first case is written, which is why the replay command starts at the failing seed
    // with a count of 1. Binary mode keeps line ends and text bytes exactly as generated.
    if (!writeInput.empty() && caseSeed == seed) {
      std::ofstream file(writeInput, std::ios::binary);
      file << diffCase.inputText;
    }
    const Outcome relquery = runRelquery(diffCase);
    const Outcome sqlite = runSqlite(diffCase);
    if (show)
      std::cout << "seed " << caseSeed << ": " << diffCase.query << "\n  SQL: " << diffCase.sql << "\n  "
                << sqlite.rows.size() << " rows\n";
    if (!sqlite.rows.empty()) ++withRows;
    rowsCompared += sqlite.rows.size();
    const std::string report = difference(relquery, sqlite);
    if (report.empty()) continue;
    ++failures;
    // The end marker always gets a line of its own: a newline is added only if the input text does
    // not end with one.
    std::cerr << "MISMATCH in the case of seed " << caseSeed << "\n"
              << report << "query: " << diffCase.query << "\nSQL:   " << diffCase.sql
              << "\ninput file (exact bytes between the marker lines):\n-----8<-----\n"
              << diffCase.inputText << (diffCase.inputText.ends_with('\n') ? "" : "\n") << "----->8-----\n"
              << "replay: " << argv[0] << " --seed " << caseSeed << " --count 1"
              << " --write-input case-" << caseSeed << ".txt\n\n";
    if (failures >= 5) {
      std::cerr << "stopping after 5 mismatches\n";
      break;
    }
  }

  std::cout << count << " queries from seed " << seed << ": " << failures << " mismatches; " << withRows
            << " results with rows, " << rowsCompared << " rows compared\nforms and condition keywords used:";
  for (int kind = 0; kind < Coverage::kKinds; ++kind)
    std::cout << " " << Coverage::kNames[kind] << " " << coverage.used[kind];
  std::cout << "\n";

  // A long run must reach every form and keyword and see rows in a good
  // share of its results; otherwise the generator has lost its reach.
  if (count >= 500) {
    // At least a quarter of the results must have rows. Multiplying avoids the rounding of a
    // division: for 1999 cases 499 is too few, as 499 * 4 is 1996, though 1999 / 4 would round
    // down to 499.
    bool reach = withRows * 4 >= count;
    for (int kind = 0; kind < Coverage::kKinds; ++kind) reach = reach && coverage.used[kind] > 0;
    if (!reach) {
      std::cerr << "the generator no longer reaches every form, every keyword and enough rows\n";
      return 1;
    }
  }
  return failures == 0 ? 0 : 1;
}
