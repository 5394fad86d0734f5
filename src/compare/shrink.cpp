// The shrinking of counterexamples: each step keeps the queries differing,
// checked by evaluating them, never assumed.
#include "compare/shrink.h"

#include <algorithm>

#include "compare/outcome.h"

namespace compare {

// Shrinks a set of rows by trial: a smaller set replaces the current one only after differs has
// found the two outcomes unequal on it. Both drop functions therefore return a differing set only
// if they were given one. The count kept by the test is shared by all searches that use it, and
// budgets are measured against it. Candidates are cut from the given rows without reordering, as
// keepRows needs them ascending.
bool DifferenceTest::differs(const RowSubset& rows) {
  ++_count;
  const std::vector<Table> kept = keepRows(_tables, rows);
  return outcomeOf(_query, kept) != outcomeOf(_reference, kept);
}

RowSubset dropRowsOneByOne(RowSubset rows, DifferenceTest& test) {
  for (bool dropped = true; dropped;) {
    dropped = false;
    // After a drop `place` stays, because the next row has moved into it.
    for (std::size_t place = 0; place < rows.size();) {
      RowSubset without = rows;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(place));
      if (test.differs(without)) {
        rows = std::move(without);
        dropped = true;
      } else {
        ++place;
      }
    }
  }
  return rows;
}

RowSubset dropRowsInParts(RowSubset rows, DifferenceTest& test, std::size_t budget) {
  // The test may have been used before, so the limit is set relative to its present count.
  const std::size_t stop = test.count() + budget;
  std::size_t parts = 2;
  while (rows.size() >= 2 && test.count() < stop) {
    parts = std::min(parts, rows.size());
    // Part k holds rows [k * size / parts, (k + 1) * size / parts).
    auto bound = [&](std::size_t part) {
      return rows.begin() + static_cast<std::ptrdiff_t>(part * rows.size() / parts);
    };
    bool reduced = false;
    for (std::size_t part = 0; part < parts && !reduced && test.count() < stop; ++part) {
      RowSubset inside(bound(part), bound(part + 1));
      if (test.differs(inside)) {
        // This invalidates the iterators that `bound` gives, so `reduced` ends both loops before
        // another part is cut.
        rows = std::move(inside);
        parts = 2;
        reduced = true;
      }
    }
    for (std::size_t part = 0; part < parts && !reduced && test.count() < stop; ++part) {
      RowSubset outside(rows.begin(), bound(part));
      outside.insert(outside.end(), bound(part + 1), rows.end());
      if (test.differs(outside)) {
        rows = std::move(outside);
        // One part fewer keeps the part size: 8 rows in 4 parts become 6 rows in 3, still 2 each.
        parts = std::max<std::size_t>(parts - 1, 2);
        reduced = true;
      }
    }
    if (reduced) continue;
    if (parts == rows.size()) break;
    parts = std::min(parts * 2, rows.size());
  }
  return rows;
}

std::optional<RowSubset> smallestSubset(const RowSubset& rows, std::size_t below, std::size_t budget,
                                        DifferenceTest& test, bool& exhausted) {
  exhausted = false;
  const std::size_t stop = test.count() + budget;
  // With 10 rows and `below` 4, sizes 1 to 3 are tried. A `below` of 0 or 1 tries nothing and
  // counts as exhausted.
  const std::size_t sizeLimit = std::min(below, rows.size() + 1);
  for (std::size_t size = 1; size < sizeLimit; ++size) {
    // The positions of the chosen rows, advanced as an odometer in
    // lexicographic order.
    std::vector<std::size_t> chosen(size);
    for (std::size_t place = 0; place < size; ++place) chosen[place] = place;
    for (;;) {
      if (test.count() >= stop) return std::nullopt;
      RowSubset subset;
      for (const std::size_t position : chosen) subset.push_back(rows[position]);
      if (test.differs(subset)) return subset;
      // Finds the last position that can still advance. For 3 of 5 rows, {0, 3, 4} has its last
      // two at their limits, so the first moves to 1 and the others restart behind it: {1, 2, 3}.
      std::size_t place = size;
      while (place > 0 && chosen[place - 1] == rows.size() - size + place - 1) --place;
      if (place == 0) break;
      ++chosen[place - 1];
      for (std::size_t next = place; next < size; ++next) chosen[next] = chosen[next - 1] + 1;
    }
  }
  exhausted = true;
  return std::nullopt;
}

}  // namespace compare
