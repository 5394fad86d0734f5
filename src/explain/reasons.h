// Why a run failed, in plain words: one function per place where relquery
// can fail (reading the input, a node of the query, writing a table). Each
// reads what the run met there (a failing operation's operands and report,
// the rows that have no order) and says what went wrong and where; nothing
// is evaluated again.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "explain/preview.h"
#include "model/dataset.h"
#include "program/failure.h"
#include "query/evaluator.h"
#include "query/query_tree.h"

namespace explain {

// Reading the input file at `path` failed after `linesRead` lines.
FailureReport readingFailure(const ::Failure& failure, const std::filesystem::path& path, std::size_t linesRead);

// Evaluating `node` of `tree` failed with `failure`. `operation` holds the
// operands of the node's operation and what it met when the operation
// failed; it is null for a malformed node. Called while the operands live.
FailureReport nodeFailure(const QueryTree& tree, const QueryNode& node, const ::Failure& failure,
                          const FailedOperation* operation);

// Writing the input table `table` fails where `clash` says.
FailureReport inputWriteFailure(const Table& table, const Clash& clash);

// Writing the result of `tree` fails where `clash` says.
FailureReport resultWriteFailure(const QueryTree& tree, const Clash& clash);

}  // namespace explain
