// The writer: a table as its header line, its distinct rows in ascending
// order and an empty line.
#include <charconv>
#include <cstring>
#include <memory>
#include <ostream>

#include "files/iohandler.h"

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

// Gathers output bytes in a block and hands whole blocks to the stream. Rows
// are formatted straight into the block, with no per-value string.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& os)
      : _os(os), _block(std::make_unique_for_overwrite<char[]>(kBlockSize)), _size(kBlockSize), _used(0) {}

  // Room for at least `bytes` more bytes, flushing the block first if needed.
  char* reserve(std::size_t bytes) {
    if (_used + bytes > _size) {
      flush();
      if (bytes > _size) {
        _block = std::make_unique_for_overwrite<char[]>(bytes);
        _size = bytes;
      }
    }
    return _block.get() + _used;
  }
  void commit(char* end) { _used = static_cast<std::size_t>(end - _block.get()); }
  void append(std::string_view text) {
    char* cursor = reserve(text.size());
    if (!text.empty()) std::memcpy(cursor, text.data(), text.size());
    commit(cursor + text.size());
  }
  void flush() {
    _os.write(_block.get(), static_cast<std::streamsize>(_used));
    if (!_os) throw IOHandler::IOEXCEPTION;
    _used = 0;
  }

 private:
  std::ostream& _os;
  std::unique_ptr<char[]> _block;
  std::size_t _size;
  std::size_t _used;
};

// The longest a number can be written: a sign and 19 digits.
constexpr std::size_t kNumberWidth = 20;

// The most bytes a row can take written, without its line end.
std::size_t rowBytesAtMost(const Row& row) {
  std::size_t rowBytes = 0;
  for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
    const BasicType& cell = row.cells()[colIndex];
    rowBytes += 1 + (cell.isNumber() ? kNumberWidth : cell.getText().size() + 2);
  }
  return rowBytes;
}

// Writes a row at `cursor`, where rowBytesAtMost bytes are free: values
// separated by commas, numbers in decimal, texts between quotes unescaped.
// Returns the end of what it wrote.
char* formatRow(const Row& row, char* cursor) {
  for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
    if (colIndex > 0) *cursor++ = ',';
    const BasicType& cell = row.cells()[colIndex];
    if (cell.isNumber()) {
      cursor = std::to_chars(cursor, cursor + kNumberWidth, cell.getNumber()).ptr;
    } else {
      const std::string_view text = cell.getText();
      *cursor++ = '\'';
      if (!text.empty()) std::memcpy(cursor, text.data(), text.size());
      cursor += text.size();
      *cursor++ = '\'';
    }
  }
  return cursor;
}

// Writes one row line straight into the block.
void writeRow(const Row& row, BlockWriter& out) {
  char* cursor = formatRow(row, out.reserve(rowBytesAtMost(row) + 1));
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
  std::string line(rowBytesAtMost(row), '\0');
  line.resize(static_cast<std::size_t>(formatRow(row, line.data()) - line.data()));
  return line;
}

void IOHandler::writeOrdered(const Table& table, const OutputOrder& order, std::ostream& os) {
  BlockWriter out(os);
  out.append(headerLine(table));
  out.append("\n");
  order.forEachDistinctRow(table.rows(), [&](const Row& row) { writeRow(row, out); });
  out.append("\n");
  out.flush();
}
