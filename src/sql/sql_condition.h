// The condition of a select step said in SQL.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "query/expression.h"
#include "sql/step_facts.h"

namespace sql {

// A condition in SQL, or why SQL cannot say it.
struct ConditionSql {
  std::string sql;             // over the operand's columns as s.c0, s.c1, ...
  std::string whyNot;          // set when SQL cannot say it
  std::vector<int> columnsRead;  // the operand columns a reachable comparison reads
};

// Translates `condition`, parsed against the operand's schema, for an
// operand whose columns hold `kinds`. Parts that no row can reach are left
// out: a comparison of two literals is known before any row, and AND and OR
// never evaluate their second argument once the first decides (so
// AND(GT(1,+1),EQ(a,'x')) is always false and never compares a with 'x').
// Refused: a reachable comparison of a number with a text, a reachable part
// that stands where it cannot be evaluated (relquery fails on both only when
// a row reaches them), and a reachable text literal SQL cannot quote.
ConditionSql conditionSql(const Expression& condition, const Schema& schema, std::span<const ColumnKind> kinds);

}  // namespace sql
