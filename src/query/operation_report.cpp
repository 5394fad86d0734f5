// The report of the evaluation under way on this thread, and the clashes
// operations put in it.
#include "query/operation_report.h"

#include "model/table_builder.h"

namespace {
// A plain pointer: it owns nothing, and a scope always puts back the one it
// found.
thread_local OperationReport* activeReport = nullptr;
}  // namespace

OperationReport* OperationReport::active() { return activeReport; }

ReportScope::ReportScope(OperationReport& report) : _outer(activeReport) { activeReport = &report; }

ReportScope::~ReportScope() { activeReport = _outer; }

RowClash clashOf(const Schema& columns, const RowList& firstRows, std::size_t firstIndex, const RowList& secondRows,
                 std::size_t secondIndex, bool betweenOperands) {
  const auto single = [&](const RowList& rows, std::size_t index) {
    return TableBuilder::share(columns, std::string(), rows.subset({static_cast<std::uint32_t>(index)}));
  };
  return RowClash{single(firstRows, firstIndex), single(secondRows, secondIndex),
                  Row::firstDifference(firstRows[firstIndex], secondRows[secondIndex]).position, betweenOperands};
}

void reportClash(const Schema& columns, const RowList& firstRows, std::size_t firstIndex, const RowList& secondRows,
                 std::size_t secondIndex, bool betweenOperands) {
  if (OperationReport* report = OperationReport::active()) {
    report->clash = clashOf(columns, firstRows, firstIndex, secondRows, secondIndex, betweenOperands);
  }
}
