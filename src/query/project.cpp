// project(operand,column list): the named columns in the operand's order,
// duplicates removed.
#include <unordered_map>

#include "fast/row_set.h"
#include "model/table.h"
#include "model/table_builder.h"
#include "query/distinct.h"

Table Table::project(const Table& table, std::string_view columnNames) {
  // The kept columns go through the header parser, which rejects an empty
  // list and a name that comes twice.
  Schema kept(Schema::getHeaderForColumns(table.getSchema(), columnNames));
  std::vector<int> sourceColumn;
  bool sameColumns = kept.getColCount() == table.getSchema().getColCount();
  const std::unordered_map<std::string_view, int> sourceIndex = table.getSchema().firstIndexByName();
  for (int colIndex = 0; colIndex < kept.getColCount(); ++colIndex) {
    // Every kept column is a column of the table, so the lookup always finds it.
    sourceColumn.push_back(sourceIndex.at(kept.getColName(colIndex)));
    sameColumns = sameColumns && sourceColumn.back() == colIndex;
  }
  TableBuilder result(std::move(kept), std::string(), {&table});
  if (sameColumns) {
    result.addRows(table.rows());
  } else {
    // Where no column mixes kinds, duplicates can go as rows are made, so a
    // projection onto few values never holds a copy of every row.
    const bool dropAsWeGo = Row::kindsUniform(table.rows());
    RowSet seen(result.rows(), 0);
    for (const Row& row : table.rows()) {
      Row projected = result.newRow(static_cast<int>(sourceColumn.size()));
      for (std::size_t colIndex = 0; colIndex < sourceColumn.size(); ++colIndex) {
        projected.setValue(static_cast<int>(colIndex), row.cells()[sourceColumn[colIndex]]);
      }
      if (dropAsWeGo && !seen.insert(static_cast<std::uint32_t>(result.rows().size() - 1))) result.dropNewRow();
    }
  }
  removeDuplicates(result.rows());
  return result.finish();
}
