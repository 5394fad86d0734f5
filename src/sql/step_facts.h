// What one step of a query evaluated to, as far as SQL cares: its columns
// and whether each holds numbers, texts, both or (without rows) nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/table.h"

namespace sql {

enum class ColumnKind : std::uint8_t { NONE, NUMBER, TEXT, MIXED };

struct StepFacts {
  std::optional<Schema> schema;  // unset for a step evaluation never reached
  std::vector<ColumnKind> kinds;
  std::size_t rowCount = 0;
};

// The kind of each column of `table`, read from its rows.
std::vector<ColumnKind> kindsOf(const Table& table);

}  // namespace sql
