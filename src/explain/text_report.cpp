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
  void nodePrefix(std::string& prefix) const {
    const std::size_t count = _lastChild.size();
    join(count, prefix, [&](std::size_t column) -> std::string_view {
      const bool last = _lastChild[column];
      if (column + 1 == count) return last ? "`-- " : "|-- ";
      return last ? "    " : "|   ";
    });
  }

  // The start of the lines under a node (its note and rows): a column for
  // every ancestor below the root and the node itself, then one that goes
  // on down to the node's children when it has any.
  void bodyPrefix(bool hasChildren, std::string& prefix) const {
    const std::size_t count = _lastChild.size() + 1;
    join(count, prefix, [&](std::size_t column) -> std::string_view {
      if (column + 1 == count) return hasChildren ? "|   " : "    ";
      return _lastChild[column] ? "    " : "|   ";
    });
  }

 private:
  // Only the innermost kTextColumns of `count` columns are drawn; the others
  // are counted.
  template <typename ColumnText>
  static void join(std::size_t count, std::string& prefix, ColumnText columnText) {
    prefix.clear();
    std::size_t first = 0;
    if (count > kTextColumns) {
      first = count - kTextColumns;
      prefix += "[+";
      prefix += std::to_string(first);
      prefix += "] ";
    }
    for (std::size_t column = first; column < count; ++column) prefix += columnText(column);
  }

  std::vector<bool> _lastChild;
};

// Gathers the report in a block and hands whole blocks to the stream: a
// deep query makes millions of short pieces.
class Out {
 public:
  explicit Out(std::ostream& os) : _os(os) { _block.reserve(kBlock + 4096); }
  ~Out() { flush(); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  Out& operator<<(std::string_view text) {
    _block += text;
    if (_block.size() >= kBlock) flush();
    return *this;
  }
  Out& operator<<(char character) { return *this << std::string_view(&character, 1); }
  Out& operator<<(std::size_t count) { return *this << std::string_view(std::to_string(count)); }
  void flush() {
    _os.write(_block.data(), static_cast<std::streamsize>(_block.size()));
    _block.clear();
  }

 private:
  static constexpr std::size_t kBlock = std::size_t(1) << 20;
  std::ostream& _os;
  std::string _block;
};

// Writes a node's lines; `prefix` is room for their drawing.
void writeNode(const Explanation& explanation, const Node& node, const Columns& columns, std::string& prefix,
               Out& out) {
  columns.nodePrefix(prefix);
  out << prefix << shortenText(explanation.text(node)) << "  =>  ";
  switch (node.state) {
    case Node::State::NOT_EVALUATED: out << "(not evaluated)\n"; return;
    case Node::State::FAILED: out << "FAILED: " << node.message << '\n'; return;
    case Node::State::EVALUATED: break;
  }
  const Preview& result = *node.result;
  out << result.header << "  [" << rowCountText(result.rowCount) << "]\n";
  columns.bodyPrefix(!node.children.empty(), prefix);
  if (!node.note.empty()) out << prefix << "note: " << node.note << '\n';
  for (const std::string& row : result.rows) out << prefix << row << '\n';
  const std::size_t hidden = result.rowCount - result.rows.size();
  if (hidden > 0) out << prefix << "... and " << hidden << (hidden == 1 ? " more row\n" : " more rows\n");
}

// Draws the tree in pre-order with an explicit stack, since queries nest as
// deep as memory allows.
void writeTree(const Explanation& explanation, Out& out) {
  struct Visit {
    std::size_t node;
    std::size_t nextChild;
  };
  Columns columns;
  std::string prefix;
  std::vector<Visit> path{{0, 0}};
  writeNode(explanation, explanation.nodes[0], columns, prefix, out);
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
    writeNode(explanation, explanation.nodes[child], columns, prefix, out);
    path.push_back({child, 0});
  }
}

void writeFailure(const FailureReport& failure, Out& out) {
  out << failure.message << '\n';
  for (const std::string& line : failure.reason) out << line << '\n';
  if (!failure.mark) return;
  if (!failure.lineLabel.empty()) out << failure.lineLabel << ":\n";
  const Window window = windowAround(failure.line, *failure.mark);
  out << windowText(failure.line, window) << '\n';
  out << markLine(failure.line, window, *failure.mark) << '\n';
  if (failure.part) out << markLine(failure.line, window, *failure.part) << "  " << failure.partLabel << '\n';
}

}  // namespace

void writeText(const Explanation& explanation, std::ostream& os) {
  Out out(os);
  const bool tree = explanation.queryRead && !explanation.nodes.empty();
  if (tree) writeTree(explanation, out);
  if (!explanation.failure) return;
  if (tree) out << '\n';
  writeFailure(*explanation.failure, out);
}

}  // namespace explain
