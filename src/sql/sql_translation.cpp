// Translation of a query into SQL. Every step of the query tree becomes one
// common table expression whose columns are called c0, c1, ... by position,
// so that steps never depend on column names, which renaming may make
// equal or empty; only the input tables and the final SELECT use real names.
// What each step holds (its columns and whether each holds numbers or
// texts) is learnt by evaluating the query once, because in relquery a
// value's kind follows how it is written, not its column's type, and only
// the data tells whether SQL can say the same.
//
// The plan is made in three passes before anything is written: which
// minus steps no right row can touch (bottom up), which steps and columns
// reach the result (top down), and the SQL type of every column (bottom up),
// chosen once for all the steps that meet it so that both operands of a
// union or minus agree on every engine.
#include "sql/sql_translation.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "query/evaluator.h"
#include "query/input_tables.h"
#include "query/output_order.h"
#include "query/run_order.h"
#include "sql/sql_condition.h"
#include "sql/sql_names.h"
#include "sql/sql_text.h"
#include "sql/step_facts.h"

namespace {

using sql::ColumnKind;
using sql::StepFacts;

class StepRecorder final : public QueryObserver {
 public:
  explicit StepRecorder(std::vector<StepFacts>& facts) : _facts(facts) {}

  void nodeEvaluated(const QueryNode& node, const Table& result) override {
    StepFacts& facts = _facts[node.id];
    facts.schema = result.getSchema();
    facts.kinds = sql::kindsOf(result);
    facts.rowCount = result.getRowCount();
  }
  void nodeFailed(const QueryNode&, const std::exception_ptr&) override {}

 private:
  std::vector<StepFacts>& _facts;
};

// Writes nothing, but fails where writing a table fails: when its output
// order meets a number beside a text.
class OrderChecker final : public RunWriter {
 public:
  void writeInputTable(std::size_t, const Table& table, const Table*) override { check(table); }
  void writeResult(const Table& result) override { check(result); }

