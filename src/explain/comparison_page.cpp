// The page of a comparison: the verdict, the counterexample's input file, and
// the query and the reference side by side, each with its result and its
// tree on the counterexample, the rows only one side gives marked.
#include <algorithm>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "explain/comparison_report.h"
#include "explain/html_escape.h"
#include "explain/html_report.h"
#include "explain/html_tree.h"
#include "explain/layout.h"

namespace explain {

namespace {

// Builds the whole page in one string, which is written to the stream at the end.
// ComparisonPage::build appends the head, the verdict, the counterexample if there is one, and
// then the two sides through the same writeSide. Tags are appended as they are, while queries,
// messages and rows pass through an escaping function first; new text from the input has to do the
// same. When the queries agree there is no counterexample, and the sides get null pointers in
// place of results and marks.
constexpr std::string_view kSidesStyle = R"(
.counterexample { margin: 0 0 1.5em; max-width: 60em; }
.counterexample pre, .side pre.result { background: #f6f8fb; border: 1px solid #c5d5ea; padding: .5em; overflow-x: auto; margin: .4em 0 0; }
.sides { display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); gap: 1.5em; align-items: start; }
.side { min-width: 0; border-top: 3px solid #4a78b5; padding-top: .5em; }
.side h3 { font-size: 1em; margin: .8em 0 .2em; }
@media print {
  .sides { gap: .8em; }
  .counterexample pre, .side pre.result { white-space: pre-wrap; overflow: visible; }
}
)";

// Good for one page: build moves the text out of `_out` at its end. The report is held by
// reference and has to outlive the object.
class ComparisonPage {
 public:
  ComparisonPage(const ComparisonReport& report, std::size_t rows) : _report(report), _rows(rows) {}

  std::string build() {
    _out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    _out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n";
    _out += "<title>relquery-explain --against: ";
    // A title element holds text alone, where markup would show as typed. The shortened query
    // keeps it readable.
    appendEscapedPlain(_out, shortenText(_report.query));
    _out += "</title>\n<style>";
    _out += htmlPageStyle();
    _out += htmlTreeStyle();
    _out += kSidesStyle;
    _out += "</style>\n</head>\n<body>\n<header>\n<h1>relquery-explain: the query against the reference</h1>\n";
    const compare::Comparison& comparison = _report.comparison;
    if (comparison.same()) {
      // Agreement includes failing with the same message, so the wording depends on whether the
      // query failed. Looking at one side is enough here, as both ended alike.
      paragraph("verdict ok", comparison.query.failed()
                                  ? "Both fail on these tables, with the same message: " + *comparison.query.failure
                                  : "The results agree on these tables. This is no proof that the queries are "
                                    "equal: other tables may tell them apart.");
    } else {
      // This summary is about the whole input, while the sides below show the counterexample, so
      // its row counts may be larger than the number of rows marked there.
      paragraph("verdict failed",
                "They differ on these tables: " + differenceSummary(comparison.query, comparison.reference) + ".");
    }
    _out += "</header>\n";
    if (!comparison.same()) writeCounterexample(*comparison.counterexample);
    _out += "<div class=\"sides\">\n";
    const compare::Counterexample* counterexample = comparison.same() ? nullptr : &*comparison.counterexample;
    writeSide("The query", "query-", _report.query, counterexample ? &counterexample->query : nullptr,
              counterexample ? &counterexample->difference.onlyInQuery : nullptr, _report.queryTree);
    writeSide("The reference", "reference-", _report.reference,
              counterexample ? &counterexample->reference : nullptr,
              counterexample ? &counterexample->difference.onlyInReference : nullptr, _report.referenceTree);
    _out += "</div>\n<footer>Marked rows are the ones only that side gives on the counterexample.</footer>\n"
            "</body>\n</html>\n";
    return std::move(_out);
  }

 private:
  void paragraph(std::string_view classes, std::string_view text) {
    _out += "<p class=\"";
    _out += classes;
    _out += "\">";
    appendEscaped(_out, text);
    _out += "</p>\n";
  }

