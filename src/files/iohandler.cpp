#include "files/iohandler.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

#include "model/helper.h"
#include "fast/row_order.h"

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}  // namespace

// The blocks are left unfilled: every byte is written before it is read.
LineReader::LineReader(std::istream& is, std::size_t* lineCount)
    : _is(is), _lineCount(lineCount), _block(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}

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
    const auto* feed = static_cast<const char*>(std::memchr(start, '\n', _end - _begin));
    if (feed == nullptr) {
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

namespace {

// One row line: fields cut at every comma, trimmed, one per column from the
// first; missing fields read as the number 0 and surplus fields are ignored.
// A field that starts with a quote is a text without its first and last
// characters; anything else is a number.
void addRowLine(Table& table, ValueStore& store, std::string_view line) {
  const int columns = static_cast<int>(table.getColCount());
  Row row = store.newRow(columns);
  std::size_t fieldBegin = 0;
  for (int colIndex = 0; colIndex < columns && fieldBegin <= line.size(); ++colIndex) {
    std::size_t fieldEnd = line.find(',', fieldBegin);
    if (fieldEnd == std::string_view::npos) fieldEnd = line.size();
    const std::string_view field = Helper::trim(line.substr(fieldBegin, fieldEnd - fieldBegin));
    if (!field.empty() && field.front() == '\'') {
      row.setValue(colIndex, store.text(field.substr(1, field.size() < 2 ? 0 : field.size() - 2)));
    } else {
      row.setValue(colIndex, Number(Helper::parseNumber(field)));
    }
    fieldBegin = fieldEnd + 1;
  }
  table.addRow(row);
}

}  // namespace

Table IOHandler::read(LineReader& lines, bool& succ) {
  succ = false;
  std::string_view line;
  for (;;) {
    // A header line cut off by the end of the file is no table.
    if (lines.next(line)) return Table::fallback();
    if (!line.empty()) break;
  }
  Table table(line);
  auto store = std::make_shared<ValueStore>();
  bool reachedEnd = false;
  while (!reachedEnd) {
    reachedEnd = lines.next(line);
    // A last row line without a line feed is still a row.
    if (line.empty()) break;
    addRowLine(table, *store, line);
  }
  table.keepAlive(std::move(store));
  succ = true;
  return table;
}

std::vector<Table> IOHandler::readInput(std::istream& is, std::string& query, std::size_t* linesRead) {
  LineReader lines(is, linesRead);
  std::string_view line;
  bool reachedEnd = lines.next(line);
  query = std::string(line);
  std::vector<Table> tables;
  while (!reachedEnd) {
    bool succ = false;
    Table table = read(lines, succ);
    if (succ) tables.push_back(std::move(table));
    reachedEnd = lines.ended();
  }
  return tables;
}

std::vector<Table> IOHandler::readInputFile(const std::string& path, std::string& query,
                                            std::size_t* linesRead) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw IOEXCEPTION;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) throw IOEXCEPTION;
  return readInput(file, query, linesRead);
}

namespace {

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

void writeRows(const std::vector<Row>& rows, const RowOrder& order, BlockWriter& out) {
  // Rows come in sorted order, scattered in memory, and each is three
  // dependent fetches away: its handle, its cells, its text bytes. Fetch the
  // handles well ahead, the cells of nearer rows, the texts of nearer still.
  constexpr std::size_t kHandlesAhead = 24;
  constexpr std::size_t kCellsAhead = 16;
  constexpr std::size_t kTextsAhead = 8;
  const Row* previous = nullptr;
  for (std::size_t position = 0; position < order.size(); ++position) {
    if (position + kHandlesAhead < order.size()) rowOrder::prefetch(&rows[order[position + kHandlesAhead]]);
    if (position + kCellsAhead < order.size()) rowOrder::prefetch(rows[order[position + kCellsAhead]].cells());
    if (position + kTextsAhead < order.size()) {
      const Row& upcoming = rows[order[position + kTextsAhead]];
      for (int colIndex = 0; colIndex < upcoming.getColCount(); ++colIndex) {
        if (upcoming.cells()[colIndex].isText()) rowOrder::prefetch(upcoming.cells()[colIndex].getText().data());
      }
    }
    const Row& row = rows[order[position]];
    if (previous != nullptr && rowOrder::firstDifference(*previous, row).position < 0) continue;
    previous = &row;
    char* cursor = formatRow(row, out.reserve(rowBytesAtMost(row) + 1));
    *cursor++ = '\n';
    out.commit(cursor);
  }
}

}  // namespace

void IOHandler::write(const Table& table, std::ostream& os) {
  // Everything that can fail on the data happens before the first byte.
  writeOrdered(table, Table::outputOrder(table), os);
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

void IOHandler::writeOrdered(const Table& table, const RowOrder& order, std::ostream& os) {
  BlockWriter out(os);
  out.append(headerLine(table));
  out.append("\n");
  writeRows(table.rows(), order, out);
  out.append("\n");
  out.flush();
}