 private:
  static void check(const Table& table) {
    const std::vector<ColumnKind> kinds = sql::kindsOf(table);
    if (std::find(kinds.begin(), kinds.end(), ColumnKind::MIXED) != kinds.end()) OutputOrder{table};
  }
};

// Follows a run of relquery over the input and learns what each step holds;
// throws the failure that ends the run, unchanged.
std::vector<StepFacts> evaluate(const QueryTree& tree, const std::vector<Table>& tables) {
  std::vector<StepFacts> facts(tree.nodes().size());
  StepRecorder recorder(facts);
  OrderChecker checker;
  const RunEnd end = followRun(tree, tables, checker, &recorder);
  if (end.failure) std::rethrow_exception(end.failure);
  return facts;
}

// The nodes of `tree` in the order evaluation finishes them: a form after its
// table arguments, so every step is defined before a later one uses it.
std::vector<QueryNode::Id> finishingOrder(const QueryTree& tree) {
  std::vector<QueryNode::Id> order;
  order.reserve(tree.nodes().size());
  std::vector<std::pair<QueryNode::Id, int>> open{{tree.root().id, 0}};
  while (!open.empty()) {
    const QueryNode& node = tree.node(open.back().first);
    if (open.back().second < node.childCount()) {
      const QueryNode::Id child = node.children[static_cast<std::size_t>(open.back().second++)];
      open.emplace_back(child, 0);
      continue;
    }
    order.push_back(node.id);
    open.pop_back();
  }
  return order;
}

// A name for step CTEs that no table of the script can be mistaken for.
std::string stepPrefix(const sql::SqlNames& names) {
  std::string prefix = "step";
  for (bool clash = true; clash;) {
    clash = false;
    for (const sql::SqlTableNames& table : names.tables) {
      const std::string_view name = table.table;
      if (name.size() > prefix.size() && sql::sameIgnoringCase(name.substr(0, prefix.size()), prefix) &&
          name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos) {
        clash = true;
      }
    }
    if (clash) prefix += "_";
  }
  return prefix;
}

// The SQL type of a column: BIGINT for numbers, VARCHAR for texts, and for
// a column without values of one kind its declared type.
bool numberTypeOf(ColumnKind kind, std::string_view declaredType) {
  if (kind == ColumnKind::NUMBER || kind == ColumnKind::TEXT) return kind == ColumnKind::NUMBER;
  return declaredType == "int";
}

std::string typeSql(bool numberType) { return numberType ? "BIGINT" : "VARCHAR"; }

// Why a column of an input table cannot be held by SQL, or empty.
std::string whyUnsayable(const Table& table, int colIndex, ColumnKind kind) {
  if (kind == ColumnKind::MIXED) return "it holds both numbers and texts, which no SQL column can";
  for (const Row& row : table.rows()) {
    const BasicType& cell = row.getValue(colIndex);
    if (!cell.isText()) continue;
    if (std::string why = sql::whyUnquotable(cell.getText(), false); !why.empty()) {
      return "a text in it cannot be quoted in SQL: " + why;
    }
  }
  return {};
}

// What one step becomes in SQL, worked out before any of it is written.
struct StepPlan {
  bool needed = false;            // the result depends on it
  std::vector<bool> live;         // per column: its values reach the result
  std::vector<bool> numberType;   // per column: BIGINT, else VARCHAR
  bool minusKeepsLeft = false;    // a minus no row of whose right operand can equal a left row
  std::string note;               // why, for the script's comment
  sql::ConditionSql condition;    // a select over rows
};

// An input table as the script creates it.
struct InputPlan {
  std::vector<bool> live;             // per column, over every step that reads the table
  std::vector<std::string> leftOut;   // per column: why it is left out, or empty
  std::vector<ColumnKind> kinds;
};

class Translator {
 public:
  Translator(const QueryTree& tree, const std::vector<Table>& tables, const SqlOptions& options)
      : _tree(tree), _tables(tables), _options(options), _inputs(tables), _names(sql::sqlNamesOf(tables)),
        _prefix(stepPrefix(_names)) {}

  SqlTranslation run();

 private:
  void learn();
  void planMinus(const QueryNode& node);
  void planReach(const QueryNode& node);
  void planTypes(const QueryNode& node);
  void planInputs();
  bool refused(const QueryNode& node);
  std::string stepSql(const QueryNode& node) const;
  std::string tableStep(const QueryNode& node) const;
  std::string pairedStep(const QueryNode& node) const;
  std::string productStep(const QueryNode& node) const;
  std::string projectStep(const QueryNode& node) const;
  std::string createStatements() const;
  std::string finalSelect();

  const StepFacts& facts(QueryNode::Id id) const { return _facts[id]; }
  const StepFacts& childFacts(const QueryNode& node, int child) const { return _facts[childId(node, child)]; }
  StepPlan& childPlan(const QueryNode& node, int child) { return _plans[childId(node, child)]; }
  static QueryNode::Id childId(const QueryNode& node, int child) {
    return node.children[static_cast<std::size_t>(child)];
  }
  std::string stepName(QueryNode::Id id) const { return _prefix + std::to_string(id); }
  std::size_t tableIndex(const Table& table) const { return static_cast<std::size_t>(&table - _tables.data()); }
  void refuse(const QueryNode& node, std::string reason) {
    if (_reason.empty()) {
      _refusedAt = node.id;
      _reason = std::move(reason);
    }
  }

