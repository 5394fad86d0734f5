// The text report: the tree drawn with ASCII lines, deep levels folded into
// "[+k]" so that lines keep their width, then the failure and its marks.
#include "explain/text_report.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "explain/layout.h"
#include "model/uninitialized.h"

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
    _columns.reserve(deepest * kColumn);
    if (deepest < kTextColumns) return;
    // The label must hold its widest "[+k]" and a blank; k grows with the
    // label's own width, so try widths until one fits.
    _labelColumns = 1;
    while (digits(leftOut(deepest)) + 4 > _labelColumns * kColumn) ++_labelColumns;
  }

  void push(bool lastChild) {
    _columns += lastChild ? "    " : "|   ";
    ++_depth;
  }
  void pop() {
    _columns.resize(_columns.size() - kColumn);
    --_depth;
  }

  // Writes the start of a node's own line: a column for every ancestor below
  // the root, then the node's connector.
  template <typename Out>
  void nodePrefix(Out& out) {
    if (_depth == 0) return;
    const bool lastChild = _columns[_columns.size() - kColumn] == ' ';
    write(out, _depth - 1, lastChild ? "`-- " : "|-- ");
  }

  // Writes the start of the lines under a node (its note and rows): a column
  // for every ancestor below the root and the node itself, then one that goes
  // on down to the node's children when it has any.
  template <typename Out>
  void bodyPrefix(Out& out, bool hasChildren) {
    write(out, _depth, hasChildren ? "|   " : "    ");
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
  template <typename Out>
  void write(Out& out, std::size_t count, std::string_view last) {
    const std::size_t first = leftOut(_depth);
    if (first > 0) out << label(first);
    out << std::string_view(_columns).substr(first * kColumn, (count - first) * kColumn) << last;
  }

  // "[+k]" padded with blanks to the label's width; the nodes of a band
  // share it, so it is made once per band.
  std::string_view label(std::size_t leftOutColumns) {
    if (leftOutColumns != _labelFor) {
      char digits[24];
      const std::size_t width =
          static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, leftOutColumns).ptr - digits);
      _label = "[+";
      _label.append(digits, width);
      _label += ']';
      _label.append(_labelColumns * kColumn - width - 3, ' ');
      _labelFor = leftOutColumns;
    }
    return _label;
  }

  // "|   " where the node at that depth has siblings still to come, blanks
  // where it was a last child, for every node on the path below the root.
  std::string _columns;
  std::size_t _depth = 0;
  std::size_t _labelColumns = 0;
  std::string _label;
  std::size_t _labelFor = 0;
};

