// One input file answered as the page shows it, by the very code of relquery
// and relquery-explain.
#include "web/page_answer.h"

#include <exception>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "explain/explainer.h"
#include "explain/html_report.h"
#include "explain/sql_report.h"
#include "files/iohandler.h"
#include "program/failure.h"
#include "program/run.h"

namespace web {

namespace {

// A stream buffer that appends to a string and lets a failure to grow it
// escape, where std::stringbuf would swallow it and the writer would then
// report the failed stream as an I/O error, not as the memory it ran out of.
class StringSink final : public std::streambuf {
 public:
  explicit StringSink(std::string& bytes) : _bytes(bytes) {}

 protected:
  int_type overflow(int_type ch) override {
    if (!traits_type::eq_int_type(ch, traits_type::eof())) _bytes.push_back(traits_type::to_char_type(ch));
    return traits_type::not_eof(ch);
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    _bytes.append(data, static_cast<std::size_t>(count));
    return count;
  }

 private:
  std::string& _bytes;
};

// What relquery does with the input, the output file written into
// answer.outputFile. Only the input file is read: the output has no file to
// fail on.
void runRelquery(const std::filesystem::path& input, PageAnswer& answer) {
  StringSink sink(answer.outputFile);
  std::ostream output(&sink);
  // A failure to grow the string reaches the catch below as itself.
  output.exceptions(std::ios::badbit);
  try {
    std::string query;
    const std::vector<Table> tables = IOHandler::readInputFile(input, query);
    writeRun(query, tables, output);
  } catch (...) {
    answer.message = std::string(failureOf(std::current_exception()).message);
  }
}

// The drawing of a part that could not be made: the failure's message.
std::string failedDrawing(std::string_view message) {
  std::string drawing = "<p class=\"verdict failed\">";
  explain::appendEscaped(drawing, message);
  drawing += "</p>\n";
  return drawing;
}

}  // namespace

PageAnswer answerInput(const std::filesystem::path& input, std::size_t rows) {
  // Each part fails alone (only for want of memory), so the other still shows.
  PageAnswer answer;
  runRelquery(input, answer);
  try {
    answer.drawing = explain::htmlFragment(explain::explainInputFile(input, rows), rows);
  } catch (...) {
    answer.drawing = failedDrawing(failureOf(std::current_exception()).message);
  }
  return answer;
}

PageSql sqlOf(const std::filesystem::path& input, std::size_t rows) {
  PageSql sql;
  try {
    std::ostringstream script;
    std::ostringstream reason;
    sql.translated = explain::writeSqlReport(input, SqlOptions{}, rows, script, reason) == 0;
    sql.text = sql.translated ? script.str() : reason.str();
  } catch (...) {
    sql.translated = false;
    sql.text = std::string(failureOf(std::current_exception()).message);
  }
  return sql;
}

}  // namespace web
