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
#include <ostream>
#include <span>
#include <sstream>
#include <string_view>
#include <unordered_map>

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

// Follows a run of relquery over the input, `recorder` learning what each
// step holds; throws the failure that ends the run, unchanged.
void evaluate(const QueryTree& tree, const std::vector<Table>& tables, sql::StepRecorder& recorder) {
  OrderChecker checker;
  const RunEnd end = followRun(tree, tables, checker, &recorder);
  if (end.failure) std::rethrow_exception(end.failure);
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
  std::size_t firstColumn = 0;  // where its columns' flags start in the pools
  // Union and minus: the right operand's column paired with each column;
  // projection: the operand's column each column is. Empty where that is
  // the column of the same place, as it is for almost every step.
  std::vector<int> sources;
  bool needed = false;          // the result depends on it
  bool minusKeepsLeft = false;  // a minus no row of whose right operand can equal a left row
};

// An input table as the script creates it.
struct InputPlan {
  std::vector<bool> live;             // per column, over every step that reads the table
  std::vector<std::string> unsayable;  // per column: why SQL cannot hold it, or empty
  std::vector<std::string> leftOut;   // per column: why it is left out, or empty
  bool noneKept = false;              // every column is left out
  std::span<const ColumnKind> kinds;
};

// Yes or no for each column of one step: a view of its place in a pool that
// holds the flags of every step's columns, so that a query of a million steps
// makes no million small vectors.
class ColumnFlags {
 public:
  ColumnFlags(std::vector<bool>& pool, std::size_t first, std::size_t size)
      : _pool(&pool), _first(first), _size(size) {}
  std::size_t size() const { return _size; }
  std::vector<bool>::reference operator[](std::size_t colIndex) const { return (*_pool)[_first + colIndex]; }
  void assign(const ColumnFlags& other) const {
    for (std::size_t colIndex = 0; colIndex < _size; ++colIndex) (*this)[colIndex] = other[colIndex];
  }

 private:
  std::vector<bool>* _pool;
  std::size_t _first;
  std::size_t _size;
};

// Writes the script in pieces of about this size rather than holding it:
// a script may be far larger than the input.
constexpr std::size_t kSpillBytes = std::size_t{1} << 16;

class Translator {
 public:
  Translator(const QueryTree& tree, const std::vector<Table>& tables, const SqlOptions& options)
      : _tree(tree), _tables(tables), _options(options), _inputs(tables), _names(sql::sqlNamesOf(tables)),
        _prefix(stepPrefix(_names)), _recorder(tree, tables, options.queryOnly) {}

  SqlTranslation run(std::ostream& out);

 private:
  void learn();
  void planSources(const QueryNode& node);
  void planMinus(const QueryNode& node);
  void planReach(const QueryNode& node);
  void planTypes(const QueryNode& node);
  void planInputs();
  bool refused(const QueryNode& node);
  void refuseResultNames();
  void writeStep(const QueryNode& node);
  void writeTableStep(const QueryNode& node);
  void writePairedStep(const QueryNode& node);
  void writeProductStep(const QueryNode& node);
  void writeProjectStep(const QueryNode& node);
  void writeInputTables();
  void writeInputTable(std::size_t index);
  void writeFinalSelect();
  void spill(bool always = false);

