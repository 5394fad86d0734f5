// The engine of the browser page: answerInput and sqlOf called from
// JavaScript (the page's Web Worker, page/worker.js) through a few plain C
// functions. The worker writes the editor's text to the module's in-memory
// file system as the input file, calls relqueryAnswer (and relquerySql when
// the SQL is shown), and reads the parts of the answer out of the module's
// memory.
#include <emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "explain/html_report.h"
#include "web/page_answer.h"

namespace {

// Where the worker puts the input file.
constexpr const char* kInputPath = "/input.txt";

// Rows drawn in a node of the tree: enough for the small tables of a
// course, and every list short enough to start open.
constexpr std::size_t kRowsShown = 10;

// The last answer and the SQL of its input, which the part functions read
// until the next one.
web::PageAnswer lastAnswer;
web::PageSql lastSql;

// The parts of an answer, as relqueryPart numbers them.
enum Part { OUTPUT_FILE = 0, MESSAGE = 1, DRAWING = 2, SQL = 3, STYLE = 4 };

std::string_view partOf(int part) {
  switch (part) {
    case OUTPUT_FILE: return lastAnswer.outputFile;
    case MESSAGE: return lastAnswer.message;
    case DRAWING: return lastAnswer.drawing;
    case SQL: return lastSql.text;
    case STYLE: {
      static const std::string style = std::string(explain::htmlPageStyle()) + std::string(explain::htmlTreeStyle());
      return style;
    }
    default: return {};
  }
}

}  // namespace

extern "C" {

// Answers the input file: its output file, message and drawing.
EMSCRIPTEN_KEEPALIVE void relqueryAnswer() {
  // The last answer goes first, so that its memory serves the next.
  lastAnswer = web::PageAnswer();
  lastSql = web::PageSql();
  lastAnswer = web::answerInput(kInputPath, kRowsShown);
}

// Says the query of the input file in SQL; returns whether it could be.
EMSCRIPTEN_KEEPALIVE int relquerySql() {
  lastSql = web::PageSql();
  lastSql = web::sqlOf(kInputPath, kRowsShown);
  return lastSql.translated ? 1 : 0;
}

// Where part `part` of the last answer lies in memory, and its length in
// bytes; valid until the next answer.
EMSCRIPTEN_KEEPALIVE const char* relqueryPart(int part) { return partOf(part).data(); }
EMSCRIPTEN_KEEPALIVE std::size_t relqueryPartSize(int part) { return partOf(part).size(); }

}  // extern "C"
