// Duplicate removal: of equal rows the first stays.
#include "query/distinct.h"

#include "fast/prefetch.h"
#include "fast/radix_sort.h"
#include "fast/row_set.h"
#include "model/table.h"
#include "model/table_builder.h"

void removeDuplicates(std::vector<Row>& rows) {
  if (rows.size() < 2) return;
  if (Row::kindsUniform(rows)) {
    // No number can meet a text, so a hash set decides every duplicate. Kept
    // rows move down in place; the set refers to their new positions, which
    // are written before the set looks at them.
    RowSet seen(rows, rows.size());
    std::size_t kept = 0;
    constexpr std::size_t kAhead = 8;
    for (std::size_t index = 0; index < rows.size(); ++index) {
      if (index + kAhead < rows.size()) seen.prefetch(rows[index + kAhead]);
      rows[kept] = rows[index];
      if (seen.insert(static_cast<std::uint32_t>(kept))) ++kept;
    }
    rows.erase(rows.begin() + static_cast<long>(kept), rows.end());
    return;
  }
  // Mixed kinds: a number beside a text after equal cells must fail whatever
  // the row order. Sorted with numbers before texts, every such pair meets as
  // neighbours, and equal rows stand together, the first of them first.
  const SortedPositions order = sortRowPositions(rows);
  std::vector<bool> keep(rows.size(), false);
  keep[order[0]] = true;
  for (std::size_t place = 1; place < order.size(); ++place) {
    const Row::Difference difference = Row::firstDifference(rows[order[place - 1]], rows[order[place]]);
    if (difference.kindsDiffer) throw BasicType::INVALID_TYPES;
    if (difference.position >= 0) keep[order[place]] = true;
  }
  std::size_t kept = 0;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (keep[index]) rows[kept++] = rows[index];
  }
  rows.erase(rows.begin() + static_cast<long>(kept), rows.end());
}

Table Table::distinct(const Table& table) {
  TableBuilder result(table);
  removeDuplicates(result.rows());
  return result.finish();
}
