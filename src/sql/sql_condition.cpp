// Conditions of select in SQL. A condition is first folded where no row is
// needed to know its value, then written out with an explicit stack (so
// conditions of any depth translate), skipping what no row can reach.
#include "sql/sql_condition.h"

#include <cstdint>

#include "sql/sql_text.h"

namespace sql {

namespace {

// What is known of a condition before any row: always true, never true, or
// it depends on the row.
enum class Known : std::uint8_t { DEPENDS, ALWAYS, NEVER };

Known negated(Known known) {
  if (known == Known::ALWAYS) return Known::NEVER;
  if (known == Known::NEVER) return Known::ALWAYS;
  return Known::DEPENDS;
}

bool isComparison(Expression::Expr ex) {
  return ex != Expression::AND && ex != Expression::OR && ex != Expression::NOT;
}

Known literalComparison(const Expression::Node& node, const std::vector<Expression::Node>& nodes) {
  const Expression::Node& first = nodes[node.child1];
  const Expression::Node& second = nodes[node.child2];
  if (first.column >= 0 || second.column >= 0 || first.literal.isNumber() != second.literal.isNumber()) {
    return Known::DEPENDS;
  }
  const int order = BasicType::compareSameKind(first.literal, second.literal);
  static constexpr bool kHolds[][3] = {
      // order < 0, == 0, > 0
      {false, true, false}, {true, false, true},  {true, false, false},
      {true, true, false},  {false, false, true}, {false, true, true},
  };
  return kHolds[node.ex][order < 0 ? 0 : order == 0 ? 1 : 2] ? Known::ALWAYS : Known::NEVER;
}

// What is known of every node, children (which follow their parent) first.
std::vector<Known> fold(const std::vector<Expression::Node>& nodes) {
  std::vector<Known> known(nodes.size(), Known::DEPENDS);
  for (std::size_t index = nodes.size(); index-- > 0;) {
    const Expression::Node& node = nodes[index];
    if (node.isOperand) continue;
    if (isComparison(node.ex)) {
      if (node.comparable) known[index] = literalComparison(node, nodes);
    } else if (node.ex == Expression::NOT) {
      known[index] = nodes[node.child1].isOperand ? Known::DEPENDS : negated(known[node.child1]);
    } else {
      // The first argument decides alone when it is false for AND or true
      // for OR; otherwise the second gives the value.
      const Known first = nodes[node.child1].isOperand ? Known::DEPENDS : known[node.child1];
      const Known deciding = node.ex == Expression::AND ? Known::NEVER : Known::ALWAYS;
      if (first == deciding) {
        known[index] = deciding;
      } else if (first != Known::DEPENDS && !nodes[node.child2].isOperand) {
        known[index] = known[node.child2];
      }
    }
  }
  return known;
}

const char* const kMisplaced =
    "part of the condition stands where it cannot be evaluated (an operand where a condition belongs, or a "
    "condition where an operand belongs); relquery fails on it only when a row reaches it, which SQL cannot say";

std::string kindWord(ColumnKind kind) { return kind == ColumnKind::NUMBER ? "number" : "text"; }

class Writer {
 public:
  Writer(const Expression& condition, const Schema& schema, std::span<const ColumnKind> kinds)
      : _nodes(condition.nodes()), _schema(schema), _kinds(kinds), _known(fold(_nodes)) {}

  ConditionSql write();

 private:
  struct Operand {
    ColumnKind kind;
    std::string shown;
  };
  Operand operand(const Expression::Node& node);
  void appendOperand(const Expression::Node& node);
  void comparison(const Expression::Node& node);

  const std::vector<Expression::Node>& _nodes;
  const Schema& _schema;
  std::span<const ColumnKind> _kinds;
  std::vector<Known> _known;
  ConditionSql _result;
};

Writer::Operand Writer::operand(const Expression::Node& node) {
  if (node.column >= 0) {
    _result.columnsRead.push_back(node.column);
    return {_kinds[static_cast<std::size_t>(node.column)], "column `" + _schema.getColName(node.column) + "`"};
  }
  const BasicType& literal = node.literal;
  if (literal.isNumber()) {
    return {ColumnKind::NUMBER, "the number " + std::to_string(literal.getNumber())};
  }
  if (std::string why = whyUnquotable(literal.getText(), false); !why.empty() && _result.whyNot.empty()) {
    _result.whyNot = "the text '" + shown(literal.getText()) + "' in the condition cannot be quoted in SQL: " + why;
  }
  return {ColumnKind::TEXT, "the text '" + shown(literal.getText()) + "'"};
}

// Written straight into the condition: a literal may be 200 MB.
void Writer::appendOperand(const Expression::Node& node) {
  if (node.column >= 0) {
    _result.sql += "s.";
    appendPositional(_result.sql, static_cast<std::size_t>(node.column));
  } else {
    appendCell(_result.sql, node.literal);
  }
}

void Writer::comparison(const Expression::Node& node) {
  static constexpr const char* kOperators[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
  const Operand first = operand(_nodes[node.child1]);
  const Operand second = operand(_nodes[node.child2]);
  // A column of both kinds is refused with its step; here it meets anything.
  const bool clash = first.kind != second.kind && first.kind != ColumnKind::MIXED && second.kind != ColumnKind::MIXED &&
                     first.kind != ColumnKind::NONE && second.kind != ColumnKind::NONE;
  if (clash && _result.whyNot.empty()) {
    _result.whyNot = "the condition compares a " + kindWord(first.kind) + " (" + first.shown + ") with a " +
                     kindWord(second.kind) + " (" + second.shown +
                     "); no row of this input reaches that comparison, but relquery fails when one does, and SQL "
                     "cannot compare them";
  }
  appendOperand(_nodes[node.child1]);
  _result.sql += kOperators[node.ex];
  appendOperand(_nodes[node.child2]);
}

ConditionSql Writer::write() {
  struct Visit {
    std::uint32_t node;
    int stage;
  };
  std::vector<Visit> open{{0, 0}};
  while (!open.empty()) {
    Visit& visit = open.back();
    const Expression::Node& node = _nodes[visit.node];
    const Known known = node.isOperand ? Known::DEPENDS : _known[visit.node];
    if (node.isOperand || (isComparison(node.ex) && !node.comparable)) {
      if (_result.whyNot.empty()) _result.whyNot = kMisplaced;
      open.pop_back();
    } else if (isComparison(node.ex)) {
      comparison(node);
      open.pop_back();
    } else if (known != Known::DEPENDS) {
      // Decided before any row: what it holds of is never looked at.
      _result.sql += known == Known::ALWAYS ? "1 = 1" : "1 = 0";
      open.pop_back();
    } else if (node.ex == Expression::NOT) {
      _result.sql += visit.stage == 0 ? "NOT (" : ")";
      if (visit.stage++ == 0) {
        open.push_back({node.child1, 0});
      } else {
        open.pop_back();
      }
    } else if (visit.stage < 2) {
      _result.sql += visit.stage == 0 ? "(" : node.ex == Expression::AND ? ") AND (" : ") OR (";
      const std::uint32_t child = visit.stage++ == 0 ? node.child1 : node.child2;
      open.push_back({child, 0});
    } else {
      _result.sql += ")";
      open.pop_back();
    }
  }
  if (!_result.whyNot.empty()) _result.sql.clear();
  return std::move(_result);
}

}  // namespace

ConditionSql conditionSql(const Expression& condition, const Schema& schema, std::span<const ColumnKind> kinds) {
  return Writer(condition, schema, kinds).write();
}

}  // namespace sql
