// The observer that watches one run: a preview of each node's result, its
// notes, and the failure relquery would report.
#include "explain/explainer.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "explain/column_names.h"
#include "explain/layout.h"
#include "explain/preview.h"
#include "explain/reasons.h"
#include "files/iohandler.h"
#include "program/failure.h"
#include "query/evaluator.h"
#include "query/query_tree.h"
#include "query/run_order.h"

namespace explain {

namespace {

void explainEvaluation(Explanation& explanation, const std::vector<Table>& tables, std::size_t rows);

// The nodes of `tree`, none evaluated yet, in the same order.
void addNodes(const QueryTree& tree, Explanation& explanation) {
  explanation.reserve(tree.nodes().size());
  for (const QueryNode& queryNode : tree.nodes()) {
    Node& node = explanation.nodes.emplace_back();
    node.keyword = queryNode.keyword;
    node.span = queryNode.text;
    const auto childCount = static_cast<std::size_t>(queryNode.childCount());
    explanation.setChildren(node, std::span(queryNode.children.data(), childCount));
  }
}

// Watches the evaluation and previews every result as it is made, since the
// evaluator keeps a table only until its parent has used it.
class Recorder final : public QueryObserver {
 public:
  Recorder(Explanation& explanation, const QueryTree& tree, const std::vector<Table>& tables, std::size_t rows)
      : _explanation(explanation),
        _tree(tree),
        _tables(tables),
        _rows(rows),
        _inputViews(tables.size()),
        _inputResults(tables.size(), Node::kNone),
        _viewed(tree.nodes().size()) {}

  void nodeEvaluated(const QueryNode& queryNode, const Table& result) override {
    Node& node = _explanation.nodes[queryNode.id];
    if (const std::optional<std::size_t> input = inputIndex(result)) {
      // A name of an input table gives that very table: it is looked at
      // once, and every node that names it shows its one result.
      const TableView& view = looked(queryNode, [&]() -> const TableView& { return inputView(*input); });
      std::uint32_t& shown = _inputResults[*input];
      if (shown == Node::kNone) {
        _explanation.setResult(node, view.preview);
        shown = node.result;
      } else {
        node.result = shown;
      }
      record(queryNode, node, result, view, false);
      return;
    }
    if (const std::optional<QueryNode::Id> operand = unchangedOperand(queryNode, result)) {
      // Shown just as its operand: nothing to look at.
      _viewed[queryNode.id] = {false, true};
      node.state = Node::State::EVALUATED;
      Explanation::shareResult(node, _explanation.nodes[*operand]);
      noteStrayNames(queryNode, result, node);
      return;
    }
    const TableView view = looked(queryNode, [&] { return viewOf(queryNode, result); });
    setSharedWithOperand(queryNode, node, view.preview);
    if (queryNode.form == QueryForm::TABLE_NAME) {
      const std::string_view name = _tree.textOf(queryNode.text);
      _explanation.addNote(node, (name.empty() ? std::string("no input table has an empty name")
                                               : "no input table is called `" + shortenText(name) + "`") +
                                     "; an empty " + std::string(Table::kFallbackHeader) + " stands in");
    }
    record(queryNode, node, result, view, queryNode.id == _tree.root().id);
  }

  void nodeFailed(const QueryNode& queryNode, const std::exception_ptr& thrown) override {
    failedNode = queryNode.id;
    failure = thrown;
  }

  // The reason is found now, while the operands live: from them and from
  // what the operation met.
  void operationFailed(const QueryNode& queryNode, const std::exception_ptr& thrown,
                       const FailedOperation& operation) override {
    operationFailure = nodeFailure(_tree, queryNode, failureOf(thrown), &operation);
  }

  // How input table `index` is written, looked at once.
  const TableView& inputView(std::size_t index) {
    if (!_inputViews[index]) _inputViews[index] = viewTable(_tables[index], _rows);
    return *_inputViews[index];
  }

  std::optional<QueryNode::Id> failedNode;
  std::exception_ptr failure;
  // The report of the failing node when its operation failed.
  std::optional<FailureReport> operationFailure;
  // Set when the result cannot be written.
  std::optional<Clash> rootClash;

 private:
  // What the view of an evaluated node found, for the views of its parent.
  struct Viewed {
    bool clash = false;
    bool everyRowDistinct = false;
  };

  // What `look` gives; looking at a result can itself run out of memory
  // (sorting it for the preview needs room the result did not), and the
  // node then fails with it.
  template <typename Look>
  auto looked(const QueryNode& queryNode, Look&& look) -> decltype(look()) {
    try {
      return look();
    } catch (...) {
      nodeFailed(queryNode, std::current_exception());
      throw;
    }
  }

