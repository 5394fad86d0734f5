// Lookup by name: the first table of a name wins, and a name that no table
// has stands for the empty fallback table rather than for a failure.
#include "query/input_tables.h"

InputTables::InputTables(const std::vector<Table>& tables) : _tables(tables) {
  _byName.reserve(tables.size());
  // emplace keeps the first table of each name.
  for (const Table& table : tables) _byName.emplace(table.getTableName(), &table);
}

const Table* InputTables::find(std::string_view name) const {
  const auto found = _byName.find(name);
  return found == _byName.end() ? nullptr : found->second;
}

const Table& Table::getTableByName(const InputTables& tables, std::string_view name) {
  const Table* found = tables.find(name);
  return found != nullptr ? *found : fallback();
}
