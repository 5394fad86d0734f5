// The query evaluator: keyword forms, argument cutting and lookup by name.
#include <array>
#include <unordered_map>

#include "model/dataset.h"
#include "fast/separator_index.h"

namespace {

enum class Form { UNION, MINUS, PRODUCT, PROJECT, RENAME, SELECT, NAME };

struct KeywordForm {
  std::string_view keyword;
  Form form;
};

// Tried in this order; a query that merely begins with a keyword is that
// keyword's form ("products" is a product), and "product" goes before
// "project".
constexpr std::array<KeywordForm, 6> kKeywordForms = {{
    {"union", Form::UNION},
    {"minus", Form::MINUS},
    {"product", Form::PRODUCT},
    {"project", Form::PROJECT},
    {"rename", Form::RENAME},
    {"select", Form::SELECT},
}};

bool takesTwoTables(Form form) {
  return form == Form::UNION || form == Form::MINUS || form == Form::PRODUCT;
}

// A keyword form under evaluation: where its two arguments stand in the query
// and, once evaluated, its first table.
struct Frame {
  Form form;
  std::size_t firstBegin;
  std::size_t firstEnd;
  std::size_t secondBegin;
  std::size_t secondEnd;
  bool firstDone;
  TableOperand first;
};

// The rename argument "Name(a, b)": the new table name and the column list.
struct RenameTarget {
  std::string_view newName;
  std::string_view columnList;
};

RenameTarget cutRenameTarget(std::string_view query, const SeparatorIndex& index, std::size_t begin,
                             std::size_t end) {
  const std::string_view text = query.substr(begin, end - begin);
  const std::size_t open = index.firstOpen(begin, end);
  const std::size_t close = index.lastClose(begin, end);
  if (open == SeparatorIndex::npos) {
    // No "(": the name is the whole text, the list what precedes the last ")".
    return {text, close == SeparatorIndex::npos ? text : text.substr(0, close - begin)};
  }
  const std::string_view newName = text.substr(0, open - begin);
  if (close == SeparatorIndex::npos || close < open) return {newName, text.substr(open + 1 - begin)};
  return {newName, text.substr(open + 1 - begin, close - open - 1)};
}

}  // namespace

Table Table::parse(const std::vector<Table>& tables, std::string_view query) {
  return evaluate(tables, query).get();
}

TableOperand Table::evaluate(const std::vector<Table>& tables, std::string_view query) {
  const SeparatorIndex index(query);
  const Table fallback("FAKE(A int)");
  std::unordered_map<std::string_view, const Table*> byName;
  for (const Table& table : tables) byName.emplace(table._name, &table);

  // Keyword forms whose arguments are still being evaluated, outermost
  // first. An explicit stack rather than recursion lets a query nest as deep
  // as memory allows.
  std::vector<Frame> open;
  TableOperand value;
  std::size_t begin = 0;
  std::size_t end = query.size();
  for (;;) {
    // Start the evaluation of query[begin, end).
    Form form = Form::NAME;
    std::size_t keywordLength = 0;
    for (const KeywordForm& candidate : kKeywordForms) {
      if (query.substr(begin, end - begin).substr(0, candidate.keyword.size()) == candidate.keyword) {
        form = candidate.form;
        keywordLength = candidate.keyword.size();
        break;
      }
    }
    if (form != Form::NAME) {
      // The character after the keyword and the last character are dropped
      // unseen: they are the parentheses of a well-formed query. A bare
      // keyword has no argument text at all.
      if (end - begin == keywordLength) throw Expression::PARSE_ERROR;
      const std::size_t argumentBegin = begin + keywordLength + 1;
      const std::size_t argumentEnd = std::max(argumentBegin, end - 1);
      const std::size_t separator = index.find(argumentBegin, argumentEnd);
      if (separator == SeparatorIndex::npos) throw Expression::PARSE_ERROR;
      open.push_back(Frame{form, argumentBegin, separator, separator + 1, argumentEnd, false, TableOperand()});
      begin = argumentBegin;
      end = separator;
      continue;
    }
    const auto found = byName.find(query.substr(begin, end - begin));
    if (found != byName.end()) {
      value.refer(*found->second);
    } else {
      value.own(fallback);
    }

    // Hand the value to the forms waiting for it, innermost first.
    bool startAnother = false;
    while (!open.empty()) {
      Frame& frame = open.back();
      if (takesTwoTables(frame.form) && !frame.firstDone) {
        frame.first = std::move(value);
        frame.firstDone = true;
        begin = frame.secondBegin;
        end = frame.secondEnd;
        startAnother = true;
        break;
      }
      const std::string_view second = query.substr(frame.secondBegin, frame.secondEnd - frame.secondBegin);
      switch (frame.form) {
        case Form::UNION: value.own(frame.first.get() + value.get()); break;
        case Form::MINUS: value.own(frame.first.get() - value.get()); break;
        case Form::PRODUCT: value.own(frame.first.get() * value.get()); break;
        case Form::PROJECT: value.own(project(value.get(), second)); break;
        case Form::SELECT: value.own(select(value.get(), second)); break;
        case Form::RENAME: {
          const RenameTarget target = cutRenameTarget(query, index, frame.secondBegin, frame.secondEnd);
          Table renamed = rename(value.get(), target.columnList);
          renamed.setTableName(target.newName);
          value.own(std::move(renamed));
          break;
        }
        case Form::NAME: break;
      }
      open.pop_back();
    }
    if (!startAnother) return value;
  }
}
