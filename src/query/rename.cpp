// rename(operand,Name(column list)): the operand's rows under new column
// names, position by position. The new table name is set by the evaluator
// from the cut that the query tree makes (QueryNode::newName).
#include "model/helper.h"
#include "model/table.h"

Table Table::rename(const Table& table, std::string_view newNamesList) {
  // The count is checked before any name is looked at; names are not
  // checked at all, so empty and repeated names are allowed.
  const std::size_t size = static_cast<std::size_t>(Helper::countChar(newNamesList, ',')) + 1;
  if (table.getColCount() != size) throw Schema::SCHEMA_ERROR;
  const std::vector<std::string> names = Helper::split(newNamesList, ',');
  Schema renamed = table.getSchema();
  for (std::size_t colIndex = 0; colIndex < size; ++colIndex) {
    renamed.setColName(static_cast<int>(colIndex), names[colIndex]);
  }
  Table result = table;
  result.setSchema(renamed);
  return result;
}
