// Small helpers shared by the unit tests: tables from text, tables as text,
// and failures as names.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "model/dataset.h"
#include "files/iohandler.h"
#include "program/failure.h"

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
