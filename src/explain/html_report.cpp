// The HTML page: the query, the verdict, the reason with its marked part,
// and the tree that html_tree.cpp draws.
#include "explain/html_report.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "explain/layout.h"

namespace explain {

namespace {

// The page's own style; the tree brings its own (htmlTreeStyle).
constexpr std::string_view kPageStyle = R"(
:root { color-scheme: light; }
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #1d1d1f; background: #fff; }
h1 { font-size: 1.3em; margin: 0 0 .4em; }
h2 { font-size: 1.1em; margin: 0 0 .4em; }
code, pre { font: 13px/1.35 ui-monospace, monospace; }
.query { margin: 0 0 .6em; }
.query code { display: block; white-space: pre-wrap; overflow-wrap: anywhere; max-height: 12em; overflow-y: auto; }
.verdict { font-weight: bold; margin: 0 0 1em; }
.verdict.ok { color: #1f5a96; }
.verdict.failed { color: #b71c1c; }
.failure { border: 2px solid #c62828; background: #fdecea; border-radius: 6px; padding: .8em 1em; margin: 0 0 1.5em; max-width: 60em; }
.failure p { margin: .2em 0; overflow-wrap: anywhere; }
.failure pre { background: #fff; border: 1px solid #e0b4b0; padding: .5em; overflow-x: auto; margin: .6em 0 0; }
mark { background: #ffcdd2; color: inherit; }
.byte { color: #8e24aa; font-style: italic; }
footer { margin-top: 1.5em; font-size: .8em; color: #666; }
@media print {
  body { margin: 0; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  .query code { max-height: none; overflow: visible; }
  .failure pre { max-height: none; overflow: visible; white-space: pre-wrap; }
  footer { display: none; }
}
)";

// Builds one page or one fragment by appending to a single string, front to back. The write
// methods depend on call order alone: each closes the elements it opens, so build() and
// buildFragment() can share them.
class Page {
 public:
  // Keeps a reference to the explanation, not a copy, so the explanation must outlive the Page.
  // Both callers below use a temporary Page within one expression.
  Page(const Explanation& explanation, std::size_t rows) : _explanation(explanation), _rows(rows) {}

  // Moves the finished text out of the member, so a Page serves for one build() or buildFragment()
  // call.
  std::string build() {
    _out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    _out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>relquery-explain: ";
    appendEscapedPlain(_out, shortenText(_explanation.query));
    _out += "</title>\n<style>";
    _out += kPageStyle;
    _out += htmlTreeStyle();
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
    // Input that could not be read still gets its failure section here; appendHtmlTree then adds
    // nothing, as there is no tree to draw.
    if (_explanation.failure) writeFailure(*_explanation.failure);
    HtmlTreeOptions tree;
    // The tree lowers this to kHtmlRows where it is larger, so kAllRows may be passed.
    tree.rows = _rows;
    appendHtmlTree(_out, _explanation, tree);
  }

  void writeVerdict() {
    if (_explanation.queryRead) {
      _out += "<div class=\"query\">Query: <code>";
      appendEscaped(_out, shortenLongText(_explanation.query, kPageQueryWidth));
      _out += "</code></div>\n";
    }
    // Tested before the nodes, because a query that failed while running has nodes too and must
    // not be reported as evaluated.
    if (_explanation.failure) {
      _out += "<p class=\"verdict failed\">Failed: ";
      appendEscaped(_out, _explanation.failure->message);
      _out += "</p>\n";
    } else if (!_explanation.nodes.empty()) {
      _out += "<p class=\"verdict ok\">Evaluated: ";
      // nodes[0] is the whole query, so its distinct row count is that of the final result.
      if (const Preview* result = _explanation.result(_explanation.nodes[0])) {
        appendEscaped(_out, rowCountText(result->rowCount));
      }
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
    // Without a mark no line is shown, even if a part is set: the window is placed around the
    // mark.
    if (failure.mark) {
      // The highlight takes the narrower part when there is one; the marks under the line still
      // show the whole failing node first.
      const Span span = failure.part ? *failure.part : *failure.mark;
      const Window window = windowAround(failure.line, *failure.mark);
      const std::string_view line = failure.line;
      // The part may reach outside the window, so both ends are clamped, the end to no less than
      // the begin. This keeps the substr lengths below from wrapping around. With a window of 100
      // to 180, a part of 90 to 110 is highlighted from 100 to 110, and one of 200 to 210 becomes
      // an empty highlight at 180.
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
      // Takes the same window as the text above, since both must be cut at the same place for the
      // marks to line up.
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

  const Explanation& _explanation;
  std::size_t _rows;
  std::string _out;
};

}  // namespace

std::string_view htmlPageStyle() { return kPageStyle; }

void writeHtml(const Explanation& explanation, std::size_t rows, std::ostream& os) {
  os << Page(explanation, rows).build();
}

std::string htmlFragment(const Explanation& explanation, std::size_t rows) {
  return Page(explanation, rows).buildFragment();
}

}  // namespace explain
