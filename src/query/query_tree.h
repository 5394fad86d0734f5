// The query tree: a query line parsed once into nodes, one node per keyword
// form or table name, which the evaluator then evaluates and an observer can
// watch. Parsing never fails: a keyword form whose arguments cannot be cut
// becomes a malformed node, which raises its failure only when evaluation
// reaches it, so a query fails exactly where and when its evaluation would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A piece of the query text: the bytes [begin, end).
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t size() const { return end - begin; }
  bool empty() const { return begin == end; }
  // The piece of `text` this span covers.
  std::string_view of(std::string_view text) const { return text.substr(begin, end - begin); }
  bool operator==(const Span&) const = default;
};

// What a node of the query tree is.
enum class QueryForm : std::uint8_t {
  UNION,       // union(left,right)
  MINUS,       // minus(left,right)
  PRODUCT,     // product(left,right)
  PROJECT,     // project(operand,column list)
  RENAME,      // rename(operand,Name(column list))
  SELECT,      // select(operand,condition)
  TABLE_NAME,  // any text that begins with no keyword
  MALFORMED,   // a keyword form whose arguments cannot be cut
};

// Why a keyword form is malformed. Each raises Expression::PARSE_ERROR when
// evaluation reaches the node.
enum class Malformation : std::uint8_t {
  NONE,
  // The text is the keyword and nothing more ("union").
  BARE_KEYWORD,
  // The argument text holds no comma outside parentheses and quotes
  // ("union(A)", "union()", "union(").
  NO_SEPARATOR,
  // A ")" in the argument text closes more than was opened before it, ahead
  // of any separating comma ("union(A),B)", "union(select(T,EQ(a,')')),U)").
  EXCESS_CLOSE,
};

// The keyword of a keyword form ("union" ... "select"); empty for
// TABLE_NAME and MALFORMED.
std::string_view keywordOf(QueryForm form);

// One node of a query tree. A plain value; ids index QueryTree::nodes().
struct QueryNode {
  using Id = std::uint32_t;
  static constexpr Id kNone = 0xffffffffu;
  static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

  Id id = kNone;
  // The keyword form whose argument this node is; kNone for the root.
  Id parent = kNone;
  // The table arguments, in evaluation order: two for union, minus and
  // product, one (the operand) for project, rename and select, none for a
  // table name or a malformed node. Unused entries are kNone.
  std::array<Id, 2> children = {kNone, kNone};
  QueryForm form = QueryForm::TABLE_NAME;
  // The form that the text's leading keyword names: equal to `form`, except
  // for a malformed node, where it tells which keyword form failed;
  // TABLE_NAME for a table name.
  QueryForm keyword = QueryForm::TABLE_NAME;
  Malformation malformation = Malformation::NONE;
  // The node's whole text: the keyword form, or the table name exactly as
  // written (blanks and all).
  Span text;
  // Well-formed keyword forms: the separating comma. Malformed nodes: where
  // the problem lies, the excess ")" for EXCESS_CLOSE and the end of the text
  // otherwise. kNoPosition for a table name.
  std::size_t position = kNoPosition;
  // Rename only: the first "(" and the last ")" of the second argument, each
  // kNoPosition when absent (and for every other form).
  std::size_t renameOpen = kNoPosition;
  std::size_t renameClose = kNoPosition;

  int childCount() const { return children[0] == kNone ? 0 : (children[1] == kNone ? 1 : 2); }
  bool isKeywordForm() const { return keyword != QueryForm::TABLE_NAME; }

  // The spans below are defined for the forms named; elsewhere they are
  // empty spans at the end of the node's text.

  // Keyword forms, malformed ones included unless BARE_KEYWORD: the text
  // between the character after the keyword and the last character, both of
  // which are dropped unseen (the parentheses of a well-formed query).
  Span arguments() const;
  // Well-formed keyword forms: the argument text before / after the
  // separating comma, neither trimmed. The first argument is a table query;
  // the second one is the right operand of union, minus and product, the
  // column list of project, the target "Name(column list)" of rename and the
  // condition of select.
  Span firstArgument() const;
  Span secondArgument() const;
  // Project: the column list (the second argument). Rename: the new names,
  // cut from the second argument between its first "(" and its last ")"
  // (see the rename form for the cuts when either is missing).
  Span columnList() const;
  // Rename: the new table name, the text of the second argument before its
  // first "(" (all of it without a "("), untrimmed; the result's name is this
  // text without the blanks at its ends.
  Span newName() const;
  // Select: the condition (the second argument).
  Span condition() const;
};

// A query line parsed into nodes. Node 0 is the root, the whole query; the
// others follow in the order their texts begin, which is also the order in
// which evaluation first reaches them. The tree views the query text, which
// must outlive it. Copies are independent.
class QueryTree {
 public:
  // Parses `query`. Never fails; the work is linear in the query's length
  // apart from a logarithmic factor, and nothing recurses, so a query nested
  // any number of levels deep parses.
  explicit QueryTree(std::string_view query);

  std::string_view text() const { return _text; }
  const std::vector<QueryNode>& nodes() const { return _nodes; }
  const QueryNode& node(QueryNode::Id id) const { return _nodes[id]; }
  const QueryNode& root() const { return _nodes.front(); }
  // The query text a span covers.
  std::string_view textOf(Span span) const { return span.of(_text); }

 private:
  std::string_view _text;
  std::vector<QueryNode> _nodes;
};