  // The rest of an evaluated node whose result is shown as `view`: what the
  // view found, for its parent, and the notes. The rows of `writtenResult`
  // are written as the query's result, so a clash there fails the run
  // instead of making a note.
  void record(const QueryNode& queryNode, Node& node, const Table& result, const TableView& view,
              bool writtenResult) {
    _viewed[queryNode.id] = {view.clash.has_value(), view.everyRowDistinct};
    node.state = Node::State::EVALUATED;
    noteStrayNames(queryNode, result, node);
    if (!view.clash) return;
    if (writtenResult) {
      rootClash = view.clash;
    } else {
      _explanation.addNote(node, "a number and a text meet in column " + view.clash->column +
                                     ", so these rows have no order; they are shown with numbers first");
    }
  }

  // The left operand of a union that added no row to it: the union's rows
  // are distinct and hold the operand's distinct rows, so as many of them
  // are those very rows; it keeps the operand's name and columns, so its
  // header is the same too. It then shows just as the operand does. An
  // operand whose rows have no order is left to the full view, which
  // reports where.
  std::optional<QueryNode::Id> unchangedOperand(const QueryNode& queryNode, const Table& result) const {
    if (queryNode.form != QueryForm::UNION) return std::nullopt;
    const QueryNode::Id operand = queryNode.children[0];
    const Preview* shown = _explanation.result(_explanation.nodes[operand]);
    if (shown == nullptr || _viewed[operand].clash || result.getRowCount() != shown->rowCount) return std::nullopt;
    return operand;
  }

  // The view of `result`, the table of `queryNode`, taking what the views of
  // its table arguments found where that tells enough: the rows of a product
  // pair theirs, and a selection or a renaming of distinct rows has distinct
  // rows.
  TableView viewOf(const QueryNode& queryNode, const Table& result) const {
    const auto viewed = [&](int child) { return _viewed[queryNode.children[child]]; };
    if (queryNode.form == QueryForm::PRODUCT && !viewed(0).clash && !viewed(1).clash) {
      const auto argument = [&](int child) {
        TableView view;
        view.preview = _explanation.sharedResult(_explanation.nodes[queryNode.children[child]]);
        view.everyRowDistinct = viewed(child).everyRowDistinct;
        return view;
      };
      return productView(argument(0), argument(1), result, _rows);
    }
    std::optional<std::size_t> distinctRows;
    if ((queryNode.form == QueryForm::SELECT || queryNode.form == QueryForm::RENAME) && viewed(0).everyRowDistinct) {
      distinctRows = result.getRowCount();
    }
    return viewTable(result, _rows, distinctRows);
  }

  // A result shown just as one of its operands is (a union with a part of
  // itself, a selection that keeps every row) shares that operand's preview:
  // a deep query would otherwise hold a copy of it for every level.
  void setSharedWithOperand(const QueryNode& queryNode, Node& node, const std::shared_ptr<const Preview>& preview) {
    for (int child = 0; child < queryNode.childCount(); ++child) {
      const Node& operandNode = _explanation.nodes[queryNode.children[child]];
      const Preview* operand = _explanation.result(operandNode);
      if (operand != nullptr && (operand == preview.get() || *operand == *preview)) {
        Explanation::shareResult(node, operandNode);
        return;
      }
    }
    _explanation.setResult(node, preview);
  }

  // Names in a select's condition or a project's column list that are no
  // column of the operand. A select's result has its operand's columns; a
  // project's operand is kept aside until the project is evaluated.
  void noteStrayNames(const QueryNode& queryNode, const Table& result, Node& node) {
    if (queryNode.parent != QueryNode::kNone && _tree.node(queryNode.parent).form == QueryForm::PROJECT) {
      _projectOperands.insert_or_assign(queryNode.parent, result.getSchema());
    }
    if (queryNode.form != QueryForm::SELECT && queryNode.form != QueryForm::PROJECT) return;
    const std::string_view operand = _tree.textOf(_tree.node(queryNode.children[0]).text);
    std::vector<std::string> found;
    if (queryNode.form == QueryForm::SELECT) {
      found = conditionNotes(_tree.textOf(queryNode.condition()), result.getSchema(), operand);
    } else if (const auto kept = _projectOperands.find(queryNode.id); kept != _projectOperands.end()) {
      found = columnListNotes(_tree.textOf(queryNode.columnList()), kept->second, operand);
      _projectOperands.erase(kept);
    }
    for (std::string& note : found) _explanation.addNote(node, std::move(note));
  }

  std::optional<std::size_t> inputIndex(const Table& table) const {
    if (_tables.empty()) return std::nullopt;
    const std::less<const Table*> before;
    const Table* first = _tables.data();
    if (before(&table, first) || !before(&table, first + _tables.size())) return std::nullopt;
    return static_cast<std::size_t>(&table - first);
  }

  Explanation& _explanation;
  const QueryTree& _tree;
  const std::vector<Table>& _tables;
  std::size_t _rows;
  std::vector<std::optional<TableView>> _inputViews;
  // The result each input table's nodes share, once one of them is shown.
  std::vector<std::uint32_t> _inputResults;
  std::vector<Viewed> _viewed;
  std::unordered_map<QueryNode::Id, Schema> _projectOperands;
};

// Stands in for relquery's writer: a table cannot be written where its view
// found rows that have no order.
class ViewWriter final : public RunWriter {
 public:
  explicit ViewWriter(Recorder& recorder) : _recorder(recorder) {}

