// The text report of relquery-explain: the query tree drawn with ASCII lines,
// one node a line, each with its result header, row count and first rows;
// then, after a failure, the message, its reason and the failing part marked.
#pragma once

#include <cstddef>
#include <iosfwd>

#include "explain/explanation.h"

namespace explain {

// Trees deeper than this are drawn with only the innermost columns of lines;
// a line whose outer columns were left out starts with "[+k] ", k being their
// number, so a query nested thousands of levels deep still prints in lines
// of bounded width.
constexpr std::size_t kTextColumns = 16;

// Writes the report of `explanation` to `os`.
void writeText(const Explanation& explanation, std::ostream& os);

}  // namespace explain
