// The explainer: one run of relquery watched step by step. It reads the
// input file as relquery does, follows the run's steps (query/run_order.h)
// with an observer that keeps a preview of every node's result, and finds
// the failure relquery would report, with its reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "model/table.h"

namespace explain {

// Show every row.
constexpr std::size_t kAllRows = std::numeric_limits<std::size_t>::max();

// Explains the run of relquery on the input file at `path`, keeping at most
// `rows` rows of each node. A failure of the run is part of the explanation,
// not thrown; only exhausted memory while explaining is thrown
// (std::bad_alloc).
Explanation explainInputFile(const std::filesystem::path& path, std::size_t rows);

// Explains the run of relquery on an input file that held `query` and then
// `tables`, as read; the same as explainInputFile on that file.
Explanation explainQuery(std::string query, const std::vector<Table>& tables, std::size_t rows);

}  // namespace explain
