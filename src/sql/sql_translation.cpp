// Translation of a query into SQL. Every step of the query tree becomes one
// common table expression whose columns are called c0, c1, ... by position,
// so that steps never depend on column names, which renaming may make
// equal or empty; only the input tables and the final SELECT use real names.
// What each step holds (its columns and whether each holds numbers or
// texts) is learnt by evaluating the query once, because in relquery a
// value's kind follows how it is written, not its column's type, and only
// the data tells whether SQL can say the same.
#include "sql/sql_translation.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "query/evaluator.h"
#include "query/expression.h"
#include "query/input_tables.h"
#include "query/output_order.h"

namespace {

enum class ColumnKind : std::uint8_t { NONE, NUMBER, TEXT, MIXED };

// What one step of the query evaluated to, as far as SQL cares.
struct StepFacts {
  std::optional<Schema> schema;
  std::vector<ColumnKind> kinds;
  std::size_t rowCount = 0;
};

std::vector<ColumnKind> kindsOf(const Table& table) {
  std::vector<ColumnKind> kinds(table.getColCount(), ColumnKind::NONE);
  for (const Row& row : table.rows()) {
    for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
      const ColumnKind kind = row.getValue(colIndex).isNumber() ? ColumnKind::NUMBER : ColumnKind::TEXT;
      ColumnKind& seen = kinds[static_cast<std::size_t>(colIndex)];
      if (seen == ColumnKind::NONE) {
        seen = kind;
      } else if (seen != kind) {
        seen = ColumnKind::MIXED;
      }
    }
  }
  return kinds;
}

class StepRecorder final : public QueryObserver {
 public:
  explicit StepRecorder(std::vector<StepFacts>& facts) : _facts(facts) {}

  void nodeEvaluated(const QueryNode& node, const Table& result) override {
    StepFacts& facts = _facts[node.id];
    facts.schema = result.getSchema();
    facts.kinds = kindsOf(result);
    facts.rowCount = result.getRowCount();
  }
  void nodeFailed(const QueryNode& node, const std::exception_ptr&) override { failedNode = node.id; }

  QueryNode::Id failedNode = QueryNode::kNone;

 private:
  std::vector<StepFacts>& _facts;
};

bool validUtf8(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) {
      ++position;
      continue;
    } else if ((lead & 0xe0) == 0xc0) {
      length = 2;
      point = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3;
      point = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (position + length > text.size()) return false;
    for (std::size_t offset = 1; offset < length; ++offset) {
      const auto next = static_cast<unsigned char>(text[position + offset]);
      if ((next & 0xc0) != 0x80) return false;
      point = (point << 6) | (next & 0x3f);
    }
    // No overlong forms, no surrogates, nothing past the last code point.
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
    position += length;
  }
  return true;
}

// Why `text` cannot stand in SQL between quotes, or empty when it can.
std::string whyUnquotable(std::string_view text, bool isName) {
  if (isName && text.empty()) return "it is empty";
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (!validUtf8(text)) return "it holds bytes that are not UTF-8 text";
  return {};
}

std::string quoted(std::string_view text, char quote) {
  std::string result(1, quote);
  for (char ch : text) {
    result += ch;
    if (ch == quote) result += quote;
  }
  result += quote;
  return result;
}

std::string nameSql(std::string_view name) { return quoted(name, '"'); }
std::string textSql(std::string_view text) { return quoted(text, '\''); }

std::string numberSql(std::int64_t number) {
  // The lowest number has no literal: its magnitude is beyond the range.
  if (number == std::numeric_limits<std::int64_t>::min()) return "(-9223372036854775807 - 1)";
  return std::to_string(number);
}

std::string cellSql(const BasicType& cell) {
  return cell.isNumber() ? numberSql(cell.getNumber()) : textSql(cell.getText());
}

std::string positional(std::size_t colIndex) { return "c" + std::to_string(colIndex); }

bool sameIgnoringCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t position = 0; position < left.size(); ++position) {
    char leftChar = left[position];
    char rightChar = right[position];
    if (leftChar >= 'A' && leftChar <= 'Z') leftChar = static_cast<char>(leftChar - 'A' + 'a');
    if (rightChar >= 'A' && rightChar <= 'Z') rightChar = static_cast<char>(rightChar - 'A' + 'a');
    if (leftChar != rightChar) return false;
  }
  return true;
}

// `text` fit for an SQL line comment and for a reason: control characters,
// which could end the comment, and bytes that are not UTF-8 shown as "?".
std::string printable(std::string_view text) {
  std::string result(text);
  const bool utf8 = validUtf8(result);
  for (char& ch : result) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7f || (!utf8 && byte >= 0x80)) ch = '?';
  }
  return result;
}

