// Duplicate rows: the rule that union, difference and projection share.
#pragma once

#include <vector>

#include "model/row.h"

// Drops every row equal to an earlier one; the kept rows stay in order.
// Throws INVALID_TYPES when two rows that agree up to a position hold a
// number and a text there, whatever order the rows are in.
void removeDuplicates(std::vector<Row>& rows);
