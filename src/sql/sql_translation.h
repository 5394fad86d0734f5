// The query of an input said in SQL: one script that creates and fills the
// input tables and then selects exactly the rows relquery writes as the
// query's result.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "model/dataset.h"
#include "query/query_tree.h"

struct SqlOptions {
  // Leave out the statements that create and fill the input tables.
  bool queryOnly = false;
};

// A script, or why there is none. Exactly one of three holds: the query was
// translated (`script` is set); relquery itself fails on the input
// (`failure` holds what it throws, `node` where: kNone when writing an input
// table fails); or SQL cannot say what the query does (`reason` says why in
// plain words, `node` where).
struct SqlTranslation {
  std::string script;
  QueryNode::Id node = QueryNode::kNone;
  std::exception_ptr failure;
  std::string reason;

  bool translated() const { return !failure && reason.empty(); }
};

// Translates the query of `tree` over the input tables `tables`. The SELECT
// at the end of the script, whose rows are distinct and ordered as relquery
// writes them, gives exactly the result table relquery writes for this input:
// the same column names in the same order and the same rows, byte for byte
// once formatted. Evaluates the query to learn what each step holds (so it
// costs one run of the query). Never throws for anything the query or the
// tables hold; memory exhaustion passes through.
//
// The SQL is portable: quoted identifiers, one common table expression per
// step, UNION, EXCEPT and CROSS JOIN, no function of any one engine. Texts
// compare byte by byte, as a binary collation does (SQLite's default; other
// engines need their binary or "C" collation). Refused, with a reason: a
// column that holds numbers and texts, a comparison of a number with a text,
// a part of a condition that relquery only rejects when a row reaches it, a
// keyword form whose parentheses relquery drops unseen ("products(A,B)"), and
// names or texts that SQL cannot quote (empty names, NUL bytes, bytes that
// are not UTF-8, table or column names that differ only in letter case).
SqlTranslation translateToSql(const QueryTree& tree, const std::vector<Table>& tables,
                              const SqlOptions& options = {});