// A piece of query text, printable and at most 60 characters, shortened in
// the middle.
std::string shown(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  if (text.size() <= kLongest) return printable(text);
  return printable(std::string(text.substr(0, 28)) + "..." + std::string(text.substr(text.size() - 29)));
}

std::string sqlType(ColumnKind kind, std::string_view declaredType) {
  if (kind == ColumnKind::NUMBER) return "BIGINT";
  if (kind == ColumnKind::TEXT) return "VARCHAR";
  return declaredType == "int" ? "BIGINT" : "VARCHAR";
}

// An input table as SQL sees it: whether it can be created, and why not.
struct SqlTable {
  const Table* table;
  std::vector<ColumnKind> kinds;
  std::string whyNot;
};

std::vector<SqlTable> sqlTablesOf(const std::vector<Table>& tables) {
  std::vector<SqlTable> result;
  std::vector<std::string_view> created;
  for (const Table& table : tables) {
    SqlTable entry{&table, kindsOf(table), {}};
    const std::string& name = table.getTableName();
    const Schema& schema = table.getSchema();
    bool shadowed = false;
    for (const SqlTable& earlier : result) shadowed = shadowed || earlier.table->getTableName() == name;
    if (shadowed) {
      entry.whyNot = "an earlier table has its name, and a query names only the first";
    } else if (std::string why = whyUnquotable(name, true); !why.empty()) {
      entry.whyNot = "its name cannot be quoted in SQL: " + why;
    } else {
      for (std::string_view other : created) {
        if (entry.whyNot.empty() && sameIgnoringCase(other, name)) {
          entry.whyNot = "SQL does not tell its name from that of table `" + std::string(other) + "`";
        }
      }
    }
    for (int colIndex = 0; colIndex < schema.getColCount() && entry.whyNot.empty(); ++colIndex) {
      const std::string& colName = schema.getColName(colIndex);
      if (std::string why = whyUnquotable(colName, true); !why.empty()) {
        entry.whyNot = "the name of column `" + colName + "` cannot be quoted in SQL: " + why;
      } else if (entry.kinds[static_cast<std::size_t>(colIndex)] == ColumnKind::MIXED) {
        entry.whyNot = "its column `" + colName + "` holds both numbers and texts, which no SQL column can";
      }
      for (int otherIndex = 0; otherIndex < colIndex && entry.whyNot.empty(); ++otherIndex) {
        if (sameIgnoringCase(schema.getColName(otherIndex), colName)) {
          entry.whyNot = "SQL does not tell its columns `" + schema.getColName(otherIndex) + "` and `" + colName +
                         "` apart";
        }
      }
    }
    for (const Row& row : table.rows()) {
      for (int colIndex = 0; colIndex < row.getColCount() && entry.whyNot.empty(); ++colIndex) {
        const BasicType& cell = row.getValue(colIndex);
        if (!cell.isText()) continue;
        if (std::string why = whyUnquotable(cell.getText(), false); !why.empty()) {
          entry.whyNot = "a text in its column `" + schema.getColName(colIndex) + "` cannot be quoted in SQL: " + why;
        }
      }
      if (!entry.whyNot.empty()) break;
    }
    if (entry.whyNot.empty()) created.push_back(name);
    result.push_back(std::move(entry));
  }
  return result;
}

void appendCreateStatements(const std::vector<SqlTable>& sqlTables, std::string& script) {
  constexpr std::size_t kRowsPerInsert = 500;
  script += "-- The input tables\n";
  for (const SqlTable& entry : sqlTables) {
    const Table& table = *entry.table;
    if (!entry.whyNot.empty()) {
      script += "-- Table " + printable(table.getTableName()) + " is left out: " + printable(entry.whyNot) + ".\n";
      continue;
    }
    const Schema& schema = table.getSchema();
    std::string columns;
    std::string definitions;
    for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) {
      if (colIndex > 0) {
        columns += ", ";
        definitions += ", ";
      }
      columns += nameSql(schema.getColName(colIndex));
      definitions += nameSql(schema.getColName(colIndex)) + " " +
                     sqlType(entry.kinds[static_cast<std::size_t>(colIndex)], schema.getColTypeName(colIndex));
    }
    script += "CREATE TABLE " + nameSql(table.getTableName()) + " (" + definitions + ");\n";
    const RowList& rows = table.rows();
    for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
      script += rowIndex % kRowsPerInsert == 0
                    ? "INSERT INTO " + nameSql(table.getTableName()) + " (" + columns + ") VALUES\n  ("
                    : ",\n  (";
      for (int colIndex = 0; colIndex < rows[rowIndex].getColCount(); ++colIndex) {
        if (colIndex > 0) script += ", ";
        script += cellSql(rows[rowIndex].getValue(colIndex));
      }
      script += ")";
      if (rowIndex % kRowsPerInsert == kRowsPerInsert - 1 || rowIndex + 1 == rows.size()) script += ";\n";
    }
  }
  script += "\n";
}

