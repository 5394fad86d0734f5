// What relquery-explain shows of one run: the query tree with each node's
// result or failure, and the failure that ended the run in plain words. Plain
// data, filled by the explainer and read by the text and HTML reports.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/query_tree.h"

namespace explain {

// A table as the reports show it: its header as the output file writes it,
// its number of distinct rows, and its first rows in output order, each as
// the output file writes it.
struct Preview {
  std::string header;
  std::size_t rowCount = 0;
  std::vector<std::string> rows;

  bool operator==(const Preview&) const = default;
};

// One node of the query tree: a keyword form or a table name.
struct Node {
  // NOT_EVALUATED: never reached. STOPPED: reached, but one of its operands
  // failed, so it was never applied.
  enum class State { NOT_EVALUATED, EVALUATED, FAILED, STOPPED };

  std::string_view form;              // the keyword; empty for a table name
  Span span;                          // the node's text in the query
  std::vector<std::size_t> children;  // indexes into Explanation::nodes, left first
  State state = State::NOT_EVALUATED;
  // The result of an EVALUATED node; shared by the nodes that name one table.
  std::shared_ptr<const Preview> result;
  // Remarks on an EVALUATED node, such as a name that is no table or no
  // column, one sentence each.
  std::vector<std::string> notes;
  std::string message;                // the failure message of a FAILED node
};

// The failure that ended the run.
struct FailureReport {
  std::string message;              // exactly what relquery prints
  std::vector<std::string> reason;  // plain words, one line each
  std::optional<std::size_t> node;  // the failing node, when the query failed
  // A line to show with marks under it: the query, or a line of the input
  // file (then `lineLabel` says which).
  std::string line;
  std::string lineLabel;
  std::optional<Span> mark;         // the failing node, or what failed in `line`
  std::optional<Span> part;         // a narrower part that caused it
  std::string partLabel;            // what `part` is, in a few words
};

struct Explanation {
  bool queryRead = false;           // false when the input could not be read
  std::string query;
  std::vector<Node> nodes;          // in pre-order; nodes[0] is the whole query
  std::optional<FailureReport> failure;

  std::string_view text(const Node& node) const { return node.span.of(query); }
};

}  // namespace explain
