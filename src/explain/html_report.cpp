#include "explain/html_report.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <vector>

#include "explain/layout.h"

namespace explain {

namespace {

// The length of the valid UTF-8 character that starts `text`, or 0. Code
// points that XML forbids (U+FFFE, U+FFFF) count as invalid.
std::size_t utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const auto continuation = [&](std::size_t index, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return index < text.size() && byte(index) >= low && byte(index) <= high;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (!continuation(1, low, high) || !continuation(2)) return 0;
    if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #1d1d1f; background: #fff; }
h1 { font-size: 1.3em; margin: 0 0 .4em; }
h2 { font-size: 1.1em; margin: 0 0 .4em; }
code, pre { font: 13px/1.35 ui-monospace, monospace; }
.query { margin: 0 0 .6em; overflow-wrap: anywhere; }
.verdict { font-weight: bold; margin: 0 0 1em; }
.verdict.ok { color: #1f5a96; }
.verdict.failed { color: #b71c1c; }
.failure { border: 2px solid #c62828; background: #fdecea; border-radius: 6px; padding: .8em 1em; margin: 0 0 1.5em; max-width: 60em; }
.failure p { margin: .2em 0; }
.failure pre { background: #fff; border: 1px solid #e0b4b0; padding: .5em; overflow-x: auto; margin: .6em 0 0; }
mark { background: #ffcdd2; color: inherit; }
.byte { color: #8e24aa; font-style: italic; }
.tree { overflow-x: auto; padding-bottom: 1em; }
.tree ul { display: flex; justify-content: center; margin: 0; padding: 20px 0 0; position: relative; }
.tree li { list-style: none; display: flex; flex-direction: column; align-items: center; position: relative; padding: 20px 6px 0; }
.tree > ul { padding-top: 0; }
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
.node { border: 2px solid #4a78b5; background: #e3eefc; border-radius: 6px; padding: .45em .7em; min-width: 9em; max-width: 34em; text-align: left; }
.node .form { font-weight: bold; text-transform: uppercase; font-size: .8em; letter-spacing: .05em; color: #1f5a96; }
.node .text { display: block; white-space: pre-wrap; overflow-wrap: anywhere; margin: .15em 0; }
.node .header { font-family: ui-monospace, monospace; font-size: 12px; overflow-wrap: anywhere; }
.node .count { font-size: .85em; color: #444; }
.node .note { font-size: .85em; margin: .3em 0 0; color: #6d4c00; }
.node .status { font-weight: bold; }
.node details { margin-top: .3em; }
.node summary { cursor: pointer; font-size: .85em; }
.node pre { margin: .2em 0 0; padding: .3em; background: #fff; border: 1px solid #c5d5ea; overflow-x: auto; max-height: 24em; }
.node.failed { border-color: #c62828; background: #fde0dc; border-width: 3px; }
.node.failed .form, .node.failed .status { color: #b71c1c; }
.node.failed .reason { font-size: .85em; margin: .3em 0 0; }
.node.unevaluated { border-color: #a6a6a6; background: #efefef; color: #777; }
.node.unevaluated .form { color: #777; }
.node.stopped { border-color: #c9a0a0; background: #f7efee; color: #5d4a4a; }
.node.stopped .form { color: #8a5a5a; }
.node.more { border-style: dashed; border-color: #a6a6a6; background: #fafafa; color: #555; font-style: italic; }
footer { margin-top: 1.5em; font-size: .8em; color: #666; }
@media print {
  body { margin: 0; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  .tree { overflow: visible; }
  .node { break-inside: avoid; }
  .node pre, .failure pre { max-height: none; overflow: visible; white-space: pre-wrap; }
  .node summary { list-style: none; cursor: auto; }
  footer { display: none; }
}
)";

// The number of nodes in the subtree of each node, found bottom-up without
// recursion (children always come after their parent in pre-order).
std::vector<std::size_t> subtreeSizes(const Explanation& explanation) {
  std::vector<std::size_t> sizes(explanation.nodes.size(), 1);
  for (std::size_t index = explanation.nodes.size(); index-- > 0;) {
    for (const std::size_t child : explanation.nodes[index].children) sizes[index] += sizes[child];
  }
  return sizes;
}

class Page {
 public:
  Page(const Explanation& explanation, std::size_t rows) : _explanation(explanation), _rows(rows) {}

  std::string build() {
    _out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    _out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>relquery-explain: ";
    appendEscaped(_out, shortenText(_explanation.query));
    _out += "</title>\n<style>";
    _out += kStyle;
    _out += "</style>\n</head>\n<body>\n<header>\n<h1>relquery-explain</h1>\n";
    writeVerdict();
    _out += "</header>\n";
    writeDrawing();
    _out += "<footer>Each box is one step of the query, innermost steps at the bottom. Rows are shown distinct "
            "and in output order.</footer>\n</body>\n</html>\n";
    return std::move(_out);
  }

  std::string buildFragment() {
    writeVerdict();
    writeDrawing();
    return std::move(_out);
  }

 private:
  // The failure, when there is one, then the tree.
  void writeDrawing() {
    if (_explanation.failure) writeFailure(*_explanation.failure);
    if (_explanation.queryRead && !_explanation.nodes.empty()) writeTree();
  }

  void writeVerdict() {
    if (_explanation.queryRead) {
      const Window window = windowAround(_explanation.query, Span{0, 0});
      _out += "<p class=\"query\">Query: <code>";
      appendEscaped(_out, windowText(_explanation.query, window));
      _out += "</code></p>\n";
    }
    if (_explanation.failure) {
      _out += "<p class=\"verdict failed\">Failed: ";
      appendEscaped(_out, _explanation.failure->message);
      _out += "</p>\n";
    } else if (!_explanation.nodes.empty()) {
      _out += "<p class=\"verdict ok\">Evaluated: ";
      if (_explanation.nodes[0].result) appendEscaped(_out, rowCountText(_explanation.nodes[0].result->rowCount));
      _out += "</p>\n";
    }
  }

  void writeFailure(const FailureReport& failure) {
    _out += "<section class=\"failure\">\n<h2>";
    appendEscaped(_out, failure.message);
    _out += "</h2>\n";
    for (const std::string& line : failure.reason) {
      _out += "<p>";
      appendEscaped(_out, line);
      _out += "</p>\n";
    }
    if (failure.mark) {
      const Span span = failure.part ? *failure.part : *failure.mark;
      const Window window = windowAround(failure.line, *failure.mark);
      const std::string_view line = failure.line;
      const std::size_t begin = std::clamp(span.begin, window.from, window.to);
      const std::size_t end = std::clamp(span.end, begin, window.to);
      _out += "<pre>";
      if (!failure.lineLabel.empty()) {
        appendEscaped(_out, failure.lineLabel);
        _out += ":\n";
      }
      if (window.cutBefore) _out += "...";
      appendEscaped(_out, line.substr(window.from, begin - window.from));
      _out += "<mark>";
      appendEscaped(_out, line.substr(begin, end - begin));
      _out += "</mark>";
      appendEscaped(_out, line.substr(end, window.to - end));
      if (window.cutAfter) _out += "...";
      _out += "\n";
      appendEscaped(_out, markLine(line, window, *failure.mark));
      if (failure.part) {
        _out += "\n";
        appendEscaped(_out, markLine(line, window, *failure.part));
        _out += "  ";
        appendEscaped(_out, failure.partLabel);
      }
      _out += "</pre>\n";
    }
    _out += "</section>\n";
  }

  void writeBox(std::size_t index) {
    const Node& node = _explanation.nodes[index];
    const char* state = node.state == Node::State::EVALUATED ? "evaluated"
                        : node.state == Node::State::FAILED  ? "failed"
                        : node.state == Node::State::STOPPED ? "stopped"
                                                             : "unevaluated";
    _out += "<div class=\"node ";
    _out += state;
    _out += "\" id=\"node-" + std::to_string(index) + "\">\n<div class=\"form\">";
    _out += node.form.empty() ? "table" : node.form;
    _out += "</div>\n<code class=\"text\">";
    appendEscaped(_out, shortenText(_explanation.text(node)));
    _out += "</code>\n";
    if (node.state == Node::State::NOT_EVALUATED) {
      _out += "<div class=\"status\">not evaluated</div>\n";
    } else if (node.state == Node::State::STOPPED) {
      _out += "<div class=\"status\">stopped: an operand failed</div>\n";
    } else if (node.state == Node::State::FAILED) {
      _out += "<div class=\"status\">FAILED: ";
      appendEscaped(_out, node.message);
      _out += "</div>\n";
      if (_explanation.failure && _explanation.failure->node == index) {
        for (const std::string& line : _explanation.failure->reason) {
          _out += "<p class=\"reason\">";
          appendEscaped(_out, line);
          _out += "</p>\n";
        }
      }
    } else {
      _out += "<div class=\"header\">";
      appendEscaped(_out, node.result->header);
      _out += "</div>\n<div class=\"count\">";
      _out += rowCountText(node.result->rowCount);
      _out += "</div>\n";
      for (const std::string& note : node.notes) {
        _out += "<p class=\"note\">";
        appendEscaped(_out, note);
        _out += "</p>\n";
      }
      writeRows(*node.result);
    }
    _out += "</div>\n";
  }

  void writeRows(const Preview& result) {
    const std::size_t shown = std::min({result.rows.size(), _rows, kHtmlRows});
    if (shown == 0) return;
    // Short lists start open, so that they show (and print) without a click.
    _out += shown <= 10 ? "<details open=\"open\">" : "<details>";
    _out += "<summary>";
    _out += shown == result.rowCount ? (shown == 1 ? std::string("the row") : "all " + rowCountText(shown))
                                     : "first " + rowCountText(shown) + " of " + std::to_string(result.rowCount);
    _out += "</summary><pre>";
    for (std::size_t row = 0; row < shown; ++row) {
      appendEscaped(_out, result.rows[row]);
      _out += '\n';
    }
    _out += "</pre></details>\n";
  }

  void writeMore(std::size_t hidden) {
    _out += "<li><div class=\"node more\">" + std::to_string(hidden) +
            (hidden == 1 ? " more node" : " more nodes") +
            " below, not drawn; the text report lists every node.</div></li>\n";
  }

  // Pre-order with an explicit stack. Past kHtmlNodes boxes or kHtmlLevels
  // levels, the children still to draw are summed up in one box.
  void writeTree() {
    const std::vector<std::size_t> sizes = subtreeSizes(_explanation);
    struct Visit {
      std::size_t node;
      std::size_t nextChild;
    };
    std::vector<Visit> path{{0, 0}};
    std::size_t drawn = 1;
    _out += "<main class=\"tree\">\n<ul>\n<li>\n";
    writeBox(0);
    while (!path.empty()) {
      Visit& visit = path.back();
      const Node& node = _explanation.nodes[visit.node];
      if (visit.nextChild == node.children.size()) {
        if (!node.children.empty()) _out += "</ul>\n";
        _out += "</li>\n";
        path.pop_back();
        continue;
      }
      if (visit.nextChild == 0) _out += "<ul>\n";
      if (drawn >= kHtmlNodes || path.size() >= kHtmlLevels) {
        std::size_t hidden = 0;
        for (; visit.nextChild < node.children.size(); ++visit.nextChild) hidden += sizes[node.children[visit.nextChild]];
        writeMore(hidden);
        continue;
      }
      const std::size_t child = node.children[visit.nextChild++];
      _out += "<li>\n";
      writeBox(child);
      ++drawn;
      path.push_back({child, 0});
    }
    _out += "</ul>\n</main>\n";
  }

  const Explanation& _explanation;
  std::size_t _rows;
  std::string _out;
};

}  // namespace

void appendEscaped(std::string& out, std::string_view bytes) {
  constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::size_t position = 0;
  while (position < bytes.size()) {
    const char current = bytes[position];
    switch (current) {
      case '&': out += "&amp;"; ++position; continue;
      case '<': out += "&lt;"; ++position; continue;
      case '>': out += "&gt;"; ++position; continue;
      case '"': out += "&quot;"; ++position; continue;
      case '\'': out += "&#39;"; ++position; continue;
      default: break;
    }
    const auto byte = static_cast<unsigned char>(current);
    const std::size_t length = utf8Length(bytes.substr(position));
    if (length == 0 || (byte < 0x20 && byte != '\t') || byte == 0x7F) {
      out += "<span class=\"byte\">\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      out += "</span>";
      ++position;
      continue;
    }
    out += bytes.substr(position, length);
    position += length;
  }
}

void writeHtml(const Explanation& explanation, std::size_t rows, std::ostream& os) {
  os << Page(explanation, rows).build();
}

std::string htmlFragment(const Explanation& explanation, std::size_t rows) {
  return Page(explanation, rows).buildFragment();
}

std::string_view htmlStyle() { return kStyle; }

}  // namespace explain
