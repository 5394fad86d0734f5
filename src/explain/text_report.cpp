#include "explain/text_report.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "explain/layout.h"

namespace explain {

namespace {

// The drawing columns of the lines of one node: for each ancestor below the
// root whether it was a last child, then whether the node itself is. Kept for
// the path from the root to the node being drawn.
class Columns {
 public:
  void push(bool lastChild) { _lastChild.push_back(lastChild); }
  void pop() { _lastChild.pop_back(); }

  // The start of a node's own line: a column for every ancestor below the
  // root, then the node's connector.
  std::string nodePrefix() const {
    const std::size_t count = _lastChild.size();
    return join(count, [&](std::size_t column) -> std::string_view {
      const bool last = _lastChild[column];
      if (column + 1 == count) return last ? "`-- " : "|-- ";
      return last ? "    " : "|   ";
    });
  }

  // The start of the lines under a node (its note and rows): a column for
  // every ancestor below the root and the node itself, then one that goes
  // on down to the node's children when it has any.
  std::string bodyPrefix(bool hasChildren) const {
    const std::size_t count = _lastChild.size() + 1;
    return join(count, [&](std::size_t column) -> std::string_view {
      if (column + 1 == count) return hasChildren ? "|   " : "    ";
      return _lastChild[column] ? "    " : "|   ";
    });
  }

 private:
  // Only the innermost kTextColumns of `count` columns are drawn; the others
  // are counted.
  template <typename ColumnText>
  static std::string join(std::size_t count, ColumnText columnText) {
    std::string prefix;
    std::size_t first = 0;
    if (count > kTextColumns) {
      first = count - kTextColumns;
      prefix = "[+" + std::to_string(first) + "] ";
    }
    for (std::size_t column = first; column < count; ++column) prefix += columnText(column);
    return prefix;
  }

  std::vector<bool> _lastChild;
};

void writeNode(const Explanation& explanation, const Node& node, const Columns& columns, std::ostream& os) {
  os << columns.nodePrefix() << shortenText(explanation.text(node)) << "  =>  ";
  switch (node.state) {
    case Node::State::NOT_EVALUATED: os << "(not evaluated)\n"; return;
    case Node::State::FAILED: os << "FAILED: " << node.message << '\n'; return;
    case Node::State::EVALUATED: break;
  }
  const Preview& result = *node.result;
  os << result.header << "  [" << rowCountText(result.rowCount) << "]\n";
  const std::string body = columns.bodyPrefix(!node.children.empty());
  if (!node.note.empty()) os << body << "note: " << node.note << '\n';
  for (const std::string& row : result.rows) os << body << row << '\n';
  const std::size_t hidden = result.rowCount - result.rows.size();
  if (hidden > 0) os << body << "... and " << hidden << (hidden == 1 ? " more row\n" : " more rows\n");
}

// Draws the tree in pre-order with an explicit stack, since queries nest as
// deep as memory allows.
void writeTree(const Explanation& explanation, std::ostream& os) {
  struct Visit {
    std::size_t node;
    std::size_t nextChild;
  };
  Columns columns;
  std::vector<Visit> path{{0, 0}};
  writeNode(explanation, explanation.nodes[0], columns, os);
  while (!path.empty()) {
    Visit& visit = path.back();
    const Node& node = explanation.nodes[visit.node];
    if (visit.nextChild == node.children.size()) {
      path.pop_back();
      if (!path.empty()) columns.pop();
      continue;
    }
    const std::size_t child = node.children[visit.nextChild++];
    columns.push(visit.nextChild == node.children.size());
    writeNode(explanation, explanation.nodes[child], columns, os);
    path.push_back({child, 0});
  }
}

void writeFailure(const FailureReport& failure, std::ostream& os) {
  os << failure.message << '\n';
  for (const std::string& line : failure.reason) os << line << '\n';
  if (!failure.mark) return;
  if (!failure.lineLabel.empty()) os << failure.lineLabel << ":\n";
  const Window window = windowAround(failure.line, *failure.mark);
  os << windowText(failure.line, window) << '\n';
  os << markLine(failure.line, window, *failure.mark) << '\n';
  if (failure.part) {
    os << markLine(failure.line, window, *failure.part) << "  " << failure.partLabel << '\n';
  }
}

}  // namespace

void writeText(const Explanation& explanation, std::ostream& os) {
  if (explanation.queryRead && !explanation.nodes.empty()) writeTree(explanation, os);
  if (!explanation.failure) return;
  if (explanation.queryRead && !explanation.nodes.empty()) os << '\n';
  writeFailure(*explanation.failure, os);
}

}  // namespace explain
