// The SQL of an input's query, or the reason there is none.
#include "explain/sql_report.h"

#include <ostream>
#include <string>
#include <vector>

#include "explain/explainer.h"
#include "explain/layout.h"
#include "explain/text_report.h"
#include "files/iohandler.h"
#include "program/failure.h"
#include "query/query_tree.h"

namespace explain {

namespace {

// Explains the run on `err`, for an input whose SQL cannot be given because
// relquery itself fails on it.
int explainInstead(const std::filesystem::path& input, std::size_t rows, std::ostream& err) {
  err << "No SQL: relquery fails on this input.\n\n";
  writeText(explainInputFile(input, rows), err);
  return 1;
}

}  // namespace

int writeSqlReport(const std::filesystem::path& input, const SqlOptions& options, std::size_t rows, std::ostream& out,
                   std::ostream& err) {
  std::string query;
  std::vector<Table> tables;
  try {
    tables = IOHandler::readInputFile(input, query);
  } catch (...) {
    return explainInstead(input, rows, err);
  }
  const QueryTree tree(query);
  SqlTranslation translation;
  try {
    translation = translateToSql(tree, tables, out, options);
  } catch (...) {
    // Memory may run out in the translation where relquery's own run would
    // not: that is no failure of relquery's to explain.
    if (failureOf(std::current_exception()).kind == FailureKind::OUT_OF_MEMORY) {
      err << "No SQL: memory ran out while the query was evaluated and said in SQL.\n";
      return 1;
    }
    // relquery itself fails on this input: the explainer says where and why.
    return explainInstead(input, rows, err);
  }
  if (translation.translated()) {
    out.flush();
    if (out) return 0;
    err << "relquery-explain: cannot write the SQL to standard output\n";
    return 1;
  }
  const Span span = tree.node(translation.node).text;
  const Window window = windowAround(query, span);
  err << "No SQL: SQL cannot say what this query does.\n"
      << "The step `" << shortenText(tree.textOf(span)) << "`: " << translation.reason << ".\n"
      << windowText(query, window) << "\n"
      << markLine(query, window, span) << "\n";
  return 1;
}

}  // namespace explain
