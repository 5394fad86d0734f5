// What the browser page shows for one input file: what relquery writes and
// prints for it, relquery-explain's drawing of the run, and (apart, only when
// its tab is shown) the query in SQL.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace web {

struct PageAnswer {
  // The output file relquery writes for the input: after a failure, what it
  // holds then (empty when the input could not be read, since relquery then
  // never opens it).
  std::string outputFile;
  // The line relquery prints on standard error: empty after a completed run
  // (exit code 0), else the failure's message (exit code 1).
  std::string message;
  // relquery-explain's drawing of the run as an HTML fragment
  // (explain::htmlFragment), every text of the input in it escaped.
  std::string drawing;
};

struct PageSql {
  // What relquery-explain --sql prints: the script when `translated`, else
  // why there is none.
  std::string text;
  bool translated = false;
};

// Answers the input file at `input`, drawing at most `rows` rows a node.
// Never throws: when memory runs out, the part that needed it says
// "Out of memory" (the message, the drawing), as relquery would.
PageAnswer answerInput(const std::filesystem::path& input, std::size_t rows);

// The query of the input file at `input` in SQL, with at most `rows` rows of
// each table in its comments. Never throws: when memory runs out, the text
// says "Out of memory".
PageSql sqlOf(const std::filesystem::path& input, std::size_t rows);

}  // namespace web