  const StepFacts& facts(QueryNode::Id id) const { return _recorder.facts()[id]; }
  const StepFacts& childFacts(const QueryNode& node, int child) const { return facts(childId(node, child)); }
  StepPlan& childPlan(const QueryNode& node, int child) { return _plans[childId(node, child)]; }
  static QueryNode::Id childId(const QueryNode& node, int child) {
    return node.children[static_cast<std::size_t>(child)];
  }
  // Per column of step `id`: its values reach the result; its SQL type is
  // BIGINT (else VARCHAR).
  ColumnFlags live(QueryNode::Id id) { return flags(_live, id); }
  ColumnFlags numberType(QueryNode::Id id) { return flags(_numberType, id); }
  ColumnFlags flags(std::vector<bool>& pool, QueryNode::Id id) {
    return ColumnFlags(pool, _plans[id].firstColumn, facts(id).kinds.size());
  }
  static std::size_t source(const StepPlan& plan, std::size_t colIndex) {
    return plan.sources.empty() ? colIndex : static_cast<std::size_t>(plan.sources[colIndex]);
  }
  void appendStepName(QueryNode::Id id) {
    _sql += _prefix;
    sql::appendNumber(_sql, id);
  }
  void appendColumn(char alias, std::size_t colIndex) {
    _sql += alias;
    _sql += '.';
    sql::appendPositional(_sql, colIndex);
  }
  void appendAs(std::size_t colIndex) {
    _sql += " AS ";
    sql::appendPositional(_sql, colIndex);
  }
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
  sql::StepRecorder _recorder;
  std::vector<StepPlan> _plans;
  std::vector<bool> _live;        // the pools of ColumnFlags
  std::vector<bool> _numberType;
  std::vector<InputPlan> _inputPlans;
  // Only a few steps have these.
  std::unordered_map<QueryNode::Id, std::string> _minusNotes;  // why a minus keeps its left operand
  std::unordered_map<QueryNode::Id, sql::ConditionSql> _conditions;  // a select over rows
  QueryNode::Id _refusedAt = QueryNode::kNone;
  std::string _reason;
  std::string _sql;  // the script not yet written out
  std::ostream* _out = nullptr;
};

// Evaluates the query. The query part alone says nothing of the data, so
// there a column of both kinds is one whose type the tables decide (the
// recorder forgets the mixing).
void Translator::learn() {
  evaluate(_tree, _tables, _recorder);
  _plans.resize(_recorder.facts().size());
  std::size_t columns = 0;
  for (std::size_t id = 0; id < _plans.size(); ++id) {
    _plans[id].firstColumn = columns;
    columns += _recorder.facts()[id].kinds.size();
  }
  _live.assign(columns, false);
  _numberType.assign(columns, false);
  _inputPlans.resize(_tables.size());
  for (std::size_t index = 0; index < _tables.size(); ++index) {
    InputPlan& input = _inputPlans[index];
    input.kinds = _recorder.inputKinds(index);
    input.live.assign(input.kinds.size(), false);
    input.unsayable.assign(input.kinds.size(), std::string());
    input.leftOut.assign(input.kinds.size(), std::string());
  }
}

// Pairs the columns of union and minus, and finds those a projection keeps,
// once for every pass that needs them.
void Translator::planSources(const QueryNode& node) {
  std::vector<int>& sources = _plans[node.id].sources;
  if (node.form == QueryForm::UNION || node.form == QueryForm::MINUS) {
    sources = Schema::matchColumns(*childFacts(node, 0).schema, *childFacts(node, 1).schema);
  } else if (node.form == QueryForm::PROJECT) {
    const Schema& schema = *facts(node.id).schema;
    const auto sourceIndex = childFacts(node, 0).schema->firstIndexByName();
    for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) {
      sources.push_back(sourceIndex.at(schema.getColName(colIndex)));
    }
  }
  for (std::size_t colIndex = 0; colIndex < sources.size(); ++colIndex) {
    if (sources[colIndex] != static_cast<int>(colIndex)) return;
  }
  sources = std::vector<int>();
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
    _minusNotes[node.id] = "the left operand has no rows, so neither has the result";
    return;
  }
  for (std::size_t colIndex = 0; colIndex < left.kinds.size() && !plan.minusKeepsLeft; ++colIndex) {
    const ColumnKind leftKind = left.kinds[colIndex];
    const ColumnKind rightKind = right.kinds[source(plan, colIndex)];
    if ((leftKind == ColumnKind::NUMBER && rightKind == ColumnKind::TEXT) ||
        (leftKind == ColumnKind::TEXT && rightKind == ColumnKind::NUMBER)) {
      plan.minusKeepsLeft = true;
      _minusNotes[node.id] =
          "column `" + sql::printable(left.schema->getColName(static_cast<int>(colIndex))) + "` holds " +
          (leftKind == ColumnKind::NUMBER ? "numbers on the left and texts" : "texts on the left and numbers") +
          " on the right, so no right row equals a left one";
    }
  }
}

