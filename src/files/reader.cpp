// The reader: the query line and the table blocks of an input file.
#include <filesystem>
#include <fstream>
#include <istream>

#include "fast/find_byte.h"
#include "files/file_buffer.h"
#include "files/iohandler.h"
#include "model/helper.h"
#include "model/pieces.h"
#include "model/table_builder.h"

namespace {

// One row line: fields cut at every comma, trimmed, one per column from the
// first; missing fields read as the number 0 and surplus fields are ignored.
// A field that starts with a quote is a text without its first and last
// characters; anything else is a number.
void addRowLine(TableBuilder& table, int columns, std::string_view line) {
  TableBuilder::NewCells cells = table.appendRow();
  // Texts are views of one copy of the line, which the table keeps until it
  // has packed the row.
  const std::string_view kept = table.keep(line);
  std::size_t fieldBegin = 0;
  for (int colIndex = 0; colIndex < columns && fieldBegin <= kept.size(); ++colIndex) {
    const std::size_t fieldEnd =
        static_cast<std::size_t>(findByte(kept.data() + fieldBegin, kept.data() + kept.size(), ',') - kept.data());
    const std::string_view field = Helper::trim(kept.substr(fieldBegin, fieldEnd - fieldBegin));
    if (!field.empty() && field.front() == '\'') {
      cells.setKeptText(colIndex, field.substr(1, field.size() < 2 ? 0 : field.size() - 2));
    } else {
      cells.setNumber(colIndex, Helper::parseNumber(field));
    }
    fieldBegin = fieldEnd + 1;
  }
}

}  // namespace

Table IOHandler::read(LineReader& lines, bool& succ, const std::shared_ptr<TextArena>& texts) {
  succ = false;
  std::string_view line;
  for (;;) {
    // A header line cut off by the end of the file is no table.
    if (lines.next(line)) return Table::fallback();
    if (!line.empty()) break;
  }
  TableBuilder table(Table(line), texts);
  const int columns = table.schema().getColCount();
  repeatInPieces([&](std::size_t most) {
    for (std::size_t count = 0; count < most; ++count) {
      const bool reachedEnd = lines.next(line);
      // A last row line without a line feed is still a row.
      if (line.empty()) return false;
      addRowLine(table, columns, line);
      if (reachedEnd) return false;
    }
    return true;
  });
  succ = true;
  return table.finish();
}

std::vector<Table> IOHandler::readInput(std::istream& is, std::string& query, std::size_t* linesRead) {
  LineReader lines(is, linesRead);
  std::string_view line;
  bool reachedEnd = lines.next(line);
  query = std::string(line);
  std::vector<Table> tables;
  // Every table's long texts go into one arena, which the results of the
  // query then share.
  const auto texts = std::make_shared<TextArena>();
  while (!reachedEnd) {
    bool succ = false;
    Table table = read(lines, succ, texts);
    if (succ) tables.push_back(std::move(table));
    reachedEnd = lines.ended();
  }
  return tables;
}

std::vector<Table> IOHandler::readInputFile(const std::filesystem::path& path, std::string& query,
                                            std::size_t* linesRead) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw IOEXCEPTION;
  FileBuffer buffer;
  std::ifstream file;
  buffer.lendTo(*file.rdbuf());
  file.open(path, std::ios::binary);
  if (!file.is_open()) throw IOEXCEPTION;
  return readInput(file, query, linesRead);
}
