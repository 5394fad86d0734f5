// The query tree as HTML boxes: the path to the failing node always drawn,
// however deep, and the levels left out summed up.
#include "explain/html_tree.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "explain/html_escape.h"
#include "explain/layout.h"

namespace explain {

namespace {

// The tree is a nest of lists, each list a flex row centred under its
// parent's box. The outermost list is at least as wide as what it holds
// (max-content): a list only as wide as the scrolling box would centre a
// wider tree by pushing its left part out of the box, where no scrolling
// reaches.
constexpr std::string_view kStyle = R"(
.tree { overflow-x: auto; padding-bottom: 1em; }
.tree ul { display: flex; justify-content: center; margin: 0; padding: 20px 0 0; position: relative; }
.tree > ul { width: max-content; min-width: 100%; box-sizing: border-box; padding-top: 0; }
.tree li { list-style: none; display: flex; flex-direction: column; align-items: center; position: relative; padding: 20px 6px 0; }
.tree > ul > li { padding-top: 0; }
.tree li::before, .tree li::after { content: ""; position: absolute; top: 0; right: 50%; width: 50%; height: 20px; border-top: 2px solid #8a94a6; }
.tree li::after { right: auto; left: 50%; border-left: 2px solid #8a94a6; }
.tree li:only-child::before { display: none; }
.tree li:only-child::after { border-top: 0; }
.tree li:first-child::before, .tree li:last-child::after { border: 0; }
.tree li:last-child::before { border-right: 2px solid #8a94a6; border-radius: 0 6px 0 0; }
.tree li:first-child::after { border-radius: 6px 0 0 0; }
.tree li:only-child::after { border-radius: 0; }
.tree > ul > li::before, .tree > ul > li::after { display: none; }
.tree ul ul::before { content: ""; position: absolute; top: 0; left: 50%; height: 20px; border-left: 2px solid #8a94a6; }
.tree code, .tree pre { font: 13px/1.35 ui-monospace, monospace; }
.tree .byte { color: #8e24aa; font-style: italic; }
.tree .node { border: 2px solid #4a78b5; background: #e3eefc; border-radius: 6px; padding: .45em .7em; min-width: 9em; max-width: 34em; text-align: left; }
.tree .node .form { font-weight: bold; text-transform: uppercase; font-size: .8em; letter-spacing: .05em; color: #1f5a96; }
.tree .node .text { display: block; white-space: pre-wrap; overflow-wrap: anywhere; margin: .15em 0; }
.tree .node .header { font-family: ui-monospace, monospace; font-size: 12px; overflow-wrap: anywhere; }
.tree .node .count { font-size: .85em; color: #444; }
.tree .node .note { font-size: .85em; margin: .3em 0 0; color: #6d4c00; overflow-wrap: anywhere; }
.tree .node .status { font-weight: bold; }
.tree .node details { margin-top: .3em; }
.tree .node summary { cursor: pointer; font-size: .85em; }
.tree .node pre { margin: .2em 0 0; padding: .3em; background: #fff; border: 1px solid #c5d5ea; overflow-x: auto; max-height: 24em; }
.tree .node.failed { border-color: #c62828; background: #fde0dc; border-width: 3px; }
.tree .node.failed .form, .tree .node.failed .status { color: #b71c1c; }
.tree .node.failed .reason { font-size: .85em; margin: .3em 0 0; overflow-wrap: anywhere; }
.tree .node.stopped { border-color: #c9a0a0; background: #f7efee; color: #5d4a4a; }
.tree .node.stopped .form { color: #8a5a5a; }
.tree .node.unevaluated { border-color: #a6a6a6; background: #efefef; color: #777; }
.tree .node.unevaluated .form { color: #777; }
.tree .node.more { border-style: dashed; border-color: #a6a6a6; background: #fafafa; color: #555; font-style: italic; }
@media print {
  .tree { overflow: visible; }
  .tree .node { break-inside: avoid; }
  .tree .node pre { max-height: none; overflow: visible; white-space: pre-wrap; }
  .tree .node summary { list-style: none; cursor: auto; }
}
)";

// The number of nodes in the subtree of each node, found bottom-up without
// recursion (children always come after their parent in pre-order).
std::vector<std::size_t> subtreeSizes(const Explanation& explanation) {
  std::vector<std::size_t> sizes(explanation.nodes.size(), 1);
  for (std::size_t index = explanation.nodes.size(); index-- > 0;) {
    for (const std::size_t child : explanation.children(explanation.nodes[index])) sizes[index] += sizes[child];
  }
  return sizes;
}

const char* stateClass(Node::State state) {
  switch (state) {
    case Node::State::EVALUATED: return "evaluated";
    case Node::State::FAILED: return "failed";
    case Node::State::STOPPED: return "stopped";
    case Node::State::NOT_EVALUATED: break;
  }
  return "unevaluated";
}

class TreeWriter {
 public:
  TreeWriter(std::string& out, const Explanation& explanation, const HtmlTreeOptions& options)
      : _out(out), _explanation(explanation), _options(options) {}

  // Pre-order with an explicit stack. Past kHtmlNodes boxes or kHtmlLevels
  // levels, the children of a node that are not drawn are summed up, a box
  // for each run of them; nodes on the path to the failing node, and that
  // node's operands, are drawn all the same.
  void write() {
    const std::vector<std::size_t> sizes = subtreeSizes(_explanation);
    const std::vector<std::size_t> depths = nodeDepths();
    const std::vector<bool> onPath = pathToFailure();
    std::vector<Visit> path{{0, 0, 1, 0, false}};
    std::size_t drawn = 1;
    _out += "<div class=\"tree\">\n<ul>\n<li>\n";
    writeBox(0);
    while (!path.empty()) {
      Visit& visit = path.back();
      const Node& node = _explanation.nodes[visit.node];
      if (visit.nextChild == node.childCount) {
        writeMore(visit.hidden);
        if (node.childCount > 0) _out += "</ul>\n";
        _out += visit.belowSummary ? "</li>\n</ul>\n</li>\n" : "</li>\n";
        path.pop_back();
        continue;
      }
      if (visit.nextChild == 0) _out += "<ul>\n";
      const std::size_t child = _explanation.children(node)[visit.nextChild++];
      const bool mustDraw = onPath[child] || visit.node == _failing;
      if (!mustDraw && (drawn >= kHtmlNodes || visit.level >= kHtmlLevels)) {
        visit.hidden += sizes[child];
        continue;
      }
      writeMore(visit.hidden);
      visit.hidden = 0;
      ++drawn;
      if (visit.level < kHtmlLevels || child == _failing || !onPath[child]) {
        // The failing node keeps room below it for its operands.
        const std::size_t level = child == _failing ? std::min(visit.level + 1, kHtmlLevels - 1) : visit.level + 1;
        _out += "<li>\n";
        writeBox(child);
        path.push_back({child, 0, level, 0, false});
        continue;
      }
      // The path goes on below the last level: the levels down to the
      // failing node are summed up in one box, with the failing node under it.
      _out += "<li>\n";
      writeSkipped(sizes[child] - sizes[*_failing], depths[*_failing] - depths[child]);
      _out += "<ul>\n<li>\n";
      writeBox(*_failing);
      path.push_back({*_failing, 0, kHtmlLevels - 1, 0, true});
    }
    _out += "</ul>\n</div>\n";
  }

 private:
  struct Visit {
    std::size_t node;
    std::size_t nextChild;
    std::size_t level;       // the root's is 1
    std::size_t hidden;      // nodes in the children passed over since the last one drawn
    bool belowSummary;       // drawn under a box that sums up the levels above it
  };

  std::vector<std::size_t> nodeDepths() const {
    std::vector<std::size_t> depths(_explanation.nodes.size(), 0);
    for (std::size_t index = 0; index < _explanation.nodes.size(); ++index) {
      for (const std::size_t child : _explanation.children(_explanation.nodes[index])) {
        depths[child] = depths[index] + 1;
      }
    }
    return depths;
  }

  // Marks the failing node and its ancestors, and remembers the former.
  std::vector<bool> pathToFailure() {
    std::vector<bool> onPath(_explanation.nodes.size(), false);
    if (!_explanation.failure || !_explanation.failure->node) return onPath;
    _failing = *_explanation.failure->node;
    std::vector<std::size_t> parents(_explanation.nodes.size(), 0);
    for (std::size_t index = 0; index < _explanation.nodes.size(); ++index) {
      for (const std::size_t child : _explanation.children(_explanation.nodes[index])) parents[child] = index;
    }
    for (std::size_t index = *_failing;; index = parents[index]) {
      onPath[index] = true;
      if (index == 0) break;
    }
    return onPath;
  }

  void writeBox(std::size_t index) {
    const Node& node = _explanation.nodes[index];
    _out += "<div class=\"node ";
    _out += stateClass(node.state);
    _out += "\" id=\"";
    appendEscaped(_out, _options.idPrefix);
    _out += std::to_string(index) + "\">\n<div class=\"form\">";
    _out += node.form().empty() ? "table" : node.form();
    _out += "</div>\n<code class=\"text\">";
    appendEscaped(_out, shortenText(_explanation.text(node)));
    _out += "</code>\n";
    switch (node.state) {
      case Node::State::NOT_EVALUATED: _out += "<div class=\"status\">not evaluated</div>\n"; break;
      case Node::State::STOPPED: _out += "<div class=\"status\">stopped: an operand failed</div>\n"; break;
      case Node::State::FAILED: writeFailed(index); break;
      case Node::State::EVALUATED: writeResult(index); break;
    }
    _out += "</div>\n";
  }

  void writeFailed(std::size_t index) {
    _out += "<div class=\"status\">FAILED: ";
    appendEscaped(_out, _explanation.nodeFailure);
    _out += "</div>\n";
    if (!_explanation.failure || _explanation.failure->node != index) return;
    for (const std::string& line : _explanation.failure->reason) {
      _out += "<p class=\"reason\">";
      appendEscaped(_out, line);
      _out += "</p>\n";
    }
  }

  void writeResult(std::size_t index) {
    const Node& node = _explanation.nodes[index];
    _out += "<div class=\"header\">";
    const Preview& result = *_explanation.result(node);
    appendEscaped(_out, result.header);
    _out += "</div>\n<div class=\"count\">";
    _out += rowCountText(result.rowCount);
    _out += "</div>\n";
    for (const std::string& note : _explanation.notes(node)) {
      _out += "<p class=\"note\">";
      appendEscaped(_out, note);
      _out += "</p>\n";
    }
    writeRows(index, result);
  }

  void writeRows(std::size_t index, const Preview& result) {
    const std::size_t shown = std::min({result.rows.size(), _options.rows, kHtmlRows});
    if (shown == 0) return;
    // Short lists start open, so that they show (and print) without a click.
    _out += shown <= 10 ? "<details open=\"open\">" : "<details>";
    _out += "<summary>";
    _out += shown == result.rowCount ? (shown == 1 ? std::string("the row") : "all " + rowCountText(shown))
                                     : "first " + rowCountText(shown) + " of " + std::to_string(result.rowCount);
    _out += "</summary><pre>";
    for (std::size_t row = 0; row < shown; ++row) {
      const bool marked = _options.markRow && _options.markRow(index, result.rows[row]);
      if (marked) _out += "<mark>";
      appendEscaped(_out, result.rows[row]);
      if (marked) _out += "</mark>";
      _out += '\n';
    }
    _out += "</pre></details>\n";
  }

  void writeMore(std::size_t hidden) {
    if (hidden == 0) return;
    _out += "<li><div class=\"node more\">" + std::to_string(hidden) + (hidden == 1 ? " more node" : " more nodes") +
            " below, not drawn; the text report lists every node.</div></li>\n";
  }

  // The box that stands for `nodes` nodes on `levels` levels between the
  // last level drawn and the failing node; it opens a list item that the
  // failing node's visit closes.
  void writeSkipped(std::size_t nodes, std::size_t levels) {
    _out += "<div class=\"node more\">" + std::to_string(nodes) + (nodes == 1 ? " more node" : " more nodes") +
            " on " + std::to_string(levels) + (levels == 1 ? " level" : " levels") +
            ", not drawn; the failing node is below.</div>\n";
  }

  std::string& _out;
  const Explanation& _explanation;
  const HtmlTreeOptions& _options;
  std::optional<std::size_t> _failing;
};

}  // namespace

std::string_view htmlTreeStyle() { return kStyle; }

void appendHtmlTree(std::string& out, const Explanation& explanation, const HtmlTreeOptions& options) {
  if (!explanation.queryRead || explanation.nodes.empty()) return;
  TreeWriter(out, explanation, options).write();
}

}  // namespace explain
