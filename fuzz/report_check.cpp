// A reading of the node lines of relquery-explain's text report.
#include "fuzz/report_check.h"

#include <optional>

namespace fuzz {

namespace {

// Where the node's text starts on `line`, when the line is a node line that
// is not the root's: past the label, the columns and the connector.
std::optional<std::size_t> afterConnector(std::string_view line) {
  std::size_t at = 0;
  if (line.substr(0, 2) == "[+") {
    at = line.find(']');
    if (at == std::string_view::npos) return std::nullopt;
    for (std::size_t digit = 2; digit < at; ++digit) {
      if (line[digit] < '0' || line[digit] > '9') return std::nullopt;
    }
    // The label is padded with blanks to a whole number of columns.
    ++at;
    while ((at % 4) != 0 && at < line.size() && line[at] == ' ') ++at;
    if ((at % 4) != 0) return std::nullopt;
  }
  for (; at + 4 <= line.size(); at += 4) {
    const std::string_view column = line.substr(at, 4);
    if (column == "|-- " || column == "`-- ") return at + 4;
    if (column != "|   " && column != "    ") return std::nullopt;
  }
  return std::nullopt;
}

// Whether `shown` is how a node of text `text` may be drawn.
bool drawnAs(std::string_view shown, std::string_view text, std::size_t textWidth) {
  if (text.size() <= textWidth) return shown == text;
  if (shown.size() > textWidth) return false;
  for (std::size_t dots = shown.find("..."); dots != std::string_view::npos; dots = shown.find("...", dots + 1)) {
    const std::string_view head = shown.substr(0, dots);
    const std::string_view tail = shown.substr(dots + 3);
    if (text.substr(0, head.size()) == head && text.size() >= tail.size() &&
        text.substr(text.size() - tail.size()) == tail) {
      return true;
    }
  }
  return false;
}

// Whether `status` ends as an evaluated node's does: "  [1 row]" or
// "  [N rows]" for another count N.
bool endsWithRowCount(std::string_view status) {
  const std::size_t open = status.rfind("  [");
  if (open == std::string_view::npos) return false;
  const std::string_view count = status.substr(open + 3);
  const std::size_t digits = count.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos) return false;
  const std::string_view number = count.substr(0, digits);
  return count.substr(digits) == (number == "1" ? " row]" : " rows]");
}

// Whether `rest`, the line after its connector, draws `node`.
bool drawsNode(std::string_view rest, const ExpectedNode& node, std::size_t textWidth) {
  constexpr std::string_view kArrow = "  =>  ";
  for (std::size_t arrow = rest.find(kArrow); arrow != std::string_view::npos && arrow <= textWidth;
       arrow = rest.find(kArrow, arrow + 1)) {
    if (!drawnAs(rest.substr(0, arrow), node.text, textWidth)) continue;
    const std::string_view status = rest.substr(arrow + kArrow.size());
    switch (node.state) {
      case ExpectedNode::State::NOT_EVALUATED: return status == "(not evaluated)";
      case ExpectedNode::State::STOPPED: return status == "stopped: an operand failed";
      case ExpectedNode::State::FAILED: return status.substr(0, 8) == "FAILED: ";
      // The header may read like anything, a failure included (a table
      // renamed "FAILED: X"); the row count after it may not.
      case ExpectedNode::State::EVALUATED: return endsWithRowCount(status);
    }
  }
  return false;
}

}  // namespace

std::string treeFault(std::string_view report, const std::vector<ExpectedNode>& nodes, std::size_t textWidth) {
  std::size_t next = 0;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start < report.size();) {
    std::size_t end = report.find('\n', start);
    if (end == std::string_view::npos) end = report.size();
    const std::string_view line = report.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (line.empty()) break;
    std::optional<std::size_t> textStart = lineNumber == 1 ? std::optional<std::size_t>(0) : afterConnector(line);
    if (!textStart) continue;
    if (next == nodes.size()) return "line " + std::to_string(lineNumber) + " draws a node beyond the last one";
    if (!drawsNode(line.substr(*textStart), nodes[next], textWidth)) {
      return "line " + std::to_string(lineNumber) + " does not draw node " + std::to_string(next) + " as it is";
    }
    ++next;
  }
  if (next != nodes.size()) return std::to_string(nodes.size() - next) + " nodes are not drawn";
  return {};
}

}  // namespace fuzz
