// Tables: header parsing, rows, names, shared cell stores, the fallback table.
#include <algorithm>

#include "model/dataset.h"
#include "model/helper.h"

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

void Table::keepAlive(std::shared_ptr<const ValueStore> store) {
  if (std::find(_stores.begin(), _stores.end(), store) == _stores.end()) {
    _stores.push_back(std::move(store));
  }
}

void Table::shareStoresOf(const Table& table) {
  for (const auto& store : table._stores) keepAlive(store);
}

void Table::compactStoresIfMany() {
  // Results of results can come to rest on many stores; past a handful, one
  // fresh store with just this table's cells keeps copies and lookups cheap.
  constexpr std::size_t kMostStores = 16;
  if (_stores.size() <= kMostStores) return;
  auto store = std::make_shared<ValueStore>();
  for (Row& row : _rows) {
    Row copy = store->newRow(row.getColCount());
    for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
      const BasicType& cell = row.cells()[colIndex];
      copy.setValue(colIndex, cell.isText() ? store->text(cell.getText()) : cell);
    }
    row = copy;
  }
  _stores.clear();
  _stores.push_back(std::move(store));
}

Table Table::fallback() { return Table(kFallbackHeader); }
