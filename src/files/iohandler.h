// Reading the input file and writing tables in the output format.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "files/line_reader.h"
#include "model/table.h"
#include "model/text_arena.h"
#include "query/output_order.h"

class IOHandler {
 public:
  enum Exception { IOEXCEPTION };

  // Reads the input file at `path`: its first line into `query`, then every
  // table block. Throws IOEXCEPTION when the file cannot be opened or read
  // (a folder included); passes on the header parser's SCHEMA_ERROR. When
  // `linesRead` is given it counts the lines read, also when reading fails
  // (the header that failed is then the last line read).
  static std::vector<Table> readInputFile(const std::filesystem::path& path, std::string& query,
                                          std::size_t* linesRead = nullptr);
  // The same, from an open stream.
  static std::vector<Table> readInput(std::istream& is, std::string& query, std::size_t* linesRead = nullptr);

  // Reads the next table block: empty lines, a header line, then row lines
  // up to an empty line or the end; the table's long texts go into `texts`.
  // `succ` is false, and the table a placeholder, when the stream ended
  // before a header line was complete.
  static Table read(LineReader& lines, bool& succ, const std::shared_ptr<TextArena>& texts);

  // Writes a table: its header line, its distinct rows in ascending order,
  // then an empty line. Throws SCHEMA_ERROR (before writing anything) when a
  // number and a text meet in the sort, and IOEXCEPTION when the stream fails.
  static void write(const Table& table, std::ostream& os);
  // Writes a table given its output order (made for it, or for a table with
  // the very same rows, OutputOrder::sameRows).
  static void writeOrdered(const Table& table, const OutputOrder& order, std::ostream& os);

  // A table's header line and one of its row lines exactly as write writes
  // them, without their line ends.
  static std::string headerLine(const Table& table);
  static std::string rowLine(const Row& row);
};
