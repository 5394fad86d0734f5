// The order of one run's steps once its input is read, and which failure
// ends it. relquery writes a run by it, relquery-explain explains one, and
// the SQL translation learns from one: each follows this order rather than
// restating it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "model/table.h"
#include "query/evaluator.h"
#include "query/query_tree.h"

// What a program does with the tables a run writes. Each call throws what
// writing the table throws: Schema::SCHEMA_ERROR when its rows cannot be put
// in order, IOHandler::IOEXCEPTION when the output fails, std::bad_alloc.
class RunWriter {
 public:
  // Input table `index`, `table`, is written. `result` is the query's
  // result, or nullptr when the evaluation failed; a table that holds the
  // very rows of the result can lend it the order it is written in.
  virtual void writeInputTable(std::size_t index, const Table& table, const Table* result) = 0;
  // The query's result is written.
  virtual void writeResult(const Table& result) = 0;

 protected:
  ~RunWriter() = default;
};

// How a run ended.
struct RunEnd {
  enum class Step : std::uint8_t {
    COMPLETED,    // every table was written
    INPUT_TABLE,  // writing input table `inputTable` failed
    QUERY,        // the evaluation failed, and every input table was written
    RESULT,       // writing the result failed
  };
  Step step = Step::COMPLETED;
  // The failure that ended the run; null when it completed.
  std::exception_ptr failure;
  std::size_t inputTable = 0;
  // The evaluation's failure, also when an input table failed first: the
  // query then fails as well, but the run ends on the table.
  std::exception_ptr queryFailure;
};

// Follows the steps of a run over the input tables `tables`, read before: the
// query of `tree` is evaluated (with `observer` watching each node, when
// given), then `writer` writes every input table in input order, then the
// result. The run ends at the first failure in that order, with one
// exception: a failure of the evaluation waits until every input table is
// written, so a table that cannot be written ends the run first. (The query
// is evaluated before the tables are written so that an input table holding
// the result's very rows is sorted once for both; evaluation changes
// nothing, so only the order of failures could tell, and it is kept.)
// Never throws; the failure is in the RunEnd, unchanged.
RunEnd followRun(const QueryTree& tree, const std::vector<Table>& tables, RunWriter& writer,
                 QueryObserver* observer = nullptr);
