// The fuzz targets' checks must pass what relquery-explain really writes and
// fail on what would be wrong: a check that cannot fail finds nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "explain/explainer.h"
#include "explain/html_report.h"
#include "explain/layout.h"
#include "explain/text_report.h"
#include "files/iohandler.h"
#include "fuzz/page_check.h"
#include "fuzz/report_check.h"

namespace {

using State = fuzz::ExpectedNode::State;

// Puts a filler first line before the blocks, because readInput takes the first line as the query.
// That query is dropped: callers pass only table blocks and hand their query to explainQuery
// separately.
std::vector<Table> tablesOf(const std::string& blocks) {
  std::istringstream input("ignored\n" + blocks);
  std::string query;
  return IOHandler::readInput(input, query);
}

// A's cells bring a script element, an entity already spelled out and double quotes; B's cell
// brings 0xFF, which is never valid in UTF-8, and the control byte 0x01. Any of them copied raw
// into a page would be a fault or change its markup. The empty line between the blocks separates
// the two tables.
const std::string kTables = "A(x int, y char)\n1,'<script>alert(1)</script>'\n2,'&amp; \"q\"'\n\n"
                            "B(x int, y char)\n3,'\xff\x01'\n";

// Gives the same 5 to explainQuery and writeHtml, as the explain target gives one row count to
// both of its calls.
std::string pageOf(const std::string& query) {
  std::ostringstream page;
  explain::writeHtml(explain::explainQuery(query, tablesOf(kTables), 5), 5, page);
  return page.str();
}

std::string reportOf(const std::string& query) {
  std::ostringstream report;
  explain::writeText(explain::explainQuery(query, tablesOf(kTables), 5), report);
  return report.str();
}

// One entry, not two: the page carries both sheets in a single style element, and the check
// compares that element's whole content with an entry. Listed separately, neither sheet would
// match.
std::vector<std::string> styles() {
  return {std::string(explain::htmlPageStyle()) + std::string(explain::htmlTreeStyle())};
}

TEST(PageCheck, PassesRealPagesOfHostileData) {
  // Markup comes in from two sides here, from the cells of A and B and from the query text itself,
  // as in '<b>' and <i>.
  for (const std::string query : {"union(A,B)", "select(A,EQ(y,'<b>'))", "minus(A,project(B,y))", "<i>"}) {
    EXPECT_EQ(fuzz::pageFault(pageOf(query), styles()), "") << query;
  }
}

TEST(PageCheck, FailsOnEachFault) {
  // Leaves html and body open, so that each case below adds its own content and closes them
  // itself.
  const std::string head = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>t</title>\n"
                           "<style>" + styles()[0] + "</style>\n</head>\n<body>\n";
  const std::string good = head + "<div class=\"a\">x &amp; y</div>\n</body>\n</html>\n";
  // Stops the test if the untouched page is refused. Otherwise a fault in the shared head would
  // make the cases below pass without their own fault being seen.
  ASSERT_EQ(fuzz::pageFault(good, styles()), "");
  // Each page breaks one rule. The first drops the 16 characters of the doctype line, its newline
  // included. In class="a"b" the value ends at the second quote, and the b after it is neither a
  // space nor the tag's end. The title case rebuilds the page around </title>, which is 8
  // characters long.
  const struct {
    const char* fault;
    std::string page;
  } cases[] = {
      {"no doctype", good.substr(16)},
      {"an element left open", head + "<div>x</body>\n</html>\n"},
      {"end tags crossed", head + "<p><code>x</p></code></body>\n</html>\n"},
      {"a script", head + "<script>x</script></body>\n</html>\n"},
      {"an unknown element", head + "<b>x</b></body>\n</html>\n"},
      {"a comment", head + "<!-- x --></body>\n</html>\n"},
      {"an event handler", head + "<div onclick=\"x\">x</div></body>\n</html>\n"},
      {"an unquoted value", head + "<div class=a>x</div></body>\n</html>\n"},
      {"a quote inside a value", head + "<div class=\"a\"b\">x</div></body>\n</html>\n"},
      {"a bare ampersand", head + "<p>a & b</p></body>\n</html>\n"},
      {"an unknown entity", head + "<p>&nbsp;</p></body>\n</html>\n"},
      {"a '<' inside a value", head + "<div class=\"<\">x</div></body>\n</html>\n"},
      {"a div closed by itself", head + "<div/></body>\n</html>\n"},
      {"an element in the title", good.substr(0, good.find("t</title>")) + "<p>t</p></title>" +
                                      good.substr(good.find("</title>") + 8)},
      {"another style sheet", "<!DOCTYPE html>\n<html><head><style>p{}</style></head></html>\n"},
      {"a byte that is not UTF-8", head + "<p>\xC3</p></body>\n</html>\n"},
      {"a control byte", head + "<p>\x01</p></body>\n</html>\n"},
      {"text after the page", good + "x"},
      {"a second root", good + "<html></html>"},
  };
  // Any nonempty answer passes, so the wording of the messages can change without touching this
  // test.
  for (const auto& wrong : cases) EXPECT_NE(fuzz::pageFault(wrong.page, styles()), "") << wrong.fault;
}

// The nodes in pre-order: the root, its left operand A, its right operand the select, then the
// select's own operand B. FailsOnEachFault changes entries by index, so this order must stay. Only
// the root's state varies, which gives that test a list with one wrong state.
std::vector<fuzz::ExpectedNode> unionNodes(State root) {
  return {{"union(A,select(B,EQ(x,3)))", root}, {"A", State::EVALUATED}, {"select(B,EQ(x,3))", State::EVALUATED},
          {"B", State::EVALUATED}};
}

TEST(ReportCheck, PassesRealReports) {
  EXPECT_EQ(fuzz::treeFault(reportOf("union(A,select(B,EQ(x,3)))"), unionNodes(State::EVALUATED), explain::kTextWidth),
            "");
  // A failing node, the forms above it and a node never reached.
  const std::string failing = "union(minus(A,select(B,EQ(y,1))),A)";
  // Column y of B is char and is compared with the number 1, so the select fails after B was
  // evaluated. The minus and the union above it are stopped, the minus's own A was already done,
  // and the union's right operand A was never reached.
  EXPECT_EQ(fuzz::treeFault(reportOf(failing),
                            {{failing, State::STOPPED},
                             {"minus(A,select(B,EQ(y,1)))", State::STOPPED},
                             {"A", State::EVALUATED},
                             {"select(B,EQ(y,1))", State::FAILED},
                             {"B", State::EVALUATED},
                             {"A", State::NOT_EVALUATED}},
                            explain::kTextWidth),
            "");
  // A table renamed so that its header reads like a failure is still an
  // evaluated node (found by the explain target).
  const std::string renamed = "rename(A,FAILED: X(p, q))";
  EXPECT_EQ(fuzz::treeFault(reportOf(renamed), {{renamed, State::EVALUATED}, {"A", State::EVALUATED}},
                            explain::kTextWidth),
            "");
  // Deeper than the columns drawn in full: lines carry a "[+k]" label, and
  // texts are shortened.
  std::string deep = "A";
  // Nests to the left: union(A,B), then union(union(A,B),B), and so on for 40 levels.
  for (int level = 0; level < 40; ++level) deep = "union(" + deep + ",B)";
  std::vector<std::string> texts{deep};
  // Peels the unions off again, from the outermost text down to "A", which leaves 41 texts.
  for (int level = 0; level < 40; ++level) {
    const std::string& outer = texts.back();
    // Cuts the 6 characters of "union(" and the 3 of ",B)": union(A,B) has 10 characters, so
    // substr(6, 1) leaves A. The new string is built before push_back can move the elements, so
    // the reference to the last one is still good when it is read.
    texts.push_back(outer.substr(6, outer.size() - 9));
  }
  // Pre-order: each union's left operand (the next union) comes before B.
  std::vector<fuzz::ExpectedNode> preOrder;
  for (std::size_t level = 0; level < texts.size(); ++level) preOrder.push_back({texts[level], State::EVALUATED});
  // One B for each of the 40 unions, which makes 81 nodes with the 41 texts. They come innermost
  // first, but as all are equal their order does not show.
  for (std::size_t level = 0; level + 1 < texts.size(); ++level) preOrder.push_back({"B", State::EVALUATED});
  const std::string report = reportOf(deep);
  // Without a "[+k]" label in the report the tree was not deep enough, and the check below would
  // prove nothing about such lines.
  ASSERT_NE(report.find("[+"), std::string::npos);
  EXPECT_EQ(fuzz::treeFault(report, preOrder, explain::kTextWidth), "");
}

TEST(ReportCheck, FailsOnEachFault) {
  const std::string report = reportOf("union(A,select(B,EQ(x,3)))");
  std::vector<fuzz::ExpectedNode> oneMore = unionNodes(State::EVALUATED);
  oneMore.push_back({"B", State::EVALUATED});
  std::vector<fuzz::ExpectedNode> otherText = unionNodes(State::EVALUATED);
  otherText[3].text = "C";
  std::vector<fuzz::ExpectedNode> swapped = unionNodes(State::EVALUATED);
  // Puts the select before A, so the same four nodes are expected in another order.
  std::swap(swapped[1], swapped[2]);
  std::vector<fuzz::ExpectedNode> oneLess = unionNodes(State::EVALUATED);
  oneLess.pop_back();
  // The first five cases keep the real report and change what is expected of it. The last two
  // change the report: one is a single line written by hand, the other adds a node line after the
  // real text.
  const struct {
    const char* fault;
    std::string report;
    std::vector<fuzz::ExpectedNode> nodes;
  } cases[] = {
      {"a node not drawn", report, oneMore},
      {"a node too many", report, oneLess},
      {"another text", report, otherText},
      {"another order", report, swapped},
      {"another state", report, unionNodes(State::FAILED)},
      {"a failure drawn for an evaluated node", "A  =>  FAILED: Unknown table\n", {{"A", State::EVALUATED}}},
      {"a node line among rows", report + "    |-- B  =>  (not evaluated)\n", unionNodes(State::EVALUATED)},
  };
  for (const auto& wrong : cases) {
    EXPECT_NE(fuzz::treeFault(wrong.report, wrong.nodes, explain::kTextWidth), "") << wrong.fault;
  }
}

}  // namespace