  const QueryTree& _tree;
  const std::vector<Table>& _tables;
  const SqlOptions& _options;
  const InputTables _inputs;
  const sql::SqlNames _names;
  const std::string _prefix;
  std::vector<StepFacts> _facts;
  std::vector<StepPlan> _plans;
  std::vector<InputPlan> _inputPlans;
  QueryNode::Id _refusedAt = QueryNode::kNone;
  std::string _reason;
};

// Evaluates the query. The query part alone says nothing of the data, so
// there a column of both kinds is one whose type the tables decide.
void Translator::learn() {
  _facts = evaluate(_tree, _tables);
  _plans.resize(_facts.size());
  _inputPlans.resize(_tables.size());
  for (std::size_t index = 0; index < _tables.size(); ++index) {
    _inputPlans[index].kinds = sql::kindsOf(_tables[index]);
    _inputPlans[index].live.assign(_inputPlans[index].kinds.size(), false);
    _inputPlans[index].leftOut.assign(_inputPlans[index].kinds.size(), std::string());
  }
  if (!_options.queryOnly) return;
  auto forgetMixing = [](std::vector<ColumnKind>& kinds) {
    std::replace(kinds.begin(), kinds.end(), ColumnKind::MIXED, ColumnKind::NONE);
  };
  for (StepFacts& step : _facts) forgetMixing(step.kinds);
  for (InputPlan& input : _inputPlans) forgetMixing(input.kinds);
}

// A minus whose operands hold numbers in one paired column on one side and
// texts on the other: no row of the right operand equals a row of the left
// (relquery then never compares the two kinds), so the result is the left
// operand, and SQL, which cannot set the two columns side by side, need not.
// A minus whose left operand has no rows needs no right operand either.
void Translator::planMinus(const QueryNode& node) {
  if (node.form != QueryForm::MINUS) return;
  const StepFacts& left = childFacts(node, 0);
  const StepFacts& right = childFacts(node, 1);
  StepPlan& plan = _plans[node.id];
  if (left.rowCount == 0) {
    plan.minusKeepsLeft = true;
    plan.note = "the left operand has no rows, so neither has the result";
    return;
  }
  const std::vector<int> match = Schema::matchColumns(*left.schema, *right.schema);
  for (std::size_t colIndex = 0; colIndex < left.kinds.size() && !plan.minusKeepsLeft; ++colIndex) {
    const ColumnKind leftKind = left.kinds[colIndex];
    const ColumnKind rightKind = right.kinds[static_cast<std::size_t>(match[colIndex])];
    if ((leftKind == ColumnKind::NUMBER && rightKind == ColumnKind::TEXT) ||
        (leftKind == ColumnKind::TEXT && rightKind == ColumnKind::NUMBER)) {
      plan.minusKeepsLeft = true;
      plan.note = "column `" + sql::printable(left.schema->getColName(static_cast<int>(colIndex))) + "` holds " +
                  (leftKind == ColumnKind::NUMBER ? "numbers on the left and texts" : "texts on the left and numbers") +
                  " on the right, so no right row equals a left one";
    }
  }
}

// Passes what reaches the result from a needed step to its operands.
void Translator::planReach(const QueryNode& node) {
  StepPlan& plan = _plans[node.id];
  if (!plan.needed) return;
  const StepFacts& step = facts(node.id);
  for (int child = 0; child < node.childCount(); ++child) {
    StepPlan& operand = childPlan(node, child);
    operand.live.assign(childFacts(node, child).kinds.size(), false);
    operand.needed = !(child == 1 && plan.minusKeepsLeft);
  }
  switch (node.form) {
    case QueryForm::TABLE_NAME:
      if (const Table* found = _inputs.find(_tree.textOf(node.text)); found != nullptr) {
        std::vector<bool>& live = _inputPlans[tableIndex(*found)].live;
        for (std::size_t colIndex = 0; colIndex < live.size(); ++colIndex) {
          live[colIndex] = live[colIndex] || plan.live[colIndex];
        }
      }
      break;
    case QueryForm::UNION:
    case QueryForm::MINUS: {
      const std::vector<int> match = Schema::matchColumns(*childFacts(node, 0).schema, *childFacts(node, 1).schema);
      // Minus compares whole rows, so every column of both operands counts.
      const bool wholeRows = node.form == QueryForm::MINUS && !plan.minusKeepsLeft;
      for (std::size_t colIndex = 0; colIndex < plan.live.size(); ++colIndex) {
        childPlan(node, 0).live[colIndex] = plan.live[colIndex] || wholeRows;
        if (!childPlan(node, 1).needed) continue;
        childPlan(node, 1).live[static_cast<std::size_t>(match[colIndex])] = plan.live[colIndex] || wholeRows;
      }
      break;
    }
    case QueryForm::PRODUCT: {
      const std::size_t leftColumns = childFacts(node, 0).kinds.size();
      for (std::size_t colIndex = 0; colIndex < plan.live.size(); ++colIndex) {
        const int side = colIndex < leftColumns ? 0 : 1;
        childPlan(node, side).live[colIndex - (side == 0 ? 0 : leftColumns)] = plan.live[colIndex];
      }
      break;
    }
    case QueryForm::PROJECT: {
      const auto sourceIndex = childFacts(node, 0).schema->firstIndexByName();
      for (std::size_t colIndex = 0; colIndex < plan.live.size(); ++colIndex) {
        const int source = sourceIndex.at(step.schema->getColName(static_cast<int>(colIndex)));
        childPlan(node, 0).live[static_cast<std::size_t>(source)] = plan.live[colIndex];
      }
      break;
    }
    case QueryForm::RENAME:
    case QueryForm::SELECT:
      childPlan(node, 0).live = plan.live;
      // A table without rows never looks at its condition.
      if (node.form == QueryForm::SELECT && childFacts(node, 0).rowCount > 0) {
        const Expression condition(_tree.textOf(node.condition()), *childFacts(node, 0).schema);
        plan.condition = sql::conditionSql(condition, *childFacts(node, 0).schema, childFacts(node, 0).kinds);
        for (const int column : plan.condition.columnsRead) {
          childPlan(node, 0).live[static_cast<std::size_t>(column)] = true;
        }
      }
      break;
    case QueryForm::MALFORMED:
      break;
  }
}

// The SQL type of each column of a needed step, from its operands' types.
void Translator::planTypes(const QueryNode& node) {
  StepPlan& plan = _plans[node.id];
  if (!plan.needed) return;
  const StepFacts& step = facts(node.id);
  std::vector<bool>& types = plan.numberType;
  switch (node.form) {
    case QueryForm::TABLE_NAME:
      for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
        types.push_back(numberTypeOf(step.kinds[colIndex], step.schema->getColTypeName(static_cast<int>(colIndex))));
      }
      break;
    case QueryForm::UNION:
    case QueryForm::MINUS: {
      const StepPlan& left = childPlan(node, 0);
      if (plan.minusKeepsLeft) {
        types = left.numberType;
        break;
      }
      // A side without values takes the other side's type.
      const std::vector<int> match = Schema::matchColumns(*childFacts(node, 0).schema, *childFacts(node, 1).schema);
      for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
        const std::size_t rightIndex = static_cast<std::size_t>(match[colIndex]);
        const bool leftEmpty = childFacts(node, 0).kinds[colIndex] == ColumnKind::NONE;
        const bool rightEmpty = childFacts(node, 1).kinds[rightIndex] == ColumnKind::NONE;
        types.push_back(leftEmpty && !rightEmpty ? childPlan(node, 1).numberType[rightIndex]
                                                 : left.numberType[colIndex]);
      }
      break;
    }
    case QueryForm::PRODUCT:
      types = childPlan(node, 0).numberType;
      types.insert(types.end(), childPlan(node, 1).numberType.begin(), childPlan(node, 1).numberType.end());
      break;
    case QueryForm::PROJECT: {
      const auto sourceIndex = childFacts(node, 0).schema->firstIndexByName();
      for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
        const int source = sourceIndex.at(step.schema->getColName(static_cast<int>(colIndex)));
        types.push_back(childPlan(node, 0).numberType[static_cast<std::size_t>(source)]);
      }
      break;
    }
    case QueryForm::RENAME:
    case QueryForm::SELECT:
      types = childPlan(node, 0).numberType;
      break;
    case QueryForm::MALFORMED:
      break;
  }
}

