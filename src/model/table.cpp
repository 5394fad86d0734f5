// Tables: header parsing, rows by index, names, the fallback table.
#include "model/table.h"

#include "model/helper.h"
#include "model/value_store.h"

Table::Table(std::string_view header) {
  const std::size_t open = header.find('(');
  const std::size_t close = header.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos) throw Schema::SCHEMA_ERROR;
  // A ")" before the "(" leaves the column list running to the end.
  const std::string_view columnList =
      close > open ? header.substr(open + 1, close - open - 1) : header.substr(open + 1);
  _schema = Schema(Helper::trim(columnList));
  _name = std::string(Helper::trim(header.substr(0, open)));
}

Table::Table(Schema schema, std::string name) : _schema(std::move(schema)), _name(std::move(name)) {}

const Row& Table::getRow(long rowIndex) const {
  if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= _rows.size()) throw OUT_OF_RANGE;
  return _rows[static_cast<std::size_t>(rowIndex)];
}

void Table::setTableName(std::string_view name) { _name = std::string(Helper::trim(name)); }

Table Table::fallback() { return Table(kFallbackHeader); }
