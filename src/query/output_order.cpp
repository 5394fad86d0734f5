// Duplicate removal and the output order of a table.
#include <algorithm>

#include "model/dataset.h"
#include "fast/row_order.h"

void Table::removeDuplicates() {
  if (_rows.size() < 2) return;
  if (rowOrder::kindsUniform(_rows)) {
    // No number can meet a text, so a hash set decides every duplicate. Kept
    // rows move down in place; the set refers to their new positions, which
    // are written before the set looks at them.
    rowOrder::RowSet seen(_rows, _rows.size());
    std::size_t kept = 0;
    constexpr std::size_t kAhead = 8;
    for (std::size_t index = 0; index < _rows.size(); ++index) {
      if (index + kAhead < _rows.size()) seen.prefetch(_rows[index + kAhead]);
      _rows[kept] = _rows[index];
      if (seen.insert(static_cast<std::uint32_t>(kept))) ++kept;
    }
    _rows.erase(_rows.begin() + static_cast<long>(kept), _rows.end());
    return;
  }
  // Mixed kinds: a number beside a text after equal cells must fail whatever
  // the row order, so go through the sorted order, then keep the first of
  // each group of equal rows in table order.
  const RowOrder firsts = rowOrder::distinctSortedIndexes(_rows, BasicType::INVALID_TYPES);
  std::vector<bool> keep(_rows.size(), false);
  for (std::size_t place = 0; place < firsts.size(); ++place) keep[firsts[place]] = true;
  std::size_t kept = 0;
  for (std::size_t index = 0; index < _rows.size(); ++index) {
    if (keep[index]) _rows[kept++] = _rows[index];
  }
  _rows.erase(_rows.begin() + static_cast<long>(kept), _rows.end());
}

Table Table::distinct(const Table& table) {
  Table result = table;
  result.removeDuplicates();
  return result;
}

Table Table::lexicorder(const Table& table) {
  Table result = table;
  const RowOrder order = rowOrder::sortedIndexes(table._rows);
  for (std::size_t position = 0; position < order.size(); ++position) {
    result._rows[position] = table._rows[order[position]];
    if (position > 0 && rowOrder::firstDifference(result._rows[position - 1], result._rows[position]).kindsDiffer) {
      throw Schema::SCHEMA_ERROR;
    }
  }
  return result;
}

RowOrder Table::outputOrder(const Table& table) {
  // Where no column mixes kinds nothing can clash, and the writer drops
  // repeats as it goes, saving a pass over rows in scattered order.
  if (rowOrder::kindsUniform(table._rows)) return rowOrder::sortedIndexes(table._rows);
  return rowOrder::distinctSortedIndexes(table._rows, Schema::SCHEMA_ERROR);
}

std::vector<Row> Table::orderedDistinctRows(const Table& table) {
  std::vector<Row> rows;
  const RowOrder order = outputOrder(table);
  for (std::size_t place = 0; place < order.size(); ++place) {
    const Row& row = table._rows[order[place]];
    if (rows.empty() || rowOrder::firstDifference(rows.back(), row).position >= 0) rows.push_back(row);
  }
  return rows;
}