// Which columns the script leaves out of its input tables: those SQL cannot
// hold whose values reach no result.
void Translator::planInputs() {
  if (_options.queryOnly) return;
  for (std::size_t index = 0; index < _tables.size(); ++index) {
    InputPlan& input = _inputPlans[index];
    for (std::size_t colIndex = 0; colIndex < input.kinds.size(); ++colIndex) {
      if (input.live[colIndex]) continue;
      input.leftOut[colIndex] = whyUnsayable(_tables[index], static_cast<int>(colIndex), input.kinds[colIndex]);
    }
  }
}

// Whether SQL cannot say the needed step `node` (and then why, through
// refuse): only what reaches the result counts.
bool Translator::refused(const QueryNode& node) {
  const std::string_view text = _tree.textOf(node.text);
  if (node.isKeywordForm()) {
    const std::size_t keywordLength = keywordOf(node.form).size();
    if (text.size() <= keywordLength || text[keywordLength] != '(' || text.back() != ')') {
      refuse(node, "relquery takes the leading `" + std::string(keywordOf(node.form)) +
                       "` as its keyword and drops the character after it and the last character unseen, "
                       "so this is not the parenthesised form SQL could say");
    }
  }
  const StepFacts& step = facts(node.id);
  const StepPlan& plan = _plans[node.id];
  if (node.form == QueryForm::SELECT && !plan.condition.whyNot.empty()) refuse(node, plan.condition.whyNot);
  if (node.form == QueryForm::TABLE_NAME && !_options.queryOnly) {
    if (const Table* found = _inputs.find(text); found != nullptr) {
      const InputPlan& input = _inputPlans[tableIndex(*found)];
      for (std::size_t colIndex = 0; colIndex < input.kinds.size(); ++colIndex) {
        if (!plan.live[colIndex]) continue;
        const std::string why = whyUnsayable(*found, static_cast<int>(colIndex), input.kinds[colIndex]);
        if (why.empty()) continue;
        refuse(node, "column `" + found->getSchema().getColName(static_cast<int>(colIndex)) + "` of input table `" +
                         found->getTableName() + "` reaches the result, but " + why);
      }
      auto leftOut = [](const std::string& why) { return !why.empty(); };
      if (std::all_of(input.leftOut.begin(), input.leftOut.end(), leftOut)) {
        refuse(node, "the result depends on the rows of input table `" + found->getTableName() +
                         "`, but SQL can hold none of its columns");
      }
    }
  }
  for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
    const bool paired = (node.form == QueryForm::UNION || node.form == QueryForm::MINUS) && !plan.minusKeepsLeft;
    if (paired && plan.live[colIndex] && step.kinds[colIndex] != ColumnKind::NONE) {
      const std::vector<int> match = Schema::matchColumns(*childFacts(node, 0).schema, *childFacts(node, 1).schema);
      const ColumnKind leftKind = childFacts(node, 0).kinds[colIndex];
      const ColumnKind rightKind = childFacts(node, 1).kinds[static_cast<std::size_t>(match[colIndex])];
      if (leftKind != ColumnKind::NONE && rightKind != ColumnKind::NONE && leftKind != rightKind) {
        refuse(node, "column `" + step.schema->getColName(static_cast<int>(colIndex)) +
                         "` gets numbers from one operand and texts from the other, and it reaches the result, "
                         "which no SQL column can hold");
      }
    }
    if (plan.live[colIndex] && step.kinds[colIndex] == ColumnKind::MIXED) {
      refuse(node, "column `" + step.schema->getColName(static_cast<int>(colIndex)) +
                       "` of this step holds both numbers and texts and reaches the result, which no SQL column can");
    }
  }
  return !_reason.empty();
}

