// Evaluating a query tree over the input tables, with an optional observer
// that sees every node's result or failure as it is made.
#pragma once

#include <exception>
#include <optional>
#include <vector>

#include "model/table.h"
#include "query/operation_report.h"
#include "query/query_tree.h"

// A table met in evaluating a query: a table that outlives the evaluation,
// never copied (the input table or the fallback table that a name stands
// for), or a table an operator made. Movable; a copy of one that refers to
// a table refers to it as well.
class TableOperand {
 public:
  void refer(const Table& lasting) {
    _input = &lasting;
    _made.reset();
  }
  void own(Table made) {
    _made.emplace(std::move(made));
    _input = nullptr;
  }
  const Table& get() const { return _input != nullptr ? *_input : *_made; }
  // The table itself: moved out when it was made, copied when it is referred to.
  Table take() && { return _input != nullptr ? *_input : std::move(*_made); }

 private:
  const Table* _input = nullptr;
  std::optional<Table> _made;
};

// The tables a failing operation was applied to, and what it met.
struct FailedOperation {
  const Table& left;     // its first table argument, the operand
  const Table* right;    // the second one of union, minus and product; else nullptr
  const OperationReport& report;
};

// Watches an evaluation. Evaluation finishes the nodes of a tree in post
// order (a form after its table arguments, left before right) and calls the
// observer once for each node it finishes; nodes after a failure are never
// reached and never reported. With an observer, operations that fail also
// report what they met (query/operation_report.h); without one evaluation
// does no extra work.
class QueryObserver {
 public:
  // `node` evaluated to `result`. For a table name that is the input table
  // itself, or the fallback table when no input table has the name. The
  // reference is valid during the call only.
  virtual void nodeEvaluated(const QueryNode& node, const Table& result) = 0;
  // Evaluating `node` raised `failure`, the very value that evaluation then
  // throws on (an enumeration value such as Schema::SCHEMA_ERROR or
  // Expression::PARSE_ERROR, or std::bad_alloc). A malformed node fails as
  // soon as it is reached; any other node fails in its operation, after its
  // table arguments were evaluated and reported.
  virtual void nodeFailed(const QueryNode& node, const std::exception_ptr& failure) = 0;
  // What the operation of `node` met when it raised `failure`: called just
  // before nodeFailed when a keyword form's operation failed (not for a
  // malformed node, and not when the observer itself failed). `operation` is
  // valid during the call only. Does nothing unless overridden.
  virtual void operationFailed(const QueryNode& node, const std::exception_ptr& failure,
                               const FailedOperation& operation) {
    (void)node;
    (void)failure;
    (void)operation;
  }

 protected:
  ~QueryObserver() = default;
};

// Evaluates `tree` over `tables` and returns the root's table. The first
// argument of a form is evaluated completely before the second, and the
// form's operation runs after both; the first failure raised ends the
// evaluation and is thrown on unchanged: Expression::PARSE_ERROR from a
// malformed node, or whatever the operation raises. Input tables are never
// changed. Nothing recurses: the walk follows the tree's own links, so a
// tree of any depth is evaluated.
TableOperand evaluateQuery(const QueryTree& tree, const std::vector<Table>& tables,
                           QueryObserver* observer = nullptr);
