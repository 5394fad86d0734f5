// The HTML report of relquery-explain: one self-contained page (inline CSS,
// no script, nothing fetched) with the whole query, the verdict, the
// failure's reason with the failing part marked, and the query tree drawn
// top-down (html_tree.h).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "explain/explanation.h"
#include "explain/html_escape.h"
#include "explain/html_tree.h"

namespace explain {

// Writes the page for `explanation`, with at most `rows` rows per node (never
// more than kHtmlRows), to `os`.
void writeHtml(const Explanation& explanation, std::size_t rows, std::ostream& os);

// The drawing alone, for a page of another's making: the query and its
// verdict, the failure with its reason and marks, and the tree
// (appendHtmlTree), as writeHtml draws them, in elements styled by
// htmlPageStyle() and htmlTreeStyle(). Every text of the input in it is
// escaped.
std::string htmlFragment(const Explanation& explanation, std::size_t rows);

// The page's own style (the tree's is htmlTreeStyle), for other pages of
// relquery-explain that should look the same.
std::string_view htmlPageStyle();

}  // namespace explain
