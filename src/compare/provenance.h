// Provenance: which input rows a row of a query's result comes from, and
// which input rows keep a row out of it. Learnt from one evaluation over the
// whole input, whose every node's table is kept, never from evaluating again.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compare/row_subset.h"
#include "model/table.h"
#include "query/evaluator.h"
#include "query/query_tree.h"

namespace compare {

// Watches an evaluation and keeps the table of every node it finishes
// (copies share the rows, so this costs no copy of any cell), and the node
// that failed, if one did. Not copyable (evaluation holds its address).
class NodeTables final : public QueryObserver {
 public:
  explicit NodeTables(const QueryTree& tree) : _tables(tree.nodes().size()) {}
  NodeTables(const NodeTables&) = delete;
  NodeTables& operator=(const NodeTables&) = delete;

  void nodeEvaluated(const QueryNode& node, const Table& result) override { _tables[node.id] = result; }
  void nodeFailed(const QueryNode& node, const std::exception_ptr&) override { _failedNode = node.id; }

  // The table of a node, or nullptr for a node that failed or was never
  // reached.
  const Table* table(QueryNode::Id node) const { return _tables[node] ? &*_tables[node] : nullptr; }
  std::optional<QueryNode::Id> failedNode() const { return _failedNode; }

 private:
  std::vector<std::optional<Table>> _tables;
  std::optional<QueryNode::Id> _failedNode;
};

// The values of a row, texts viewing the cells of the tables they come from.
using Values = std::vector<BasicType>;

// Follows rows through the nodes of one evaluated query down to the input
// rows. Views the tree and the node tables, which must outlive it and stay
// unchanged; the input tables are only looked at while it is made.
//
// A row is in a node's result because of the rows of its operands it was
// made from: a selected, renamed or projected row comes from a row of the
// operand (for projection, any row with those values in the kept columns), a
// union row from either side, a product row from one row of each side, and a
// row of a difference from the left operand's row together with the absence
// of the row from the right operand. A row is out of a node's result when it
// is out of every operand that could have brought it: a selection rejects
// it, or the union's sides both lack it, or one side of a product lacks its
// part; out of a difference because the left operand lacks it or because
// the right operand holds it, and then the rows that bring it there count.
// Where several operand rows could explain a row, the one whose subtree
// reads fewer input tables is taken. Queries with a difference can gain rows
// when input rows are dropped, and a projection's absence is taken on trust,
// so what these sets promise is a good start, to be checked by evaluation.
class Provenance {
 public:
  Provenance(const QueryTree& tree, const std::vector<Table>& inputs, const NodeTables& nodes);
  Provenance(const Provenance&) = delete;
  Provenance& operator=(const Provenance&) = delete;

  // Adds to `rows` the input rows that bring the row `values` into the result
  // of node `node`, which holds it. Nothing is added for a row the result
  // does not hold.
  void addPresence(QueryNode::Id node, Values values, RowSubset& rows);
  // Adds to `rows` the input rows that keep the row `values` out of the result
  // of node `node`, which lacks it.
  void addAbsence(QueryNode::Id node, Values values, RowSubset& rows);

  // The values of a row.
  static Values valuesOf(const Row& row);

 private:
  struct Task {
    QueryNode::Id node;
    Values values;
    bool present;
  };
  // The first row of a node's table, by index, whose cells in `columns`
  // (all of them in order when empty) hold `values`; indexes are made on
  // first use and kept.
  std::optional<std::uint32_t> find(QueryNode::Id node, const std::vector<int>& columns, const Values& values);
  // Follows `first` and the tasks it leads to, adding input rows to `rows`.
  void run(Task first, RowSubset& rows);
  void followPresence(const Task& task, std::vector<Task>& tasks, RowSubset& rows);
  void followAbsence(const Task& task, std::vector<Task>& tasks);
  // `values`, a row of a union's or difference's left operand, in the column
  // order of its right operand.
  Values inRightOrder(const QueryNode& node, const Values& values) const;

  const QueryTree& _tree;
  const NodeTables& _nodes;
  // Per node: the input table it names, or -1; the input tables its subtree
  // reads, counted with repeats.
  std::vector<long> _inputOf;
  std::vector<std::size_t> _leaves;
  std::map<std::pair<QueryNode::Id, std::vector<int>>, std::unordered_map<std::string, std::uint32_t>> _indexes;
};

}  // namespace compare
