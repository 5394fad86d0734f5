// Conditions of select: a condition text parsed into a tree of comparisons,
// AND, OR and NOT, and evaluated on rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/cell_block.h"
#include "model/row.h"
#include "model/row_list.h"
#include "model/schema.h"
#include "model/types.h"

// A condition of select, parsed once against a schema and then evaluated on
// rows of tables of that schema.
class Expression {
 public:
  enum Expr { EQ, NEQ, LT, LTE, GT, GTE, AND, OR, NOT, PRIMITIVE };
  enum Exception { PARSE_ERROR };

  // Where a condition failed and why, for tools that explain failures; the
  // failure itself is PARSE_ERROR all the same.
  struct Fault {
    enum Kind {
      UNBALANCED,            // a part with a "(" but no ")", or a ")" but no "("
      UNKNOWN_KEYWORD,       // a keyword form whose keyword takes no such arguments
      EXCESS_CLOSE,          // a ")" closing more than was opened before the comma
      OPERAND_COMMA,         // an operand holding a comma outside quotes
      ONE_QUOTE,             // an operand with a quote at one end only
      OPERAND_AS_CONDITION,  // an operand where a condition is expected
      CONDITION_AS_OPERAND,  // a comparison with a condition for an operand
      NUMBER_AND_TEXT,       // a comparison of a number with a text
    };
    Kind kind;
    // The failing part of the condition text, [begin, end): the keyword form
    // or operand at fault; for EXCESS_CLOSE and OPERAND_COMMA the part that
    // holds the character, which is at `position`. For UNKNOWN_KEYWORD,
    // `position` is the comma that cuts the arguments in two, or `end` when
    // there is none.
    std::size_t begin;
    std::size_t end;
    std::size_t position;
    // NUMBER_AND_TEXT: the two values compared, first operand first.
    BasicType first;
    BasicType second;
  };

  // Parses `condition`, binding operand names to columns of `schema`. The
  // text must outlive the expression. Throws PARSE_ERROR for a malformed one,
  // and then describes it in `*fault` when `fault` is given.
  Expression(std::string_view condition, const Schema& schema, Fault* fault = nullptr);

  // Whether the condition holds on `row`. Throws PARSE_ERROR when the
  // evaluation reaches a misplaced operand or condition, or compares a
  // number with a text, and then describes it in `*fault` when given.
  bool evaluate(const Row& row, Fault* fault = nullptr) const;

  // Position of the first comma outside parentheses and quotes, or -1.
  // Throws PARSE_ERROR when a ")" closes more than was opened before it.
  // The query tree and the condition parser ask the same of SeparatorIndex,
  // which this wraps.
  static long findParameterSeparator(std::string_view expression);

  // Whether `word` is a keyword, exactly (EQ ... NOT, in capitals).
  static bool isKeyword(std::string_view word);
  // The keyword of a kind of node, "EQ" to "NOT"; empty for PRIMITIVE.
  static std::string_view keywordOf(Expr kind);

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
    std::size_t begin;    // the node's text in the condition, [begin, end)
    std::size_t end;
  };
  // The parsed condition, for tools that show or translate it.
  const std::vector<Node>& nodes() const { return _nodes; }

 private:
  // A condition awaiting the value of a child during evaluation.
  struct Waiting {
    std::uint32_t node;
    bool onSecond;
  };
  BasicType operandValue(const Node& node, const Row& row, const CellBlock::RowAt& at) const;
  bool compare(const Node& node, const Row& row, const CellBlock::RowAt& at, Fault* fault) const;

  std::vector<Node> _nodes;
  // Room for evaluate's stack, kept between rows; not part of the value.
  mutable std::vector<Waiting> _waiting;
};
