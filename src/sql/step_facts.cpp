// The facts of a query's steps, learnt while it is evaluated.
#include "sql/step_facts.h"

#include <algorithm>
#include <functional>

namespace sql {

// Starts every column at NONE, so a table without rows reports NONE throughout. The first value
// sets a column's kind, and a value of the other kind turns it MIXED.
std::vector<ColumnKind> kindsOf(const Table& table) {
  std::vector<ColumnKind> kinds(table.getColCount(), ColumnKind::NONE);
  for (const Row& row : table.rows()) {
    for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
      const ColumnKind kind = row.getValue(colIndex).isNumber() ? ColumnKind::NUMBER : ColumnKind::TEXT;
      ColumnKind& seen = kinds[static_cast<std::size_t>(colIndex)];
      if (seen == ColumnKind::NONE) {
        seen = kind;
      } else if (seen != kind) {
        // MIXED is final, since no later value's kind equals it: 1, 'a', 2 gives NUMBER, MIXED,
        // MIXED.
        seen = ColumnKind::MIXED;
      }
    }
  }
  return kinds;
}

namespace {

// The same columns in the same order, names and types alike (Schema's own
// equality ignores the order).
bool sameColumns(const Schema& left, const Schema& right) {
  // Checked first, so that the loop's indexes are valid in both schemas.
  if (left.getColCount() != right.getColCount()) return false;
  for (int colIndex = 0; colIndex < left.getColCount(); ++colIndex) {
    if (left.getColName(colIndex) != right.getColName(colIndex) ||
        left.getColTypeName(colIndex) != right.getColTypeName(colIndex)) {
      return false;
    }
  }
  return true;
}

void forget(std::vector<ColumnKind>& kinds) {
  std::replace(kinds.begin(), kinds.end(), ColumnKind::MIXED, ColumnKind::NONE);
}

}  // namespace

StepRecorder::StepRecorder(const QueryTree& tree, const std::vector<Table>& tables, bool forgetMixing)
    : _tables(tables), _forgetMixing(forgetMixing), _facts(tree.nodes().size()),
      _inputKinds(tables.size(), nullptr) {}

std::span<const ColumnKind> StepRecorder::inputKinds(std::size_t index) {
  if (_inputKinds[index] == nullptr) {
    std::vector<ColumnKind> kinds = kindsOf(_tables[index]);
    if (_forgetMixing) forget(kinds);
    // Growing the deque at its end leaves earlier elements in place, so this pointer and the spans
    // handed out stay valid.
    _inputKinds[index] = &_kinds.emplace_back(std::move(kinds));
  }
  return *_inputKinds[index];
}

std::span<const ColumnKind> StepRecorder::keptKinds(std::vector<ColumnKind> kinds, const QueryNode& node) {
  // Must come before the comparison: the operands' kinds were stored with MIXED already replaced,
  // so a column still MIXED here would never match them.
  if (_forgetMixing) forget(kinds);
  for (int child = 0; child < node.childCount(); ++child) {
    const std::span<const ColumnKind> operand = _facts[node.children[static_cast<std::size_t>(child)]].kinds;
    // The four-iterator form also compares lengths, so an operand with fewer or more columns never
    // matches.
    if (std::equal(operand.begin(), operand.end(), kinds.begin(), kinds.end())) return operand;
  }
  return _kinds.emplace_back(std::move(kinds));
}

const Schema* StepRecorder::keptSchema(const Schema& schema, const QueryNode& node) {
  for (int child = 0; child < node.childCount(); ++child) {
    const Schema* operand = _facts[node.children[static_cast<std::size_t>(child)]].schema;
    // The schema is null for an operand that was not evaluated.
    if (operand != nullptr && sameColumns(*operand, schema)) return operand;
  }
  return &_schemas.emplace_back(schema);
}

void StepRecorder::nodeEvaluated(const QueryNode& node, const Table& result) {
  StepFacts& facts = _facts[node.id];
  facts.rowCount = result.getRowCount();
  // A name evaluates to an input table itself (or to the fallback table, which
  // lives as long as the program): its facts are the table's, read once.
  const std::less<const Table*> before;
  // std::less orders even pointers into unrelated objects, which the built-in < does not promise.
  // The index below is subtracted only once `result` is known to lie in the array.
  const bool input = !_tables.empty() && !before(&result, _tables.data()) && before(&result, _tables.data() + _tables.size());
  if (input) {
    facts.schema = &result.getSchema();
    facts.kinds = inputKinds(static_cast<std::size_t>(&result - _tables.data()));
    return;
  }
  // The fallback's schema is pointed to directly. Any other result's schema is shared with an
  // operand or copied, so the facts never point into `result` itself.
  facts.schema = node.form == QueryForm::TABLE_NAME && &result == &Table::fallback() ? &result.getSchema()
                                                                                    : keptSchema(result.getSchema(), node);
  facts.kinds = keptKinds(kindsOf(result), node);
}

}  // namespace sql
