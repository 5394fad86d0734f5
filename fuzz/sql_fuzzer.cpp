// Fuzz target for the SQL translation (relquery-explain --sql): the fuzzer's
// bytes are an input file, its query is translated, and the translation is
// held to relquery's own run on the same input:
// - a script: run on SQLite linked in, its result has the column names of
//   relquery's result and its rows, each with the same kind of value, in
//   the same order, byte for byte;
// - relquery fails: the translation throws the same failure;
// - a refusal: it names a step of the query tree and gives a reason.
// Inputs relquery cannot read are no concern of the translation (the
// program explains those instead), nor are SQLite's fixed limits on how
// deep a statement may nest.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "program/failure.h"
#include "query/evaluator.h"
#include "query/query_tree.h"
#include "sql/sql_translation.h"
#include "tests/sql/sql_engines.h"

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// SQLite's messages for limits a deep query reaches; they are set when
// SQLite is built, and SQL of any meaning can reach them.
bool sqliteLimit(const std::string& error) {
  constexpr std::array<std::string_view, 4> kLimitMessages = {
      "Expression tree is too large", "too many terms in compound SELECT", "parser stack overflow",
      "too many FROM clause terms"};
  return std::any_of(kLimitMessages.begin(), kLimitMessages.end(),
                     [&](std::string_view message) { return error.find(message) != std::string::npos; });
}

void checkFailure(const std::exception_ptr& thrown, const fuzz::RunOutcome& run) {
  const Failure failure = failureOf(thrown);
  if (failure.kind == FailureKind::INTERNAL) std::rethrow_exception(thrown);
  if (!run.failed) fuzz::finding("the translation throws, and relquery does not fail", std::string(failure.message));
  if (failure.message != run.message) {
    fuzz::finding("the translation fails otherwise than relquery", std::string(failure.message) + " / " + run.message);
  }
}

void checkRefusal(const SqlTranslation& translation, const QueryTree& tree) {
  if (translation.node >= tree.nodes().size()) fuzz::finding("a refusal names no step of the tree");
  if (translation.reason.empty()) fuzz::finding("a refusal gives no reason");
}

void checkScript(const SqlTranslation& translation, const fuzz::RunOutcome& run, const QueryTree& tree,
                 const std::vector<Table>& tables) {
  const sqlcheck::Answer actual = sqlcheck::runOnSqlite({translation.script}).front();
  if (sqliteLimit(actual.error)) return;
  if (!actual.error.empty()) fuzz::finding("SQLite rejects the script: " + actual.error, translation.script);
  const std::vector<fuzz::WrittenTable> written = fuzz::writtenTables(run.written);
  if (written.size() != tables.size() + 1) fuzz::finding("relquery's output has no result table", run.written);
  const TableOperand evaluated = evaluateQuery(tree, tables);
  const Table& result = evaluated.get();
  std::vector<std::string> names;
  for (int column = 0; column < result.getSchema().getColCount(); ++column) {
    names.push_back(result.getSchema().getColName(column));
  }
  if (actual.names != names) {
    fuzz::finding("SQLite's column names are not relquery's", joined(actual.names) + "--\n" + joined(names));
  }
  if (actual.rows != written.back().rows) {
    fuzz::finding("SQLite's rows are not relquery's", "relquery:\n" + joined(written.back().rows) + "SQLite:\n" +
                                                          joined(actual.rows) + "script:\n" + translation.script);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::bytesOf(data, size);
  if (!fuzz::withinWorkBound(bytes)) return -1;
  const std::optional<fuzz::ReadInput> read = fuzz::readInputFile(bytes);
  if (!read) return 0;
  const std::string& query = read->query;
  const std::vector<Table>& tables = read->tables;
  const QueryTree tree(query);
  const fuzz::RunOutcome run = fuzz::runQuery(query, tables);
  if (run.message == fuzz::outOfMemoryMessage()) return 0;
  SqlTranslation translation;
  try {
    translation = translateToSql(tree, tables);
  } catch (const std::bad_alloc&) {
    return 0;
  } catch (...) {
    checkFailure(std::current_exception(), run);
    return 0;
  }
  if (run.failed) fuzz::finding("relquery fails, and the translation does not say so", run.message);
  if (translation.translated()) {
    checkScript(translation, run, tree, tables);
  } else {
    checkRefusal(translation, tree);
  }
  return 0;
}
