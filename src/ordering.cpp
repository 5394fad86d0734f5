// Duplicate removal and the output order of a table.
#include <algorithm>

#include "dataset.h"
#include "row_order.h"

Table Table::distinct(const Table& table) {
  Table result = table;
  const std::vector<Row>& rows = table._rows;
  if (rows.size() < 2) return result;
  result._rows.clear();
  if (rowOrder::kindsUniform(rows)) {
    // No number can meet a text, so a hash set decides every duplicate.
    rowOrder::RowSet seen(rows.size());
    for (const Row& row : rows) {
      if (seen.insert(row)) result._rows.push_back(row);
    }
    return result;
  }
  // Mixed kinds: two rows that agree up to a position and hold a number and a
  // text there cannot be told apart, which must fail whatever the row order.
  // Sorted with kinds first, every such pair shows up between neighbours.
  const std::vector<std::uint32_t> order = rowOrder::sortedIndexes(rows);
  std::vector<bool> duplicate(rows.size(), false);
  for (std::size_t position = 1; position < order.size(); ++position) {
    const rowOrder::Difference difference =
        rowOrder::firstDifference(rows[order[position - 1]], rows[order[position]]);
    if (difference.kindsDiffer) throw BasicType::INVALID_TYPES;
    // Equal rows sort by index, so the earlier neighbour is the one that stays.
    if (difference.position < 0) duplicate[order[position]] = true;
  }
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (!duplicate[index]) result._rows.push_back(rows[index]);
  }
  return result;
}

namespace {

// The rows of `rows` in sorted order, optionally without repeats. Throws
// SCHEMA_ERROR when two rows that agree up to a position hold a number and a
// text there, which a comparison sort could otherwise meet or miss.
std::vector<Row> sortedRows(const std::vector<Row>& rows, bool dropRepeats) {
  if (rows.size() < 2) return rows;
  const std::vector<std::uint32_t> order = rowOrder::sortedIndexes(rows);
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  sorted.push_back(rows[order[0]]);
  for (std::size_t position = 1; position < order.size(); ++position) {
    const Row& row = rows[order[position]];
    const rowOrder::Difference difference = rowOrder::firstDifference(sorted.back(), row);
    if (difference.kindsDiffer) throw Schema::SCHEMA_ERROR;
    if (difference.position >= 0 || !dropRepeats) sorted.push_back(row);
  }
  return sorted;
}

}  // namespace

Table Table::lexicorder(const Table& table) {
  Table result = table;
  result._rows = sortedRows(table._rows, false);
  return result;
}

std::vector<Row> Table::orderedDistinctRows(const Table& table) {
  return sortedRows(table._rows, true);
}
