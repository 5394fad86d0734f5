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

// Every keyword, in the order of Expression::Expr; the first eight take two
// arguments, NOT one.
constexpr std::array<Keyword, 9> kKeywords = {{
    {"EQ", Expression::EQ},   {"NEQ", Expression::NEQ}, {"LT", Expression::LT},
    {"LTE", Expression::LTE}, {"GT", Expression::GT},   {"GTE", Expression::GTE},
    {"AND", Expression::AND}, {"OR", Expression::OR},   {"NOT", Expression::NOT},
}};

// Parses a condition into the nodes of an Expression with a worklist of the
// texts still to parse, each with the node it becomes, instead of
// recursion, so that conditions nested many thousand levels deep parse.
class ConditionParser {
 public:
  ConditionParser(std::string_view condition, const Schema& schema, Expression::Fault* fault,
                  std::vector<Expression::Node>& nodes)
      : _condition(condition), _index(condition), _schema(schema), _fault(fault), _nodes(nodes) {}

  void parse() {
    _pending.push_back({0, _condition.size(), newNode()});
    while (!_pending.empty()) {
      const Pending piece = _pending.back();
      _pending.pop_back();
      const std::size_t open = _index.firstOpen(piece.begin, piece.end);
      const std::size_t close = _index.lastClose(piece.begin, piece.end);
      if ((open == SeparatorIndex::npos) != (close == SeparatorIndex::npos)) {
        fail(Expression::Fault::UNBALANCED, piece, piece.begin);
      }
      if (open != SeparatorIndex::npos) {
        keywordForm(piece, open, close);
      } else {
        operandForm(piece);
      }
    }
  }

 private:
  using Node = Expression::Node;
  using Fault = Expression::Fault;
  struct Pending {
    std::size_t begin;
    std::size_t end;
    std::uint32_t node;
  };

  [[noreturn]] void fail(Fault::Kind kind, const Pending& piece, std::size_t position) const {
    if (_fault != nullptr) *_fault = Fault{kind, piece.begin, piece.end, position, BasicType(), BasicType()};
    throw Expression::PARSE_ERROR;
  }

  std::uint32_t newNode() {
    _nodes.push_back(Node{Expression::PRIMITIVE, false, false, 0, 0, -1, BasicType(), 0, 0});
    return static_cast<std::uint32_t>(_nodes.size() - 1);
  }

  // A keyword, its "(" at `open`, and arguments up to its last ")" at
  // `close` (or to the end of the piece when that comes before the "(").
  void keywordForm(const Pending& piece, std::size_t open, std::size_t close) {
    const std::string_view keyword = _condition.substr(piece.begin, open - piece.begin);
    const std::size_t innerEnd = close > open ? close : piece.end;
    const SeparatorIndex::Search search = _index.find(open + 1, innerEnd);
    if (search.failed()) fail(Fault::EXCESS_CLOSE, piece, search.excessClose);
    const std::size_t separator = search.separator;
    const bool twoArguments = separator != SeparatorIndex::npos;
    const Keyword* match = nullptr;
    for (const Keyword& candidate : kKeywords) {
      if (candidate.text == keyword && (candidate.kind != Expression::NOT) == twoArguments) match = &candidate;
    }
    // An unknown keyword's fault tells where its arguments were cut in two,
    // or the end of the piece when they were not.
    if (match == nullptr) fail(Fault::UNKNOWN_KEYWORD, piece, twoArguments ? separator : piece.end);
    Node node{match->kind, false, false, newNode(), 0, -1, BasicType(), piece.begin, piece.end};
    if (twoArguments) {
      node.child2 = newNode();
      _pending.push_back({separator + 1, innerEnd, node.child2});
      _pending.push_back({open + 1, separator, node.child1});
    } else {
      _pending.push_back({open + 1, innerEnd, node.child1});
    }
    _nodes[piece.node] = node;
  }

  // A column name, a literal number, or a text between quotes.
  void operandForm(const Pending& piece) {
    const SeparatorIndex::Search search = _index.find(piece.begin, piece.end);
    if (search.failed()) fail(Fault::EXCESS_CLOSE, piece, search.excessClose);
    if (search.separator != SeparatorIndex::npos) fail(Fault::OPERAND_COMMA, piece, search.separator);
    const std::string_view operand = Helper::trim(_condition.substr(piece.begin, piece.end - piece.begin));
    const bool opensQuote = !operand.empty() && operand.front() == '\'';
    const bool closesQuote = !operand.empty() && operand.back() == '\'';
    if (opensQuote != closesQuote) fail(Fault::ONE_QUOTE, piece, piece.begin);
    Node node{Expression::PRIMITIVE, true, false, 0, 0, -1, BasicType(), piece.begin, piece.end};
    if (opensQuote) {
      node.literal = Text(operand.size() < 2 ? std::string_view() : operand.substr(1, operand.size() - 2));
    } else {
      // A column name wins over a number written the same way; any other
      // word reads as a number (mostly 0). Names are looked up in a map made
      // at the first operand, so that many operands over a wide table stay
      // linear.
      if (_columnIndex.empty()) _columnIndex = _schema.firstIndexByName();
      const auto column = _columnIndex.find(operand);
      node.column = column != _columnIndex.end() ? column->second : -1;
      if (node.column < 0) node.literal = Number(Helper::parseNumber(operand));
    }
    _nodes[piece.node] = node;
  }

  std::string_view _condition;
  const SeparatorIndex _index;
  const Schema& _schema;
  Expression::Fault* _fault;
  std::vector<Node>& _nodes;
  std::vector<Pending> _pending;
  std::unordered_map<std::string_view, int> _columnIndex;
};

}  // namespace

long Expression::findParameterSeparator(std::string_view expression) {
  const SeparatorIndex::Search search = SeparatorIndex(expression).find(0, expression.size());
  if (search.failed()) throw PARSE_ERROR;
  return search.separator == SeparatorIndex::npos ? -1 : static_cast<long>(search.separator);
}

bool Expression::isKeyword(std::string_view word) {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.text == word) return true;
  }
  return false;
}

std::string_view Expression::keywordOf(Expr kind) {
  return kind < PRIMITIVE ? kKeywords[static_cast<std::size_t>(kind)].text : std::string_view();
}

Expression::Expression(std::string_view condition, const Schema& schema, Fault* fault) {
  ConditionParser(condition, schema, fault, _nodes).parse();
  for (Node& node : _nodes) {
    if (!node.isOperand && node.ex <= GTE) {
      node.comparable = _nodes[node.child1].isOperand && _nodes[node.child2].isOperand;
    }
  }
}

BasicType Expression::operandValue(const Node& node, const Row& row, const CellBlock::RowAt& at) const {
  if (node.column < 0) return node.literal;
  return CellBlock::value(at, row.list()->field(node.column));
}

bool Expression::compare(const Node& node, const Row& row, const CellBlock::RowAt& at, Fault* fault) const {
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
  const CellBlock::RowAt at = row.list()->block()->row(row.blockPosition());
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
