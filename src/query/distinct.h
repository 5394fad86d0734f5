// Duplicate rows: the rule that union, difference and projection share.
#pragma once

#include <cstdint>
#include <vector>

#include "model/row_list.h"
#include "model/schema.h"

// The indexes of the rows of `rows` that equal no earlier row, in order.
// Throws INVALID_TYPES when two rows that agree up to a position hold a
// number and a text there, whatever order the rows are in, and then reports
// two such rows, as rows of `columns` (the rows' columns), to the active
// OperationReport.
std::vector<std::uint32_t> distinctIndexes(const RowList& rows, const Schema& columns);

// The same over the rows of `first` followed by those of `second` (indexes
// of the second list's rows count on from first.size()), for lists whose
// columns can hold values of one kind only (so no two rows can clash).
std::vector<std::uint32_t> distinctIndexes(const RowList& first, const RowList& second);
