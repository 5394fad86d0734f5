// How values, names and pieces of query text are written into an SQL script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/types.h"

namespace sql {

// Why `text` cannot stand between quotes in SQL (a NUL byte, bytes that are
// not UTF-8; for a name also the empty name), or empty when it can.
std::string whyUnquotable(std::string_view text, bool isName);

// `name` between double quotes, `text` between single quotes, inner quotes
// doubled. The caller has checked with whyUnquotable. The append forms add
// the same text to the end of `to`.
std::string nameSql(std::string_view name);
std::string textSql(std::string_view text);
std::string numberSql(std::int64_t number);
std::string cellSql(const BasicType& cell);
void appendName(std::string& to, std::string_view name);
void appendCell(std::string& to, const BasicType& cell);

// "c0", "c1", ...: the column names of every step.
std::string positional(std::size_t colIndex);
void appendPositional(std::string& to, std::size_t colIndex);
void appendNumber(std::string& to, std::uint64_t number);

// Whether two names are the same when ASCII letters are folded to one case,
// as SQLite and DuckDB compare names even between quotes.
bool sameIgnoringCase(std::string_view left, std::string_view right);

// The engines' limit on a name: PostgreSQL keeps only its first 63 bytes.
constexpr std::size_t kLongestName = 63;

// `text` fit for an SQL line comment and for a reason: control characters,
// which could end the comment, and bytes that are not UTF-8 shown as "?".
std::string printable(std::string_view text);

// A piece of query text, printable and at most 60 characters, shortened in
// the middle.
std::string shown(std::string_view text);

}  // namespace sql
