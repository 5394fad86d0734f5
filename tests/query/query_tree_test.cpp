// The query tree: keyword recognition, argument cutting, rename's cuts,
// malformed forms, and the links between nodes.
#include "query/query_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The quotes make blanks and empty spans visible. Quotes inside the text are not escaped, so 'x,y'
// shows as ''x,y''.
std::string quoted(const QueryTree& tree, Span span) {
  std::string text = "'";
  text += tree.textOf(span);
  text += '\'';
  return text;
}

const char* malformationName(Malformation malformation) {
  // Without a default label, compilers that warn about switches can point out an enumerator that
  // has no name here.
  switch (malformation) {
    case Malformation::NONE: return "NONE";
    case Malformation::BARE_KEYWORD: return "BARE_KEYWORD";
    case Malformation::NO_SEPARATOR: return "NO_SEPARATOR";
    case Malformation::EXCESS_CLOSE: return "EXCESS_CLOSE";
  }
  return "?";
}

// The tree as text: a table name as its quoted text, a keyword form as its
// keyword with its table arguments and raw arguments, a malformed node as
// "!keyword WHY@position".
std::string dump(const QueryTree& tree, const QueryNode& node) {
  std::string text;
  // Children are stored as ids, so each is looked up in the tree first. The recursion goes as deep
  // as the query is nested, which suits only the short queries of the table below.
  auto child = [&](int index) { return dump(tree, tree.node(node.children[index])); };
  switch (node.form) {
    case QueryForm::TABLE_NAME:
      return quoted(tree, node.text);
    case QueryForm::MALFORMED:
      text += '!';
      // The form is MALFORMED here, so the keyword that was recognised has to come from the
      // separate keyword field.
      text += keywordOf(node.keyword);
      text += ' ';
      text += malformationName(node.malformation);
      text += '@';
      text += std::to_string(node.position);
      return text;
    case QueryForm::UNION:
    case QueryForm::MINUS:
    case QueryForm::PRODUCT:
      text += keywordOf(node.form);
      text += '(' + child(0) + ',' + child(1) + ')';
      return text;
    case QueryForm::PROJECT:
      text += "project(" + child(0) + " | " + quoted(tree, node.columnList()) + ')';
      return text;
    case QueryForm::RENAME:
      text += "rename(" + child(0) + " | name " + quoted(tree, node.newName()) + " list " +
              quoted(tree, node.columnList()) + ')';
      return text;
    case QueryForm::SELECT:
      text += "select(" + child(0) + " | " + quoted(tree, node.condition()) + ')';
      return text;
  }
  return "?";
}

// Checks what every tree must satisfy: ids are positions, node 0 is the
// whole query, children point back to their parent, their texts are the
// parent's argument texts, and nodes come in the order their texts begin.
void expectConsistentLinks(const QueryTree& tree, const std::string& label) {
  const std::vector<QueryNode>& nodes = tree.nodes();
  // A fatal assertion leaves only this function, not the calling test, and it needs the function
  // to return void.
  ASSERT_FALSE(nodes.empty()) << label;
  EXPECT_EQ(tree.root().parent, QueryNode::kNone) << label;
  EXPECT_EQ(tree.root().text, (Span{0, tree.text().size()})) << label;
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    const QueryNode& node = nodes[index];
    EXPECT_EQ(node.id, index) << label;
    if (index > 0) {
      // A query's text begins before those of its arguments, and the whole first argument comes
      // before the second, so the ids run parent, first subtree, second subtree.
      EXPECT_GE(node.text.begin, nodes[index - 1].text.begin) << label << ", node " << index;
      EXPECT_NE(node.parent, QueryNode::kNone) << label << ", node " << index;
    }
    const bool binary =
        node.form == QueryForm::UNION || node.form == QueryForm::MINUS || node.form == QueryForm::PRODUCT;
    // Binary forms have two table arguments, while project, rename and select have one, since
    // their second argument stays raw text. Names and malformed nodes are leaves.
    const int expectedChildren = binary ? 2 : (node.form == QueryForm::TABLE_NAME || node.form == QueryForm::MALFORMED ? 0 : 1);
    // This has to stop the check at a wrong count, because the loop below indexes children by it.
    ASSERT_EQ(node.childCount(), expectedChildren) << label << ", node " << index;
    for (int child = 0; child < node.childCount(); ++child) {
      const QueryNode& argument = tree.node(node.children[child]);
      EXPECT_EQ(argument.parent, node.id) << label << ", node " << index;
      EXPECT_EQ(argument.text, child == 0 ? node.firstArgument() : node.secondArgument())
          << label << ", node " << index << ", child " << child;
    }
  }
}

