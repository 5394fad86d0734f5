// The check's PostgreSQL engine: one connection to the server the
// environment names; each script runs in a transaction that is then rolled
// back, so the next script starts from an empty database again.
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

#include "sql_engines.h"

namespace sqlcheck {

namespace {

// Type identifiers of PostgreSQL's built-in types (its catalog's pg_type).
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;
constexpr Oid kVarchar = 1043;

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

struct ConnectionDeleter {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};

std::string cellOf(const PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column)) return "<NULL>";
  const std::string value(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
  const Oid type = PQftype(result, column);
  if (type == kInt8 || type == kInt4 || type == kInt2) return numberCell(value);
  if (type == kText || type == kVarchar) return textCell(value);
  return "<value of PostgreSQL type " + std::to_string(type) + ">";
}

// Notices (an identifier cut to 63 bytes, say) are expected: the check
// compares what the engine gives back.
void ignoreNotice(void*, const char*) {}

Answer runOne(PGconn* connection, const std::string& script) {
  Answer answer;
  Result(PQexec(connection, "BEGIN"));
  const Result result(PQexec(connection, script.c_str()));
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    answer.error = PQresultErrorMessage(result.get());
  } else {
    const int columns = PQnfields(result.get());
    for (int column = 0; column < columns; ++column) answer.names.emplace_back(PQfname(result.get(), column));
    for (int row = 0; row < PQntuples(result.get()); ++row) {
      std::string line;
      for (int column = 0; column < columns; ++column) {
        if (column > 0) line += ',';
        line += cellOf(result.get(), row, column);
      }
      answer.rows.push_back(line);
    }
  }
  Result(PQexec(connection, "ROLLBACK"));
  return answer;
}

}  // namespace

std::vector<Answer> runOnPostgres(const std::vector<std::string>& scripts) {
  const std::unique_ptr<PGconn, ConnectionDeleter> connection(PQconnectdb(""));
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    throw std::runtime_error(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(connection.get()));
  }
  PQsetNoticeProcessor(connection.get(), ignoreNotice, nullptr);
  std::vector<Answer> answers;
  answers.reserve(scripts.size());
  for (const std::string& script : scripts) answers.push_back(runOne(connection.get(), script));
  return answers;
}

}  // namespace sqlcheck
