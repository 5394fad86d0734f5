// The writer: a table as its header line, its distinct rows in ascending
// order and an empty line.
#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "fast/decimal.h"
#include "files/iohandler.h"
#include "model/uninitialized.h"

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

// Gathers output bytes in a block and hands whole blocks to the stream. Rows
// are formatted straight into the block, with no per-value string.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& os)
      : _os(os), _block(makeUninitialized<char>(kBlockSize)), _size(kBlockSize) {
    _cursor = _block.get();
    _limit = _cursor + _size;
  }

  // Room for at least `bytes` more bytes at cursor(), flushing the block
  // first if needed.
  char* reserve(std::size_t bytes) {
    if (static_cast<std::size_t>(_limit - _cursor) < bytes) {
      flush();
      if (bytes > _size) {
        _block = makeUninitialized<char>(bytes);
        _size = bytes;
        _cursor = _block.get();
        _limit = _cursor + _size;
      }
    }
    return _cursor;
  }
  void commit(char* end) { _cursor = end; }
  void append(std::string_view text) {
    char* cursor = reserve(text.size());
    if (!text.empty()) std::memcpy(cursor, text.data(), text.size());
    commit(cursor + text.size());
  }
  void flush() {
    _os.write(_block.get(), static_cast<std::streamsize>(_cursor - _block.get()));
    if (!_os) throw IOHandler::IOEXCEPTION;
    _cursor = _block.get();
  }

 private:
  std::ostream& _os;
  std::unique_ptr<char[]> _block;
  std::size_t _size;
  char* _cursor;
  char* _limit;
};

// Gathers one line in a string, with the interface of BlockWriter that
// writeRow uses.
class LineWriter {
 public:
  char* reserve(std::size_t bytes) {
    if (_line.size() - _used < bytes) _line.resize(std::max(_used + bytes, 2 * _line.size()));
    return _line.data() + _used;
  }
  void commit(char* end) { _used = static_cast<std::size_t>(end - _line.data()); }
  // The line without its line end, in a string of its own size.
  std::string line() const { return _line.substr(0, _used == 0 ? 0 : _used - 1); }

 private:
  std::string _line;
  std::size_t _used = 0;
};

// The longest a number can be written: a sign and 19 digits.
constexpr std::size_t kNumberWidth = decimal::kLongest;

// Writes one row line straight into the block: values separated by commas,
// numbers in decimal, texts between quotes unescaped. Where the chunk tells
// how long a line can be, room for it is made once.
template <typename Out>
void writeRow(const RowList& rows, const Row& row, Out& out) {
  const CellBlock::RowAt at = rows.block()->row(row.blockPosition());
  const std::size_t longestLine = at.chunk->longestLine;
  char* cursor = longestLine != 0 ? out.reserve(longestLine) : nullptr;
  for (int colIndex = 0; colIndex < rows.width(); ++colIndex) {
    const bool first = colIndex == 0;
    CellBlock::visit(
        at, rows.field(colIndex),
        [&](std::int64_t number) {
          if (longestLine == 0) cursor = out.reserve(kNumberWidth + 1);
          if (!first) *cursor++ = ',';
          cursor = writeDecimal(cursor, number);
          if (longestLine == 0) out.commit(cursor);
        },
        [&](std::string_view text) {
          if (longestLine == 0) cursor = out.reserve(text.size() + 3);
          if (!first) *cursor++ = ',';
          *cursor++ = '\'';
          CellBlock::copyBytes(cursor, text.data(), text.size());
          cursor += text.size();
          *cursor++ = '\'';
          if (longestLine == 0) out.commit(cursor);
        });
  }
  if (longestLine == 0) cursor = out.reserve(1);
  *cursor++ = '\n';
  out.commit(cursor);
}

}  // namespace

void IOHandler::write(const Table& table, std::ostream& os) {
  // Everything that can fail on the data happens before the first byte.
  writeOrdered(table, OutputOrder(table), os);
}

std::string IOHandler::headerLine(const Table& table) {
  const Schema& schema = table.getSchema();
  std::string header = table.getTableName();
  header += '(';
  for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) {
    if (colIndex > 0) header += ", ";
    header += schema.getColName(colIndex);
    header += ' ';
    header += schema.getColTypeName(colIndex);
  }
  header += ')';
  return header;
}

std::string IOHandler::rowLine(const Row& row) {
  LineWriter out;
  writeRow(*row.list(), row, out);
  return out.line();
}

void IOHandler::writeOrdered(const Table& table, const OutputOrder& order, std::ostream& os) {
  BlockWriter out(os);
  out.append(headerLine(table));
  out.append("\n");
  const RowList& rows = table.rows();
  order.forEachDistinctRow(rows, [&](const Row& row) { writeRow(rows, row, out); });
  out.append("\n");
  out.flush();
}