TEST(QueryTree, FormsArgumentsAndMalformedParts) {
  struct Case {
    std::string query;
    std::string expected;
  };
  // The arguments are what remains after dropping the keyword, one character behind it and the
  // last character, whatever those are. So product[A,C] works, and union(A,B loses its B and
  // leaves an empty second argument. Quotes hide commas but not brackets: in
  // union(select(T,EQ(a,')')),U) the quoted bracket closes EQ, and the one at 24 is in excess.
  // Positions count from the start of the whole query, also for nested nodes.
  const std::vector<Case> cases = {
      // Table names: whatever begins with no keyword, exactly as written.
      {"A", "'A'"},
      {"", "''"},
      {" A", "' A'"},
      {"UNION(A,B)", "'UNION(A,B)'"},
      // Arguments are cut at the first top-level comma and never trimmed.
      {"union(A,B)", "union('A','B')"},
      {"union(A, B)", "union('A',' B')"},
      {"union(A,B,C)", "union('A','B,C')"},
      {"union(A,B", "union('A','')"},
      {"product[A,C]", "product('A','C')"},
      {"minus(union(A,B),C)", "minus(union('A','B'),'C')"},
      {"union(A,'x,y')", "union('A',''x,y'')"},
      {"union('a,b',C)", "union(''a,b'','C')"},
      // A query that begins with a keyword is that keyword's form.
      {"union", "!union BARE_KEYWORD@5"},
      {"products", "!product NO_SEPARATOR@8"},
      {"union2", "!union NO_SEPARATOR@6"},
      {"union(A)", "!union NO_SEPARATOR@8"},
      {"union()", "!union NO_SEPARATOR@7"},
      {"union(", "!union NO_SEPARATOR@6"},
      {"union(A),B)", "!union EXCESS_CLOSE@7"},
      {"union(select(T,EQ(a,')')),U)", "!union EXCESS_CLOSE@24"},
      {"union(A,select)", "union('A',!select BARE_KEYWORD@14)"},
      {"union(A,minus(B))", "union('A',!minus NO_SEPARATOR@16)"},
      {"project(rename,x)", "project(!rename BARE_KEYWORD@14 | 'x')"},
      // Project: the column list is the raw second argument.
      {"project(A,y, x)", "project('A' | 'y, x')"},
      {"project(A,)", "project('A' | '')"},
      {"project(A)", "!project NO_SEPARATOR@10"},
      // Rename: the name before the first "(", the list up to the last ")".
      {"rename(A,B(p,q))", "rename('A' | name 'B' list 'p,q')"},
      {"rename(A, B ( p, q ))", "rename('A' | name ' B ' list ' p, q ')"},
      {"rename(A,(p, q))", "rename('A' | name '' list 'p, q')"},
      {"rename(A,X(p, q)", "rename('A' | name 'X' list 'p, q')"},
      {"rename(C,p)", "rename('C' | name 'p' list 'p')"},
      {"rename(C,p)q)", "rename('C' | name 'p)q' list 'p')"},
      {"rename(A,)X(", "rename('A' | name ')X' list '')"},
      {"rename(A,X)Y(p)", "rename('A' | name 'X)Y' list 'p')"},
      {"rename(A)", "!rename NO_SEPARATOR@9"},
      // Select: the condition is the raw rest, further commas included.
      {"select(A,EQ(x,1))", "select('A' | 'EQ(x,1)')"},
      {"select(A, EQ(x,1))", "select('A' | ' EQ(x,1)')"},
      {"select(A,EQ(x,1),EQ(y,'a'))", "select('A' | 'EQ(x,1),EQ(y,'a')')"},
      {"select(A,EQ(a,1)", "select('A' | 'EQ(a,1')"},
      {"select(product(A,rename(C,W(w))),GT(x,1))",
       "select(product('A',rename('C' | name 'W' list 'w')) | 'GT(x,1)')"},
      {"union(select(A, x),product(A,A))", "union(select('A' | ' x'),product('A','A'))"},
  };
  for (const Case& test : cases) {
    const QueryTree tree(test.query);
    // The text covers the whole tree from the root, and the link check then covers what the text
    // does not show, such as ids and parents.
    EXPECT_EQ(dump(tree, tree.root()), test.expected) << "query \"" << test.query << "\"";
    expectConsistentLinks(tree, "query \"" + test.query + "\"");
  }
}

