// Conditions of select.
//
// Grammar of a condition, read from the outside in:
//   condition := KEYWORD "(" condition "," condition ")"    KEYWORD: EQ NEQ LT LTE GT GTE AND OR
//              | "NOT" "(" condition ")"
//              | operand
//   operand   := blanks? ( "'" text "'" | column name | number ) blanks?
// A text is cut at its first "(" and its last ")"; what stands before the "("
// is the keyword, taken as it is (a blank before it makes it unknown), and
// whatever follows the last ")" is ignored. The arguments are split at the
// first comma outside parentheses and quotes: quotes shelter commas, never
// parentheses, so a literal holding "(" or ")" breaks the structure. Which
// arguments fit which keyword (comparisons need operands, AND, OR and NOT need
// conditions) is only checked when evaluation reaches them, since AND and OR
// may never look at their second condition.
#include "query/expression.h"

#include <array>
#include <unordered_map>

#include "fast/separator_index.h"
#include "model/helper.h"

namespace {

struct Keyword {
  std::string_view text;
  Expression::Expr kind;
};

constexpr std::array<Keyword, 8> kTwoArgumentKeywords = {{
    {"EQ", Expression::EQ},   {"NEQ", Expression::NEQ}, {"LT", Expression::LT},
    {"LTE", Expression::LTE}, {"GT", Expression::GT},   {"GTE", Expression::GTE},
    {"AND", Expression::AND}, {"OR", Expression::OR},
}};

}  // namespace

long Expression::findParameterSeparator(std::string_view expression) {
  const SeparatorIndex::Search search = SeparatorIndex(expression).find(0, expression.size());
  if (search.failed()) throw PARSE_ERROR;
  return search.separator == SeparatorIndex::npos ? -1 : static_cast<long>(search.separator);
}

Expression::Expression(std::string_view condition, const Schema& schema, Fault* fault) {
  const SeparatorIndex index(condition);
  auto fail = [fault](Fault::Kind kind, std::size_t begin, std::size_t end, std::size_t position) {
    if (fault != nullptr) *fault = Fault{kind, begin, end, position, BasicType(), BasicType()};
    throw PARSE_ERROR;
  };
  // Texts still to parse, each with the node it becomes. A worklist instead
  // of recursion, so that conditions nested many thousand levels deep parse.
  struct Pending {
    std::size_t begin;
    std::size_t end;
    std::uint32_t node;
  };
  auto newNode = [this]() {
    _nodes.push_back(Node{PRIMITIVE, false, false, 0, 0, -1, BasicType(), 0, 0});
    return static_cast<std::uint32_t>(_nodes.size() - 1);
  };
  std::vector<Pending> pending{{0, condition.size(), newNode()}};
  // Operand names are looked up in a map made at the first operand, so that
  // many operands over a wide table stay linear.
  std::unordered_map<std::string_view, int> columnIndex;
  while (!pending.empty()) {
    const Pending piece = pending.back();
    pending.pop_back();
    const std::size_t open = index.firstOpen(piece.begin, piece.end);
    const std::size_t close = index.lastClose(piece.begin, piece.end);
    if ((open == SeparatorIndex::npos) != (close == SeparatorIndex::npos)) {
      fail(Fault::UNBALANCED, piece.begin, piece.end, piece.begin);
    }

    if (open != SeparatorIndex::npos) {
      // Keyword form.
      const std::string_view keyword = condition.substr(piece.begin, open - piece.begin);
      const std::size_t innerEnd = close > open ? close : piece.end;
      const SeparatorIndex::Search search = index.find(open + 1, innerEnd);
      if (search.failed()) fail(Fault::EXCESS_CLOSE, piece.begin, piece.end, search.excessClose);
      const std::size_t separator = search.separator;
      Node node{NOT, false, false, 0, 0, -1, BasicType(), piece.begin, piece.end};
      if (separator != SeparatorIndex::npos) {
        const Keyword* match = nullptr;
        for (const Keyword& candidate : kTwoArgumentKeywords) {
          if (candidate.text == keyword) {
            match = &candidate;
            break;
          }
        }
        if (match == nullptr) fail(Fault::UNKNOWN_KEYWORD, piece.begin, piece.end, piece.begin);
        node.ex = match->kind;
        node.child1 = newNode();
        node.child2 = newNode();
        pending.push_back({separator + 1, innerEnd, node.child2});
        pending.push_back({open + 1, separator, node.child1});
      } else {
        if (keyword != "NOT") fail(Fault::UNKNOWN_KEYWORD, piece.begin, piece.end, piece.begin);
        node.child1 = newNode();
        pending.push_back({open + 1, innerEnd, node.child1});
      }
      _nodes[piece.node] = node;
      continue;
    }

    // Operand form.
    const SeparatorIndex::Search search = index.find(piece.begin, piece.end);
    if (search.failed()) fail(Fault::EXCESS_CLOSE, piece.begin, piece.end, search.excessClose);
    if (search.separator != SeparatorIndex::npos) fail(Fault::OPERAND_COMMA, piece.begin, piece.end, search.separator);
    const std::string_view operand =
        Helper::trim(condition.substr(piece.begin, piece.end - piece.begin));
    const bool opensQuote = !operand.empty() && operand.front() == '\'';
    const bool closesQuote = !operand.empty() && operand.back() == '\'';
    if (opensQuote != closesQuote) fail(Fault::ONE_QUOTE, piece.begin, piece.end, piece.begin);
    Node node{PRIMITIVE, true, false, 0, 0, -1, BasicType(), piece.begin, piece.end};
    if (opensQuote) {
      node.literal = Text(operand.size() < 2 ? std::string_view() : operand.substr(1, operand.size() - 2));
    } else {
      // A column name wins over a number written the same way; any other
      // word reads as a number (mostly 0).
      if (columnIndex.empty()) columnIndex = schema.firstIndexByName();
      const auto column = columnIndex.find(operand);
      node.column = column != columnIndex.end() ? column->second : -1;
      if (node.column < 0) node.literal = Number(Helper::parseNumber(operand));
    }
    _nodes[piece.node] = node;
  }
  for (Node& node : _nodes) {
    if (!node.isOperand && node.ex <= GTE) {
      node.comparable = _nodes[node.child1].isOperand && _nodes[node.child2].isOperand;
    }
  }
}

