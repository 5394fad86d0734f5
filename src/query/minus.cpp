// minus(left,right): the left operand's distinct rows that equal no row of
// the right operand, columns paired by name.
#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>

#include "fast/radix_sort.h"
#include "fast/row_set.h"
#include "model/table.h"
#include "model/table_builder.h"
#include "query/column_order.h"
#include "query/distinct.h"

namespace {

// Whether column i of `left` and column i of `right` hold one and the same
// kind in every row, so that no comparison between them can meet a number
// beside a text.
bool kindsAgree(const std::vector<Row>& left, const std::vector<Row>& right) {
  if (!Row::kindsUniform(left) || !Row::kindsUniform(right)) return false;
  if (left.empty() || right.empty()) return true;
  for (int position = 0; position < left.front().getColCount(); ++position) {
    if (left.front().cells()[position].kind() != right.front().cells()[position].kind()) return false;
  }
  return true;
}

// The smallest of a fixed array of indexes over any range, in logarithmic time.
class RangeMinimum {
 public:
  explicit RangeMinimum(const std::vector<std::uint32_t>& values)
      : _size(values.size()), _tree(2 * values.size()) {
    std::copy(values.begin(), values.end(), _tree.begin() + static_cast<long>(_size));
    for (std::size_t node = _size; node-- > 1;) _tree[node] = std::min(_tree[2 * node], _tree[2 * node + 1]);
  }
  // Minimum over [begin, end); the largest value for an empty range.
  std::uint32_t over(std::size_t begin, std::size_t end) const {
    std::uint32_t smallest = std::numeric_limits<std::uint32_t>::max();
    for (begin += _size, end += _size; begin < end; begin /= 2, end /= 2) {
      if (begin & 1) smallest = std::min(smallest, _tree[begin++]);
      if (end & 1) smallest = std::min(smallest, _tree[--end]);
    }
    return smallest;
  }

 private:
  std::size_t _size;
  std::vector<std::uint32_t> _tree;
};

// Difference where a column can meet a number beside a text. A left row is
// compared with the right rows in their order until the first equal one; a
// right row that agrees with it up to a position and holds the other kind
// there fails the comparison. So the difference fails exactly when, for some
// left row, such a right row comes before the first equal one. Sorting the
// right rows with kinds first makes both kinds of partner contiguous ranges,
// narrowed one position at a time.
std::vector<Row> subtractMixed(const std::vector<Row>& left, const std::vector<Row>& right) {
  const SortedPositions rightOrder = sortRowPositions(right);
  std::vector<std::uint32_t> order;
  std::vector<Row> sorted;
  order.reserve(rightOrder.size());
  sorted.reserve(rightOrder.size());
  for (std::size_t place = 0; place < rightOrder.size(); ++place) {
    order.push_back(rightOrder[place]);
    sorted.push_back(right[rightOrder[place]]);
  }
  const RangeMinimum firstIndex(order);
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  std::vector<Row> kept;
  for (const Row& row : left) {
    std::size_t begin = 0;
    std::size_t end = sorted.size();
    std::uint32_t firstClash = kNone;
    for (int position = 0; position < row.getColCount() && begin < end; ++position) {
      const BasicType& cell = row.cells()[position];
      auto cellAt = [&](const Row& other) -> const BasicType& { return other.cells()[position]; };
      // Within [begin, end) numbers come before texts at this position.
      const auto firstText = std::partition_point(
          sorted.begin() + static_cast<long>(begin), sorted.begin() + static_cast<long>(end),
          [&](const Row& other) { return cellAt(other).isNumber(); });
      const std::size_t split = static_cast<std::size_t>(firstText - sorted.begin());
      std::size_t sameBegin = cell.isNumber() ? begin : split;
      std::size_t sameEnd = cell.isNumber() ? split : end;
      const std::uint32_t clash =
          cell.isNumber() ? firstIndex.over(split, end) : firstIndex.over(begin, split);
      firstClash = std::min(firstClash, clash);
      const auto equalRange = std::equal_range(
          sorted.begin() + static_cast<long>(sameBegin), sorted.begin() + static_cast<long>(sameEnd),
          cell, [&](const auto& lhs, const auto& rhs) {
            if constexpr (std::is_same_v<std::decay_t<decltype(lhs)>, Row>) {
              return BasicType::compareSameKind(cellAt(lhs), rhs) < 0;
            } else {
              return BasicType::compareSameKind(lhs, cellAt(rhs)) < 0;
            }
          });
      begin = static_cast<std::size_t>(equalRange.first - sorted.begin());
      end = static_cast<std::size_t>(equalRange.second - sorted.begin());
    }
    const std::uint32_t firstEqual = firstIndex.over(begin, end);
    if (firstClash < firstEqual) throw BasicType::INVALID_TYPES;
    if (firstEqual == kNone) kept.push_back(row);
  }
  return kept;
}

}  // namespace

Table Table::operator-(const Table& table) const {
  // The columns pair before any row is looked at.
  const std::vector<int> match = Schema::pairColumns(getSchema(), table.getSchema());
  TableBuilder result(*this);
  std::vector<Row>& rows = result.rows();
  removeDuplicates(rows);
  if (rows.empty() || table.rows().empty()) return result.finish();
  // The right rows in the left column order; a table of their own while
  // they are needed.
  std::optional<Table> reordered;
  if (!keepsColumnOrder(match)) {
    TableBuilder inLeftOrder(getSchema(), std::string(), {&table});
    addInColumnOrder(inLeftOrder, table.rows(), match);
    reordered.emplace(inLeftOrder.finish());
  }
  const std::vector<Row>& right = reordered ? reordered->rows() : table.rows();
  if (kindsAgree(rows, right)) {
    constexpr std::size_t kAhead = 8;
    RowSet subtrahend(right, right.size());
    for (std::uint32_t index = 0; index < right.size(); ++index) {
      if (index + kAhead < right.size()) subtrahend.prefetch(right[index + kAhead]);
      subtrahend.insert(index);
    }
    std::size_t kept = 0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
      if (index + kAhead < rows.size()) subtrahend.prefetch(rows[index + kAhead]);
      if (!subtrahend.contains(rows[index])) rows[kept++] = rows[index];
    }
    rows.erase(rows.begin() + static_cast<long>(kept), rows.end());
  } else {
    rows = subtractMixed(rows, right);
  }
  return result.finish();
}
