// Small helpers shared by the unit tests: tables from text, tables as text,
// failures as names, and plain reference rules for randomised tests.
#pragma once

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/iohandler.h"
#include "model/dataset.h"
#include "program/failure.h"
#include "query/expression.h"
#include "query/output_order.h"

namespace testSupport {

// A cell as the output shows it: 7 or 'x'.
inline std::string cellText(const BasicType& cell) {
  if (cell.isNumber()) return std::to_string(cell.getNumber());
  std::string text = "'";
  text += cell.getText();
  text += '\'';
  return text;
}

inline std::string rowText(const Row& row) {
  std::string text;
  for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
    if (colIndex > 0) text += ',';
    text += cellText(row.getValue(colIndex));
  }
  return text;
}

inline std::string columnsText(const Schema& schema) {
  std::string text;
  for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) {
    if (colIndex > 0) text += ", ";
    text += schema.getColName(colIndex) + " " + schema.getColTypeName(colIndex);
  }
  return text;
}

// Name, columns and rows in table order: "T(a int) [1] [2]".
inline std::string describe(const Table& table) {
  std::string text = table.getTableName() + "(" + columnsText(table.getSchema()) + ")";
  for (const Row& row : table.rows()) text += " [" + rowText(row) + "]";
  return text;
}

// The tables of an input file made of a query line and then `blocks`.
inline std::vector<Table> readTables(const std::string& blocks) {
  std::istringstream is("query\n" + blocks);
  std::string query;
  return IOHandler::readInput(is, query);
}

// The same tables, by name.
inline std::map<std::string, Table> tablesByName(const std::string& blocks) {
  std::map<std::string, Table> byName;
  for (Table& table : readTables(blocks)) byName.emplace(table.getTableName(), std::move(table));
  return byName;
}

// A table named T of `columns` int columns c0, c1, ... whose rows hold
// `rows` (the kinds as given, whatever the column types); texts are copied.
inline Table tableOfValues(const std::vector<std::vector<BasicType>>& rows, std::size_t columns) {
  std::string columnList;
  for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
    columnList += (colIndex > 0 ? ", c" : "c") + std::to_string(colIndex) + " int";
  }
  TableBuilder builder(columns == 0 ? Schema() : Schema(columnList), "T");
  for (const std::vector<BasicType>& cells : rows) {
    TableBuilder::NewCells row = builder.appendRow();
    for (std::size_t colIndex = 0; colIndex < cells.size(); ++colIndex) {
      const int column = static_cast<int>(colIndex);
      if (cells[colIndex].isNumber()) {
        row.setNumber(column, cells[colIndex].getNumber());
      } else {
        row.setKeptText(column, builder.keep(cells[colIndex].getText()));
      }
    }
  }
  return builder.finish();
}

// Rows made one by one, each the only row of a table of its own that lives
// as long as the maker.
class RowMaker {
 public:
  Row make(std::initializer_list<BasicType> cells) {
    _tables.push_back(tableOfValues({std::vector<BasicType>(cells)}, cells.size()));
    return _tables.back().getRow(0);
  }

 private:
  std::deque<Table> _tables;
};

// A row of `cells` made by `maker`; texts are copied.
inline Row makeRow(RowMaker& maker, std::initializer_list<BasicType> cells) { return maker.make(cells); }

// A table as the writer writes it.
inline std::string written(const Table& table) {
  std::ostringstream os;
  IOHandler::write(table, os);
  return os.str();
}

// What `produce` returned, or the name of the failure it threw.
template <typename Produce>
std::string outcome(Produce produce) {
  try {
    return produce();
  } catch (...) {
    return std::string(failureOf(std::current_exception()).name);
  }
}

// Rows written as input fields ("1", "'a'"), the kinds mixed on purpose, for
// plain rule-by-rule reference results in randomised tests.
using FieldRows = std::vector<std::vector<std::string>>;

inline bool isTextField(const std::string& field) { return field.front() == '\''; }

// Where two field rows first differ: -1 when equal; `kindsDiffer` tells
// whether a number meets a text there.
inline int firstDifference(const std::vector<std::string>& left, const std::vector<std::string>& right,
                           bool& kindsDiffer) {
  kindsDiffer = false;
  for (std::size_t position = 0; position < left.size(); ++position) {
    if (left[position] != right[position]) {
      kindsDiffer = isTextField(left[position]) != isTextField(right[position]);
      return static_cast<int>(position);
    }
  }
  return -1;
}

// Whether any two of `rows` agree up to a position and hold a number and a
// text there.
inline bool anyKindClash(const FieldRows& rows) {
  for (std::size_t first = 0; first < rows.size(); ++first) {
    for (std::size_t second = first + 1; second < rows.size(); ++second) {
      bool kindsDiffer = false;
      firstDifference(rows[first], rows[second], kindsDiffer);
      if (kindsDiffer) return true;
    }
  }
  return false;
}

// The rows without repeats, first ones kept; false when two rows clash.
inline bool plainDistinct(const FieldRows& rows, FieldRows& unique) {
  if (anyKindClash(rows)) return false;
  for (const auto& row : rows) {
    if (std::find(unique.begin(), unique.end(), row) == unique.end()) unique.push_back(row);
  }
  return true;
}

// Field order of cells of one kind: numbers by value, texts by bytes.
inline bool fieldLess(const std::string& left, const std::string& right) {
  if (isTextField(left)) return left.substr(1, left.size() - 2) < right.substr(1, right.size() - 2);
  return std::stoll(left) < std::stoll(right);
}

// A table block of int columns c0, c1, ... holding `rows`.
inline std::string tableText(const std::string& name, std::size_t columns, const FieldRows& rows) {
  std::string text = name + "(";
  for (std::size_t colIndex = 0; colIndex < columns; ++colIndex) {
    text += (colIndex > 0 ? ", c" : "c") + std::to_string(colIndex) + " int";
  }
  text += ")\n";
  for (const auto& row : rows) {
    for (std::size_t colIndex = 0; colIndex < row.size(); ++colIndex) {
      if (colIndex > 0) text += ',';
      text += row[colIndex];
    }
    text += '\n';
  }
  return text + '\n';
}

// A header and the field rows in order, as describe() shows a table.
inline std::string describeFields(const std::string& header, const FieldRows& rows) {
  std::string text = header;
  for (const auto& row : rows) {
    text += " [";
    for (std::size_t colIndex = 0; colIndex < row.size(); ++colIndex) {
      if (colIndex > 0) text += ',';
      text += row[colIndex];
    }
    text += ']';
  }
  return text;
}

}  // namespace testSupport
