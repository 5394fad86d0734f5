// The HTML report of relquery-explain: one self-contained page (inline CSS,
// no script, nothing fetched) that draws the query tree top-down, each node a
// box with its form, text, result header, row count and first rows, the
// failing node in red with the failure's reason above the tree.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "explain/explanation.h"

namespace explain {

// At most this many rows are drawn in a node's box.
constexpr std::size_t kHtmlRows = 100;
// At most this many nodes, and levels of nodes, are drawn; the rest of a
// larger tree is summed up in one box per cut.
constexpr std::size_t kHtmlNodes = 400;
constexpr std::size_t kHtmlLevels = 30;

// Writes the page for `explanation`, with at most `rows` rows per node (never
// more than kHtmlRows), to `os`.
void writeHtml(const Explanation& explanation, std::size_t rows, std::ostream& os);

// The drawing alone, for a page of another's making: the query and its
// verdict, the failure with its reason and marks, and the tree, as writeHtml
// draws them, in elements styled by htmlStyle(). Every text of the input in
// it is escaped.
std::string htmlFragment(const Explanation& explanation, std::size_t rows);
// The style sheet of writeHtml's page, which the fragment needs.
std::string_view htmlStyle();

// Appends `bytes` to `out` as HTML text: markup characters escaped, and every
// byte that is not part of valid UTF-8 text (or is a control character other
// than a tab) shown as \xNN in a span of class "byte". The result is
// well-formed XML text as well.
void appendEscaped(std::string& out, std::string_view bytes);

}  // namespace explain