// Passes what reaches the result from a needed step to its operands.
void Translator::planReach(const QueryNode& node) {
  StepPlan& plan = _plans[node.id];
  if (!plan.needed) return;
  for (int child = 0; child < node.childCount(); ++child) {
    childPlan(node, child).needed = !(child == 1 && plan.minusKeepsLeft);
  }
  const ColumnFlags stepLive = live(node.id);
  switch (node.form) {
    case QueryForm::TABLE_NAME:
      if (const Table* found = _inputs.find(_tree.textOf(node.text)); found != nullptr) {
        std::vector<bool>& tableLive = _inputPlans[tableIndex(*found)].live;
        for (std::size_t colIndex = 0; colIndex < tableLive.size(); ++colIndex) {
          tableLive[colIndex] = tableLive[colIndex] || stepLive[colIndex];
        }
      }
      break;
    case QueryForm::UNION:
    case QueryForm::MINUS: {
      // Minus compares whole rows, so every column of both operands counts.
      const bool wholeRows = node.form == QueryForm::MINUS && !plan.minusKeepsLeft;
      const ColumnFlags leftLive = live(childId(node, 0));
      const ColumnFlags rightLive = live(childId(node, 1));
      for (std::size_t colIndex = 0; colIndex < stepLive.size(); ++colIndex) {
        leftLive[colIndex] = stepLive[colIndex] || wholeRows;
        if (!childPlan(node, 1).needed) continue;
        rightLive[source(plan, colIndex)] = stepLive[colIndex] || wholeRows;
      }
      break;
    }
    case QueryForm::PRODUCT: {
      const std::size_t leftColumns = childFacts(node, 0).kinds.size();
      for (std::size_t colIndex = 0; colIndex < stepLive.size(); ++colIndex) {
        const int side = colIndex < leftColumns ? 0 : 1;
        live(childId(node, side))[colIndex - (side == 0 ? 0 : leftColumns)] = stepLive[colIndex];
      }
      break;
    }
    case QueryForm::PROJECT:
      for (std::size_t colIndex = 0; colIndex < stepLive.size(); ++colIndex) {
        live(childId(node, 0))[source(plan, colIndex)] = stepLive[colIndex];
      }
      break;
    case QueryForm::RENAME:
    case QueryForm::SELECT:
      live(childId(node, 0)).assign(stepLive);
      // A table without rows never looks at its condition.
      if (node.form == QueryForm::SELECT && childFacts(node, 0).rowCount > 0) {
        const Expression condition(_tree.textOf(node.condition()), *childFacts(node, 0).schema);
        const sql::ConditionSql& said = _conditions[node.id] =
            sql::conditionSql(condition, *childFacts(node, 0).schema, childFacts(node, 0).kinds);
        for (const int column : said.columnsRead) {
          live(childId(node, 0))[static_cast<std::size_t>(column)] = true;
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
  const ColumnFlags types = numberType(node.id);
  switch (node.form) {
    case QueryForm::TABLE_NAME:
      for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
        types[colIndex] = numberTypeOf(step.kinds[colIndex], step.schema->getColTypeName(static_cast<int>(colIndex)));
      }
      break;
    case QueryForm::UNION:
    case QueryForm::MINUS: {
      const ColumnFlags left = numberType(childId(node, 0));
      if (plan.minusKeepsLeft) {
        types.assign(left);
        break;
      }
      const ColumnFlags right = numberType(childId(node, 1));
      // A side without values takes the other side's type.
      for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
        const std::size_t rightIndex = source(plan, colIndex);
        const bool leftEmpty = childFacts(node, 0).kinds[colIndex] == ColumnKind::NONE;
        const bool rightEmpty = childFacts(node, 1).kinds[rightIndex] == ColumnKind::NONE;
        types[colIndex] = leftEmpty && !rightEmpty ? right[rightIndex] : left[colIndex];
      }
      break;
    }
    case QueryForm::PRODUCT: {
      const ColumnFlags left = numberType(childId(node, 0));
      const ColumnFlags right = numberType(childId(node, 1));
      for (std::size_t colIndex = 0; colIndex < types.size(); ++colIndex) {
        types[colIndex] = colIndex < left.size() ? left[colIndex] : right[colIndex - left.size()];
      }
      break;
    }
    case QueryForm::PROJECT:
      for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
        types[colIndex] = numberType(childId(node, 0))[source(plan, colIndex)];
      }
      break;
    case QueryForm::RENAME:
    case QueryForm::SELECT:
      types.assign(numberType(childId(node, 0)));
      break;
    case QueryForm::MALFORMED:
      break;
  }
}

