// One run of relquery after its input has been read.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "model/dataset.h"

// Writes the query, an empty line, every input table in input order, the
// table the query evaluates to, and a final line end. Throws every failure of
// the evaluation and the writer unchanged; what was written before a failure
// stays written.
void writeRun(const std::string& query, const std::vector<Table>& tables, std::ostream& os);