  void writeCounterexample(const compare::Counterexample& counterexample) {
    _out += "<section class=\"counterexample\">\n<h2>Counterexample: ";
    const std::size_t rows = counterexample.rows.size();
    // The counterexample has no rows when the two differ even on empty tables, for example by
    // their headers; "0 of the input's rows" would hide that the tables themselves are still
    // there.
    appendEscaped(_out, rows == 0 ? std::string("every table without rows")
                                  : rowCountText(rows) + " of the input's " +
                                        std::to_string(_report.comparison.inputRows));
    _out += "</h2>\n";
    paragraph("", "The two differ on these rows and agree once any one of them is dropped. relquery runs this "
                  "input file as it is:");
    _out += "<pre>";
    // Line by line: a line feed inside a text would be shown as a byte.
    const std::string_view file = counterexample.inputFile;
    // Without a further line feed find gives npos, which min cuts down to the size; `begin` then
    // passes the size and the loop ends. "Q\n\nA" gives "Q", an empty line and "A".
    for (std::size_t begin = 0; begin < file.size();) {
      const std::size_t end = std::min(file.find('\n', begin), file.size());
      appendEscaped(_out, file.substr(begin, end - begin));
      _out += '\n';
      begin = end + 1;
    }
    _out += "</pre>\n</section>\n";
  }

  // One side: its query, its result and its tree on the counterexample, the
  // boxes' ids starting with `ids` (the two trees share the page).
  void writeSide(std::string_view title, std::string_view ids, std::string_view query,
                 const compare::Outcome* outcome,
                 const std::vector<std::string>* only, const std::optional<Explanation>& tree) {
    _out += "<section class=\"side\">\n<h2>";
    _out += title;
    _out += "</h2>\n<p class=\"query\"><code>";
    appendEscaped(_out, query);
    _out += "</code></p>\n";
    // The set holds views of the strings in `only`, which belong to the report and outlive this
    // call. A null `only` gives an empty set, so nothing is marked.
    const std::unordered_set<std::string_view> marked =
        only ? std::unordered_set<std::string_view>(only->begin(), only->end()) : std::unordered_set<std::string_view>();
    if (outcome) {
      _out += "<h3>Its result on the counterexample</h3>\n<pre class=\"result\">";
      if (outcome->failed()) {
        _out += "fails: ";
        appendEscaped(_out, *outcome->failure);
      } else {
        appendEscaped(_out, outcome->header);
        for (const std::string& row : outcome->rows) {
          // The line feed comes before each row, not after it, so the box does not end in an empty
          // line.
          _out += "\n";
          const bool mark = marked.count(row) != 0;
          if (mark) _out += "<mark>";
          appendEscaped(_out, row);
          if (mark) _out += "</mark>";
        }
        if (outcome->rows.empty()) _out += "\n(no rows)";
      }
      _out += "</pre>\n";
    }
    if (tree) {
      _out += "<h3>Its steps on the counterexample</h3>\n";
      HtmlTreeOptions options;
      options.rows = _rows;
      options.idPrefix = std::string(ids);
      // The tree shows rows with long texts shortened.
      std::unordered_set<std::string> markedAsShown;
      // The marks are shortened the same way as the tree's rows, or a long row would not be found.
      // Rows that look alike once shortened are marked together.
      for (std::string_view row : marked) markedAsShown.insert(shownRowLine(row));
      // Marks are kept to node 0: they stand for rows of the query's result, and an equal row at
      // another step says nothing about the difference. The lambda refers to `markedAsShown`,
      // which therefore has to live until appendHtmlTree returns.
      options.markRow = [&](std::size_t node, std::string_view row) {
        return node == 0 && markedAsShown.count(std::string(row)) != 0;
      };
      appendHtmlTree(_out, *tree, options);
    }
    _out += "</section>\n";
  }

  const ComparisonReport& _report;
  std::size_t _rows;
  std::string _out;
};

}  // namespace

void writeComparisonHtml(const ComparisonReport& report, std::size_t rows, std::ostream& os) {
  os << ComparisonPage(report, rows).build();
}

}  // namespace explain
