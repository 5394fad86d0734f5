// The three outputs of relquery-explain on hostile inputs, held to relquery.
#include "explain_runs.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace stress {

namespace {

namespace fs = std::filesystem;

// The longest line a report may hold: a node's line (a shortened text, a
// header of at most a few hundred bytes) or a note or reason that names a
// few columns and two rows.
constexpr std::size_t kMostLineBytes = 4096;
// What one node may add to a report (its line, notes, five rows) and to a
// page (a box whose bytes may each be escaped).
constexpr std::size_t kMostReportBytesPerNode = 8 << 10;
constexpr std::size_t kMostPageBytesPerNode = 64 << 10;
// The failure and its reason in a report; the page's style and frame.
constexpr std::size_t kReportFrameBytes = 64 << 10;
constexpr std::size_t kPageFrameBytes = 256 << 10;
// The page draws at most 400 boxes and a few that sum up the rest.
constexpr std::size_t kMostBoxes = 450;

// At most the number of nodes of a query: every node but the root stands
// after an opening parenthesis.
std::size_t mostNodes(const std::string& queryLine) {
  return 1 + static_cast<std::size_t>(std::count(queryLine.begin(), queryLine.end(), '('));
}

std::string statusProblem(const char* what, const Result& result, int status) {
  if (!result.signalNote.empty()) return std::string(what) + ": " + result.signalNote + "; ";
  if (result.status == status) return "";
  return std::string(what) + ": exit code " + std::to_string(result.status) + ", expected " + std::to_string(status) +
         " (standard error " + excerpt(result.message, 0) + "); ";
}

std::string reportProblems(const std::string& report, const std::string& queryLine, const Result& relquery) {
  std::string problems;
  if (report.size() > kMostReportBytesPerNode * mostNodes(queryLine) + kReportFrameBytes) {
    problems += "report: " + std::to_string(report.size()) + " bytes for at most " +
                std::to_string(mostNodes(queryLine)) + " nodes; ";
  }
  std::size_t longest = 0;
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = std::min(report.find('\n', start), report.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  if (longest > kMostLineBytes) problems += "report: a line of " + std::to_string(longest) + " bytes; ";
  if (relquery.status == 1) {
    const std::string line = relquery.message + "\n";
    if (report.compare(0, line.size(), line) != 0 && report.find("\n" + line) == std::string::npos) {
      problems += "report: no line says relquery's message " + excerpt(relquery.message, 0) + "; ";
    }
  }
  return problems;
}

std::string sqlProblems(const Result& sql, const std::string& script, const Result& relquery) {
  if (!sql.signalNote.empty()) return "sql: " + sql.signalNote + "; ";
  const bool relqueryFailed = relquery.status == 1;
  if (sql.status == 0) {
    if (relqueryFailed) return "sql: a script although relquery fails; ";
    if (script.empty()) return "sql: an empty script; ";
    return "";
  }
  if (sql.status != 1) return "sql: exit code " + std::to_string(sql.status) + "; ";
  // Memory may run out in the translation whether or not it runs out in
  // relquery's own run; any other "No SQL" must be true to that run.
  if (sql.message == "No SQL: memory ran out while the query was evaluated and said in SQL.") return "";
  const bool saysRelqueryFails = sql.message == "No SQL: relquery fails on this input.";
  if (saysRelqueryFails != relqueryFailed) {
    return "sql: says " + excerpt(sql.message, 0) + " where relquery exits with " + std::to_string(relquery.status) +
           "; ";
  }
  if (sql.message.compare(0, 8, "No SQL: ") != 0) return "sql: no reason, " + excerpt(sql.message, 0) + "; ";
  return "";
}

}  // namespace

std::string checkExplainRuns(const ExplainSetting& setting, const fs::path& folder, const fs::path& input,
                             const std::string& queryLine, const Result& relquery) {
  const fs::path report = folder / "report.txt";
  const fs::path page = folder / "page.html";
  const fs::path script = folder / "script.sql";
  const fs::path errors = folder / "explain-stderr.txt";
  const std::string program = setting.commandPrefix + quotedPath(setting.explain);
  fs::remove(page);
  std::string problems;

  const Result text = runShell(program + " " + quotedPath(input) + " > " + quotedPath(report), errors);
  problems += statusProblem("report", text, relquery.status);
  if (!text.message.empty()) problems += "report: standard error " + excerpt(text.message, 0) + "; ";
  problems += reportProblems(readFile(report), queryLine, relquery);

  const Result html =
      runShell(program + " --html " + quotedPath(page) + " " + quotedPath(input) + " > /dev/null", errors);
  problems += statusProblem("page", html, relquery.status);
  if (!fs::exists(page)) {
    problems += "page: not written; ";
  } else if (const std::size_t size = fs::file_size(page);
             size > kMostPageBytesPerNode * std::min(mostNodes(queryLine), kMostBoxes) + kPageFrameBytes) {
    problems += "page: " + std::to_string(size) + " bytes; ";
  }

  const Result sql = runShell(program + " --sql " + quotedPath(input) + " > " + quotedPath(script), errors);
  problems += sqlProblems(sql, readFile(script), relquery);
  fs::remove(script);  // a copy of every byte of the input
  return problems;
}

std::string checkWritesToAFullDevice(const ExplainSetting& setting, const fs::path& folder, const fs::path& input) {
  if (!fs::exists("/dev/full")) return "";
  const std::string program = setting.commandPrefix + quotedPath(setting.explain);
  const fs::path errors = folder / "explain-stderr.txt";
  const struct {
    const char* what;
    std::string arguments;
    const char* message;
  } runs[] = {
      {"report", quotedPath(input) + " > /dev/full",
       "relquery-explain: cannot write the report to standard output"},
      {"page", "--html /dev/full " + quotedPath(input) + " > /dev/null",
       "relquery-explain: cannot write the page /dev/full"},
      {"sql", "--sql " + quotedPath(input) + " > /dev/full", "relquery-explain: cannot write the SQL to standard output"},
  };
  std::string problems;
  for (const auto& run : runs) {
    const Result result = runShell(program + " " + run.arguments, errors);
    problems += statusProblem(run.what, result, 1);
    if (result.message != run.message) {
      problems += std::string(run.what) + ": standard error " + excerpt(result.message, 0) + "; ";
    }
  }
  return problems;
}

}  // namespace stress