// Gathers the report in a block and hands whole blocks to the stream: a
// deep query makes millions of short pieces, each copied straight into the
// block, most of them without a call.
class Out {
 public:
  explicit Out(std::ostream& os) : _os(os), _block(makeUninitialized<char>(kBlock)) {}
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
    copy(_block.get() + _used, text);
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
    copy(at, start);
    copy(at + start.size(), text);
    at[size - 1] = '\n';
    _used += size;
  }
  void flush() {
    _os.write(_block.get(), static_cast<std::streamsize>(_used));
    _used = 0;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t(256) << 10;

  // Copies `text` to `to`: up to 128 bytes as two overlapping fixed-size
  // copies, which the compiler makes a few moves.
  static void copy(char* to, std::string_view text) {
    const char* from = text.data();
    const std::size_t size = text.size();
    if (size > 128) {
      std::memcpy(to, from, size);
    } else if (size > 64) {
      std::memcpy(to, from, 64);
      std::memcpy(to + size - 64, from + size - 64, 64);
    } else if (size > 32) {
      std::memcpy(to, from, 32);
      std::memcpy(to + size - 32, from + size - 32, 32);
    } else if (size > 16) {
      std::memcpy(to, from, 16);
      std::memcpy(to + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else {
      for (std::size_t index = 0; index < size; ++index) to[index] = from[index];
    }
  }

  std::ostream& _os;
  std::unique_ptr<char[]> _block;
  std::size_t _used = 0;
};

// Appends to a string with the interface of Out that Columns uses.
struct StringOut {
  std::string& text;
  StringOut& operator<<(std::string_view piece) {
    text += piece;
    return *this;
  }
};

// Writes the nodes of one report. Nodes that show one result (every node
// naming a table, a union that added no row) end their lines alike, so the
// end of the line is made once for each run of them.
class NodeWriter {
 public:
  NodeWriter(const Explanation& explanation, Out& out) : _explanation(explanation), _out(out) {}

  void write(const Node& node, Columns& columns) {
    columns.nodePrefix(_out);
    const std::string_view text = _explanation.text(node);
    if (text.size() <= kTextWidth) {
      _out << text;
    } else {
      const ShortenedEnds ends = shortenedEnds(text);
      _out << ends.head << "..." << ends.tail;
    }
    switch (node.state) {
      case Node::State::NOT_EVALUATED: _out << "  =>  (not evaluated)\n"; return;
      case Node::State::STOPPED: _out << "  =>  stopped: an operand failed\n"; return;
      case Node::State::FAILED: _out << "  =>  FAILED: " << _explanation.nodeFailure << '\n'; return;
      case Node::State::EVALUATED: break;
    }
    const Preview& result = *_explanation.result(node);
    _out << resultLineEnd(node.result, result);
    // Every line under the node starts alike: its start is drawn once.
    _lineStart.clear();
    StringOut lineStart{_lineStart};
    columns.bodyPrefix(lineStart, node.childCount > 0);
    for (const std::string& note : _explanation.notes(node)) _out.line(_lineStart, "note: " + note);
    for (const std::string& row : result.rows) _out.line(_lineStart, row);
    const std::size_t hidden = result.rowCount - result.rows.size();
    if (hidden > 0) {
      _out << _lineStart << "... and " << hidden << (hidden == 1 ? " more row\n" : " more rows\n");
    }
  }

 private:
  // "  =>  HEADER  [N rows]" and the line end, for result `index`.
  std::string_view resultLineEnd(std::uint32_t index, const Preview& result) {
    if (index != _lineEndFor) {
      _lineEnd = "  =>  ";
      _lineEnd += result.header;
      _lineEnd += "  [";
      _lineEnd += rowCountText(result.rowCount);
      _lineEnd += "]\n";
      _lineEndFor = index;
    }
    return _lineEnd;
  }

  const Explanation& _explanation;
  Out& _out;
  std::string _lineStart;
  std::string _lineEnd;
  std::uint32_t _lineEndFor = Node::kNone;
};

// A node on the path from the root to the node being drawn, and the next
// of its children to draw.
struct Visit {
  std::uint32_t node;
  std::uint32_t nextChild;
};

// The greatest depth of a node, the root's being 0: the longest the path
// grows in a walk of the tree, which `path` holds (and keeps the room of).
std::size_t deepestLevel(const Explanation& explanation, std::vector<Visit>& path) {
  std::size_t deepest = 0;
  path.assign(1, {0, 0});
  while (!path.empty()) {
    Visit& visit = path.back();
    const Node& node = explanation.nodes[visit.node];
    if (visit.nextChild == node.childCount) {
      path.pop_back();
      continue;
    }
    const std::uint32_t child = explanation.children(node)[visit.nextChild++];
    path.push_back({child, 0});
    deepest = std::max(deepest, path.size() - 1);
  }
  return deepest;
}

// Draws the tree in pre-order with an explicit stack, since queries nest as
// deep as memory allows.
void writeTree(const Explanation& explanation, Out& out) {
  std::vector<Visit> path;
  Columns columns(deepestLevel(explanation, path));
  NodeWriter writer(explanation, out);
  path.push_back({0, 0});
  writer.write(explanation.nodes[0], columns);
  while (!path.empty()) {
    Visit& visit = path.back();
    const Node& node = explanation.nodes[visit.node];
    if (visit.nextChild == node.childCount) {
      path.pop_back();
      if (!path.empty()) columns.pop();
      continue;
    }
    const std::uint32_t child = explanation.children(node)[visit.nextChild++];
    columns.push(visit.nextChild == node.childCount);
    writer.write(explanation.nodes[child], columns);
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