// Which columns SQL cannot hold, read once per table however many steps
// read it, and which of them the script leaves out: those whose values
// reach no result.
void Translator::planInputs() {
  if (_options.queryOnly) return;
  for (std::size_t index = 0; index < _tables.size(); ++index) {
    InputPlan& input = _inputPlans[index];
    for (std::size_t colIndex = 0; colIndex < input.kinds.size(); ++colIndex) {
      input.unsayable[colIndex] = whyUnsayable(_tables[index], static_cast<int>(colIndex), input.kinds[colIndex]);
      if (!input.live[colIndex]) input.leftOut[colIndex] = input.unsayable[colIndex];
    }
    input.noneKept = std::all_of(input.leftOut.begin(), input.leftOut.end(),
                                 [](const std::string& why) { return !why.empty(); });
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
  const ColumnFlags stepLive = live(node.id);
  if (node.form == QueryForm::SELECT) {
    if (const auto said = _conditions.find(node.id); said != _conditions.end() && !said->second.whyNot.empty()) {
      refuse(node, said->second.whyNot);
    }
  }
  if (node.form == QueryForm::TABLE_NAME && !_options.queryOnly) {
    if (const Table* found = _inputs.find(text); found != nullptr) {
      const InputPlan& input = _inputPlans[tableIndex(*found)];
      for (std::size_t colIndex = 0; colIndex < input.kinds.size(); ++colIndex) {
        if (!stepLive[colIndex] || input.unsayable[colIndex].empty()) continue;
        refuse(node, "column `" + found->getSchema().getColName(static_cast<int>(colIndex)) + "` of input table `" +
                         found->getTableName() + "` reaches the result, but " + input.unsayable[colIndex]);
      }
      if (input.noneKept) {
        refuse(node, "the result depends on the rows of input table `" + found->getTableName() +
                         "`, but SQL can hold none of its columns");
      }
    }
  }
  const bool paired = (node.form == QueryForm::UNION || node.form == QueryForm::MINUS) && !plan.minusKeepsLeft;
  for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
    if (paired && stepLive[colIndex] && step.kinds[colIndex] != ColumnKind::NONE) {
      const ColumnKind leftKind = childFacts(node, 0).kinds[colIndex];
      const ColumnKind rightKind = childFacts(node, 1).kinds[source(plan, colIndex)];
      if (leftKind != ColumnKind::NONE && rightKind != ColumnKind::NONE && leftKind != rightKind) {
        refuse(node, "column `" + step.schema->getColName(static_cast<int>(colIndex)) +
                         "` gets numbers from one operand and texts from the other, and it reaches the result, "
                         "which no SQL column can hold");
      }
    }
    if (stepLive[colIndex] && step.kinds[colIndex] == ColumnKind::MIXED) {
      refuse(node, "column `" + step.schema->getColName(static_cast<int>(colIndex)) +
                       "` of this step holds both numbers and texts and reaches the result, which no SQL column can");
    }
  }
  return !_reason.empty();
}

// Refuses a result whose column name cannot be quoted.
void Translator::refuseResultNames() {
  const Schema& result = *facts(_tree.root().id).schema;
  for (int colIndex = 0; colIndex < result.getColCount(); ++colIndex) {
    const std::string& name = result.getColName(colIndex);
    if (std::string why = sql::whyUnquotable(name, true); !why.empty()) {
      refuse(_tree.root(), "the result's column name `" + name + "` cannot be quoted in SQL: " + why);
      return;
    }
  }
}