// An input table read by its SQL names; a column the script leaves out
// (its values reach no result) is an empty value of its type.
std::string Translator::tableStep(const QueryNode& node) const {
  const std::string_view text = _tree.textOf(node.text);
  const Table* found = _inputs.find(text);
  if (found == nullptr) {
    return "-- no input table is called `" + sql::shown(text) + "`; an empty " +
           std::string(Table::kFallbackHeader) + " stands in\n    SELECT CAST(0 AS " +
           typeSql(_plans[node.id].numberType[0]) + ") AS c0 WHERE 1 = 0";
  }
  const std::size_t index = tableIndex(*found);
  const sql::SqlTableNames& names = _names.tables[index];
  std::string body = "SELECT ";
  for (std::size_t colIndex = 0; colIndex < names.columns.size(); ++colIndex) {
    if (colIndex > 0) body += ", ";
    body += _inputPlans[index].leftOut[colIndex].empty()
                ? sql::nameSql(names.columns[colIndex])
                : "CAST(NULL AS " + typeSql(_plans[node.id].numberType[colIndex]) + ")";
    body += " AS " + sql::positional(colIndex);
  }
  return body + " FROM " + sql::nameSql(names.table);
}

// Union or minus: the right operand's columns are brought into the left
// one's order, paired by name and type as relquery pairs them, and a side
// whose type differs is cast: one without rows to the other's type, or, for
// a column whose values reach no result, an empty value in its place.
std::string Translator::pairedStep(const QueryNode& node) const {
  const StepPlan& plan = _plans[node.id];
  if (plan.minusKeepsLeft) return "-- " + plan.note + "\n    SELECT * FROM " + stepName(childId(node, 0)) + " AS l";
  const std::vector<int> match = Schema::matchColumns(*childFacts(node, 0).schema, *childFacts(node, 1).schema);
  auto side = [&](int child, const char* alias, std::size_t colIndex, std::size_t sideIndex) {
    const bool sideType = _plans[childId(node, child)].numberType[sideIndex];
    const std::string column = std::string(alias) + "." + sql::positional(sideIndex);
    if (sideType == plan.numberType[colIndex]) return column + " AS " + sql::positional(colIndex);
    const bool empty = childFacts(node, child).kinds[sideIndex] == ColumnKind::NONE;
    return "CAST(" + (empty ? column : std::string("NULL")) + " AS " + typeSql(plan.numberType[colIndex]) + ") AS " +
           sql::positional(colIndex);
  };
  std::string leftColumns;
  std::string rightColumns;
  for (std::size_t colIndex = 0; colIndex < plan.numberType.size(); ++colIndex) {
    if (colIndex > 0) {
      leftColumns += ", ";
      rightColumns += ", ";
    }
    leftColumns += side(0, "l", colIndex, colIndex);
    rightColumns += side(1, "r", colIndex, static_cast<std::size_t>(match[colIndex]));
  }
  return "SELECT " + leftColumns + " FROM " + stepName(childId(node, 0)) + " AS l\n    " +
         (node.form == QueryForm::UNION ? "UNION" : "EXCEPT") + "\n    SELECT " + rightColumns + " FROM " +
         stepName(childId(node, 1)) + " AS r";
}

