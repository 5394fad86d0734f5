// The reasons of failures, read from what the run met: the failing node's
// operands, the operation's report of the row and values, the rows the
// output order could not put in order. Nothing here evaluates again.
#include "explain/reasons.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "explain/column_names.h"
#include "explain/layout.h"
#include "files/iohandler.h"
#include "model/helper.h"
#include "query/evaluator.h"
#include "query/expression.h"

namespace explain {

namespace {

// A piece of the query or of the input in backquotes, shortened when long.
std::string quoted(std::string_view text) {
  // Built piece by piece: g++ 12 warns falsely on "`" + a temporary string.
  std::string result(1, '`');
  result += shortenText(text);
  result += '`';
  return result;
}

// A count of 1 takes `one`, and zero takes `many` like larger counts: plural(1, "name", "names")
// gives "1 name", plural(0, "column", "columns") gives "0 columns".
std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The items joined by ", ", the first ones only when they are many.
std::string joined(const std::vector<std::string>& items) {
  // The two words name what the list leaves out, as in "... and 12 more columns", so this helper
  // suits lists of columns and would mislabel the tail of anything else. Its callers pass unpaired
  // columns and shared column names.
  ShownList shown(", ", "column", "columns");
  for (const std::string& item : items) shown.add(item);
  return shown.text();
}

std::string headerOf(const Table& table) { return shownHeader(table); }

// Name and type are joined before shownName sees them, so a long pair is shortened as one text,
// not the name and the type apart.
std::string columnText(const Schema& schema, int colIndex) {
  return shownName(schema.getColName(colIndex) + " " + schema.getColTypeName(colIndex));
}

// "The rows R and S differ first in column c, where ...", or with other
// words before the two rows.
std::string clashSentence(const Clash& clash, std::string_view first = "The rows ", std::string_view second = "") {
  // A Clash does not tell which of its two rows holds the text. The leading quote does, since
  // values come as the output file writes them: a text as 'x', a number bare. With firstValue
  // `'b'` and secondValue `7`, firstIsText is true, so `number` is 7 and `text` is 'b', whichever
  // row came first.
  const bool firstIsText = !clash.firstValue.empty() && clash.firstValue.front() == '\'';
  const std::string& number = firstIsText ? clash.secondValue : clash.firstValue;
  const std::string& text = firstIsText ? clash.firstValue : clash.secondValue;
  // `second` goes after the " and ", so a caller with two kinds of row can name both:
  // explainMinusTypes passes "The left row " and "the right row ", while the defaults give "The
  // rows R and S".
  return std::string(first) + clash.firstRow + " and " + std::string(second) + clash.secondRow +
         " differ first in column " + clash.column + ", where one holds the number " + number + " and the other the text " +
         text + ".";
}

// Whether a parenthesis stands between quotes in `text`, where it counts all
// the same.
bool quotedParenthesis(std::string_view text) {
  // The quote state flips before the test, so in `EQ(a,'(')` the first parenthesis is passed over
  // and the second returns true. A quote left open shelters all that follows it, to the end of
  // `text`, so callers cut `text` off at the parenthesis they ask about where they know it.
  bool inQuote = false;
  for (const char current : text) {
    if (current == '\'') inQuote = !inQuote;
    if (inQuote && (current == '(' || current == ')')) return true;
  }
  return false;
}

// Kept as a view, so it is added with emplace_back: a std::string is built from a string_view by
// an explicit constructor, which push_back would not call.
constexpr std::string_view kQuotedParenthesis =
    "Quotes shelter commas, not parentheses: a parenthesis between quotes counts too.";

// Chosen by the keyword and not by the node's form, because the callers hold malformed nodes,
// whose form is MALFORMED whatever keyword they begin with. Other forms give an empty string.
std::string usage(QueryForm keyword) {
  switch (keyword) {
    case QueryForm::UNION: return "union takes two tables: union(left,right).";
    case QueryForm::MINUS: return "minus takes two tables: minus(left,right).";
    case QueryForm::PRODUCT: return "product takes two tables: product(left,right).";
    case QueryForm::PROJECT: return "project takes a table and a column list: project(table,name, name).";
    case QueryForm::RENAME: return "rename takes a table and its new header: rename(table,Name(name, name)).";
    case QueryForm::SELECT: return "select takes a table and a condition: select(table,EQ(name,'value')).";
    default: return {};
  }
}

// `which` is 0 for the sole or left operand and 1 for the right one, and the node must have that
// child. An empty operand gets words in place of an empty pair of backquotes.
std::string operandText(const QueryTree& tree, const QueryNode& node, int which) {
  const std::string_view text = tree.textOf(tree.node(node.children[which]).text);
  return text.empty() ? "(an empty name)" : quoted(text);
}

// A character as a sentence names it: "a blank", "a tab" or `x`.
std::string characterName(std::string_view character) {
  if (character == " ") return "a blank";
  if (character == "\t") return "a tab";
  return quoted(character);
}

// A keyword form's parenthesis is whatever character stands in its place:
// the one after the keyword opens, the last one closes.
bool opensWithOther(const QueryTree& tree, const QueryNode& node) {
  // In `union[a,b)` the keyword has 5 characters, so text[5], the `[`, is looked at. The size test
  // keeps a bare keyword, which has no character there, from being read past its end.
  const std::string_view text = tree.textOf(node.text);
  const std::size_t after = keywordOf(node.keyword).size();
  return text.size() > after && text[after] != '(';
}

bool closesWithOther(const QueryTree& tree, const QueryNode& node) {
  // Two characters or more must follow the keyword, so that the last one is not also the opening
  // one: `union(` has 6 characters, not more than 5 + 1, and gives false. A true result also tells
  // parenthesisSlips that the text has a second to last character to read.
  const std::string_view text = tree.textOf(node.text);
  return text.size() > keywordOf(node.keyword).size() + 1 && text.back() != ')';
}

// To be called after opensWithOther has said true, which ensures that a character follows the
// keyword. The sentence is left without its end, so that callers can close it with a full stop or
// go on with ", so ...".
std::string openingSlip(const QueryTree& tree, const QueryNode& node) {
  const std::string_view text = tree.textOf(node.text);
  return "The character after the keyword, " + characterName(text.substr(keywordOf(node.keyword).size(), 1)) +
         ", is taken for its opening parenthesis";
}

// The counterpart of openingSlip, with the same open end, for a node on which closesWithOther is
// true.
std::string closingSlip(const QueryTree& tree, const QueryNode& node) {
  return "The last character, " + characterName(tree.textOf(node.text).substr(node.text.size() - 1)) +
         ", is taken for its closing parenthesis";
}

bool takesTwoTables(QueryForm form) {
  return form == QueryForm::UNION || form == QueryForm::MINUS || form == QueryForm::PRODUCT;
}

// What the second argument of a keyword form is.
std::string secondArgumentName(QueryForm form) {
  // The default serves the three forms that take two tables; the forms named here have something
  // other than a table in second place.
  switch (form) {
    case QueryForm::PROJECT: return "the column list";
    case QueryForm::RENAME: return "the new name and columns";
    case QueryForm::SELECT: return "the condition";
    default: return "the right operand";
  }
}

// Where a character other than a parenthesis stands in a parenthesis's
// place and so decides the failure of `failing`: in the failing form itself,
// or at the end of a form whose last argument the failing one is, which then
// takes the `)` meant to close that form.
std::vector<std::string> parenthesisSlips(const QueryTree& tree, const QueryNode& failing) {
  std::vector<std::string> lines;
  // The slips of a malformed node itself are left out here, because explainMalformed already tells
  // them for a node without a separator and they would appear twice. The walk over the outer forms
  // below is made for malformed nodes too.
  if (failing.form != QueryForm::MALFORMED && failing.isKeywordForm()) {
    if (opensWithOther(tree, failing)) {
      const std::string_view first = tree.textOf(failing.firstArgument());
      lines.push_back(openingSlip(tree, failing) + ", so " +
                      (takesTwoTables(failing.form) ? "the left operand" : "the operand") + " is " +
                      (first.empty() ? "empty" : quoted(first)) + ".");
    }
    if (closesWithOther(tree, failing)) {
      const std::string_view second = tree.textOf(failing.secondArgument());
      lines.push_back(closingSlip(tree, failing) + ", so " + secondArgumentName(failing.form) + " is " +
                      (second.empty() ? "empty" : quoted(second)) + ".");
    }
  }
  // Goes from the failing node's parent up to the root, since the outer form that lost its `)` may
  // stand several levels further out.
  for (QueryNode::Id id = failing.parent; id != QueryNode::kNone; id = tree.node(id).parent) {
    const QueryNode& form = tree.node(id);
    const std::string_view text = tree.textOf(form.text);
    // In `union(a,minus(b,c);` the `;` at offset 18 closes the union, whose arguments therefore
    // end at 18, where the failing minus ends as well, and the character at 17 is a `)`: the minus
    // took it. A form whose arguments end elsewhere does not have the failing one last. The test
    // of the last two characters comes after closesWithOther, which vouches that size() - 2 is a
    // valid offset.
    if (form.form == QueryForm::MALFORMED || form.arguments().end != failing.text.end ||
        !closesWithOther(tree, form) || text[text.size() - 2] != ')') {
      continue;
    }
    lines.push_back("The last character of " + quoted(text) + ", " + characterName(text.substr(text.size() - 1)) +
                    ", is taken for its closing parenthesis, so the `)` before it ends " +
                    quoted(tree.textOf(failing.text)) + ".");
  }
  return lines;
}

// Reads the cause that the parse recorded in the node and adds lines for it. With
// Malformation::NONE it adds nothing, and nodeFailure then falls back on its general line.
void explainMalformed(const QueryTree& tree, const QueryNode& node, FailureReport& report) {
  const std::string keyword(keywordOf(node.keyword));
  const std::string_view text = tree.textOf(node.text);
  switch (node.malformation) {
    case Malformation::BARE_KEYWORD:
      report.reason.push_back(quoted(text) + " is the keyword alone, with no arguments.");
      report.reason.push_back(usage(node.keyword));
      return;
    case Malformation::NO_SEPARATOR: {
      const std::string_view arguments = tree.textOf(node.arguments());
      const std::string rule = keyword + " needs two arguments cut apart by a comma outside parentheses and quotes";
      // Both sentences begin with `rule`; they part because an empty argument text has nothing to
      // quote.
      report.reason.push_back(arguments.empty() ? rule + ", and its argument text is empty."
                                                : rule + ", and its arguments " + quoted(arguments) + " hold none.");
      if (opensWithOther(tree, node)) report.reason.push_back(openingSlip(tree, node) + ".");
      if (closesWithOther(tree, node)) report.reason.push_back(closingSlip(tree, node) + ".");
      report.reason.push_back(usage(node.keyword));
      return;
    }
    case Malformation::EXCESS_CLOSE: {
      report.reason.push_back("A `)` in the arguments of " + keyword +
                              " closes more than was opened before it, before a comma could cut them in two.");
      // The span runs from the start of the arguments through the `)` at fault, which the + 1
      // takes in, so the hint also appears when that very `)` is the quoted one. Parentheses after
      // it had no part in the failure and are not looked at.
      if (quotedParenthesis(tree.textOf(Span{node.arguments().begin, node.position + 1}))) {
        report.reason.emplace_back(kQuotedParenthesis);
      }
      // The node as a whole is marked by nodeFailure; `part` points inside it at one character.
      report.part = Span{node.position, node.position + 1};
      report.partLabel = "the `)` too many";
      return;
    }
    case Malformation::NONE: return;
  }
}

void explainSetOperands(const QueryTree& tree, const QueryNode& node, const FailedOperation& operation,
                        FailureReport& report) {
  const Table& left = operation.left;
  // Dereferenced without a test: this is called for union and minus, and relies on the operation
  // having kept its right operand. explainProduct relies on the same.
  const Table& right = *operation.right;
  const Schema& leftSchema = left.getSchema();
  const Schema& rightSchema = right.getSchema();
  const std::string keyword(keywordOf(node.form));
  report.reason.push_back(keyword + " needs operands with the same columns, names and types, in any order.");
  report.reason.push_back("The left operand " + operandText(tree, node, 0) + " is " + headerOf(left) + ".");
  report.reason.push_back("The right operand " + operandText(tree, node, 1) + " is " + headerOf(right) + ".");
  // matchColumns gives one entry for each column of `from`, negative where `to` has no partner for
  // it. It looks from one side, so it is called both ways: either operand may have columns left
  // over.
  auto unpaired = [](const Schema& from, const Schema& to) {
    std::vector<std::string> columns;
    const std::vector<int> match = Schema::matchColumns(from, to);
    for (int colIndex = 0; colIndex < from.getColCount(); ++colIndex) {
      if (match[static_cast<std::size_t>(colIndex)] < 0) columns.push_back(columnText(from, colIndex));
    }
    return columns;
  };
  const std::vector<std::string> leftOnly = unpaired(leftSchema, rightSchema);
  const std::vector<std::string> rightOnly = unpaired(rightSchema, leftSchema);
  // For W(a int, b char) and V(a int, c char) the line reads "Unpaired: b char on the left; c char
  // on the right." The `;` comes when both sides have something to list, and the line is dropped
  // when neither has.
  std::string line = "Unpaired:";
  if (!leftOnly.empty()) line += " " + joined(leftOnly) + " on the left";
  if (!leftOnly.empty() && !rightOnly.empty()) line += ";";
  if (!rightOnly.empty()) line += " " + joined(rightOnly) + " on the right";
  if (!leftOnly.empty() || !rightOnly.empty()) report.reason.push_back(line + ".");
}

void explainProduct(const QueryTree& tree, const QueryNode& node, const FailedOperation& operation,
                    FailureReport& report) {
  const Table& left = operation.left;
  const Table& right = *operation.right;
  const Schema& leftSchema = left.getSchema();
  const Schema& rightSchema = right.getSchema();
  std::vector<std::string> shared;
  // Looked up by hash: operands may have hundreds of thousands of columns.
  const auto rightNames = rightSchema.firstIndexByName();
  // `seen` keeps a name that the left operand has twice from being listed twice, and `shared` in
  // the order of the left operand's columns. Its keys are views of names held by the schema, which
  // outlives them.
  std::unordered_set<std::string_view> seen;
  for (int colIndex = 0; colIndex < leftSchema.getColCount(); ++colIndex) {
    const std::string& name = leftSchema.getColName(colIndex);
    if (rightNames.count(name) > 0 && seen.insert(name).second) shared.push_back(shownName(name));
  }
  // The verb phrase follows the number of distinct shared names, not of columns: two left columns
  // of one name still read "the column".
  report.reason.push_back("product needs operands that share no column name (types do not matter), and both have " +
                          std::string(shared.size() == 1 ? "the column " : "the columns ") + joined(shared) + ".");
  report.reason.push_back("The left operand " + operandText(tree, node, 0) + " is " + headerOf(left) + ".");
  report.reason.push_back("The right operand " + operandText(tree, node, 1) + " is " + headerOf(right) + ".");
  report.reason.push_back("Rename the columns of one operand first, with rename.");
}

// Tells two failures apart: a list that names no column, explained with the closest names there
// are, and a result that would have one column name more than once. For the second it stops at the
// first such column, in the operand's order.
void explainProject(const QueryTree& tree, const QueryNode& node, const Table& operand, FailureReport& report) {
  const Schema& schema = operand.getSchema();
  const std::string_view list = tree.textOf(node.columnList());
  report.part = node.columnList();
  report.partLabel = "the column list";
  report.reason.push_back("project needs a column list that names at least one column of its operand, and none twice.");
  const std::string operandLine = "the operand " + operandText(tree, node, 0) + ", " + headerOf(operand);
  if (Schema::getHeaderForColumns(schema, list).empty()) {
    report.reason.push_back(Helper::trim(list).empty()
                                ? "The column list is empty, so it names no column of " + operandLine + "."
                                : "The column list " + quoted(list) + " names no column of " + operandLine + ".");
    // Each closest name costs a look at every column: a list of thousands
    // of names gets a few.
    constexpr std::size_t kMostClosestNames = 10;
    std::unordered_set<std::string> named;
    for (const std::string& entry : Helper::split(list, ',')) {
      // `named` counts the distinct entries tried, with or without a closest column found, so the
      // limit bounds the searches and not the lines. A repeated entry is skipped by the next test
      // and uses up nothing.
      if (named.size() == kMostClosestNames) break;
      if (!named.insert(entry).second) continue;
      if (const std::optional<std::string> closest = closestColumn(schema, entry)) {
        report.reason.push_back("The closest column name to " + quoted(std::string_view(entry)) + " is " +
                                shownName(*closest) + ".");
      }
    }
    return;
  }
  // Counted by hash: lists and operands may be hundreds of thousands long.
  std::unordered_map<std::string_view, std::size_t> namings;
  // Held in a variable of its own because the keys of `namings` are views into these strings; a
  // temporary in the loop would leave them dangling.
  const std::vector<std::string> entries = Helper::split(list, ',');
  for (const std::string& entry : entries) ++namings[entry];
  std::unordered_map<std::string_view, int> columnsNamed;
  for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) ++columnsNamed[schema.getColName(colIndex)];
  // Follows the operand's columns and not the list, so the column reported is the first one at
  // fault in the header.
  for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) {
    const std::string name = shownName(schema.getColName(colIndex));
    const auto found = namings.find(schema.getColName(colIndex));
    const std::size_t naming = found == namings.end() ? 0 : found->second;
    // Each column was counted above, so this lookup finds an entry of at least 1 and does not add
    // one.
    const int columns = columnsNamed[schema.getColName(colIndex)];
    // For the list `a,b,a` the entry of `a` is 2, and the line says "twice"; from 3 on it gives
    // the number. This comes before the test of the operand's own duplicates, so a list that
    // repeats a name is blamed first, even if the operand has that name twice as well.
    if (naming >= 2) {
      report.reason.push_back("The column list names the column " + name + " " +
                              (naming == 2 ? std::string("twice") : std::to_string(naming) + " times") + ".");
      return;
    }
    // One naming is enough to fail when it fits several columns: with two columns `a` in the
    // operand, the list `a` keeps both, and the result would have the name twice.
    if (naming == 1 && columns >= 2) {
      report.reason.push_back("The operand " + operandText(tree, node, 0) + ", " + headerOf(operand) + ", has " +
                              std::to_string(columns) + " columns named " + name + ", so the list keeps " + name +
                              " more than once.");
      return;
    }
  }
}