TEST(QueryTree, SpansOfOneNode) {
  // Spans are half open and count from 0: the bracket is at 6, A at 7, the comma at 8, B at 9, and
  // the list p,q fills 11 to 13, giving 11 and 14.
  const QueryTree tree("rename(A,B(p,q))");
  const QueryNode& rename = tree.root();
  EXPECT_EQ(rename.form, QueryForm::RENAME);
  EXPECT_EQ(rename.keyword, QueryForm::RENAME);
  EXPECT_EQ(rename.malformation, Malformation::NONE);
  // In a well-formed node the position is that of the comma, while in a malformed one it tells
  // where the form broke.
  EXPECT_EQ(rename.position, 8u) << "the separating comma";
  EXPECT_EQ(rename.arguments(), (Span{7, 15}));
  EXPECT_EQ(rename.firstArgument(), (Span{7, 8}));
  EXPECT_EQ(rename.secondArgument(), (Span{9, 15}));
  EXPECT_EQ(rename.newName(), (Span{9, 10}));
  EXPECT_EQ(rename.columnList(), (Span{11, 14}));
  // Asking a node for a part that its form does not have gives an empty span, not a failure.
  EXPECT_TRUE(rename.condition().empty());
  const QueryNode& name = tree.node(rename.children[0]);
  EXPECT_EQ(name.form, QueryForm::TABLE_NAME);
  EXPECT_EQ(name.position, QueryNode::kNoPosition);
  EXPECT_TRUE(name.arguments().empty());

  const QueryTree malformed("union(A)");
  EXPECT_EQ(malformed.root().keyword, QueryForm::UNION);
  EXPECT_EQ(malformed.root().arguments(), (Span{6, 7})) << "a malformed form still has its argument text";
  // Without a separating comma there is no first argument, even though the text between the
  // brackets is known.
  EXPECT_TRUE(malformed.root().firstArgument().empty());
}

TEST(QueryTree, DeepNestingParsesWithoutRecursion) {
  // At this depth a parser that calls itself for each level could exhaust the stack. The checks
  // below read nodes by id for the same reason, as dump would recurse.
  constexpr int kDepth = 100000;
  std::string query;
  for (int level = 0; level < kDepth; ++level) query += "union(";
  query += "A";
  for (int level = 0; level < kDepth; ++level) query += ",B)";
  const QueryTree tree(query);
  // Each level adds one union and one B, and the single A comes on top: depth 2 gives
  // union(union(A,B),B) with 5 nodes.
  ASSERT_EQ(tree.nodes().size(), 2u * kDepth + 1);
  // All unions begin before A, so they take the ids 0 to kDepth - 1 from the outside in, and A
  // follows at kDepth. The B nodes come after it, from the innermost union outwards.
  const QueryNode& innermost = tree.node(kDepth - 1);
  EXPECT_EQ(innermost.form, QueryForm::UNION);
  EXPECT_EQ(tree.textOf(innermost.text), "union(A,B)");
  EXPECT_EQ(tree.textOf(tree.node(kDepth).text), "A");
  EXPECT_EQ(tree.textOf(tree.nodes().back().text), "B");
  EXPECT_EQ(tree.nodes().back().parent, 0u) << "the last node is the root's right operand";
}

}  // namespace