std::string Translator::productStep(const QueryNode& node) const {
  const std::size_t leftColumns = childFacts(node, 0).kinds.size();
  std::string body = "SELECT ";
  for (std::size_t colIndex = 0; colIndex < facts(node.id).kinds.size(); ++colIndex) {
    if (colIndex > 0) body += ", ";
    body += colIndex < leftColumns ? "l." + sql::positional(colIndex) : "r." + sql::positional(colIndex - leftColumns);
    body += " AS " + sql::positional(colIndex);
  }
  return body + " FROM " + stepName(childId(node, 0)) + " AS l CROSS JOIN " + stepName(childId(node, 1)) + " AS r";
}

// The kept columns come in the operand's order and have names of their own
// (the projection rejects a name met twice).
std::string Translator::projectStep(const QueryNode& node) const {
  const StepFacts& step = facts(node.id);
  const auto sourceIndex = childFacts(node, 0).schema->firstIndexByName();
  std::string body = "SELECT DISTINCT ";
  for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
    if (colIndex > 0) body += ", ";
    const int source = sourceIndex.at(step.schema->getColName(static_cast<int>(colIndex)));
    body += "p." + sql::positional(static_cast<std::size_t>(source)) + " AS " + sql::positional(colIndex);
  }
  return body + " FROM " + stepName(childId(node, 0)) + " AS p";
}