// An input table read by its SQL names; a column the script leaves out
// (its values reach no result) is an empty value of its type.
void Translator::writeTableStep(const QueryNode& node) {
  const std::string_view text = _tree.textOf(node.text);
  const Table* found = _inputs.find(text);
  if (found == nullptr) {
    _sql += "-- no input table is called `" + sql::shown(text) + "`; an empty ";
    _sql += Table::kFallbackHeader;
    _sql += " stands in\n    SELECT CAST(0 AS " + typeSql(numberType(node.id)[0]) + ") AS c0 WHERE 1 = 0";
    return;
  }
  const std::size_t index = tableIndex(*found);
  const sql::SqlTableNames& names = _names.tables[index];
  _sql += "SELECT ";
  for (std::size_t colIndex = 0; colIndex < names.columns.size(); ++colIndex) {
    if (colIndex > 0) _sql += ", ";
    if (_inputPlans[index].leftOut[colIndex].empty()) {
      sql::appendName(_sql, names.columns[colIndex]);
    } else {
      _sql += "CAST(NULL AS " + typeSql(numberType(node.id)[colIndex]) + ")";
    }
    appendAs(colIndex);
  }
  _sql += " FROM ";
  sql::appendName(_sql, names.table);
}

// Union or minus: the right operand's columns are brought into the left
// one's order, paired by name and type as relquery pairs them, and a side
// whose type differs is cast: one without rows to the other's type, or, for
// a column whose values reach no result, an empty value in its place.
void Translator::writePairedStep(const QueryNode& node) {
  const StepPlan& plan = _plans[node.id];
  if (plan.minusKeepsLeft) {
    _sql += "-- " + _minusNotes.at(node.id) + "\n    SELECT * FROM ";
    appendStepName(childId(node, 0));
    _sql += " AS l";
    return;
  }
  const ColumnFlags types = numberType(node.id);
  auto side = [&](int child, char alias, std::size_t colIndex, std::size_t sideIndex) {
    const bool sideType = numberType(childId(node, child))[sideIndex];
    if (sideType == types[colIndex]) {
      appendColumn(alias, sideIndex);
    } else {
      _sql += "CAST(";
      if (childFacts(node, child).kinds[sideIndex] == ColumnKind::NONE) {
        appendColumn(alias, sideIndex);
      } else {
        _sql += "NULL";
      }
      _sql += " AS " + typeSql(types[colIndex]) + ")";
    }
    appendAs(colIndex);
  };
  for (int child = 0; child < 2; ++child) {
    _sql += child == 0 ? "SELECT " : node.form == QueryForm::UNION ? "\n    UNION\n    SELECT " : "\n    EXCEPT\n    SELECT ";
    for (std::size_t colIndex = 0; colIndex < types.size(); ++colIndex) {
      if (colIndex > 0) _sql += ", ";
      side(child, child == 0 ? 'l' : 'r', colIndex, child == 0 ? colIndex : source(plan, colIndex));
    }
    _sql += " FROM ";
    appendStepName(childId(node, child));
    _sql += child == 0 ? " AS l" : " AS r";
  }
}

void Translator::writeProductStep(const QueryNode& node) {
  const std::size_t leftColumns = childFacts(node, 0).kinds.size();
  _sql += "SELECT ";
  for (std::size_t colIndex = 0; colIndex < facts(node.id).kinds.size(); ++colIndex) {
    if (colIndex > 0) _sql += ", ";
    appendColumn(colIndex < leftColumns ? 'l' : 'r', colIndex < leftColumns ? colIndex : colIndex - leftColumns);
    appendAs(colIndex);
  }
  _sql += " FROM ";
  appendStepName(childId(node, 0));
  _sql += " AS l CROSS JOIN ";
  appendStepName(childId(node, 1));
  _sql += " AS r";
}

// The kept columns come in the operand's order and have names of their own
// (the projection rejects a name met twice).
void Translator::writeProjectStep(const QueryNode& node) {
  const StepPlan& plan = _plans[node.id];
  _sql += "SELECT DISTINCT ";
  for (std::size_t colIndex = 0; colIndex < facts(node.id).kinds.size(); ++colIndex) {
    if (colIndex > 0) _sql += ", ";
    appendColumn('p', source(plan, colIndex));
    appendAs(colIndex);
  }
  _sql += " FROM ";
  appendStepName(childId(node, 0));
  _sql += " AS p";
}

