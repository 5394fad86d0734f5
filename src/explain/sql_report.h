// What relquery-explain --sql prints: the query of an input file said in SQL,
// or why it cannot be.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>

#include "sql/sql_translation.h"

namespace explain {

// Writes the SQL of the query of the input file at `input` (translateToSql
// with `options`) to `out`, flushes it and returns 0, or 1 when `out` failed.
// When there is no SQL, writes why to `err` and returns 1: relquery fails on
// the input (then the text report follows, with at most `rows` rows a node),
// or SQL cannot say a step of the query (which step, why, and the step marked
// under the query). Throws only std::bad_alloc.
int writeSqlReport(const std::filesystem::path& input, const SqlOptions& options, std::size_t rows, std::ostream& out,
                   std::ostream& err);

}  // namespace explain
