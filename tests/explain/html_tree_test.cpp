// The tree fragment of relquery-explain's page: which boxes are drawn when a
// tree passes the limits, and that the path to the failing node always is.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "explain/html_tree.h"

namespace {

using explain::Explanation;
using explain::Node;

// A tree whose nodes all show the text "t"; `children[i]` lists node i's
// children, which must come after it (pre-order).
Explanation treeOf(const std::vector<std::vector<std::size_t>>& children) {
  Explanation explanation;
  explanation.queryRead = true;
  explanation.query = std::string(1, 't');
  auto preview = std::make_shared<explain::Preview>();
  preview->header = "T(a int)";
  for (const std::vector<std::size_t>& list : children) {
    Node& node = explanation.nodes.emplace_back();
    node.span = Span{0, 1};
    const std::vector<std::uint32_t> ids(list.begin(), list.end());
    explanation.setChildren(node, ids);
    node.state = Node::State::EVALUATED;
    explanation.setResult(node, preview);
  }
  return explanation;
}

// Marks `failing` failed, and its ancestors stopped, as a failure there.
void failAt(Explanation& explanation, std::size_t failing, const std::vector<std::size_t>& ancestors) {
  explanation.nodes[failing].state = Node::State::FAILED;
  explanation.nodeFailure = "Schema error";
  for (const std::size_t ancestor : ancestors) explanation.nodes[ancestor].state = Node::State::STOPPED;
  explanation.failure.emplace();
  explanation.failure->message = "Schema error";
  explanation.failure->reason = {"why"};
  explanation.failure->node = failing;
}

// The ids of the node boxes drawn, in order, and the texts of the boxes
// that sum up nodes left out.
struct Drawn {
  std::vector<std::size_t> ids;
  std::vector<std::string> summaries;
};

// Reads the boxes as <div class="node KIND" id="node-N">TEXT or, for a
// summary, <div class="node more">TEXT, by hand: g++ 12 warns falsely about
// the inside of std::regex under the sanitizers.
Drawn drawn(const Explanation& explanation) {
  std::string html;
  explain::appendHtmlTree(html, explanation, explain::HtmlTreeOptions{});
  Drawn found;
  const std::string_view page = html;
  const std::string_view start = "<div class=\"node ";
  const std::string_view id = " id=\"node-";
  const auto isWordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = page.find(start); at != std::string_view::npos; at = page.find(start, at + 1)) {
    std::size_t end = at + start.size();
    const std::size_t kindStart = end;
    while (end < page.size() && isWordCharacter(page[end])) ++end;
    const std::string_view kind = page.substr(kindStart, end - kindStart);
    if (kind.empty() || end == page.size() || page[end] != '"') continue;
    ++end;
    std::string number;
    if (page.substr(end, id.size()) == id) {
      std::size_t digits = end + id.size();
      while (digits < page.size() && std::isdigit(static_cast<unsigned char>(page[digits]))) ++digits;
      if (digits == end + id.size() || digits == page.size() || page[digits] != '"') continue;
      number = std::string(page.substr(end + id.size(), digits - end - id.size()));
      end = digits + 1;
    }
    if (end == page.size() || page[end] != '>') continue;
    const std::size_t text = end + 1;
    const std::string_view rest = page.substr(text, page.find('<', text) - text);
    if (kind == "more") {
      found.summaries.emplace_back(rest);
    } else {
      found.ids.push_back(std::stoul(number));
    }
  }
  return found;
}

std::vector<std::size_t> range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> numbers;
  for (std::size_t number = from; number < to; ++number) numbers.push_back(number);
  return numbers;
}

// A chain of `length` nodes, each the only child of the one before, whose
// last node has the two children given after it.
std::vector<std::vector<std::size_t>> chain(std::size_t length) {
  std::vector<std::vector<std::size_t>> children(length + 2);
  for (std::size_t index = 0; index + 1 < length; ++index) children[index] = {index + 1};
  children[length - 1] = {length, length + 1};
  return children;
}

TEST(ExplainHtmlTree, DeepChainIsCutAtThirtyLevels) {
  const Drawn found = drawn(treeOf(chain(40)));
  EXPECT_EQ(found.ids, range(0, 30));
  EXPECT_EQ(found.summaries, std::vector<std::string>{"12 more nodes below, not drawn; the text report lists every node."});
}

TEST(ExplainHtmlTree, FailingNodeBelowTheLastLevelIsDrawnWithItsOperands) {
  Explanation explanation = treeOf(chain(40));
  failAt(explanation, 39, range(0, 39));
  const Drawn found = drawn(explanation);
  std::vector<std::size_t> expected = range(0, 30);
  for (const std::size_t id : {39, 40, 41}) expected.push_back(id);
  EXPECT_EQ(found.ids, expected);
  EXPECT_EQ(found.summaries,
            std::vector<std::string>{"9 more nodes on 9 levels, not drawn; the failing node is below."});
}

TEST(ExplainHtmlTree, FailingNodeJustBelowTheLastLevelNeedsNoSummary) {
  Explanation explanation = treeOf(chain(31));
  failAt(explanation, 30, range(0, 30));
  const Drawn found = drawn(explanation);
  EXPECT_EQ(found.ids, range(0, 33));
  EXPECT_TRUE(found.summaries.empty());
}

TEST(ExplainHtmlTree, FailingNodePastTheLastBoxIsDrawn) {
  // The root's first child has 450 leaves; its second child fails, with two
  // operands of its own.
  std::vector<std::vector<std::size_t>> children(455);
  children[0] = {1, 452};
  children[1] = range(2, 452);
  children[452] = {453, 454};
  Explanation explanation = treeOf(children);
  failAt(explanation, 452, {0});
  const Drawn found = drawn(explanation);
  std::vector<std::size_t> expected = range(0, 400);
  for (const std::size_t id : {452, 453, 454}) expected.push_back(id);
  EXPECT_EQ(found.ids, expected);
  EXPECT_EQ(found.summaries,
            std::vector<std::string>{"52 more nodes below, not drawn; the text report lists every node."});
}

TEST(ExplainHtmlTree, BoxesCarryTheGivenIdPrefixAndTheirState) {
  Explanation explanation = treeOf({{1, 2}, {}, {}});
  failAt(explanation, 1, {0});
  explanation.nodes[2].state = Node::State::NOT_EVALUATED;
  std::string html;
  explain::HtmlTreeOptions options;
  options.idPrefix = "left-";
  explain::appendHtmlTree(html, explanation, options);
  EXPECT_NE(html.find(R"(<div class="node stopped" id="left-0">)"), std::string::npos) << html;
  EXPECT_NE(html.find(R"(<div class="node failed" id="left-1">)"), std::string::npos) << html;
  EXPECT_NE(html.find(R"(<div class="node unevaluated" id="left-2">)"), std::string::npos) << html;
  EXPECT_NE(html.find("stopped: an operand failed"), std::string::npos);
  EXPECT_EQ(html.rfind(R"(<div class="tree">)", 0), 0u) << "one element of class tree";
}

}  // namespace
