// Projection and renaming.
#include "model/dataset.h"
#include "model/helper.h"
#include "fast/row_order.h"

Table Table::project(const Table& table, std::string_view columnNames) {
  // The kept columns go through the header parser, which rejects an empty
  // list and a name that comes twice.
  Table result(Schema(Schema::getHeaderForColumns(table._schema, columnNames)), std::string());
  std::vector<int> sourceColumn;
  bool sameColumns = result._schema.getColCount() == table._schema.getColCount();
  const std::unordered_map<std::string_view, int> sourceIndex = table._schema.firstIndexByName();
  for (int colIndex = 0; colIndex < result._schema.getColCount(); ++colIndex) {
    // Every kept column is a column of the table, so the lookup always finds it.
    sourceColumn.push_back(sourceIndex.at(result._schema.getColName(colIndex)));
    sameColumns = sameColumns && sourceColumn.back() == colIndex;
  }
  result.shareStoresOf(table);
  if (sameColumns) {
    result._rows = table._rows;
  } else {
    auto store = std::make_shared<ValueStore>();
    // Where no column mixes kinds, duplicates can go as rows are made, so a
    // projection onto few values never holds a copy of every row.
    const bool dropAsWeGo = rowOrder::kindsUniform(table._rows);
    rowOrder::RowSet seen(result._rows, 0);
    for (const Row& row : table._rows) {
      Row projected = store->newRow(static_cast<int>(sourceColumn.size()));
      for (std::size_t colIndex = 0; colIndex < sourceColumn.size(); ++colIndex) {
        projected.setValue(static_cast<int>(colIndex), row.cells()[sourceColumn[colIndex]]);
      }
      result._rows.push_back(projected);
      if (dropAsWeGo && !seen.insert(static_cast<std::uint32_t>(result._rows.size() - 1))) {
        result._rows.pop_back();
        store->dropLastRow(projected);
      }
    }
    result.keepAlive(std::move(store));
  }
  result.removeDuplicates();
  result.compactStoresIfMany();
  return result;
}

Table Table::rename(const Table& table, std::string_view newNamesList) {
  Table result = table;
  const std::size_t size = static_cast<std::size_t>(Helper::countChar(newNamesList, ',')) + 1;
  if (table.getColCount() != size) throw Schema::SCHEMA_ERROR;
  const std::vector<std::string> names = Helper::split(newNamesList, ',');
  for (std::size_t colIndex = 0; colIndex < size; ++colIndex) {
    result._schema.setColName(static_cast<int>(colIndex), names[colIndex]);
  }
  return result;
}
