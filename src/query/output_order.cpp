// The output order: ascending rows, a number beside a text failing wherever
// it lies.
#include "query/output_order.h"

#include <algorithm>

#include "model/kinds.h"

OutputOrder::OutputOrder(const Table& table) : _indexes(sortRowIndexes(table.rows())) {
  const RowList& rows = table.rows();
  if (kinds::mayMeetNumberAndText(rows) && kinds::firstClash(rows, _indexes) != 0) throw Schema::SCHEMA_ERROR;
}

OutputOrder::OutputOrder(const Table& table, std::optional<RowClash>& clash)
    : _indexes(sortRowIndexes(table.rows())) {
  const RowList& rows = table.rows();
  if (!kinds::mayMeetNumberAndText(rows)) return;
  if (const std::size_t place = kinds::firstClash(rows, _indexes); place != 0) {
    clash = clashOf(table.getSchema(), rows, _indexes[place - 1], rows, _indexes[place]);
  }
}

std::vector<std::uint32_t> firstRowsInOutputOrder(const RowList& rows, std::size_t count) {
  // The smallest rows seen so far, distinct and in order. Most rows are not
  // below the last of them, which one comparison tells.
  std::vector<std::uint32_t> smallest;
  if (count == 0) return smallest;
  auto order = [&](std::uint32_t left, std::uint32_t right) {
    return Row::firstDifference(rows[left], rows[right]).order;
  };
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto candidate = static_cast<std::uint32_t>(index);
    if (smallest.size() == count && order(candidate, smallest.back()) >= 0) continue;
    const auto place = std::lower_bound(smallest.begin(), smallest.end(), candidate,
                                        [&](std::uint32_t held, std::uint32_t row) { return order(held, row) < 0; });
    if (place != smallest.end() && order(*place, candidate) == 0) continue;
    smallest.insert(place, candidate);
    if (smallest.size() > count) smallest.pop_back();
  }
  return smallest;
}