// The nodes of `tree` in the order evaluation finishes them: a form after its
// table arguments, so every step is defined before a later one uses it.
std::vector<QueryNode::Id> finishingOrder(const QueryTree& tree) {
  std::vector<QueryNode::Id> order;
  order.reserve(tree.nodes().size());
  std::vector<std::pair<QueryNode::Id, int>> open{{tree.root().id, 0}};
  while (!open.empty()) {
    const QueryNode& node = tree.node(open.back().first);
    if (open.back().second < node.childCount()) {
      const QueryNode::Id child = node.children[static_cast<std::size_t>(open.back().second++)];
      open.emplace_back(child, 0);
      continue;
    }
    order.push_back(node.id);
    open.pop_back();
  }
  return order;
}

// A name for step CTEs that no input table can be mistaken for.
std::string stepPrefix(const std::vector<Table>& tables) {
  std::string prefix = "step";
  for (bool clash = true; clash;) {
    clash = false;
    for (const Table& table : tables) {
      const std::string& name = table.getTableName();
      if (name.size() > prefix.size() && sameIgnoringCase(std::string_view(name).substr(0, prefix.size()), prefix) &&
          name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
        clash = true;
      }
    }
    if (clash) prefix += "_";
  }
  return prefix;
}

// Raised inside the translation to stop it with a reason.
struct Refusal {
  QueryNode::Id node;
  std::string reason;
};

std::string kindWord(ColumnKind kind) { return kind == ColumnKind::NUMBER ? "number" : "text"; }

// The WHERE condition of a select step over an operand with rows, written
// with an explicit stack so that conditions of any depth translate.
std::string conditionSql(const QueryNode& node, std::string_view condition, const StepFacts& operand) {
  const Schema& schema = *operand.schema;
  std::optional<Expression> parsed;
  try {
    parsed.emplace(condition, schema);
  } catch (Expression::Exception) {
    throw Refusal{node.id, "the condition is malformed"};
  }
  const auto& nodes = parsed->nodes();
  auto operandSql = [&](const Expression::Node& operandNode, ColumnKind& kind, std::string& shownAs) {
    if (operandNode.column >= 0) {
      kind = operand.kinds[static_cast<std::size_t>(operandNode.column)];
      shownAs = "column `" + schema.getColName(operandNode.column) + "`";
      return "s." + positional(static_cast<std::size_t>(operandNode.column));
    }
    const BasicType& literal = operandNode.literal;
    kind = literal.isNumber() ? ColumnKind::NUMBER : ColumnKind::TEXT;
    if (literal.isText()) {
      if (std::string why = whyUnquotable(literal.getText(), false); !why.empty()) {
        throw Refusal{node.id, "the text '" + shown(literal.getText()) + "' in the condition cannot be quoted in SQL: " + why};
      }
    }
    shownAs = literal.isNumber() ? "the number " + std::to_string(literal.getNumber())
                                 : "the text '" + shown(literal.getText()) + "'";
    return cellSql(literal);
  };
  const char* const misplaced =
      "part of the condition stands where it cannot be evaluated (an operand where a condition belongs, or a "
      "condition where an operand belongs); relquery fails on it only when a row reaches it, which SQL cannot say";
  struct Visit {
    std::uint32_t node;
    int stage;
  };
  std::string sql;
  std::vector<Visit> open{{0, 0}};
  while (!open.empty()) {
    const Visit visit = open.back();
    const Expression::Node& current = nodes[visit.node];
    if (current.isOperand) throw Refusal{node.id, misplaced};
    switch (current.ex) {
      case Expression::NOT:
        if (visit.stage == 0) {
          sql += "NOT (";
          open.back().stage = 1;
          open.push_back({current.child1, 0});
        } else {
          sql += ")";
          open.pop_back();
        }
        break;
      case Expression::AND:
      case Expression::OR:
        if (visit.stage == 0) {
          sql += "(";
          open.back().stage = 1;
          open.push_back({current.child1, 0});
        } else if (visit.stage == 1) {
          sql += current.ex == Expression::AND ? ") AND (" : ") OR (";
          open.back().stage = 2;
          open.push_back({current.child2, 0});
        } else {
          sql += ")";
          open.pop_back();
        }
        break;
      default: {
        if (!current.comparable) throw Refusal{node.id, misplaced};
        static constexpr const char* kOperators[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
        ColumnKind leftKind = ColumnKind::NONE;
        ColumnKind rightKind = ColumnKind::NONE;
        std::string leftShown;
        std::string rightShown;
        const std::string left = operandSql(nodes[current.child1], leftKind, leftShown);
        const std::string right = operandSql(nodes[current.child2], rightKind, rightShown);
        if (leftKind != rightKind) {
          throw Refusal{node.id, "the condition compares a " + kindWord(leftKind) + " (" + leftShown + ") with a " +
                                     kindWord(rightKind) + " (" + rightShown +
                                     "); relquery fails when a row reaches that comparison, and SQL cannot compare them"};
        }
        sql += left + kOperators[current.ex] + right;
        open.pop_back();
        break;
      }
    }
  }
  return sql;
}

}  // namespace

