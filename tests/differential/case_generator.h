// Random, well-typed cases for the differential test: input tables, the input
// file that holds them, one query in relquery's language and the same query
// in SQL. Everything is drawn from one seed, so a seed replays its case (with
// the same standard library, whose distributions may differ from another's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace differential {

// A column as both engines see it: its name and relquery's type text ("int",
// "char" or "char(16)"; the SQL side declares INTEGER or TEXT).
struct Column {
  std::string name;
  std::string type;
};

bool isNumberType(const std::string& type);

// One value: a signed 64-bit number or a text of raw bytes.
struct Cell {
  bool isText = false;
  std::int64_t number = 0;
  std::string text;
};

// Numbers before texts (never needed: a column holds one kind), numbers as
// signed integers, texts byte-wise as unsigned bytes with a prefix first.
bool operator<(const Cell& left, const Cell& right);
bool operator==(const Cell& left, const Cell& right);

using Values = std::vector<Cell>;

struct InputTable {
  std::string name;
  std::vector<Column> columns;
  std::vector<Values> rows;
};

// Counts of what a run's queries used, to show that the generator reaches
// every form and every condition keyword.
struct Coverage {
  // union, minus, product, project, rename, select, then the nine condition
  // keywords EQ NEQ LT LTE GT GTE AND OR NOT.
  static constexpr int kKinds = 15;
  static const char* const kNames[kKinds];
  long long used[kKinds] = {};
};

struct DiffCase {
  std::vector<InputTable> tables;
  std::string inputText;  // the whole input file: query line, then the tables
  std::string query;      // relquery's query (the first line of inputText)
  std::string sql;        // an SQL SELECT DISTINCT of the query's columns and rows
};

// Which bytes texts are made of: any byte but a few that the input format
// reserves, or only those that form UTF-8 text (some characters of several
// bytes among them).
enum class TextBytes { ANY, UTF8 };

// Whether values follow their column's declared type. LOOSE, for checks that
// take relquery itself as the oracle, also draws what real files hold and
// the generated SQL does not model: columns whose values are all of the
// other kind than declared or of both kinds, texts with a byte that is not
// UTF-8, and awkward names (very long ones, names an SQL engine reserves,
// names that differ only in letter case). The queries are drawn as before,
// so some of them fail in relquery.
enum class Kinds { DECLARED, LOOSE };

// The case of one seed. Adds what its query uses to `coverage`.
DiffCase generateCase(std::uint64_t seed, Coverage& coverage, TextBytes textBytes = TextBytes::ANY,
                      Kinds kinds = Kinds::DECLARED);

}  // namespace differential