void Translator::writeStep(const QueryNode& node) {
  switch (node.form) {
    case QueryForm::TABLE_NAME:
      writeTableStep(node);
      break;
    case QueryForm::UNION:
    case QueryForm::MINUS:
      writePairedStep(node);
      break;
    case QueryForm::PRODUCT:
      writeProductStep(node);
      break;
    case QueryForm::PROJECT:
      writeProjectStep(node);
      break;
    case QueryForm::RENAME:
      // Names live only in the final SELECT, so a renaming changes no row.
      _sql += "SELECT * FROM ";
      appendStepName(childId(node, 0));
      _sql += " AS n";
      break;
    case QueryForm::SELECT:
      _sql += "SELECT * FROM ";
      appendStepName(childId(node, 0));
      _sql += " AS s WHERE ";
      // A table without rows never looks at its condition. A long one goes
      // out as it is, not copied first.
      if (childFacts(node, 0).rowCount == 0) {
        _sql += "1 = 0";
      } else if (const std::string& condition = _conditions.at(node.id).sql; condition.size() < kSpillBytes) {
        _sql += condition;
      } else {
        spill(true);
        _out->write(condition.data(), static_cast<std::streamsize>(condition.size()));
      }
      break;
    case QueryForm::MALFORMED:
      break;  // never reached: relquery fails on every malformed node it meets
  }
}

// CREATE TABLE and INSERT for every input table the script can create,
// under its SQL names, leaving out the columns planInputs left out.
void Translator::writeInputTables() {
  _sql += "-- The input tables\n";
  for (const std::string& note : _names.notes) _sql += "-- " + note + "\n";
  for (std::size_t index = 0; index < _tables.size(); ++index) writeInputTable(index);
  _sql += "\n";
}

void Translator::writeInputTable(std::size_t index) {
  constexpr std::size_t kRowsPerInsert = 500;
  const Table& table = _tables[index];
  const InputPlan& input = _inputPlans[index];
  const sql::SqlTableNames& names = _names.tables[index];
  std::vector<int> kept;
  for (std::size_t colIndex = 0; colIndex < input.leftOut.size(); ++colIndex) {
    if (input.leftOut[colIndex].empty()) {
      kept.push_back(static_cast<int>(colIndex));
    } else if (!names.table.empty()) {
      _sql += "-- Column `" + sql::printable(table.getSchema().getColName(static_cast<int>(colIndex))) +
              "` of table " + names.table + " is left out, since its values reach no result: " +
              sql::printable(input.leftOut[colIndex]) + ".\n";
    }
  }
  if (names.table.empty() || kept.empty()) {
    _sql += "-- Table " + sql::printable(table.getTableName()) + " is left out: " +
            (names.table.empty() ? "an earlier table has its name, and a query names only the first"
                                 : "SQL can hold none of its columns") +
            ".\n";
    return;
  }
  std::string columns;
  std::string definitions;
  for (const int colIndex : kept) {
    if (!columns.empty()) {
      columns += ", ";
      definitions += ", ";
    }
    const std::size_t nameStart = columns.size();
    sql::appendName(columns, names.columns[static_cast<std::size_t>(colIndex)]);
    definitions.append(columns, nameStart);
    definitions += ' ';
    definitions += typeSql(numberTypeOf(input.kinds[static_cast<std::size_t>(colIndex)],
                                        table.getSchema().getColTypeName(colIndex)));
  }
  _sql += "CREATE TABLE ";
  sql::appendName(_sql, names.table);
  _sql += " (";
  _sql += definitions;
  _sql += ");\n";
  const RowList& rows = table.rows();
  for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
    if (rowIndex % kRowsPerInsert == 0) {
      _sql += "INSERT INTO ";
      sql::appendName(_sql, names.table);
      _sql += " (";
      _sql += columns;
      _sql += ") VALUES\n  (";
    } else {
      _sql += ",\n  (";
    }
    const Row row = rows[rowIndex];
    for (std::size_t place = 0; place < kept.size(); ++place) {
      if (place > 0) _sql += ", ";
      sql::appendCell(_sql, row.getValue(kept[place]));
    }
    _sql += ")";
    if (rowIndex % kRowsPerInsert == kRowsPerInsert - 1 || rowIndex + 1 == rows.size()) _sql += ";\n";
    spill();
  }
}