SqlTranslation translateToSql(const QueryTree& tree, const std::vector<Table>& tables, const SqlOptions& options) {
  SqlTranslation translation;
  std::vector<StepFacts> facts(tree.nodes().size());
  StepRecorder recorder(facts);
  std::optional<TableOperand> result;
  try {
    result.emplace(evaluateQuery(tree, tables, &recorder));
  } catch (...) {
    translation.failure = std::current_exception();
    translation.node = recorder.failedNode;
  }
  // relquery fails, too, when the output order of a table it writes meets a
  // number beside a text: an input table (even one the query never names),
  // whose failure comes before the query's, or the result.
  auto writingFails = [](const Table& table) {
    const std::vector<ColumnKind> kinds = kindsOf(table);
    if (std::find(kinds.begin(), kinds.end(), ColumnKind::MIXED) == kinds.end()) return std::exception_ptr();
    try {
      OutputOrder{table};
    } catch (...) {
      return std::current_exception();
    }
    return std::exception_ptr();
  };
  for (const Table& table : tables) {
    if (std::exception_ptr failure = writingFails(table)) {
      translation.failure = failure;
      translation.node = QueryNode::kNone;
      return translation;
    }
  }
  if (translation.failure) return translation;
  if (std::exception_ptr failure = writingFails(result->get())) {
    translation.failure = failure;
    translation.node = tree.root().id;
    return translation;
  }

  const std::vector<SqlTable> sqlTables = sqlTablesOf(tables);
  std::unordered_map<const Table*, const SqlTable*> sqlTableOf;
  for (const SqlTable& entry : sqlTables) sqlTableOf.emplace(entry.table, &entry);
  const InputTables inputs(tables);
  const std::string prefix = stepPrefix(tables);
  auto stepName = [&](QueryNode::Id id) { return prefix + std::to_string(id); };

  std::string steps;
  try {
    for (const QueryNode::Id id : finishingOrder(tree)) {
      const QueryNode& node = tree.node(id);
      const StepFacts& step = facts[id];
      const std::string_view text = tree.textOf(node.text);
      if (node.isKeywordForm()) {
        const std::size_t keywordLength = keywordOf(node.form).size();
        if (text.size() <= keywordLength || text[keywordLength] != '(' || text.back() != ')') {
          throw Refusal{id, "relquery takes the leading `" + std::string(keywordOf(node.form)) +
                                "` as its keyword and drops the character after it and the last character unseen, "
                                "so this is not the parenthesised form SQL could say"};
        }
      }
      const std::size_t columns = step.kinds.size();
      std::string body;
      auto operandName = [&](int child) { return stepName(node.children[static_cast<std::size_t>(child)]); };
      switch (node.form) {
        case QueryForm::TABLE_NAME: {
          const Table* found = inputs.find(text);
          if (found == nullptr) {
            body = "-- no input table is called `" + shown(text) + "`; an empty FAKE(A int) stands in\n    "
                   "SELECT 0 AS c0 WHERE 1 = 0";
            break;
          }
          const SqlTable& entry = *sqlTableOf.at(found);
          if (!entry.whyNot.empty()) {
            throw Refusal{id, "input table `" + found->getTableName() + "` cannot be said in SQL: " + entry.whyNot};
          }
          body = "SELECT ";
          for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
            if (colIndex > 0) body += ", ";
            body += nameSql(found->getSchema().getColName(static_cast<int>(colIndex))) + " AS " + positional(colIndex);
          }
          body += " FROM " + nameSql(found->getTableName());
          break;
        }
        case QueryForm::UNION:
        case QueryForm::MINUS: {
          // The right operand's columns are brought into the left one's order,
          // paired by name and type as relquery pairs them.
          const StepFacts& left = facts[node.children[0]];
          const StepFacts& right = facts[node.children[1]];
          const std::vector<int> match = Schema::matchColumns(*left.schema, *right.schema);
          std::string leftColumns;
          std::string rightColumns;
          for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
            if (colIndex > 0) {
              leftColumns += ", ";
              rightColumns += ", ";
            }
            leftColumns += "l." + positional(colIndex) + " AS " + positional(colIndex);
            rightColumns += "r." + positional(static_cast<std::size_t>(match[colIndex])) + " AS " + positional(colIndex);
          }
          body = "SELECT " + leftColumns + " FROM " + operandName(0) + " AS l\n    " +
                 (node.form == QueryForm::UNION ? "UNION" : "EXCEPT") + "\n    SELECT " + rightColumns + " FROM " +
                 operandName(1) + " AS r";
          break;
        }
        case QueryForm::PRODUCT: {
          const std::size_t leftColumns = facts[node.children[0]].kinds.size();
          body = "SELECT ";
          for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
            if (colIndex > 0) body += ", ";
            body += colIndex < leftColumns ? "l." + positional(colIndex) : "r." + positional(colIndex - leftColumns);
            body += " AS " + positional(colIndex);
          }
          body += " FROM " + operandName(0) + " AS l CROSS JOIN " + operandName(1) + " AS r";
          break;
        }
        case QueryForm::PROJECT: {
          // The kept columns come in the operand's order and have names of
          // their own (the projection rejects a name met twice).
          const auto sourceIndex = facts[node.children[0]].schema->firstIndexByName();
          body = "SELECT DISTINCT ";
          for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
            if (colIndex > 0) body += ", ";
            body += "p." + positional(static_cast<std::size_t>(
                               sourceIndex.at(step.schema->getColName(static_cast<int>(colIndex))))) +
                    " AS " + positional(colIndex);
          }
          body += " FROM " + operandName(0) + " AS p";
          break;
        }
        case QueryForm::RENAME:
          // Names live only in the final SELECT, so a renaming changes no row.
          body = "SELECT * FROM " + operandName(0) + " AS n";
          break;
        case QueryForm::SELECT: {
          const StepFacts& operand = facts[node.children[0]];
          body = "SELECT * FROM " + operandName(0) + " AS s WHERE ";
          if (operand.rowCount == 0) {
            // A table without rows never looks at its condition.
            body += "1 = 0";
          } else {
            body += conditionSql(node, tree.textOf(node.condition()), operand);
          }
          break;
        }
        case QueryForm::MALFORMED:
          // Evaluation fails on every malformed node it reaches, and it reaches all.
          throw Refusal{id, "the form is malformed"};
      }
      for (std::size_t colIndex = 0; colIndex < step.kinds.size(); ++colIndex) {
        if (step.kinds[colIndex] == ColumnKind::MIXED) {
          throw Refusal{id, "column `" + step.schema->getColName(static_cast<int>(colIndex)) +
                                "` of this step holds both numbers and texts, which no SQL column can"};
        }
      }
      steps += steps.empty() ? "WITH\n" : ",\n";
      steps += "  " + stepName(id) + " AS (\n    -- " + shown(text) + "\n    " + body + "\n  )";
    }

    const StepFacts& result = facts[tree.root().id];
    std::string select = "SELECT DISTINCT ";
    std::string order;
    for (std::size_t colIndex = 0; colIndex < result.kinds.size(); ++colIndex) {
      const std::string& name = result.schema->getColName(static_cast<int>(colIndex));
      if (std::string why = whyUnquotable(name, true); !why.empty()) {
        throw Refusal{tree.root().id, "the result's column name `" + name + "` cannot be quoted in SQL: " + why};
      }
      if (colIndex > 0) {
        select += ", ";
        order += ", ";
      }
      select += positional(colIndex) + " AS " + nameSql(name);
      order += std::to_string(colIndex + 1);
    }
    std::string& script = translation.script;
    // The whole query line heads the script, unless it is too long to read.
    constexpr std::size_t kLongestHeading = 1000;
    script = "-- " + (tree.text().size() <= kLongestHeading ? printable(tree.text()) : shown(tree.text())) + "\n";
    if (!options.queryOnly) appendCreateStatements(sqlTables, script);
    script += "-- The query, one step per common table expression; the rows are\n"
              "-- distinct and ordered as relquery writes them (texts byte by byte).\n";
    script += steps + "\n" + select + "\nFROM " + stepName(tree.root().id) + "\nORDER BY " + order + ";\n";
  } catch (Refusal& refusal) {
    translation.script.clear();
    translation.node = refusal.node;
    translation.reason = printable(refusal.reason);
  }
  return translation;
}
