// The names the input tables and their columns get in SQL.
#pragma once

#include <string>
#include <vector>

#include "model/table.h"

namespace sql {

// An input table's name and its columns' names in SQL. A name is kept as it
// is where every engine takes it as written; otherwise it gets a new one
// (table_1, column_2, ... after its position) that the script states in a
// comment: a name that cannot be quoted (empty, a NUL byte, not UTF-8), one
// longer than 63 bytes (PostgreSQL keeps only those), a table named like an
// engine's own tables (sqlite_..., which SQLite reserves; pg_..., which
// PostgreSQL looks up in its catalog first), a column named like one of
// PostgreSQL's system columns (ctid, xmin, ...), and a name that differs only
// in letter case from an earlier one (SQLite and DuckDB take them as one).
struct SqlTableNames {
  std::string table;                 // empty: the table is not created
  std::vector<std::string> columns;  // one per column
};

struct SqlNames {
  std::vector<SqlTableNames> tables;  // one per input table, in input order
  std::vector<std::string> notes;     // the comment lines that state new names
};

// The SQL names of `tables`. A table whose name an earlier table has is not
// created (a query names only the first), and the notes say so.
SqlNames sqlNamesOf(const std::vector<Table>& tables);

}  // namespace sql
