// One run of relquery after its input has been read.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "model/dataset.h"

// Writes the query, an empty line, every input table in input order, the
// table the query evaluates to, and a final line end. Throws the failure that
// ends the run (query/run_order.h) unchanged; what was written before it
// stays written.
void writeRun(const std::string& query, const std::vector<Table>& tables, std::ostream& os);
