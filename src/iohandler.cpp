#include "iohandler.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

#include "helper.h"

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}  // namespace

LineReader::LineReader(std::istream& is) : _is(is), _block(kBlockSize) {}

bool LineReader::fill() {
  _is.read(_block.data(), static_cast<std::streamsize>(_block.size()));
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
      return true;
    }
    const char* start = _block.data() + _begin;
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
    if (lines.next(line)) return Table("FAKE(A int)");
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

std::vector<Table> IOHandler::readInput(std::istream& is, std::string& query) {
  LineReader lines(is);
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

std::vector<Table> IOHandler::readInputFile(const std::string& path, std::string& query) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw IOEXCEPTION;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) throw IOEXCEPTION;
  return readInput(file, query);
}

namespace {

void appendCell(std::string& out, const BasicType& cell) {
  if (cell.isNumber()) {
    char digits[24];
    const auto converted = std::to_chars(digits, digits + sizeof digits, cell.getNumber());
    out.append(digits, converted.ptr);
  } else {
    out += '\'';
    out += cell.getText();
    out += '\'';
  }
}

void flushTo(std::ostream& os, std::string& out) {
  os.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!os) throw IOHandler::IOEXCEPTION;
  out.clear();
}

}  // namespace

void IOHandler::write(const Table& table, std::ostream& os) {
  // Everything that can fail on the data happens before the first byte.
  const std::vector<Row> rows = Table::orderedDistinctRows(table);
  const Schema& schema = table.getSchema();
  std::string out = table.getTableName();
  out += '(';
  for (int colIndex = 0; colIndex < schema.getColCount(); ++colIndex) {
    if (colIndex > 0) out += ", ";
    out += schema.getColName(colIndex);
    out += ' ';
    out += schema.getColTypeName(colIndex);
  }
  out += ")\n";
  for (const Row& row : rows) {
    for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
      if (colIndex > 0) out += ',';
      appendCell(out, row.cells()[colIndex]);
    }
    out += '\n';
    if (out.size() >= kBlockSize) flushTo(os, out);
  }
  out += '\n';
  flushTo(os, out);
}