void explainRename(const QueryTree& tree, const QueryNode& node, const Table& operand, FailureReport& report) {
  const std::string_view list = tree.textOf(node.columnList());
  // One name more than there are commas, so `x,,y` gives 3 and an empty list gives 1, not 0.
  // Quotes are not considered: a comma between them counts too.
  const std::size_t names = static_cast<std::size_t>(Helper::countChar(list, ',')) + 1;
  report.part = node.columnList();
  report.partLabel = "the new names";
  report.reason.push_back("rename needs one new name for each column of its operand, the names cut at every comma.");
  // An empty or blank list is described in words, because quoting it would show nothing; the 1 it
  // gives needs saying, since a reader would expect 0.
  report.reason.push_back((Helper::trim(list).empty() && names == 1 ? std::string("The list is empty, which gives 1 name")
                                                                     : "The list " + quoted(list) + " gives " +
                                                                           plural(names, "name", "names")) +
                          ", and the operand " +
                          operandText(tree, node, 0) + ", " + headerOf(operand) + ", has " +
                          plural(operand.getColCount(), "column", "columns") + ".");
}

// "EQ, NEQ, ... OR and NOT".
std::string conditionKeywords() {
  // Relies on the order of the Expr values: EQ first, the keywords without a gap up to PRIMITIVE,
  // which is left out, and NOT as the last of them, since " and " is put before NOT wherever it
  // stands.
  std::string list;
  for (int kind = Expression::EQ; kind < Expression::PRIMITIVE; ++kind) {
    if (kind > Expression::EQ) list += kind == Expression::NOT ? " and " : ", ";
    list += Expression::keywordOf(static_cast<Expression::Expr>(kind));
  }
  return list;
}

