// The input tables of a run, found by name.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/table.h"

// Finds input tables by name in constant time. Views `tables`, which must
// outlive it and stay unchanged. Not copyable (it refers to its own map).
class InputTables {
 public:
  explicit InputTables(const std::vector<Table>& tables);
  InputTables(const InputTables&) = delete;
  InputTables& operator=(const InputTables&) = delete;

  // The first table called exactly `name` (case and blanks count), or
  // nullptr when no table has that name.
  const Table* find(std::string_view name) const;
  const std::vector<Table>& all() const { return _tables; }

 private:
  const std::vector<Table>& _tables;
  std::unordered_map<std::string_view, const Table*> _byName;
};
