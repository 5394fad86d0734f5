// The evaluator: a query tree walked with a stack of its own, each form's
// operation applied to the tables of its arguments.
#include "query/evaluator.h"

#include "query/expression.h"
#include "query/input_tables.h"

namespace {

// The one node operation: the table a node evaluates to, given the tables
// of its table arguments (`left` and `right` for union, minus and product,
// `left` alone for the others). Throws what the operation throws.
void apply(const QueryTree& tree, const QueryNode& node, const InputTables& inputs, const Table& fallback,
           const TableOperand* left, const TableOperand* right, TableOperand& result) {
  switch (node.form) {
    case QueryForm::TABLE_NAME: {
      const Table* found = inputs.find(tree.textOf(node.text));
      if (found != nullptr) {
        result.refer(*found);
      } else {
        result.own(fallback);
      }
      return;
    }
    case QueryForm::MALFORMED:
      throw Expression::PARSE_ERROR;
    case QueryForm::UNION:
      result.own(left->get() + right->get());
      return;
    case QueryForm::MINUS:
      result.own(left->get() - right->get());
      return;
    case QueryForm::PRODUCT:
      result.own(left->get() * right->get());
      return;
    case QueryForm::PROJECT:
      result.own(Table::project(left->get(), tree.textOf(node.columnList())));
      return;
    case QueryForm::SELECT:
      result.own(Table::select(left->get(), tree.textOf(node.condition())));
      return;
    case QueryForm::RENAME: {
      Table renamed = Table::rename(left->get(), tree.textOf(node.columnList()));
      renamed.setTableName(tree.textOf(node.newName()));
      result.own(std::move(renamed));
      return;
    }
  }
}

}  // namespace

TableOperand evaluateQuery(const QueryTree& tree, const std::vector<Table>& tables, QueryObserver* observer) {
  const InputTables inputs(tables);
  const Table fallback = Table::fallback();
  // The nodes being evaluated, outermost first, each with how many of its
  // children are done; and the tables of finished nodes whose parent is not
  // finished yet, in the order they were finished.
  struct Open {
    QueryNode::Id node;
    int childrenDone;
  };
  std::vector<Open> open{{tree.root().id, 0}};
  std::vector<TableOperand> finished;
  while (!open.empty()) {
    const QueryNode& node = tree.node(open.back().node);
    const int childCount = node.childCount();
    if (open.back().childrenDone < childCount) {
      const QueryNode::Id child = node.children[open.back().childrenDone++];
      open.push_back({child, 0});
      continue;
    }
    const TableOperand* left = childCount >= 1 ? &finished[finished.size() - childCount] : nullptr;
    const TableOperand* right = childCount == 2 ? &finished.back() : nullptr;
    TableOperand result;
    if (observer == nullptr) {
      apply(tree, node, inputs, fallback, left, right, result);
    } else {
      try {
        apply(tree, node, inputs, fallback, left, right, result);
      } catch (...) {
        observer->nodeFailed(node, std::current_exception());
        throw;
      }
    }
    finished.resize(finished.size() - static_cast<std::size_t>(childCount));
    finished.push_back(std::move(result));
    if (observer != nullptr) observer->nodeEvaluated(node, finished.back().get());
    open.pop_back();
  }
  return std::move(finished.back());
}

Table Table::parse(const std::vector<Table>& tables, std::string_view query) {
  return evaluateQuery(QueryTree(query), tables).take();
}
