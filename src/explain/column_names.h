// Names in a query that are no column of the table they are looked up in.
// relquery passes over such a name in a column list and reads it as a number
// in a condition, both without a word; these are the words relquery-explain
// says about them: which name, the table's columns, and the column the user
// most likely meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/schema.h"

namespace explain {

// The column of `schema` that `name` most likely misspells: one whose name
// differs from it in letter case only, or else by the fewest edits (a
// character inserted, left out, changed, or two neighbours swapped) when they
// are few for the names' length; the first such column in schema order. None
// when no column is that close, and never a column called exactly `name`.
std::optional<std::string> closestColumn(const Schema& schema, std::string_view name);

// "`nme` is no column of `Staff` (id, name, dept)": `operand` is the text of
// the table the name is looked up in.
std::string noColumnText(std::string_view name, std::string_view operand, const Schema& schema);

// The notes on a select node whose operand `operand` has the columns of
// `schema`: one for each distinct operand of `condition` that is written as a
// name (not quoted, not an integer, not empty) and names no column, saying
// that it reads as a number; at most a few, then how many more. Empty when
// the condition cannot be read under `schema`. Throws only std::bad_alloc.
std::vector<std::string> conditionNotes(std::string_view condition, const Schema& schema, std::string_view operand);

// The notes on a project node: one for each distinct entry of the column
// list `list` that names no column of `schema`, which project leaves out,
// and one for empty entries; at most a few, then how many more.
std::vector<std::string> columnListNotes(std::string_view list, const Schema& schema, std::string_view operand);

// The comparison `comparison` (a part of a condition such as "EQ(nme,'bob')"),
// read under `schema`: a line for each of its two operands that is written
// as a name but names no column, or is empty, saying what it reads as. Empty
// when neither is, or when the text is no comparison.
std::vector<std::string> comparisonOperandLines(std::string_view comparison, const Schema& schema,
                                                std::string_view operand);

}  // namespace explain
