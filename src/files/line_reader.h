// Reading a stream line by line, in large blocks.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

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
  // includes a read that found nothing at all. Throws IOHandler::IOEXCEPTION
  // when the stream fails for any reason but its end.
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
