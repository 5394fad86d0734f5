// Parsing a query line into its tree: keyword recognition, the cutting of
// argument texts, and the cutting of rename's target.
//
// A query is a table name or a keyword form. The keywords are tried in a
// fixed order and recognised as a prefix, so "products" is a product form
// and "product" must be tried before "project". In a keyword form the
// character after the keyword and the last character are dropped unseen (the
// parentheses of a well-formed query); the text between is cut at its first
// comma outside parentheses and quotes, and nothing is trimmed: a blank after
// that comma belongs to the second argument.
#include "query/query_tree.h"

#include <algorithm>
#include <array>

#include "fast/separator_index.h"

namespace {

// The keyword forms in the order they are tried.
constexpr std::array<QueryForm, 6> kKeywordForms = {
    QueryForm::UNION, QueryForm::MINUS, QueryForm::PRODUCT, QueryForm::PROJECT, QueryForm::RENAME, QueryForm::SELECT,
};

bool beginsLikeAKeyword(char first) {
  return first == 'u' || first == 'm' || first == 'p' || first == 'r' || first == 's';
}

bool takesTwoTables(QueryForm form) {
  return form == QueryForm::UNION || form == QueryForm::MINUS || form == QueryForm::PRODUCT;
}

Span emptySpanAtEnd(const QueryNode& node) { return {node.text.end, node.text.end}; }

bool isWellFormedKeywordForm(const QueryNode& node) {
  return node.isKeywordForm() && node.form != QueryForm::MALFORMED;
}

}  // namespace

std::string_view keywordOf(QueryForm form) {
  switch (form) {
    case QueryForm::UNION: return "union";
    case QueryForm::MINUS: return "minus";
    case QueryForm::PRODUCT: return "product";
    case QueryForm::PROJECT: return "project";
    case QueryForm::RENAME: return "rename";
    case QueryForm::SELECT: return "select";
    case QueryForm::TABLE_NAME:
    case QueryForm::MALFORMED: break;
  }
  return {};
}

Span QueryNode::arguments() const {
  if (!isKeywordForm() || malformation == Malformation::BARE_KEYWORD) return emptySpanAtEnd(*this);
  const std::size_t begin = text.begin + keywordOf(keyword).size() + 1;
  // "union(" has nothing between its "(" and its (missing) last character.
  return {begin, std::max(begin, text.end - 1)};
}

Span QueryNode::firstArgument() const {
  if (!isWellFormedKeywordForm(*this)) return emptySpanAtEnd(*this);
  return {arguments().begin, position};
}

Span QueryNode::secondArgument() const {
  if (!isWellFormedKeywordForm(*this)) return emptySpanAtEnd(*this);
  return {position + 1, arguments().end};
}

Span QueryNode::columnList() const {
  if (form == QueryForm::PROJECT) return secondArgument();
  if (form != QueryForm::RENAME) return emptySpanAtEnd(*this);
  const Span target = secondArgument();
  if (renameOpen == kNoPosition) {
    // No "(": the names are what precedes the last ")", or the whole target.
    return {target.begin, renameClose == kNoPosition ? target.end : renameClose};
  }
  // A "(" without a ")" after it: the names run to the end.
  if (renameClose == kNoPosition || renameClose < renameOpen) return {renameOpen + 1, target.end};
  return {renameOpen + 1, renameClose};
}

Span QueryNode::newName() const {
  if (form != QueryForm::RENAME) return emptySpanAtEnd(*this);
  const Span target = secondArgument();
  return {target.begin, renameOpen == kNoPosition ? target.end : renameOpen};
}

Span QueryNode::condition() const {
  if (form != QueryForm::SELECT) return emptySpanAtEnd(*this);
  return secondArgument();
}

QueryTree::QueryTree(std::string_view query) : _text(query) {
  const SeparatorIndex index(query);
  // Texts still to parse, each with its parent and its place among the
  // parent's children. A worklist rather than recursion, so that a query can
  // nest as deep as memory allows; taking the first argument before the
  // second numbers the nodes in the order their texts begin.
  struct Pending {
    Span text;
    QueryNode::Id parent;
    int childIndex;
  };
  std::vector<Pending> pending{{Span{0, query.size()}, QueryNode::kNone, 0}};
  while (!pending.empty()) {
    const Pending piece = pending.back();
    pending.pop_back();
    QueryNode node;
    node.id = static_cast<QueryNode::Id>(_nodes.size());
    node.parent = piece.parent;
    node.text = piece.text;
    if (piece.parent != QueryNode::kNone) _nodes[piece.parent].children[piece.childIndex] = node.id;

    const std::string_view text = piece.text.of(query);
    // Most texts that begin with no keyword are told so by their first byte.
    if (!text.empty() && beginsLikeAKeyword(text.front())) {
      for (const QueryForm form : kKeywordForms) {
        const std::string_view keyword = keywordOf(form);
        if (text.substr(0, keyword.size()) == keyword) {
          node.keyword = form;
          break;
        }
      }
    }
    if (!node.isKeywordForm()) {
      node.form = QueryForm::TABLE_NAME;
      _nodes.push_back(node);
      continue;
    }
    if (text.size() == keywordOf(node.keyword).size()) {
      node.form = QueryForm::MALFORMED;
      node.malformation = Malformation::BARE_KEYWORD;
      node.position = node.text.end;
      _nodes.push_back(node);
      continue;
    }
    const Span arguments = node.arguments();
    const SeparatorIndex::Search search = index.find(arguments.begin, arguments.end);
    if (search.failed() || search.separator == SeparatorIndex::npos) {
      node.form = QueryForm::MALFORMED;
      node.malformation = search.failed() ? Malformation::EXCESS_CLOSE : Malformation::NO_SEPARATOR;
      node.position = search.failed() ? search.excessClose : node.text.end;
      _nodes.push_back(node);
      continue;
    }
    node.form = node.keyword;
    node.position = search.separator;
    const Span first = node.firstArgument();
    const Span second = node.secondArgument();
    if (node.form == QueryForm::RENAME) {
      const std::size_t open = index.firstOpen(second.begin, second.end);
      const std::size_t close = index.lastClose(second.begin, second.end);
      node.renameOpen = open == SeparatorIndex::npos ? QueryNode::kNoPosition : open;
      node.renameClose = close == SeparatorIndex::npos ? QueryNode::kNoPosition : close;
    }
    if (takesTwoTables(node.form)) pending.push_back({second, node.id, 1});
    pending.push_back({first, node.id, 0});
    _nodes.push_back(node);
  }
}