// A number is written out in full; a text goes through writtenValue, which adds its quotes and
// shortens it when long.
std::string valueText(const BasicType& value) {
  if (value.isNumber()) return "the number " + std::to_string(value.getNumber());
  return "the text " + writtenValue(value);
}

// The keyword part of a condition part whose keyword fits none of the forms;
// `twoArguments` tells whether a comma cut its arguments in two.
std::string keywordReason(std::string_view part, bool twoArguments) {
  // Without a `(` the whole part would be the keyword, since substr stops at the end. The tests
  // below run from the exact spelling to looser ones, and their order matters: each takes for
  // granted that the ones above it did not apply.
  const std::string_view keyword = part.substr(0, part.find('('));
  if (keyword.empty()) return "The condition part " + quoted(part) + " has no keyword before its `(`.";
  // The number of arguments is not looked at here: NOT with one argument is a proper form, so a
  // NOT that arrives here was given two.
  if (keyword == Expression::keywordOf(Expression::NOT)) {
    return "NOT takes one condition, and " + quoted(part) + " gives it two.";
  }
  if (!twoArguments && Expression::isKeyword(keyword)) {
    return std::string(keyword) + " takes two arguments, and " + quoted(part) + " gives it one.";
  }
  // Tried after the exact keywords, so a match here means that blanks made the difference: in `EQ
  // (a,b)` the keyword is read as `EQ` with a blank behind it, which trimming turns into a known
  // one.
  if (Expression::isKeyword(Helper::trim(keyword))) {
    return quoted(keyword) + " is not a condition keyword: a blank before a keyword, or between it and its `(`, "
                             "is part of it.";
  }
  return quoted(keyword) + " is not a condition keyword; they are " + conditionKeywords() + ", in capitals.";
}

