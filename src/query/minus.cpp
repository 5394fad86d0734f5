// minus(left,right): the left operand's distinct rows that equal no row of
// the right operand, columns paired by name.
#include <algorithm>
#include <limits>

#include "fast/radix_sort.h"
#include "fast/row_set.h"
#include "model/kinds.h"
#include "model/table.h"
#include "model/table_builder.h"
#include "query/distinct.h"
#include "query/operation_report.h"

namespace {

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
// narrowed one position at a time. The left row and the first right row it
// fails on are reported as rows of `columns`.
std::vector<std::uint32_t> subtractMixed(const RowList& left, const std::vector<std::uint32_t>& candidates,
                                         const RowList& right, const Schema& columns) {
  const SortedRowIndexes rightOrder = sortRowIndexes(right);
  std::vector<std::uint32_t> sorted(rightOrder.size());
  for (std::size_t place = 0; place < rightOrder.size(); ++place) sorted[place] = rightOrder[place];
  const RangeMinimum firstIndex(sorted);
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  std::vector<std::uint32_t> kept;
  for (const std::uint32_t leftIndex : candidates) {
    const CellBlock::RowAt leftRow = left.rowAt(leftIndex);
    std::size_t begin = 0;
    std::size_t end = sorted.size();
    std::uint32_t firstClash = kNone;
    for (int position = 0; position < left.width() && begin < end; ++position) {
      const int leftField = left.field(position);
      const int rightField = right.field(position);
      const bool leftComesFirst = kinds::rank(CellBlock::kind(leftRow, leftField)) == 0;
      auto rightAt = [&](std::size_t place) { return right.rowAt(sorted[place]); };
      // Within [begin, end) the kind of rank 0 comes first at this position.
      std::size_t low = begin;
      std::size_t high = end;
      while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (kinds::rank(CellBlock::kind(rightAt(middle), rightField)) == 0) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      const std::size_t split = low;
      const std::size_t sameBegin = leftComesFirst ? begin : split;
      const std::size_t sameEnd = leftComesFirst ? split : end;
      firstClash = std::min(firstClash, leftComesFirst ? firstIndex.over(split, end) : firstIndex.over(begin, split));
      // The right rows whose cell here equals the left row's: a range of the
      // sorted rows, found by two binary searches.
      auto order = [&](std::size_t place) {
        bool kindsDiffer = false;
        return CellBlock::compare(rightAt(place), rightField, leftRow, leftField, kindsDiffer);
      };
      low = sameBegin;
      high = sameEnd;
      while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (order(middle) < 0) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      const std::size_t equalBegin = low;
      high = sameEnd;
      while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (order(middle) <= 0) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      begin = equalBegin;
      end = low;
    }
    const std::uint32_t firstEqual = firstIndex.over(begin, end);
    if (firstClash < firstEqual) {
      reportClash(columns, left, leftIndex, right, firstClash, true);
      throw BasicType::INVALID_TYPES;
    }
    if (firstEqual == kNone) kept.push_back(leftIndex);
  }
  return kept;
}

}  // namespace

Table Table::operator-(const Table& table) const {
  // The columns pair before any row is looked at.
  const std::vector<int> match = Schema::pairColumns(getSchema(), table.getSchema());
  const RowList& left = rows();
  std::vector<std::uint32_t> kept = distinctIndexes(left, getSchema());
  if (!kept.empty() && !table.rows().empty()) {
    // The right rows in the left column order, sharing their cells.
    const RowList right = table.rows().withColumns(match);
    if (!kinds::mayMeetNumberAndText(left, right)) {
      RowSet subtrahend(right, right.size());
      forEachHashed(
          subtrahend, right.size(), [&](std::size_t index) { return RowSet::hash(right, index); },
          [&](std::size_t index, std::uint64_t hash) { subtrahend.insert(static_cast<std::uint32_t>(index), hash); });
      std::size_t held = 0;
      forEachHashed(
          subtrahend, kept.size(), [&](std::size_t place) { return RowSet::hash(left, kept[place]); },
          [&](std::size_t place, std::uint64_t hash) {
            if (!subtrahend.contains(left, kept[place], hash)) kept[held++] = kept[place];
          });
      kept.resize(held);
    } else {
      kept = subtractMixed(left, kept, right, getSchema());
    }
  }
  if (kept.size() == left.size()) return *this;
  return TableBuilder::share(getSchema(), getTableName(), left.subset(kept).markDistinct());
}
