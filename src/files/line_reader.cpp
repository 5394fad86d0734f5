// Lines of any length from a stream, read in blocks of a megabyte.
#include "files/line_reader.h"

#include <cstring>
#include <istream>

#include "fast/find_byte.h"
#include "files/iohandler.h"
#include "model/uninitialized.h"

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}  // namespace

// The blocks are left unfilled: every byte is written before it is read.
LineReader::LineReader(std::istream& is, std::size_t* lineCount)
    : _is(is), _lineCount(lineCount), _block(makeUninitialized<char>(kBlockSize)) {}

bool LineReader::fill() {
  _is.read(_block.get(), static_cast<std::streamsize>(kBlockSize));
  if (_is.bad()) throw IOHandler::IOEXCEPTION;
  _begin = 0;
  _end = static_cast<std::size_t>(_is.gcount());
  return _end > 0;
}

bool LineReader::next(std::string_view& line) {
  _spill.clear();
  bool spilled = false;
  for (;;) {
    if (_begin == _end && !fill()) {
      // The stream ended before a line feed: what was gathered is the line.
      line = _spill;
      _ended = true;
      if (_lineCount != nullptr) ++*_lineCount;
      return true;
    }
    const char* start = _block.get() + _begin;
    const char* const blockEnd = _block.get() + _end;
    const char* feed = findByte(start, blockEnd, '\n');
    if (feed == blockEnd) {
      _spill.append(start, _end - _begin);
      spilled = true;
      _begin = _end;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(feed - start);
    _begin += length + 1;
    if (spilled) {
      _spill.append(start, length);
      line = _spill;
    } else {
      line = std::string_view(start, length);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (_lineCount != nullptr) ++*_lineCount;
    return false;
  }
}