// What is wrong with the part of the condition of `node` that `fault`
// describes, found in select over `table`.
void explainConditionFault(const QueryTree& tree, const QueryNode& node, const Table& table,
                           const Expression::Fault& fault, FailureReport& report) {
  // The fault's offsets count from the start of the condition, while the report's spans count from
  // the start of the query, so each span below adds conditionSpan.begin. With a condition at 9, a
  // fault from 3 to 8 becomes 12 to 17.
  const Span conditionSpan = node.condition();
  const std::string_view condition = tree.textOf(conditionSpan);
  const std::string_view part = condition.substr(fault.begin, fault.end - fault.begin);
  // The default mark is the whole failing part. The cases that know a more exact place, a keyword,
  // a parenthesis or a comma, replace both the mark and its label.
  report.part = Span{conditionSpan.begin + fault.begin, conditionSpan.begin + fault.end};
  report.partLabel = "the failing part of the condition";
  switch (fault.kind) {
    case Expression::Fault::UNBALANCED:
      // An unbalanced part has one kind of parenthesis and lacks the other, so looking for `(` is
      // enough to tell which one is missing.
      report.reason.push_back("The condition part " + quoted(part) +
                              (part.find('(') != std::string_view::npos ? " has a `(` but no `)`."
                                                                        : " has a `)` but no `(`."));
      if (part.find('\'') != std::string_view::npos) report.reason.emplace_back(kQuotedParenthesis);
      break;
    case Expression::Fault::UNKNOWN_KEYWORD: {
      // A fault position before the end of the part means that a comma was found there; a position
      // at the end stands for no comma.
      report.reason.push_back(keywordReason(part, fault.position < fault.end));
      // Mark the keyword (or the "(" when there is none).
      const std::size_t keywordEnd = conditionSpan.begin + fault.begin + part.find('(');
      // With the condition at 10 and the part `FOO(a,b)` at 4 within it, the mark goes from 14 to
      // 17. In `(a,b)` the keyword has no length, and the max widens the mark to one character, so
      // that it still shows.
      report.part = Span{conditionSpan.begin + fault.begin, std::max(keywordEnd, conditionSpan.begin + fault.begin + 1)};
      report.partLabel = "the keyword";
      break;
    }
    case Expression::Fault::EXCESS_CLOSE: {
      report.reason.push_back("A `)` in the condition part " + quoted(part) +
                              " closes more than was opened before it.");
      // Cut off just after the `)` at fault, as in explainMalformed, so that quotes later in the
      // condition do not bring up the hint.
      if (quotedParenthesis(condition.substr(fault.begin, fault.position + 1 - fault.begin))) {
        report.reason.emplace_back(kQuotedParenthesis);
      }
      report.part = Span{conditionSpan.begin + fault.position, conditionSpan.begin + fault.position + 1};
      report.partLabel = "the `)` too many";
      break;
    }
    case Expression::Fault::OPERAND_COMMA:
      report.reason.push_back("The operand " + quoted(Helper::trim(part)) +
                              " holds a comma outside quotes, but a comparison takes exactly two operands.");
      report.part = Span{conditionSpan.begin + fault.position, conditionSpan.begin + fault.position + 1};
      report.partLabel = "the comma";
      break;
    case Expression::Fault::ONE_QUOTE:
      report.reason.push_back("The operand " + quoted(Helper::trim(part)) + " has a quote at one end only.");
      break;
    case Expression::Fault::OPERAND_AS_CONDITION:
      // Three cases by what is left after trimming: a real operand, which can be quoted; nothing,
      // with the part as long as the condition, so that the whole condition is blank or empty; and
      // nothing inside a larger condition, such as the second argument of `AND(EQ(a,1),)`.
      if (!Helper::trim(part).empty()) {
        report.reason.push_back(quoted(Helper::trim(part)) +
                                " is an operand (a column name or a literal) where a condition is expected: NOT, "
                                "AND, OR and select itself take conditions.");
      } else if (part.size() == condition.size()) {
        report.reason.push_back(std::string(part.empty() ? "The condition is empty" : "The condition holds only blanks") +
                                ", and select needs one, such as EQ(name,'value').");
      } else {
        report.reason.push_back(std::string(part.empty() ? "An empty part" : "A part of blanks only") +
                                " stands where a condition is expected: NOT, AND, OR and select itself take "
                                "conditions.");
      }
      break;
    case Expression::Fault::CONDITION_AS_OPERAND:
      report.reason.push_back(quoted(part) +
                              " compares conditions, but a comparison takes two operands (column names or literals).");
      break;
    case Expression::Fault::NUMBER_AND_TEXT:
      report.reason.push_back(quoted(part) + " compares " + valueText(fault.first) + " with " +
                              valueText(fault.second) + ", and a number and a text cannot be compared.");
      // The lines added here are about the two operands of the comparison, read against the
      // columns of the operand table, whose text in the query is passed along.
      for (std::string& line : comparisonOperandLines(part, table.getSchema(), tree.textOf(
                                                          tree.node(node.children[0]).text))) {
        report.reason.push_back(std::move(line));
      }
      break;
  }
}