std::string Translator::stepSql(const QueryNode& node) const {
  switch (node.form) {
    case QueryForm::TABLE_NAME:
      return tableStep(node);
    case QueryForm::UNION:
    case QueryForm::MINUS:
      return pairedStep(node);
    case QueryForm::PRODUCT:
      return productStep(node);
    case QueryForm::PROJECT:
      return projectStep(node);
    case QueryForm::RENAME:
      // Names live only in the final SELECT, so a renaming changes no row.
      return "SELECT * FROM " + stepName(childId(node, 0)) + " AS n";
    case QueryForm::SELECT:
      // A table without rows never looks at its condition.
      return "SELECT * FROM " + stepName(childId(node, 0)) + " AS s WHERE " +
             (childFacts(node, 0).rowCount == 0 ? std::string("1 = 0") : _plans[node.id].condition.sql);
    case QueryForm::MALFORMED:
      break;
  }
  return {};  // never reached: relquery fails on every malformed node it meets
}

// CREATE TABLE and INSERT for every input table the script can create,
// under its SQL names, leaving out the columns planInputs left out.
std::string Translator::createStatements() const {
  constexpr std::size_t kRowsPerInsert = 500;
  std::string script = "-- The input tables\n";
  for (const std::string& note : _names.notes) script += "-- " + note + "\n";
  for (std::size_t index = 0; index < _tables.size(); ++index) {
    const Table& table = _tables[index];
    const InputPlan& input = _inputPlans[index];
    const sql::SqlTableNames& names = _names.tables[index];
    std::vector<int> kept;
    for (std::size_t colIndex = 0; colIndex < input.leftOut.size(); ++colIndex) {
      if (input.leftOut[colIndex].empty()) {
        kept.push_back(static_cast<int>(colIndex));
      } else if (!names.table.empty()) {
        script += "-- Column `" + sql::printable(table.getSchema().getColName(static_cast<int>(colIndex))) +
                  "` of table " + names.table + " is left out, since its values reach no result: " +
                  sql::printable(input.leftOut[colIndex]) + ".\n";
      }
    }
    if (names.table.empty() || kept.empty()) {
      script += "-- Table " + sql::printable(table.getTableName()) + " is left out: " +
                (names.table.empty() ? "an earlier table has its name, and a query names only the first"
                                     : "SQL can hold none of its columns") + ".\n";
      continue;
    }
    std::string columns;
    std::string definitions;
    for (const int colIndex : kept) {
      const std::string separator = columns.empty() ? "" : ", ";
      const std::string name = sql::nameSql(names.columns[static_cast<std::size_t>(colIndex)]);
      columns += separator + name;
      definitions += separator + name + " " +
                     typeSql(numberTypeOf(input.kinds[static_cast<std::size_t>(colIndex)],
                                          table.getSchema().getColTypeName(colIndex)));
    }
    script += "CREATE TABLE " + sql::nameSql(names.table) + " (" + definitions + ");\n";
    const RowList& rows = table.rows();
    for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
      script += rowIndex % kRowsPerInsert == 0
                    ? "INSERT INTO " + sql::nameSql(names.table) + " (" + columns + ") VALUES\n  ("
                    : ",\n  (";
      for (std::size_t place = 0; place < kept.size(); ++place) {
        if (place > 0) script += ", ";
        script += sql::cellSql(rows[rowIndex].getValue(kept[place]));
      }
      script += ")";
      if (rowIndex % kRowsPerInsert == kRowsPerInsert - 1 || rowIndex + 1 == rows.size()) script += ";\n";
    }
  }
  return script + "\n";
}

