// Rows of one table brought into the column order of another, for union and
// difference of operands whose columns stand in another order.
#pragma once

#include <vector>

#include "model/row.h"
#include "model/table_builder.h"

// Whether `match` leaves every column where it is.
bool keepsColumnOrder(const std::vector<int>& match);

// Appends `rows` to `builder` with their cells in the order `match` gives
// (entry i names the cell that goes to position i, as Schema::pairColumns
// makes it): as they are when the order is unchanged, else as new rows whose
// long texts view the old ones' bytes. The rows' table must be a source of
// the builder.
void addInColumnOrder(TableBuilder& builder, const std::vector<Row>& rows, const std::vector<int>& match);
