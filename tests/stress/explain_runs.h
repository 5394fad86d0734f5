// relquery-explain on the inputs of the stress suite: its text report, its
// page (--html) and its SQL (--sql), each held to the run of relquery on the
// same input.
#pragma once

#include <filesystem>
#include <string>

#include "stress_run.h"

namespace stress {

// How relquery-explain is run on one input.
struct ExplainSetting {
  std::string explain;        // the binary
  std::string commandPrefix;  // put before every command, as "prlimit --as=N "
};

// Runs relquery-explain three times on `input` (the report, the page, the
// SQL) in `folder`, where `relquery` is what relquery's own run on it left,
// run with the same prefix. Each must end in order: relquery's exit code; a
// report that ends with relquery's message when relquery failed, whose every
// line is short and whose size grows with the nodes of `queryLine` only; a
// page that grows the same way; and SQL, or a reason why there is none that
// is true to relquery's run. Returns "" when all is right, else what is
// wrong.
std::string checkExplainRuns(const ExplainSetting& setting, const std::filesystem::path& folder,
                             const std::filesystem::path& input, const std::string& queryLine, const Result& relquery);

// Runs relquery-explain with its report, its page and its SQL each written to
// a full device (/dev/full): each must fail with its message and exit code
// 1. Returns "" when all is right, else what is wrong.
std::string checkWritesToAFullDevice(const ExplainSetting& setting, const std::filesystem::path& folder,
                                     const std::filesystem::path& input);

}  // namespace stress
