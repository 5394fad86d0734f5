// The kinds of a table's columns, read from its rows.
#include "sql/step_facts.h"

namespace sql {

std::vector<ColumnKind> kindsOf(const Table& table) {
  std::vector<ColumnKind> kinds(table.getColCount(), ColumnKind::NONE);
  for (const Row& row : table.rows()) {
    for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
      const ColumnKind kind = row.getValue(colIndex).isNumber() ? ColumnKind::NUMBER : ColumnKind::TEXT;
      ColumnKind& seen = kinds[static_cast<std::size_t>(colIndex)];
      if (seen == ColumnKind::NONE) {
        seen = kind;
      } else if (seen != kind) {
        seen = ColumnKind::MIXED;
      }
    }
  }
  return kinds;
}

}  // namespace sql
