// Duplicate rows: the rule that union, difference and projection share.
#pragma once

#include <cstdint>
#include <vector>

#include "model/row_list.h"

// The indexes of the rows of `rows` that equal no earlier row, in order.
// Throws INVALID_TYPES when two rows that agree up to a position hold a
// number and a text there, whatever order the rows are in.
std::vector<std::uint32_t> distinctIndexes(const RowList& rows);

// The same over the rows of `first` followed by those of `second` (indexes
// of the second list's rows count on from first.size()), for lists whose
// columns can hold values of one kind only (so no two rows can clash).
std::vector<std::uint32_t> distinctIndexes(const RowList& first, const RowList& second);
