// Fuzz target for relquery-explain: the fuzzer's bytes are an input file,
// explained as relquery-explain explains it, and the explanation is held to
// relquery's own run on the same bytes:
// - the verdict: a failure exactly when the run fails, with its message;
// - the nodes: the one the evaluator stopped at is the one marked failed
//   (the root when writing the result failed), the forms above it stopped,
//   the nodes it finished evaluated and no other;
// - the text report: every node of the tree drawn on one line of its own, in
//   order, saying what became of it; the failure's message after the tree;
// - the HTML page: well formed, nothing from the input outside text and
//   attribute values, no script (page_check.h).
// Inputs on which either side runs out of memory are passed over: explaining
// may need more memory than the run.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "explain/explainer.h"
#include "explain/html_report.h"
#include "explain/layout.h"
#include "explain/text_report.h"
#include "files/iohandler.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/page_check.h"
#include "fuzz/report_check.h"
#include "query/evaluator.h"
#include "query/query_tree.h"

namespace {

using State = fuzz::ExpectedNode::State;

// The nodes relquery's evaluator finishes, and the one it stops at.
class StopWatcher final : public QueryObserver {
 public:
  explicit StopWatcher(std::size_t nodes) : evaluated(nodes, false) {}
  void nodeEvaluated(const QueryNode& node, const Table&) override { evaluated[node.id] = true; }
  void nodeFailed(const QueryNode& node, const std::exception_ptr&) override { stoppedAt = node.id; }

  std::vector<bool> evaluated;
  std::optional<QueryNode::Id> stoppedAt;
};

// What relquery does with the input, found without relquery-explain.
struct Expected {
  fuzz::RunOutcome run;
  std::string query;
  bool queryRead = false;
  std::vector<State> states;              // by node id
  std::optional<std::size_t> failedNode;  // the node the failure report names
};

Expected expectedOf(std::string_view inputFile) {
  Expected expected;
  std::istringstream input{std::string(inputFile)};
  std::size_t linesRead = 0;
  std::vector<Table> tables;
  try {
    tables = IOHandler::readInput(input, expected.query, &linesRead);
  } catch (...) {
    expected.run = fuzz::runInputFile(inputFile);
    expected.queryRead = linesRead > 0;
    expected.states.assign(QueryTree(expected.query).nodes().size(), State::NOT_EVALUATED);
    return expected;
  }
  expected.run = fuzz::runQuery(expected.query, tables);
  expected.queryRead = true;
  const QueryTree tree(expected.query);
  expected.states.assign(tree.nodes().size(), State::NOT_EVALUATED);
  StopWatcher watcher(tree.nodes().size());
  try {
    (void)evaluateQuery(tree, tables, &watcher);
  } catch (...) {
  }
  for (std::size_t id = 0; id < tree.nodes().size(); ++id) {
    if (watcher.evaluated[id]) expected.states[id] = State::EVALUATED;
  }
  // Writing never stops inside a table, so the blocks written tell whether
  // the run ended on an input table.
  const bool inputTableFailed =
      expected.run.failed && fuzz::writtenTables(expected.run.written).size() < tables.size();
  if (watcher.stoppedAt) {
    expected.states[*watcher.stoppedAt] = State::FAILED;
    for (auto id = tree.node(*watcher.stoppedAt).parent; id != QueryNode::kNone; id = tree.node(id).parent) {
      expected.states[id] = State::STOPPED;
    }
    if (!inputTableFailed) expected.failedNode = *watcher.stoppedAt;
  } else if (expected.run.failed && !inputTableFailed) {
    expected.states[tree.root().id] = State::FAILED;
    expected.failedNode = tree.root().id;
  }
  return expected;
}

// The nodes of `tree` in pre-order, as the text report must draw them.
std::vector<fuzz::ExpectedNode> drawingOrder(const QueryTree& tree, const std::vector<State>& states) {
  std::vector<fuzz::ExpectedNode> order;
  std::vector<QueryNode::Id> open{tree.root().id};
  while (!open.empty()) {
    const QueryNode& node = tree.node(open.back());
    open.pop_back();
    order.push_back({tree.textOf(node.text), states[node.id]});
    for (int child = node.childCount(); child-- > 0;) open.push_back(node.children[static_cast<std::size_t>(child)]);
  }
  return order;
}

void checkVerdict(const explain::Explanation& explanation, const Expected& expected) {
  if (explanation.queryRead && explanation.nodes.size() != expected.states.size()) {
    fuzz::finding("the explanation has another number of nodes than the query's tree");
  }
  if (explanation.failure.has_value() != expected.run.failed) {
    fuzz::finding(expected.run.failed ? "relquery fails, the explanation does not" : "the explanation fails, relquery does not",
                  expected.run.message);
  }
  if (expected.run.failed) {
    if (explanation.failure->message != expected.run.message) {
      fuzz::finding("the explanation's message is not relquery's",
                    explanation.failure->message + " / " + expected.run.message);
    }
    if (explanation.failure->node != expected.failedNode) fuzz::finding("the failure names another node");
  }
  if (explanation.queryRead != expected.queryRead) fuzz::finding("the query is read by one side only");
  for (std::size_t id = 0; id < explanation.nodes.size() && id < expected.states.size(); ++id) {
    if (static_cast<int>(explanation.nodes[id].state) != static_cast<int>(expected.states[id])) {
      fuzz::finding("node " + std::to_string(id) + " is marked otherwise than the evaluation went");
    }
  }
}

void checkText(const std::string& report, const Expected& expected) {
  std::size_t failureStart = 0;
  if (expected.queryRead) {
    const QueryTree tree(expected.query);
    const std::string fault = fuzz::treeFault(report, drawingOrder(tree, expected.states), explain::kTextWidth);
    if (!fault.empty()) fuzz::finding("text report: " + fault, report);
    const std::size_t blank = report.find("\n\n");
    failureStart = blank == std::string::npos ? report.size() : blank + 2;
  }
  if (!expected.run.failed) return;
  if (report.compare(failureStart, expected.run.message.size() + 1, expected.run.message + "\n") != 0) {
    fuzz::finding("text report: the failure does not start with relquery's message", report);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFile scratch;
  const std::string_view bytes = fuzz::bytesOf(data, size);
  if (!fuzz::withinWorkBound(bytes)) return -1;
  const Expected expected = expectedOf(bytes);
  if (expected.run.message == fuzz::outOfMemoryMessage()) return 0;
  // Row counts from none to a few, so that rows both fit and are cut.
  const std::size_t rows = size % 7;
  scratch.write(bytes);
  std::string report;
  std::string page;
  try {
    const explain::Explanation explanation = explain::explainInputFile(scratch.path(), rows);
    if (explanation.failure && explanation.failure->message == fuzz::outOfMemoryMessage()) return 0;
    checkVerdict(explanation, expected);
    std::ostringstream text;
    explain::writeText(explanation, text);
    report = text.str();
    std::ostringstream html;
    explain::writeHtml(explanation, rows, html);
    page = html.str();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  checkText(report, expected);
  const std::string fault =
      fuzz::pageFault(page, {std::string(explain::htmlPageStyle()) + std::string(explain::htmlTreeStyle())});
  if (!fault.empty()) fuzz::finding("page: " + fault, page);
  return 0;
}
