// The one order of a run's steps and failures.
#include "query/run_order.h"

#include <optional>

RunEnd followRun(const QueryTree& tree, const std::vector<Table>& tables, RunWriter& writer,
                 QueryObserver* observer) {
  RunEnd end;
  std::optional<TableOperand> result;
  try {
    // When this throws, `result` stays empty and the exception is only kept, so the input tables
    // are still written below.
    result.emplace(evaluateQuery(tree, tables, observer));
  } catch (...) {
    end.queryFailure = std::current_exception();
  }
  // Points into `result`, which outlives both writer calls; null exactly when the evaluation
  // threw.
  const Table* resultTable = result ? &result->get() : nullptr;
  for (std::size_t index = 0; index < tables.size(); ++index) {
    try {
      writer.writeInputTable(index, tables[index], resultTable);
    } catch (...) {
      end.step = RunEnd::Step::INPUT_TABLE;
      end.failure = std::current_exception();
      end.inputTable = index;
      return end;
    }
  }
  // Returning here keeps the dereference below from meeting null, since `resultTable` is null
  // whenever `queryFailure` is set.
  if (end.queryFailure) {
    end.step = RunEnd::Step::QUERY;
    end.failure = end.queryFailure;
    return end;
  }
  try {
    writer.writeResult(*resultTable);
  } catch (...) {
    end.step = RunEnd::Step::RESULT;
    end.failure = std::current_exception();
  }
  return end;
}