void explainSelect(const QueryTree& tree, const QueryNode& node, const FailedOperation& operation,
                   FailureReport& report) {
  // Without a recorded fault there is nothing to point at; the reason stays empty and nodeFailure
  // supplies its general line.
  if (!operation.report.conditionFault) return;
  explainConditionFault(tree, node, operation.left, *operation.report.conditionFault, report);
  const Table& table = operation.left;
  // A row is recorded when the condition failed on that row's values; its index counts in the left
  // table, the operand of select. Without one, the condition could not be read at all, which comes
  // to light at the first row.
  const std::optional<std::size_t>& failedRow = operation.report.row;
  if (failedRow) {
    report.reason.push_back("It fails on the row " + shownRow(table.rows()[*failedRow]) + " of " +
                            operandText(tree, node, 0) + ", the first in table order to reach it.");
  } else {
    report.reason.push_back("select reads its condition at the first row of " + operandText(tree, node, 0) +
                            " (a table without rows never reads it).");
  }
}

// Union and projection remove duplicate rows from their result, and met
// `clash` doing so.
void explainDuplicateRemoval(const std::string& keyword, const std::optional<RowClash>& clash, FailureReport& report) {
  // The general sentence holds even when no clash was recorded; the two rows are added when there
  // is one.
  report.reason.push_back(keyword + " removes duplicate rows, comparing them column by column, and two of them meet a "
                                    "number beside a text.");
  if (clash) report.reason.push_back(clashSentence(describeClash(*clash)));
}