BasicType Expression::operandValue(const Node& node, const Row& row, const CellBlock::RowAt* at) const {
  if (node.column < 0) return node.literal;
  return at != nullptr ? CellBlock::value(*at, row.list()->field(node.column)) : row.getValue(node.column);
}

bool Expression::compare(const Node& node, const Row& row, const CellBlock::RowAt* at, Fault* fault) const {
  if (!node.comparable) {
    if (fault != nullptr) *fault = Fault{Fault::CONDITION_AS_OPERAND, node.begin, node.end, node.begin, BasicType(), BasicType()};
    throw PARSE_ERROR;
  }
  const BasicType first = operandValue(_nodes[node.child1], row, at);
  const BasicType second = operandValue(_nodes[node.child2], row, at);
  // A number compared with a text is the condition's fault, not the data's.
  try {
    switch (node.ex) {
      case EQ: return first == second;
      case NEQ: return !(first == second);
      case LT: return first < second;
      case LTE: return first <= second;
      case GT: return !(first <= second);
      case GTE: return !(first < second);
      default: throw PARSE_ERROR;
    }
  } catch (BasicType::Exception) {
    if (fault != nullptr) *fault = Fault{Fault::NUMBER_AND_TEXT, node.begin, node.end, node.begin, first, second};
    throw PARSE_ERROR;
  }
}

bool Expression::evaluate(const Row& row, Fault* fault) const {
  // The row is found in its block once for all the comparisons.
  CellBlock::RowAt found{};
  const CellBlock::RowAt* at = nullptr;
  if (row.list() != nullptr) {
    found = row.list()->block()->row(row.blockPosition());
    at = &found;
  }
  // Conditions awaiting the value of a child, innermost last. An explicit
  // stack keeps deeply nested conditions off the call stack; it is kept
  // from row to row.
  std::vector<Waiting>& waiting = _waiting;
  waiting.clear();
  std::uint32_t current = 0;
  bool value = false;
  for (;;) {
    // Descend to a comparison, noting the conditions passed on the way.
    for (;;) {
      const Node& node = _nodes[current];
      if (node.isOperand) {
        if (fault != nullptr) *fault = Fault{Fault::OPERAND_AS_CONDITION, node.begin, node.end, node.begin, BasicType(), BasicType()};
        throw PARSE_ERROR;
      }
      if (node.ex == NOT || node.ex == AND || node.ex == OR) {
        waiting.push_back({current, false});
        current = node.child1;
        continue;
      }
      value = compare(node, row, at, fault);
      break;
    }
    // Climb back up until a condition needs its second child.
    bool descendAgain = false;
    while (!waiting.empty()) {
      Waiting& top = waiting.back();
      const Node& node = _nodes[top.node];
      if (node.ex == NOT) {
        value = !value;
        waiting.pop_back();
        continue;
      }
      const bool decided = top.onSecond || (node.ex == AND ? !value : value);
      if (decided) {
        waiting.pop_back();
        continue;
      }
      top.onSecond = true;
      current = node.child2;
      descendAgain = true;
      break;
    }
    if (!descendAgain) return value;
  }
}