// The final SELECT, under the result's real column names; empty, and
// refused, when one cannot be quoted.
std::string Translator::finalSelect() {
  const StepFacts& result = facts(_tree.root().id);
  std::string notes;
  std::string select = "SELECT DISTINCT ";
  std::string order;
  for (std::size_t colIndex = 0; colIndex < result.kinds.size(); ++colIndex) {
    const std::string& name = result.schema->getColName(static_cast<int>(colIndex));
    if (std::string why = sql::whyUnquotable(name, true); !why.empty()) {
      refuse(_tree.root(), "the result's column name `" + name + "` cannot be quoted in SQL: " + why);
      return {};
    }
    if (name.size() > sql::kLongestName) {
      notes += "-- PostgreSQL keeps only the first 63 bytes of the result's column name `" + sql::printable(name) +
               "`.\n";
    }
    if (colIndex > 0) {
      select += ", ";
      order += ", ";
    }
    select += sql::positional(colIndex) + " AS " + sql::nameSql(name);
    order += std::to_string(colIndex + 1);
  }
  return notes + select + "\nFROM " + stepName(_tree.root().id) + "\nORDER BY " + order + ";\n";
}

SqlTranslation Translator::run() {
  learn();
  const std::vector<QueryNode::Id> order = finishingOrder(_tree);
  for (const QueryNode::Id id : order) planMinus(_tree.node(id));
  _plans[_tree.root().id].needed = true;
  _plans[_tree.root().id].live.assign(facts(_tree.root().id).kinds.size(), true);
  for (auto id = order.rbegin(); id != order.rend(); ++id) planReach(_tree.node(*id));
  for (const QueryNode::Id id : order) planTypes(_tree.node(id));
  planInputs();
  std::string steps;
  for (const QueryNode::Id id : order) {
    const QueryNode& node = _tree.node(id);
    if (!_plans[id].needed) continue;
    if (refused(node)) break;
    steps += steps.empty() ? "WITH\n" : ",\n";
    steps += "  " + stepName(id) + " AS (\n    -- " + sql::shown(_tree.textOf(node.text)) + "\n    " + stepSql(node) +
             "\n  )";
  }
  const std::string select = _reason.empty() ? finalSelect() : std::string();
  SqlTranslation translation;
  if (!_reason.empty()) {
    translation.node = _refusedAt;
    translation.reason = sql::printable(_reason);
    return translation;
  }
  // The whole query line heads the script, unless it is too long to read.
  constexpr std::size_t kLongestHeading = 1000;
  const std::string_view query = _tree.text();
  std::string& script = translation.script;
  script = "-- " + (query.size() <= kLongestHeading ? sql::printable(query) : sql::shown(query)) + "\n";
  if (!_options.queryOnly) {
    script += createStatements();
  } else if (!_names.notes.empty()) {
    script += "-- The input tables are read under names of their own:\n";
    for (const std::string& note : _names.notes) script += "-- " + note + "\n";
  }
  script += "-- The query, one step per common table expression; the rows are\n"
            "-- distinct and ordered as relquery writes them (texts byte by byte).\n";
  script += steps + "\n" + select;
  return translation;
}

}  // namespace

SqlTranslation translateToSql(const QueryTree& tree, const std::vector<Table>& tables, const SqlOptions& options) {
  return Translator(tree, tables, options).run();
}
