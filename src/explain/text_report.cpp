// The text report: the tree drawn with ASCII lines, deep levels folded into
// "[+k]" so that lines keep their width, then the failure and its marks.
#include "explain/text_report.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "explain/layout.h"

namespace explain {

namespace {

// The drawing of the path from the root to the node being drawn: one column
// of four characters per node below the root, "|   " where the node has
// siblings still to come and blanks where it was a last child.
//
// Deep lines are windowed so that they stay narrow and still line up: all
// the lines of one node (its own, its note and rows) leave out the same
// outer columns, and so do all the nodes of a band of kWindowShift levels,
// so bars, connectors and rows line up within a band; from one band to the
// next the window moves by kWindowShift columns at once. The left-out
// columns make way for a label "[+k]" of a fixed width, padded with blanks,
// which in the first band takes exactly the room of the columns it stands
// for: there the lines keep their places.
class Columns {
 public:
  // `deepest`: the greatest depth of a node in the tree (the root's is 0).
  explicit Columns(std::size_t deepest) {
    if (deepest < kTextColumns) return;
    // The label must hold its widest "[+k]" and a blank; k grows with the
    // label's own width, so try widths until one fits.
    _labelColumns = 1;
    while (digits(leftOut(deepest)) + 4 > _labelColumns * kColumn) ++_labelColumns;
  }

  void push(bool lastChild) {
    _columns += lastChild ? "    " : "|   ";
    _lastChild.push_back(lastChild);
  }
  void pop() {
    _columns.resize(_columns.size() - kColumn);
    _lastChild.pop_back();
  }

  // Writes the start of a node's own line: a column for every ancestor below
  // the root, then the node's connector.
  void nodePrefix(std::string& out) const {
    if (_lastChild.empty()) return;
    write(out, _lastChild.size() - 1, _lastChild.back() ? "`-- " : "|-- ");
  }

  // Writes the start of the lines under a node (its note and rows): a column
  // for every ancestor below the root and the node itself, then one that goes
  // on down to the node's children when it has any.
  void bodyPrefix(std::string& out, bool hasChildren) const {
    write(out, _lastChild.size(), hasChildren ? "|   " : "    ");
  }

 private:
  static constexpr std::size_t kColumn = 4;
  static constexpr std::size_t kWindowShift = 8;

  static std::size_t digits(std::size_t number) {
    std::size_t count = 1;
    for (; number >= 10; number /= 10) ++count;
    return count;
  }

  // How many outer columns the lines of a node at `depth` leave out: none
  // while its rows' lines have at most kTextColumns columns.
  std::size_t leftOut(std::size_t depth) const {
    if (depth < kTextColumns) return 0;
    return _labelColumns + kWindowShift * ((depth - kTextColumns) / kWindowShift);
  }

  // The first `count` columns of the path and then `last`, with the outer
  // columns of the window left out and counted in the label.
  void write(std::string& out, std::size_t count, std::string_view last) const {
    const std::size_t first = leftOut(_lastChild.size());
    if (first > 0) {
      char digits[24];
      const std::size_t width = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, first).ptr - digits);
      out += "[+";
      out.append(digits, width);
      out += ']';
      out.append(_labelColumns * kColumn - width - 3, ' ');
    }
    out += std::string_view(_columns).substr(first * kColumn, (count - first) * kColumn);
    out += last;
  }

  std::string _columns;
  std::vector<bool> _lastChild;
  std::size_t _labelColumns = 0;
};

// Gathers the report in a block and hands whole blocks to the stream: a
// deep query makes millions of short pieces, each copied straight into the
// block.
class Out {
 public:
  explicit Out(std::ostream& os) : _os(os), _block(std::make_unique<char[]>(kBlock)) {}
  ~Out() { flush(); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  Out& operator<<(std::string_view text) {
    if (text.size() > kBlock - _used) {
      flush();
      if (text.size() > kBlock) {
        _os.write(text.data(), static_cast<std::streamsize>(text.size()));
        return *this;
      }
    }
    std::memcpy(_block.get() + _used, text.data(), text.size());
    _used += text.size();
    return *this;
  }
  Out& operator<<(char character) {
    if (_used == kBlock) flush();
    _block[_used++] = character;
    return *this;
  }
  Out& operator<<(std::size_t count) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }
  // Writes `start`, `text` and a newline: the body lines of a node share
  // their start, so each is copied in with one check for room.
  void line(std::string_view start, std::string_view text) {
    const std::size_t size = start.size() + text.size() + 1;
    if (size > kBlock - _used) {
      *this << start << text << '\n';
      return;
    }
    char* at = _block.get() + _used;
    std::memcpy(at, start.data(), start.size());
    std::memcpy(at + start.size(), text.data(), text.size());
    at[size - 1] = '\n';
    _used += size;
  }
  void flush() {
    _os.write(_block.get(), static_cast<std::streamsize>(_used));
    _used = 0;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t(1) << 20;
  std::ostream& _os;
  std::unique_ptr<char[]> _block;
  std::size_t _used = 0;
};

// `lineStart` is room for the start of the node's body lines, kept by the
// caller so that its memory serves every node.
void writeNode(const Explanation& explanation, const Node& node, const Columns& columns, Out& out,
               std::string& lineStart) {
  lineStart.clear();
  columns.nodePrefix(lineStart);
  out << lineStart;
  const std::string_view text = explanation.text(node);
  if (text.size() <= kTextWidth) {
    out << text;
  } else {
    const ShortenedEnds ends = shortenedEnds(text);
    out << ends.head << "..." << ends.tail;
  }
  out << "  =>  ";
  switch (node.state) {
    case Node::State::NOT_EVALUATED: out << "(not evaluated)\n"; return;
    case Node::State::STOPPED: out << "stopped: an operand failed\n"; return;
    case Node::State::FAILED: out << "FAILED: " << node.message << '\n'; return;
    case Node::State::EVALUATED: break;
  }
  const Preview& result = *node.result;
  out << result.header << "  [" << rowCountText(result.rowCount) << "]\n";
  // Every line under the node starts alike: its start is drawn once.
  lineStart.clear();
  columns.bodyPrefix(lineStart, !node.children.empty());
  for (const std::string& note : node.notes) out.line(lineStart, "note: " + note);
  for (const std::string& row : result.rows) out.line(lineStart, row);
  const std::size_t hidden = result.rowCount - result.rows.size();
  if (hidden > 0) {
    out << lineStart << "... and " << hidden << (hidden == 1 ? " more row\n" : " more rows\n");
  }
}

// The greatest depth of a node, the root's being 0. Children come after
// their parent in pre-order.
std::size_t deepestLevel(const Explanation& explanation) {
  std::vector<std::size_t> depth(explanation.nodes.size(), 0);
  std::size_t deepest = 0;
  for (std::size_t index = 0; index < explanation.nodes.size(); ++index) {
    for (const std::size_t child : explanation.nodes[index].children) depth[child] = depth[index] + 1;
    deepest = std::max(deepest, depth[index]);
  }
  return deepest;
}

// Draws the tree in pre-order with an explicit stack, since queries nest as
// deep as memory allows.
void writeTree(const Explanation& explanation, Out& out) {
  struct Visit {
    std::size_t node;
    std::size_t nextChild;
  };
  Columns columns(deepestLevel(explanation));
  std::vector<Visit> path{{0, 0}};
  std::string lineStart;
  writeNode(explanation, explanation.nodes[0], columns, out, lineStart);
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
    writeNode(explanation, explanation.nodes[child], columns, out, lineStart);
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
