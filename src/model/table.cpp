// Tables: header parsing, rows by index, names, the fallback table.
#include "model/table.h"

#include "model/helper.h"

// Splits a header line into a schema and a name, and hands out rows by checked index. The header
// constructor cuts both parts at the offsets columnListSpan finds, and throws when there are none.
// A null row pointer reads as one shared empty list.
std::optional<Table::ColumnListSpan> Table::columnListSpan(std::string_view header) {
  const std::size_t open = header.find('(');
  const std::size_t close = header.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos) return std::nullopt;
  // A ")" before the "(" leaves the column list running to the end.
  return ColumnListSpan{open + 1, close > open ? close : header.size()};
}

Table::Table(std::string_view header) {
  const std::optional<ColumnListSpan> list = columnListSpan(header);
  if (!list) throw Schema::SCHEMA_ERROR;
  _schema = Schema(Helper::trim(header.substr(list->begin, list->end - list->begin)));
  // begin is one past the "(", so begin - 1 is the length of the name part: for "Emp(id int)"
  // begin is 4 and the name is the first 3 characters.
  _name = std::string(Helper::trim(header.substr(0, list->begin - 1)));
}

Table::Table(Schema schema, std::string name) : _schema(std::move(schema)), _name(std::move(name)) {}

Row Table::getRow(long rowIndex) const {
  if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= getRowCount()) throw OUT_OF_RANGE;
  return rows()[static_cast<std::size_t>(rowIndex)];
}

const RowList& Table::noRows() {
  static const RowList none;
  return none;
}

void Table::setTableName(std::string_view name) { _name = std::string(Helper::trim(name)); }

const Table& Table::fallback() {
  static const Table table(kFallbackHeader);
  return table;
}
