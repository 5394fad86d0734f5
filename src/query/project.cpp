// project(operand,column list): the named columns in the operand's order,
// duplicates removed.
#include <unordered_map>

#include "model/table.h"
#include "model/table_builder.h"
#include "query/distinct.h"

Table Table::project(const Table& table, std::string_view columnNames) {
  // The kept columns go through the header parser, which rejects an empty
  // list and a name that comes twice.
  Schema kept(Schema::getHeaderForColumns(table.getSchema(), columnNames));
  std::vector<int> sourceColumn;
  const std::unordered_map<std::string_view, int> sourceIndex = table.getSchema().firstIndexByName();
  for (int colIndex = 0; colIndex < kept.getColCount(); ++colIndex) {
    // Every kept column is a column of the table, so the lookup always finds it.
    sourceColumn.push_back(sourceIndex.at(kept.getColName(colIndex)));
  }
  // The result sees the operand's cells through the kept columns; only the
  // first of equal rows stays.
  const RowList view = table.rows().withColumns(sourceColumn);
  RowList distinct = view.subset(distinctIndexes(view, kept));
  return TableBuilder::share(std::move(kept), std::string(), std::move(distinct.markDistinct()));
}
