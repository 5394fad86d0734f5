// Whether rows can meet a number beside a text, from what their blocks hold.
#include "model/kinds.h"

#include <algorithm>

#include "model/row_list.h"

namespace kinds {

bool mayMeetNumberAndText(const RowList& first, const RowList& second) {
  // A list without rows may have no columns either: what it cannot hold
  // counts for nothing.
  auto mayHold = [](const RowList& rows, int column, bool numbers) {
    if (column >= rows.width()) return false;
    return numbers ? rows.mayHoldNumbers(column) : rows.mayHoldTexts(column);
  };
  for (int column = 0; column < std::max(first.width(), second.width()); ++column) {
    const bool numbers = mayHold(first, column, true) || mayHold(second, column, true);
    const bool texts = mayHold(first, column, false) || mayHold(second, column, false);
    if (numbers && texts) return true;
  }
  return false;
}

bool mayMeetNumberAndText(const RowList& rows) { return mayMeetNumberAndText(rows, RowList()); }

}  // namespace kinds
