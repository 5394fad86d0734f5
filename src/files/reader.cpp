// The reader: the query line and the table blocks of an input file.
#include <filesystem>
#include <fstream>
#include <istream>

#include "files/iohandler.h"
#include "model/helper.h"
#include "model/table_builder.h"

namespace {

// One row line: fields cut at every comma, trimmed, one per column from the
// first; missing fields read as the number 0 and surplus fields are ignored.
// A field that starts with a quote is a text without its first and last
// characters; anything else is a number.
void addRowLine(TableBuilder& table, std::string_view line) {
  const int columns = table.schema().getColCount();
  Row row = table.newRow(columns);
  std::size_t fieldBegin = 0;
  for (int colIndex = 0; colIndex < columns && fieldBegin <= line.size(); ++colIndex) {
    std::size_t fieldEnd = line.find(',', fieldBegin);
    if (fieldEnd == std::string_view::npos) fieldEnd = line.size();
    const std::string_view field = Helper::trim(line.substr(fieldBegin, fieldEnd - fieldBegin));
    if (!field.empty() && field.front() == '\'') {
      row.setValue(colIndex, table.text(field.substr(1, field.size() < 2 ? 0 : field.size() - 2)));
    } else {
      row.setValue(colIndex, Number(Helper::parseNumber(field)));
    }
    fieldBegin = fieldEnd + 1;
  }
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
  TableBuilder table{Table(line)};
  bool reachedEnd = false;
  while (!reachedEnd) {
    reachedEnd = lines.next(line);
    // A last row line without a line feed is still a row.
    if (line.empty()) break;
    addRowLine(table, line);
  }
  succ = true;
  return table.finish();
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

std::vector<Table> IOHandler::readInputFile(const std::filesystem::path& path, std::string& query,
                                            std::size_t* linesRead) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw IOEXCEPTION;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) throw IOEXCEPTION;
  return readInput(file, query, linesRead);
}