// Minus met `clash` among its left rows, as it removed their duplicates, or
// between a left row and a right one.
void explainMinusTypes(const std::optional<RowClash>& clash, FailureReport& report) {
  if (!clash) return;
  // The two stages of minus need different words, because in the first both rows come from the
  // left operand and calling one of them a right row would mislead.
  if (!clash->betweenOperands) {
    report.reason.push_back("minus first removes duplicate rows from its left operand, comparing them column by "
                            "column, and two of them meet a number beside a text.");
    report.reason.push_back(clashSentence(describeClash(*clash)));
    return;
  }
  report.reason.push_back("minus compares each left row with the right rows in their order, up to the first equal "
                          "one, and a left row meets a number beside a text.");
  // Counts on the clash holding the left row first and the right row second, as the words are put
  // before them in that order.
  report.reason.push_back(clashSentence(describeClash(*clash), "The left row ", "the right row "));
}

// The column of a header line at fault, and what is wrong with it.
void explainHeader(std::string_view header, FailureReport& report) {
  const std::optional<Table::ColumnListSpan> list = Table::columnListSpan(header);
  if (!list) {
    if (header.find('(') != std::string_view::npos) {
      report.reason.push_back("It has no `)`.");
    } else {
      report.reason.push_back(Helper::trim(header).empty()
                                  ? "It holds only blanks, and a line of blanks is not an empty line."
                                  : "It has no `(`.");
    }
    return;
  }
  // The columns, read as the parse reads them, as offsets into the header.
  std::vector<Schema::ColumnSpan> fields = Schema::columnSpans(header.substr(list->begin, list->end - list->begin));
  // columnSpans was given the text between the parentheses, so its offsets start there. They are
  // moved to count from the start of the header, which is the line the report shows and marks.
  for (Schema::ColumnSpan& field : fields) {
    field.begin += list->begin;
    field.end += list->begin;
  }
  for (const Schema::ColumnSpan& field : fields) {
    const std::string_view column = header.substr(field.begin, field.end - field.begin);
    // Each column is parsed alone by Schema's own constructor, so what counts as a bad column is
    // decided there and not by a second set of rules here. A column that parses goes on to the
    // next; one that throws Schema::Exception falls out of the catch into the explanation. Other
    // exceptions pass through.
    try {
      (void)Schema(column);
      continue;
    } catch (Schema::Exception) {
    }
    // An empty column has no width, and the max gives it one character to mark: in `T(a int,,b
    // char)` it lies at 8, so the mark is 8 to 9, the second comma.
    report.part = Span{field.begin, std::max(field.end, field.begin + 1)};
    report.partLabel = "this column";
    // The tests go by the number of blanks: with an empty column, several blanks and no blank
    // ruled out, exactly one blank is left, and the fault must be in the type behind it.
    if (column.empty()) {
      report.reason.push_back(fields.size() == 1 ? "Its column list is empty."
                                                 : "It has an empty column (two commas in a row, or one at an end).");
    } else if (Helper::countChar(column, ' ') > 1) {
      report.reason.push_back("The column " + quoted(column) +
                              " holds more than one blank; a column is a name and a type joined by one blank.");
    } else if (Helper::countChar(column, ' ') == 0) {
      report.reason.push_back("The column " + quoted(column) + " has no type.");
    } else {
      report.reason.push_back("The type of the column " + quoted(column) +
                              " begins with neither int nor char (letter case counts).");
    }
    return;
  }
  // The first column whose name an earlier column has, found in one pass so
  // that a header of many columns costs no more than reading it.
  std::unordered_set<std::string_view> names;
  // Reached when every column parses alone, so what can still be wrong between them is a repeated
  // name.
  names.reserve(fields.size());
  for (const Schema::ColumnSpan& field : fields) {
    const std::string_view column = header.substr(field.begin, field.end - field.begin);
    const std::string_view name = column.substr(0, column.find(' '));
    // insert tells whether the name is new. In `T(a int,b int,a char)` the third column is the
    // first to fail this, though its type differs: the name alone counts.
    if (names.insert(name).second) continue;
    report.reason.push_back("Two columns are named " + std::string(name) + ".");
    report.part = Span{field.begin, field.end};
    report.partLabel = "the second column of that name";
    return;
  }
}

