// The query tree of an explanation drawn in HTML: top-down, one box per node
// with its form, text, result header, row count, notes and first rows; the
// failing node in red with the failure's reason, the forms above it marked
// as stopped, nodes never reached in grey. A fragment and the style it needs,
// apart from any page, so that any page can draw one tree or several.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "explain/explanation.h"

namespace explain {

// At most this many rows are drawn in a node's box.
constexpr std::size_t kHtmlRows = 100;
// At most this many nodes, and levels of nodes, are drawn; the rest of a
// larger tree is summed up in one box per cut. The path from the root to the
// failing node is drawn all the same: past the last level, one box sums up
// the levels left out above the failing node, which is drawn below it with
// its operands.
constexpr std::size_t kHtmlNodes = 400;
constexpr std::size_t kHtmlLevels = 30;

struct HtmlTreeOptions {
  // At most this many rows per box (never more than kHtmlRows).
  std::size_t rows = 5;
  // The boxes' id attributes are this followed by the node's index; trees
  // that share a page need prefixes of their own.
  std::string idPrefix = "node-";
  // When set, the rows it picks are drawn in <mark>: it is given the node's
  // index in Explanation::nodes and the row as the box shows it (the output
  // file's row line, a long text shortened: shownRowLine in layout.h).
  std::function<bool(std::size_t node, std::string_view row)> markRow;
};

// The CSS for trees drawn by appendHtmlTree, for screen and print. Every
// rule applies inside an element of class "tree" only.
std::string_view htmlTreeStyle();

// Appends the tree of `explanation` to `out` as one element of class "tree"
// (a box that scrolls sideways when the tree is wider than the page; every
// box can be scrolled to). Appends nothing when the explanation has no tree
// (its query was not read).
void appendHtmlTree(std::string& out, const Explanation& explanation, const HtmlTreeOptions& options);

}  // namespace explain
