// The evaluator: a query tree walked along its own links, each form's
// operation applied to the tables of its arguments.
#include "query/evaluator.h"

#include <optional>

#include "query/expression.h"
#include "query/input_tables.h"

namespace {

// The table of a keyword form, given the tables of its table arguments
// (`right` only for union, minus and product). Throws what the operation
// throws.
Table applyForm(const QueryTree& tree, const QueryNode& node, const Table& left, const Table* right) {
  switch (node.form) {
    case QueryForm::UNION:
      return left + *right;
    case QueryForm::MINUS:
      return left - *right;
    case QueryForm::PRODUCT:
      return left * *right;
    case QueryForm::PROJECT:
      return Table::project(left, tree.textOf(node.columnList()));
    case QueryForm::SELECT:
      return Table::select(left, tree.textOf(node.condition()));
    case QueryForm::RENAME: {
      // The name set last replaces whatever name the renaming kept.
      Table renamed = Table::rename(left, tree.textOf(node.columnList()));
      renamed.setTableName(tree.textOf(node.newName()));
      return renamed;
    }
    case QueryForm::TABLE_NAME:
    case QueryForm::MALFORMED:
      break;
  }
  throw Expression::PARSE_ERROR;
}

// The tables of finished nodes whose parent is not finished yet, in the
// order they were finished: a node's table arguments are always the last
// ones.
class FinishedTables {
 public:
  FinishedTables(const QueryTree& tree, const std::vector<Table>& tables)
      : _tree(tree), _inputs(tables) {}

  // Evaluates `node`, whose table arguments are the last finished tables,
  // and puts its table in their place.
  void finish(const QueryNode& node) {
    const int childCount = node.childCount();
    if (childCount == 0) {
      if (node.form == QueryForm::MALFORMED) throw Expression::PARSE_ERROR;
      _tables.emplace_back().refer(Table::getTableByName(_inputs, _tree.textOf(node.text)));
      return;
    }
    const std::size_t first = _tables.size() - static_cast<std::size_t>(childCount);
    Table made = applyForm(_tree, node, _tables[first].get(), childCount == 2 ? &_tables[first + 1].get() : nullptr);
    _tables[first].own(std::move(made));
    if (childCount == 2) _tables.pop_back();
  }

  const Table& last() const { return _tables.back().get(); }
  TableOperand takeLast() { return std::move(_tables.back()); }
  // The table arguments of `node`, a keyword form whose operation failed,
  // and what the operation reported.
  FailedOperation failedOperation(const QueryNode& node, const OperationReport& report) const {
    const std::size_t first = _tables.size() - static_cast<std::size_t>(node.childCount());
    return {_tables[first].get(), node.childCount() == 2 ? &_tables[first + 1].get() : nullptr, report};
  }

 private:
  const QueryTree& _tree;
  const InputTables _inputs;
  std::vector<TableOperand> _tables;
};

// Finishes `node` under the eyes of `observer`, with `report` taking what a
// failing operation met.
void finishWatched(FinishedTables& finished, const QueryNode& node, QueryObserver& observer,
                   OperationReport& report) {
  // A report is filled only by an operation that fails, and a failure ends
  // the evaluation; one is cleared all the same, should an operation ever
  // fill one and go on.
  if (report.clash || report.conditionFault || report.row) report = OperationReport{};
  try {
    finished.finish(node);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    if (node.childCount() > 0) observer.operationFailed(node, failure, finished.failedOperation(node, report));
    observer.nodeFailed(node, failure);
    throw;
  }
  observer.nodeEvaluated(node, finished.last());
}

}  // namespace

TableOperand evaluateQuery(const QueryTree& tree, const std::vector<Table>& tables, QueryObserver* observer) {
  FinishedTables finished(tree, tables);
  OperationReport report;
  std::optional<ReportScope> reporting;
  if (observer != nullptr) reporting.emplace(report);
  // A walk along the tree's own links instead of recursion: down the first
  // arguments to a node without any, then up, finishing each node whose
  // arguments are all finished and turning down into a second argument
  // where one is still waiting.
  QueryNode::Id current = tree.root().id;
  for (;;) {
    while (tree.node(current).childCount() > 0) current = tree.node(current).children[0];
    for (;;) {
      const QueryNode& node = tree.node(current);
      if (observer == nullptr) {
        finished.finish(node);
      } else {
        finishWatched(finished, node, *observer, report);
      }
      if (node.parent == QueryNode::kNone) return finished.takeLast();
      const QueryNode& parent = tree.node(node.parent);
      if (parent.childCount() == 2 && parent.children[0] == current) {
        current = parent.children[1];
        break;
      }
      current = node.parent;
    }
  }
}
