// What relquery-explain shows of one run: the query tree with each node's
// result or failure, and the failure that ended the run in plain words. Plain
// data, filled by the explainer and read by the text and HTML reports;
// copies are independent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// One node of the query tree: a keyword form or a table name. Small and
// without heap blocks of its own, since a deep query has hundreds of
// thousands of them: its children, notes and result live in pools of the
// Explanation, which gives them out.
struct Node {
  // NOT_EVALUATED: never reached. STOPPED: reached, but one of its operands
  // failed, so it was never applied.
  enum class State : std::uint8_t { NOT_EVALUATED, EVALUATED, FAILED, STOPPED };
  static constexpr std::uint32_t kNone = 0xffffffffu;

  Span span;                          // the node's text in the query
  std::uint32_t firstChild = 0;       // Explanation::children
  std::uint32_t childCount = 0;
  std::uint32_t notes = kNone;        // Explanation::notes
  std::uint32_t result = kNone;       // Explanation::result
  // The form the text's leading keyword names (TABLE_NAME for a table name).
  QueryForm keyword = QueryForm::TABLE_NAME;
  State state = State::NOT_EVALUATED;

  // The keyword; empty for a table name.
  std::string_view form() const { return keywordOf(keyword); }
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
  // The failure message of the FAILED node; a run fails at one node at most.
  std::string nodeFailure;
  std::optional<FailureReport> failure;

  std::string_view text(const Node& node) const { return node.span.of(query); }
  // The indexes into `nodes` of the children of a node, left first.
  std::span<const std::uint32_t> children(const Node& node) const {
    return std::span<const std::uint32_t>(_childIds).subspan(node.firstChild, node.childCount);
  }
  // Remarks on an EVALUATED node, such as a name that is no table or no
  // column, one sentence each.
  std::span<const std::string> notes(const Node& node) const {
    if (node.notes == Node::kNone) return {};
    return _noteLists[node.notes];
  }

  // The result of an EVALUATED node, or nullptr.
  const Preview* result(const Node& node) const {
    return node.result == Node::kNone ? nullptr : _results[node.result].get();
  }
  // The same, shared, for a view that builds on it (a product's operands).
  const std::shared_ptr<const Preview>& sharedResult(const Node& node) const {
    static const std::shared_ptr<const Preview> none;
    return node.result == Node::kNone ? none : _results[node.result];
  }

  // Room for a tree of `count` nodes, each but the root a child of one.
  void reserve(std::size_t count) {
    nodes.reserve(count);
    _childIds.reserve(count > 0 ? count - 1 : 0);
  }
  // Makes `children` the children of `node`, replacing none: a node's
  // children are set once.
  void setChildren(Node& node, std::span<const std::uint32_t> children) {
    node.firstChild = static_cast<std::uint32_t>(_childIds.size());
    node.childCount = static_cast<std::uint32_t>(children.size());
    for (const std::uint32_t child : children) _childIds.push_back(child);
  }
  // Adds a note after the notes `node` has.
  void addNote(Node& node, std::string note) {
    if (node.notes == Node::kNone) {
      node.notes = static_cast<std::uint32_t>(_noteLists.size());
      _noteLists.emplace_back();
    }
    _noteLists[node.notes].push_back(std::move(note));
  }
  // Makes `preview` the result of `node`.
  void setResult(Node& node, std::shared_ptr<const Preview> preview) {
    node.result = static_cast<std::uint32_t>(_results.size());
    _results.push_back(std::move(preview));
  }
  // Gives `node` the very result of `other` (a table name met again, a
  // union that added no row), held once however many nodes show it.
  static void shareResult(Node& node, const Node& other) { node.result = other.result; }

 private:
  std::vector<std::uint32_t> _childIds;
  std::vector<std::vector<std::string>> _noteLists;
  std::vector<std::shared_ptr<const Preview>> _results;
};

}  // namespace explain