// The reason why the operation of `node` failed with `failure`, from its
// operands and what it met.
void explainOperation(const QueryTree& tree, const QueryNode& node, const ::Failure& failure,
                      const FailedOperation& operation, FailureReport& report) {
  // The kind of failure is looked at first and the form second, since union, minus and project can
  // fail both on their columns and on their values. A pair that has no case adds no reason, and
  // nodeFailure then gives its general line.
  const std::optional<RowClash>& clash = operation.report.clash;
  if (failure.kind == FailureKind::SCHEMA) {
    switch (node.form) {
      case QueryForm::UNION:
      case QueryForm::MINUS: explainSetOperands(tree, node, operation, report); break;
      case QueryForm::PRODUCT: explainProduct(tree, node, operation, report); break;
      case QueryForm::PROJECT: explainProject(tree, node, operation.left, report); break;
      case QueryForm::RENAME: explainRename(tree, node, operation.left, report); break;
      default: break;
    }
  } else if (failure.kind == FailureKind::TYPE) {
    switch (node.form) {
      case QueryForm::UNION: explainDuplicateRemoval("union", clash, report); break;
      case QueryForm::MINUS: explainMinusTypes(clash, report); break;
      case QueryForm::PROJECT: explainDuplicateRemoval("project", clash, report); break;
      default: break;
    }
  } else if (failure.kind == FailureKind::PARSE && node.form == QueryForm::SELECT) {
    explainSelect(tree, node, operation, report);
  }
}

}  // namespace

