// A reading of relquery-explain's text report, written apart from the code
// that makes it: the lines that draw the query tree, one per node.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// What a node line must say of the node.
struct ExpectedNode {
  enum class State { NOT_EVALUATED, EVALUATED, FAILED, STOPPED };
  std::string_view text;  // the node's text in the query
  State state;
};

// What is wrong with the tree drawn at the start of `report`, or an empty
// string when nothing is. The tree is every line up to the first empty one.
// Each node of `nodes` (given in pre-order, the root first) must have
// exactly one line, in that order, and no other line may read as a node's:
// the root's line starts with its text, every other line with columns of
// "|   " or "    " (after a "[+k]" label where outer columns are left out)
// and then "|-- " or "`-- ". The text follows, whole when it has at most
// `textWidth` bytes, else as a start and an end of it joined by "...", at
// most `textWidth` bytes in all; then "  =>  " and what became of the node:
// "(not evaluated)", "stopped: an operand failed", "FAILED: " and the
// message, or its result.
std::string treeFault(std::string_view report, const std::vector<ExpectedNode>& nodes, std::size_t textWidth);

}  // namespace fuzz
