// What each step of a query evaluated to, as far as SQL cares: its columns
// and whether each holds numbers, texts, both or (without rows) nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <span>
#include <vector>

#include "model/table.h"
#include "query/evaluator.h"
#include "query/query_tree.h"

namespace sql {

enum class ColumnKind : std::uint8_t { NONE, NUMBER, TEXT, MIXED };

// One step's facts. The schema and the kinds are views into the recorder
// that made them (or into an input table), valid as long as both live.
struct StepFacts {
  const Schema* schema = nullptr;  // null for a step evaluation never reached
  std::span<const ColumnKind> kinds;
  std::size_t rowCount = 0;
};

// The kind of each column of `table`, read from its rows.
std::vector<ColumnKind> kindsOf(const Table& table);

// Watches an evaluation of `tree` over `tables` and keeps the facts of every
// step it finishes. A step whose columns or kinds are those of one of its
// operands shares them, and a name shares the input table's schema, so a
// query of a million steps over one table holds a few schemas, not a million
// copies. With `forgetMixing`, a column of both kinds is taken as one
// without values (for a script without the data, whose tables decide its
// type). Not copyable: the facts point into it.
class StepRecorder final : public QueryObserver {
 public:
  StepRecorder(const QueryTree& tree, const std::vector<Table>& tables, bool forgetMixing);
  StepRecorder(const StepRecorder&) = delete;
  StepRecorder& operator=(const StepRecorder&) = delete;

  void nodeEvaluated(const QueryNode& node, const Table& result) override;
  void nodeFailed(const QueryNode&, const std::exception_ptr&) override {}

  // Indexed by node id; a node not reached has no schema.
  const std::vector<StepFacts>& facts() const { return _facts; }
  // The kinds of input table `index` (read from its rows once).
  std::span<const ColumnKind> inputKinds(std::size_t index);

 private:
  std::span<const ColumnKind> keptKinds(std::vector<ColumnKind> kinds, const QueryNode& node);
  const Schema* keptSchema(const Schema& schema, const QueryNode& node);

  const std::vector<Table>& _tables;
  const bool _forgetMixing;
  std::vector<StepFacts> _facts;
  std::vector<const std::vector<ColumnKind>*> _inputKinds;  // null until read
  // Deques, so that what the facts point to never moves.
  std::deque<Schema> _schemas;
  std::deque<std::vector<ColumnKind>> _kinds;
};

}  // namespace sql
