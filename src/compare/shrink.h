// Shrinking a set of input rows on which two queries differ: to a set from
// which no single row can be dropped, and, where few rows are in play, to
// the smallest such set.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "compare/row_subset.h"
#include "model/table.h"
#include "query/query_tree.h"

namespace compare {

// Whether two queries differ on the tables that a subset of the input rows
// leaves, by evaluating both there. Views the trees and the tables, which
// must outlive it.
class DifferenceTest {
 public:
  DifferenceTest(const QueryTree& query, const QueryTree& reference, const std::vector<Table>& tables)
      : _query(query), _reference(reference), _tables(tables) {}

  // Whether the outcomes of the two queries differ on keepRows(tables, rows).
  bool differs(const RowSubset& rows);
  // How many subsets were tried so far.
  std::size_t count() const { return _count; }

 private:
  const QueryTree& _query;
  const QueryTree& _reference;
  const std::vector<Table>& _tables;
  std::size_t _count = 0;
};

// Drops rows of `rows`, on which the queries differ, one at a time for as
// long as they still differ, and returns a subset on which they differ and
// from which dropping any one row makes them agree (the last pass tries
// every row and drops none). Dropping a row can make another droppable even
// after it was kept, so passes repeat until one drops nothing.
RowSubset dropRowsOneByOne(RowSubset rows, DifferenceTest& test);

// Delta debugging over a large set: tries parts of `rows`, on which the
// queries differ, and what is left without each part, keeps the first
// smaller set on which they still differ and splits finer when none does.
// Stops at parts of one row, or after `budget` tries; returns a subset on
// which the queries differ.
RowSubset dropRowsInParts(RowSubset rows, DifferenceTest& test, std::size_t budget);

// The first subset of `rows`, by size and then in order, of fewer than
// `below` rows and at least one, on which the queries differ; nothing when
// none is found. At most `budget` subsets are tried; `exhausted` tells
// whether every subset of those sizes was tried (so that nothing smaller
// within `rows` exists).
std::optional<RowSubset> smallestSubset(const RowSubset& rows, std::size_t below, std::size_t budget,
                                        DifferenceTest& test, bool& exhausted);

}  // namespace compare
