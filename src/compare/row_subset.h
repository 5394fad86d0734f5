// Subsets of a run's input rows: the tables they leave, and the input file
// that holds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/table.h"

namespace compare {

// One row of the input: row `row` (in file order) of input table `table`.
struct InputRow {
  std::uint32_t table = 0;
  std::uint32_t row = 0;

  auto operator<=>(const InputRow&) const = default;
};

// Input rows in ascending order, each once.
using RowSubset = std::vector<InputRow>;

// Every row of `tables`.
RowSubset allRows(const std::vector<Table>& tables);

// `subset` sorted, each row once.
RowSubset normalized(RowSubset subset);

// The tables as they are with only the rows of `subset`: every table kept,
// with its header and name, its rows in file order. The tables share their
// cells with `tables`, which must outlive them.
std::vector<Table> keepRows(const std::vector<Table>& tables, const RowSubset& subset);

// An input file that relquery reads as `query` over `keepRows(tables,
// subset)`: the query line, then each table's header line and row lines as
// the output file writes them, the tables separated by an empty line. The
// query must hold no line end.
std::string inputFileText(std::string_view query, const std::vector<Table>& tables, const RowSubset& subset);

}  // namespace compare
