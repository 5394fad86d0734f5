// Duplicate removal: of equal rows the first stays.
#include "query/distinct.h"

#include <algorithm>

#include "fast/radix_sort.h"
#include "fast/row_set.h"
#include "model/kinds.h"
#include "model/table.h"
#include "model/table_builder.h"
#include "query/operation_report.h"

std::vector<std::uint32_t> distinctIndexes(const RowList& first, const RowList& second) {
  // No number can meet a text, so a hash set decides every duplicate. Hashes
  // are made a few rows ahead, so that their slots can be fetched in time.
  const std::size_t total = first.size() + second.size();
  std::vector<std::uint32_t> kept;
  // The set starts small: a projection onto a few values keeps only them.
  RowSet seen(first, second, std::min<std::size_t>(total, 1024));
  auto hashOf = [&](std::size_t index) {
    return index < first.size() ? RowSet::hash(first, index) : RowSet::hash(second, index - first.size());
  };
  forEachHashed(seen, total, hashOf, [&](std::size_t index, std::uint64_t hash) {
    if (seen.insert(static_cast<std::uint32_t>(index), hash)) kept.push_back(static_cast<std::uint32_t>(index));
  });
  return kept;
}

std::vector<std::uint32_t> distinctIndexes(const RowList& rows, const Schema& columns) {
  if (rows.size() < 2 || rows.knownDistinct()) {
    std::vector<std::uint32_t> all(rows.size());
    for (std::size_t index = 0; index < all.size(); ++index) all[index] = static_cast<std::uint32_t>(index);
    return all;
  }
  if (!kinds::mayMeetNumberAndText(rows)) return distinctIndexes(rows, RowList());
  // A number beside a text after equal cells must fail whatever the row
  // order, so the rows are sorted kinds apart, where every such pair meets
  // as neighbours; equal rows then stand together, the first of them first.
  const SortedRowIndexes order = sortRowIndexes(rows);
  if (const std::size_t place = kinds::firstClash(rows, order); place != 0) {
    reportClash(columns, rows, order[place - 1], rows, order[place]);
    throw BasicType::INVALID_TYPES;
  }
  std::vector<bool> keep(rows.size(), false);
  for (std::size_t place = 0; place < order.size(); ++place) {
    if (!order.repeatsPrevious(place)) keep[order[place]] = true;
  }
  std::vector<std::uint32_t> kept;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (keep[index]) kept.push_back(static_cast<std::uint32_t>(index));
  }
  return kept;
}

Table Table::distinct(const Table& table) {
  const std::vector<std::uint32_t> kept = distinctIndexes(table.rows(), table.getSchema());
  if (kept.size() == table.getRowCount()) return table;
  return TableBuilder::share(table.getSchema(), table.getTableName(), table.rows().subset(kept).markDistinct());
}
