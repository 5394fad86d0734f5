// The query of an input said in SQL: one script that creates and fills the
// input tables and then selects exactly the rows relquery writes as the
// query's result, on SQLite, PostgreSQL and DuckDB alike.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "model/dataset.h"
#include "query/query_tree.h"

struct SqlOptions {
  // Leave out the statements that create and fill the input tables.
  bool queryOnly = false;
};

// A script, or why SQL cannot say what the query does: `reason` in plain
// words and `node`, the step it concerns.
struct SqlTranslation {
  std::string script;  // empty when the script went to a stream
  QueryNode::Id node = QueryNode::kNone;
  std::string reason;

  bool translated() const { return reason.empty(); }
};

// Translates the query of `tree` over the input tables `tables`. The SELECT
// at the end of the script, whose rows are distinct and ordered as relquery
// writes them, gives exactly the result table relquery writes for this input:
// the same column names in the same order, the same rows, each value of the
// same kind, byte for byte once formatted. Evaluates the query to learn what
// each step holds (so it costs one run of the query).
//
// Throws what a run of relquery on this input throws first, unchanged, when
// it fails (writing an input table, evaluating, or writing the result);
// otherwise never throws but for memory exhaustion.
//
// The SQL is portable: quoted identifiers, one common table expression per
// step, UNION, EXCEPT and CROSS JOIN, BIGINT and VARCHAR columns, CAST, no
// function of any one engine. Texts compare byte by byte, as a binary
// collation does (SQLite's and DuckDB's default; PostgreSQL needs a database
// or column with the "C" collation). A column's SQL type follows the kind of
// its values and is chosen once for every step that meets it. Names an
// engine would cut, reserve or look up elsewhere get names of their own
// (stated in the script); a result column name longer than 63 bytes comes
// back cut on PostgreSQL (said in the script). Only what reaches the result
// is refused, with a reason: a column that holds numbers and texts, a text or
// name SQL cannot quote (a NUL byte, bytes that are not UTF-8, an empty
// result column name), a comparison of a number with a text or a misplaced
// part of a condition that a row could reach, and a keyword form whose
// parentheses relquery drops unseen ("products(A,B)"). Input data that
// reaches no result is left out of the script with a comment; with
// `queryOnly` the data is never a reason.
SqlTranslation translateToSql(const QueryTree& tree, const std::vector<Table>& tables,
                              const SqlOptions& options = {});

// The same, writing the script to `out` as it is made instead of holding it
// (a script can be far larger than its input): `out` gets the whole script
// when the query is translated, and nothing when it is refused or the
// translation throws before writing (every failure of relquery's run comes
// before). Leaves `script` empty; the state of `out` says whether writing
// failed.
SqlTranslation translateToSql(const QueryTree& tree, const std::vector<Table>& tables, std::ostream& out,
                              const SqlOptions& options = {});