// The final SELECT, under the result's real column names (refuseResultNames
// has checked that they can be quoted).
void Translator::writeFinalSelect() {
  const Schema& result = *facts(_tree.root().id).schema;
  for (int colIndex = 0; colIndex < result.getColCount(); ++colIndex) {
    const std::string& name = result.getColName(colIndex);
    if (name.size() > sql::kLongestName) {
      _sql += "-- PostgreSQL keeps only the first 63 bytes of the result's column name `" + sql::printable(name) +
              "`.\n";
    }
  }
  _sql += "SELECT DISTINCT ";
  for (int colIndex = 0; colIndex < result.getColCount(); ++colIndex) {
    if (colIndex > 0) _sql += ", ";
    sql::appendPositional(_sql, static_cast<std::size_t>(colIndex));
    _sql += " AS ";
    sql::appendName(_sql, result.getColName(colIndex));
  }
  _sql += "\nFROM ";
  appendStepName(_tree.root().id);
  _sql += "\nORDER BY ";
  for (int colIndex = 0; colIndex < result.getColCount(); ++colIndex) {
    if (colIndex > 0) _sql += ", ";
    sql::appendNumber(_sql, static_cast<std::uint64_t>(colIndex) + 1);
  }
  _sql += ";\n";
}

void Translator::spill(bool always) {
  if (!always && _sql.size() < kSpillBytes) return;
  _out->write(_sql.data(), static_cast<std::streamsize>(_sql.size()));
  _sql.clear();
}

// Plans every step, then either refuses or writes the whole script: nothing
// is written before the script is known to be sayable.
SqlTranslation Translator::run(std::ostream& out) {
  learn();
  const std::vector<QueryNode::Id> order = finishingOrder(_tree);
  for (const QueryNode::Id id : order) {
    planSources(_tree.node(id));
    planMinus(_tree.node(id));
  }
  _plans[_tree.root().id].needed = true;
  const ColumnFlags resultLive = live(_tree.root().id);
  for (std::size_t colIndex = 0; colIndex < resultLive.size(); ++colIndex) resultLive[colIndex] = true;
  for (auto id = order.rbegin(); id != order.rend(); ++id) planReach(_tree.node(*id));
  for (const QueryNode::Id id : order) planTypes(_tree.node(id));
  planInputs();
  for (const QueryNode::Id id : order) {
    if (_plans[id].needed && refused(_tree.node(id))) break;
  }
  if (_reason.empty()) refuseResultNames();
  SqlTranslation translation;
  if (!_reason.empty()) {
    translation.node = _refusedAt;
    translation.reason = sql::printable(_reason);
    return translation;
  }
  _out = &out;
  // The whole query line heads the script, unless it is too long to read.
  constexpr std::size_t kLongestHeading = 1000;
  const std::string_view query = _tree.text();
  _sql = "-- " + (query.size() <= kLongestHeading ? sql::printable(query) : sql::shown(query)) + "\n";
  if (!_options.queryOnly) {
    writeInputTables();
  } else if (!_names.notes.empty()) {
    _sql += "-- The input tables are read under names of their own:\n";
    for (const std::string& note : _names.notes) _sql += "-- " + note + "\n";
  }
  _sql += "-- The query, one step per common table expression; the rows are\n"
          "-- distinct and ordered as relquery writes them (texts byte by byte).\n";
  bool first = true;
  for (const QueryNode::Id id : order) {
    if (!_plans[id].needed) continue;
    const QueryNode& node = _tree.node(id);
    _sql += first ? "WITH\n  " : ",\n  ";
    first = false;
    appendStepName(id);
    _sql += " AS (\n    -- " + sql::shown(_tree.textOf(node.text)) + "\n    ";
    writeStep(node);
    _sql += "\n  )";
    spill();
  }
  _sql += "\n";
  writeFinalSelect();
  spill(true);
  return translation;
}

}  // namespace

SqlTranslation translateToSql(const QueryTree& tree, const std::vector<Table>& tables, std::ostream& out,
                              const SqlOptions& options) {
  return Translator(tree, tables, options).run(out);
}

SqlTranslation translateToSql(const QueryTree& tree, const std::vector<Table>& tables, const SqlOptions& options) {
  std::ostringstream script;
  SqlTranslation translation = translateToSql(tree, tables, script, options);
  if (translation.translated()) translation.script = std::move(script).str();
  return translation;
}
