// Reading the input file and writing tables in the output format.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/dataset.h"

// Delivers the lines of a stream one at a time, in large blocks. A line ends
// at a line feed; a carriage return right before the line feed is not part of
// it. Lines may be of any length.
class LineReader {
 public:
  // Each line delivered adds one to `*lineCount` when it is given, so that a
  // caller learns how far reading got even when it fails.
  explicit LineReader(std::istream& is, std::size_t* lineCount = nullptr);
  // Reads the next line into `line` (valid until the next call). Returns true
  // when the read reached the end of the stream before a line feed, which
  // includes a read that found nothing at all. Throws IOEXCEPTION when the
  // stream fails for any reason but its end.
  bool next(std::string_view& line);
  // Whether a read has reached the end of the stream.
  bool ended() const { return _ended; }

 private:
  bool fill();

  std::istream& _is;
  std::size_t* _lineCount;
  std::unique_ptr<char[]> _block;
  std::size_t _begin = 0;
  std::size_t _end = 0;
  std::string _spill;
  bool _ended = false;
};

class IOHandler {
 public:
  enum Exception { IOEXCEPTION };

  // Reads the input file at `path`: its first line into `query`, then every
  // table block. Throws IOEXCEPTION when the file cannot be opened or read
  // (a folder included); passes on the header parser's SCHEMA_ERROR. When
  // `linesRead` is given it counts the lines read, also when reading fails
  // (the header that failed is then the last line read).
  static std::vector<Table> readInputFile(const std::string& path, std::string& query,
                                          std::size_t* linesRead = nullptr);
  // The same, from an open stream.
  static std::vector<Table> readInput(std::istream& is, std::string& query, std::size_t* linesRead = nullptr);

  // Reads the next table block: empty lines, a header line, then row lines
  // up to an empty line or the end. `succ` is false, and the table a
  // placeholder, when the stream ended before a header line was complete.
  static Table read(LineReader& lines, bool& succ);

  // Writes a table: its header line, its distinct rows in ascending order,
  // then an empty line. Throws SCHEMA_ERROR (before writing anything) when a
  // number and a text meet in the sort, and IOEXCEPTION when the stream fails.
  static void write(const Table& table, std::ostream& os);
  // Writes a table given its output order (Table::outputOrder of it, or of a
  // table with the very same rows); a row equal to the one before is skipped.
  static void writeOrdered(const Table& table, const RowOrder& order, std::ostream& os);

  // A table's header line and one row line exactly as write writes them,
  // without their line ends.
  static std::string headerLine(const Table& table);
  static std::string rowLine(const Row& row);
};