  void writeInputTable(std::size_t index, const Table&, const Table*) override {
    failIfClash(_recorder.inputView(index).clash);
  }
  void writeResult(const Table&) override { failIfClash(_recorder.rootClash); }

  // The rows that writing the table that failed met.
  std::optional<Clash> clash;

 private:
  void failIfClash(const std::optional<Clash>& found) {
    if (!found) return;
    clash = found;
    throw Schema::SCHEMA_ERROR;
  }

  Recorder& _recorder;
};

// The explanation of a failure to read the input file at `path`, which
// stopped after `linesRead` lines.
void explainReading(const std::filesystem::path& path, std::size_t linesRead, const std::exception_ptr& failure,
                    Explanation& explanation) {
  // Once the query line is read, its tree can be shown, none of it evaluated.
  explanation.queryRead = linesRead > 0;
  if (explanation.queryRead) {
    addNodes(QueryTree(explanation.query), explanation);
  } else {
    explanation.query.clear();
  }
  explanation.failure = readingFailure(failureOf(failure), path, linesRead);
}

// Marks the node where evaluation failed, and the forms above it: evaluation
// passed through them on its way down and never came back up to apply them.
void markFailedNode(const QueryTree& tree, const Recorder& recorder, Explanation& explanation) {
  if (!recorder.failedNode) return;
  Node& node = explanation.nodes[*recorder.failedNode];
  node.state = Node::State::FAILED;
  explanation.nodeFailure = std::string(failureOf(recorder.failure).message);
  for (QueryNode::Id id = tree.node(*recorder.failedNode).parent; id != QueryNode::kNone; id = tree.node(id).parent) {
    explanation.nodes[id].state = Node::State::STOPPED;
  }
}

// The report of an evaluation that failed with `failure`.
FailureReport queryFailure(const QueryTree& tree, const Recorder& recorder, const std::exception_ptr& failure) {
  const ::Failure described = failureOf(failure);
  if (recorder.operationFailure) return *recorder.operationFailure;
  if (recorder.failedNode) return nodeFailure(tree, tree.node(*recorder.failedNode), described, nullptr);
  // Only explaining itself can fail outside a node: it ran out of memory.
  FailureReport report;
  report.message = std::string(described.message);
  report.reason.push_back("Explaining the query needed more memory than the machine gives.");
  return report;
}

}  // namespace

Explanation explainInputFile(const std::filesystem::path& path, std::size_t rows) {
  Explanation explanation;
  std::vector<Table> tables;
  std::size_t linesRead = 0;
  try {
    tables = IOHandler::readInputFile(path, explanation.query, &linesRead);
  } catch (...) {
    explainReading(path, linesRead, std::current_exception(), explanation);
    return explanation;
  }
  explainEvaluation(explanation, tables, rows);
  return explanation;
}

Explanation explainQuery(std::string query, const std::vector<Table>& tables, std::size_t rows) {
  Explanation explanation;
  explanation.query = std::move(query);
  explainEvaluation(explanation, tables, rows);
  return explanation;
}

namespace {

// Everything after reading: the query's tree, each node evaluated, and the
// failure relquery would report, in its order.
void explainEvaluation(Explanation& explanation, const std::vector<Table>& tables, std::size_t rows) {
  explanation.queryRead = true;
  const QueryTree tree(explanation.query);
  addNodes(tree, explanation);

  Recorder recorder(explanation, tree, tables, rows);
  ViewWriter writer(recorder);
  const RunEnd end = followRun(tree, tables, writer, &recorder);
  markFailedNode(tree, recorder, explanation);
  switch (end.step) {
    case RunEnd::Step::COMPLETED:
      break;
    case RunEnd::Step::INPUT_TABLE:
      // Looking at the table can itself run out of memory.
      if (!writer.clash) std::rethrow_exception(end.failure);
      explanation.failure = inputWriteFailure(tables[end.inputTable], *writer.clash);
      if (end.queryFailure) {
        explanation.failure->reason.push_back("The query fails as well, at the node marked FAILED, but relquery "
                                              "reports the table first.");
      }
      break;
    case RunEnd::Step::QUERY:
      explanation.failure = queryFailure(tree, recorder, end.failure);
      break;
    case RunEnd::Step::RESULT: {
      if (!writer.clash) std::rethrow_exception(end.failure);
      Node& root = explanation.nodes[tree.root().id];
      root.state = Node::State::FAILED;
      root.result = Node::kNone;
      explanation.failure = resultWriteFailure(tree, *writer.clash);
      explanation.nodeFailure = explanation.failure->message;
      break;
    }
  }
}

}  // namespace

}  // namespace explain