FailureReport readingFailure(const ::Failure& failure, const std::filesystem::path& path, std::size_t linesRead) {
  FailureReport report;
  const std::string shownPath = path.string();
  report.message = std::string(failure.message);
  if (failure.kind == FailureKind::IO) {
    // The overloads with an error code are used so that a path that cannot be examined does not
    // throw while a failure is being reported; exists then gives false.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      report.reason.push_back("The input file " + shownPath + " does not exist.");
    } else if (std::filesystem::is_directory(path, error)) {
      report.reason.push_back("The input file " + shownPath + " is a folder.");
    } else {
      report.reason.push_back("The input file " + shownPath + " cannot be read.");
    }
    return report;
  }
  // These failures are not tied to a line of the file, so the report ends with a reason and no
  // marked line.
  if (failure.kind != FailureKind::SCHEMA) {
    report.reason.push_back(failure.kind == FailureKind::OUT_OF_MEMORY
                                ? "Reading the input file needed more memory than the machine gives."
                                : "Reading the input file failed.");
    return report;
  }
  // A header failed to parse, and it was the last line read. Read up to it
  // once more to show it.
  std::ifstream file(path, std::ios::binary);
  LineReader lines(file);
  std::string_view line;
  // Each call replaces `line`, so after linesRead calls it holds the last line that was read, the
  // header at fault. It is then copied into the report, which outlives the reader and the file.
  for (std::size_t number = 0; number < linesRead; ++number) (void)lines.next(line);
  report.line = std::string(line);
  report.lineLabel = "line " + std::to_string(linesRead) + " of the input file";
  report.mark = Span{0, report.line.size()};
  report.reason.push_back("Line " + std::to_string(linesRead) +
                          " of the input file starts a table, and it is no table header, Name(column type, ...).");
  // The header passed is a view of report.line itself, so explainHeader may add reasons and set
  // the part but must leave report.line as it is.
  explainHeader(report.line, report);
  return report;
}

FailureReport nodeFailure(const QueryTree& tree, const QueryNode& node, const ::Failure& failure,
                          const FailedOperation* operation) {
  FailureReport report;
  report.message = std::string(failure.message);
  report.node = node.id;
  // The report shows the whole query and marks the node within it, so spans taken from the tree
  // fit this line unchanged.
  report.line = std::string(tree.text());
  report.mark = node.text;
  // Settled before the node is examined: running out of memory says nothing about its form,
  // columns or values, so none of the explanations below would apply.
  if (failure.kind == FailureKind::OUT_OF_MEMORY) {
    report.reason.push_back("Evaluating " + quoted(tree.textOf(node.text)) +
                            " needed more memory than the machine gives.");
    return report;
  }
  if (node.form == QueryForm::MALFORMED) {
    explainMalformed(tree, node, report);
  } else if (operation != nullptr) {
    explainOperation(tree, node, failure, *operation, report);
  }
  // Catches the cases in which the functions above found nothing to say, among them a missing
  // `operation`, so that a report has at least one reason.
  if (report.reason.empty()) {
    report.reason.push_back(quoted(tree.textOf(node.text)) + " failed: " + report.message + ".");
  }
  // Added last, after the general line if there was one, because a misplaced parenthesis explains
  // how the operands came to be what the reasons above describe.
  for (std::string& line : parenthesisSlips(tree, node)) report.reason.push_back(std::move(line));
  return report;
}

// The message of the writer's failure on rows it cannot order.
std::string writeFailureMessage() {
  // The message is taken from failureOf, given the schema error as an exception pointer, instead
  // of being spelled out again here. Nothing is thrown to get it.
  return std::string(failureOf(std::make_exception_ptr(Schema::SCHEMA_ERROR)).message);
}

// No node, line or mark is set: the failure lies in the rows of an input table and not at a place
// in the query.
FailureReport inputWriteFailure(const Table& table, const Clash& clash) {
  FailureReport report;
  report.message = writeFailureMessage();
  report.reason.push_back("relquery writes every input table with its rows in order, and the rows of the input table " +
                          table.getTableName() + " cannot be put in order.");
  report.reason.push_back(clashSentence(clash));
  return report;
}

// The rows at fault are those of the final result, so the root is named as the failing node and
// its whole text is marked.
FailureReport resultWriteFailure(const QueryTree& tree, const Clash& clash) {
  FailureReport report;
  report.message = writeFailureMessage();
  report.node = tree.root().id;
  report.line = std::string(tree.text());
  report.mark = tree.root().text;
  report.reason.push_back("relquery writes the result with its rows in order, and these rows cannot be put in order.");
  report.reason.push_back(clashSentence(clash));
  return report;
}

}  // namespace explain
