// Names that are no column: found in select's condition and project's list,
// with the nearest column name when one is close enough to be a slip.
#include "explain/column_names.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "explain/layout.h"
#include "model/helper.h"
#include "query/expression.h"

namespace explain {

namespace {

// A node tells of at most this many names; a longer list is summed up.
constexpr std::size_t kMostNames = 5;
// The column list in a note shows at most this many columns.
constexpr int kMostColumns = 20;
// Names longer than this are not matched against the columns: a slip of
// the keyboard makes short names, and the matching is quadratic in length.
constexpr std::size_t kLongestMatched = 64;

std::string quoted(std::string_view text) {
  // Built piece by piece: g++ 12 warns falsely on "`" + a temporary string.
  std::string result(1, '`');
  result += shortenText(text);
  result += '`';
  return result;
}

char lower(char character) { return static_cast<char>(std::tolower(static_cast<unsigned char>(character))); }

// How many edits, letter case aside, turn `from` into `to`, or more than
// `most` when that is more. Edits insert, leave out or change a character,
// or swap two neighbours.
std::size_t editDistance(std::string_view from, std::string_view to, std::size_t most) {
  const std::size_t longer = std::max(from.size(), to.size());
  if (longer - std::min(from.size(), to.size()) > most) return most + 1;
  // Three rows of the usual table: two rows back for the swap.
  std::vector<std::size_t> before(to.size() + 1);
  std::vector<std::size_t> previous(to.size() + 1);
  std::vector<std::size_t> current(to.size() + 1);
  for (std::size_t column = 0; column <= to.size(); ++column) previous[column] = column;
  for (std::size_t row = 1; row <= from.size(); ++row) {
    current[0] = row;
    std::size_t rowBest = current[0];
    for (std::size_t column = 1; column <= to.size(); ++column) {
      const bool same = lower(from[row - 1]) == lower(to[column - 1]);
      std::size_t cost = std::min({previous[column] + 1, current[column - 1] + 1, previous[column - 1] + (same ? 0 : 1)});
      if (row > 1 && column > 1 && lower(from[row - 1]) == lower(to[column - 2]) &&
          lower(from[row - 2]) == lower(to[column - 1])) {
        cost = std::min(cost, before[column - 2] + 1);
      }
      current[column] = cost;
      rowBest = std::min(rowBest, cost);
    }
    if (rowBest > most) return most + 1;
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[to.size()];
}

// The most edits that still make a likely slip, for names of this length:
// none for one or two characters, where any other name is one edit away.
std::size_t mostEdits(std::size_t length) {
  if (length <= 2) return 0;
  if (length <= 5) return 1;
  if (length <= 10) return 2;
  return 3;
}

std::string columnList(const Schema& schema) {
  std::string text = "(";
  const int shown = std::min(schema.getColCount(), kMostColumns);
  for (int colIndex = 0; colIndex < shown; ++colIndex) {
    if (colIndex > 0) text += ", ";
    text += shownName(schema.getColName(colIndex));
  }
  if (shown < schema.getColCount()) text += ", and " + std::to_string(schema.getColCount() - shown) + " more";
  return text + ")";
}

std::string closestClause(const Schema& schema, std::string_view name) {
  const std::optional<std::string> closest = closestColumn(schema, name);
  return closest ? "; the closest column name is " + *closest : "";
}

bool isInteger(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An operand of a condition that reads as a number although it is not
// written as one: a name of no column, or nothing at all.
struct StrayOperand {
  std::string_view text;  // trimmed
  std::size_t begin;      // where the operand stands in the condition
};

// The operands of the parsed `expression` (over `condition`) that read as a
// number without being written as one, in the order they stand.
std::vector<StrayOperand> strayOperands(const Expression& expression, std::string_view condition) {
  std::vector<StrayOperand> stray;
  for (const Expression::Node& node : expression.nodes()) {
    if (!node.isOperand || node.column >= 0) continue;
    const std::string_view text = Helper::trim(condition.substr(node.begin, node.end - node.begin));
    if (!text.empty() && text.front() == '\'') continue;
    if (isInteger(text)) continue;
    stray.push_back({text, node.begin});
  }
  std::sort(stray.begin(), stray.end(),
            [](const StrayOperand& first, const StrayOperand& second) { return first.begin < second.begin; });
  return stray;
}

std::string readsAs(std::string_view operand) {
  return "the number " + std::to_string(Helper::parseNumber(operand));
}

}  // namespace

std::optional<std::string> closestColumn(const Schema& schema, std::string_view name) {
  if (name.empty() || name.size() > kLongestMatched) return std::nullopt;
  std::optional<std::string> best;
  std::size_t bestEdits = 0;
  for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) {
    const std::string& column = schema.getColName(colIndex);
    if (column == name || column.size() > kLongestMatched) continue;
    const std::size_t most = mostEdits(std::max(column.size(), name.size()));
    // Letter case aside: a name that differs in case alone is no edit away.
    const std::size_t edits = editDistance(name, column, most);
    if (edits > most) continue;
    if (!best || edits < bestEdits) {
      best = column;
      bestEdits = edits;
    }
  }
  return best;
}

std::string noColumnText(std::string_view name, std::string_view operand, const Schema& schema) {
  return quoted(name) + " is no column of " + quoted(operand) + " " + columnList(schema);
}

std::vector<std::string> conditionNotes(std::string_view condition, const Schema& schema, std::string_view operand) {
  std::vector<std::string> notes;
  try {
    const Expression expression(condition, schema);
    std::unordered_set<std::string_view> seen;
    std::size_t more = 0;
    for (const StrayOperand& stray : strayOperands(expression, condition)) {
      if (stray.text.empty() || !seen.insert(stray.text).second) continue;
      if (notes.size() == kMostNames) {
        ++more;
        continue;
      }
      notes.push_back(noColumnText(stray.text, operand, schema) + ", so it reads as " + readsAs(stray.text) +
                      closestClause(schema, stray.text));
    }
    if (more > 0) notes.push_back(std::to_string(more) + " more names in the condition are no column either");
  } catch (Expression::Exception) {
    // A condition that cannot be read fails the select, whose reason says why.
    notes.clear();
  }
  return notes;
}

std::vector<std::string> columnListNotes(std::string_view list, const Schema& schema, std::string_view operand) {
  std::vector<std::string> notes;
  std::unordered_set<std::string> seen;
  bool emptyEntry = false;
  std::size_t more = 0;
  // Looked up by hash: a list may name hundreds of thousands of columns.
  const auto columns = schema.firstIndexByName();
  for (std::string& entry : Helper::split(list, ',')) {
    if (entry.empty()) {
      emptyEntry = true;
      continue;
    }
    if (columns.count(entry) > 0 || !seen.insert(entry).second) continue;
    if (notes.size() == kMostNames) {
      ++more;
      continue;
    }
    notes.push_back(noColumnText(entry, operand, schema) + ", so project leaves it out" +
                    closestClause(schema, entry));
  }
  if (more > 0) notes.push_back(std::to_string(more) + " more names in the column list are no column either");
  if (emptyEntry) {
    notes.emplace_back("the column list has an empty entry (two commas in a row, or one at an end), which names "
                       "no column");
  }
  return notes;
}

std::vector<std::string> comparisonOperandLines(std::string_view comparison, const Schema& schema,
                                                std::string_view operand) {
  std::vector<std::string> lines;
  try {
    const Expression expression(comparison, schema);
    const std::vector<Expression::Node>& nodes = expression.nodes();
    if (nodes.empty() || nodes.front().isOperand || nodes.front().ex > Expression::GTE) return lines;
    const std::size_t secondBegin = nodes[nodes.front().child2].begin;
    for (const StrayOperand& stray : strayOperands(expression, comparison)) {
      const char* which = stray.begin < secondBegin ? "first" : "second";
      if (stray.text.empty()) {
        lines.push_back(std::string("Its ") + which + " operand is empty, and an empty operand reads as the number 0.");
      } else {
        lines.push_back(noColumnText(stray.text, operand, schema) + ", so it reads as " + readsAs(stray.text) +
                        closestClause(schema, stray.text) + ".");
      }
    }
  } catch (Expression::Exception) {
    lines.clear();
  }
  return lines;
}

}  // namespace explain
