// The kinds of values, numbers and texts, as rows meet them: the one order
// between the two kinds, whether rows can meet a number beside a text, and
// where sorted rows do.
#pragma once

#include <cstddef>

#include "model/row.h"
#include "model/types.h"

class RowList;

namespace kinds {

// Wherever rows are put in order, every number comes before every text that
// stands in its place: rank 0 for a number, 1 for a text.
constexpr int rank(BasicType::Kind kind) { return kind == BasicType::Kind::NUMBER ? 0 : 1; }
// The kind of rank 0 and of rank 1.
constexpr BasicType::Kind ofRank(int rank) { return rank == 0 ? BasicType::Kind::NUMBER : BasicType::Kind::TEXT; }
// The order of two cells by kind alone: -1 when `left` comes first, 1 when
// `right` does, 0 for one kind.
constexpr int compare(BasicType::Kind left, BasicType::Kind right) { return rank(left) - rank(right); }

// Whether comparing rows of `first` and `second` column by column (the rows
// of one list with each other, or rows of the one with rows of the other)
// can meet a number beside a text: whether some column may hold a number in
// either list and a text in either. Decided from the blocks the lists see,
// so it may say yes of rows that never meet. This is the one switch between
// the two ways rows are compared: where it says no, a hash set decides which
// rows are equal; where it says yes, rows are sorted kinds apart, so that
// each pair that meets a number beside a text is found.
bool mayMeetNumberAndText(const RowList& first, const RowList& second);
bool mayMeetNumberAndText(const RowList& rows);

// The first place of `order`, indexes of `rows` sorted in the order of
// Row::firstDifference, whose row agrees with the row before it up to a
// column and holds the other kind there; 0 when there is none. Sorted that
// way, two rows that agree up to a column and differ in kind there always
// leave such a pair of neighbours (the numbers of the column come first),
// so this one pass tells whether any rows meet a number beside a text.
// `Rows` indexes like RowList and `Order` like SortedRowIndexes.
template <typename Rows, typename Order>
std::size_t firstClash(const Rows& rows, const Order& order) {
  for (std::size_t place = 1; place < order.size(); ++place) {
    if (Row::firstDifference(rows[order[place - 1]], rows[order[place]]).kindsDiffer) return place;
  }
  return 0;
}

}  // namespace kinds
