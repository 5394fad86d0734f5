// Conditions of select: a condition text parsed into a tree of comparisons,
// AND, OR and NOT, and evaluated on rows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/row.h"
#include "model/schema.h"
#include "model/types.h"

// A condition of select, parsed once against a schema and then evaluated on
// rows of tables of that schema.
class Expression {
 public:
  enum Expr { EQ, NEQ, LT, LTE, GT, GTE, AND, OR, NOT, PRIMITIVE };
  enum Exception { PARSE_ERROR };

  // Parses `condition`, binding operand names to columns of `schema`. The
  // text must outlive the expression. Throws PARSE_ERROR for a malformed one.
  Expression(std::string_view condition, const Schema& schema);

  // Whether the condition holds on `row`. Throws PARSE_ERROR when the
  // evaluation reaches a misplaced operand or condition, or compares a
  // number with a text.
  bool evaluate(const Row& row) const;

  // Position of the first comma outside parentheses and quotes, or -1.
  // Throws PARSE_ERROR when a ")" closes more than was opened before it.
  // The query tree and the condition parser ask the same of SeparatorIndex,
  // which this wraps.
  static long findParameterSeparator(std::string_view expression);

  // One node of the parsed condition; node 0 is the whole condition, and
  // every other node is an argument of an earlier one.
  struct Node {
    Expr ex;
    bool isOperand;       // an operand (column or literal) rather than a condition
    bool comparable;      // a comparison whose two arguments are operands
    std::uint32_t child1;
    std::uint32_t child2;
    int column;           // operand: column index, or -1 for the literal
    BasicType literal;
  };
  // The parsed condition, for tools that show or translate it.
  const std::vector<Node>& nodes() const { return _nodes; }

 private:
  const BasicType& operandValue(const Node& node, const Row& row) const;
  bool compare(const Node& node, const Row& row) const;

  std::vector<Node> _nodes;
};
