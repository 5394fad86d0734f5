// Input rows kept and dropped: the tables and the input file they make.
#include "compare/row_subset.h"

#include <algorithm>

#include "files/iohandler.h"
#include "model/table_builder.h"

namespace compare {

// Turns sets of row positions into the tables or the input text they stand for. allRows yields its
// rows in ascending order, and normalized brings any other set into it. keepRows and inputFileText
// depend on that order: each walks the tables and the subset side by side with a single cursor
// that never goes back.
RowSubset allRows(const std::vector<Table>& tables) {
  RowSubset rows;
  for (std::size_t table = 0; table < tables.size(); ++table) {
    for (std::size_t row = 0; row < tables[table].getRowCount(); ++row) {
      rows.push_back({static_cast<std::uint32_t>(table), static_cast<std::uint32_t>(row)});
    }
  }
  return rows;
}

RowSubset normalized(RowSubset subset) {
  std::sort(subset.begin(), subset.end());
  // unique removes only neighbours that are equal, so the sort has to come first.
  subset.erase(std::unique(subset.begin(), subset.end()), subset.end());
  return subset;
}

std::vector<Table> keepRows(const std::vector<Table>& tables, const RowSubset& subset) {
  std::vector<Table> kept;
  kept.reserve(tables.size());
  auto next = subset.begin();
  for (std::size_t table = 0; table < tables.size(); ++table) {
    std::vector<std::uint32_t> rows;
    // With rows {0, 2} and {2, 0}, table 0 takes its row 2, table 1 stays empty and table 2 takes
    // its row 0. An entry out of order would stop the cursor, losing it and the entries behind it.
    for (; next != subset.end() && next->table == table; ++next) rows.push_back(next->row);
    const Table& input = tables[table];
    kept.push_back(TableBuilder::share(input.getSchema(), input.getTableName(), input.rows().subset(rows)));
  }
  return kept;
}

std::string inputFileText(std::string_view query, const std::vector<Table>& tables, const RowSubset& subset) {
  std::string text(query);
  text += '\n';
  auto next = subset.begin();
  for (std::size_t table = 0; table < tables.size(); ++table) {
    // An empty line ends the table before; leading empty lines are skipped.
    if (table > 0) text += '\n';
    text += IOHandler::headerLine(tables[table]);
    text += '\n';
    for (; next != subset.end() && next->table == table; ++next) {
      text += IOHandler::rowLine(tables[table].getRow(next->row));
      text += '\n';
    }
  }
  return text;
}

}  // namespace compare
