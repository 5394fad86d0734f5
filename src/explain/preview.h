// A table as relquery-explain shows it, taken the way relquery's writer
// would write it: the header, the number of distinct rows and the first rows
// in output order (each text longer than a line shortened, a header or row
// of many values cut after its first ones), and, when the
// writer would fail on it, the two rows where.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "model/dataset.h"
#include "query/operation_report.h"

namespace explain {

// Two rows that the output order cannot put in order: they agree up to a
// column and hold a number and a text there.
struct Clash {
  std::string column;     // the name of that column
  std::string firstRow;   // the two rows as the reports show rows (shownRow)
  std::string secondRow;
  std::string firstValue; // their values in that column, as written
  std::string secondValue;
};

struct TableView {
  std::shared_ptr<const Preview> preview;
  // Set when writing the table fails (relquery's "Schema error"). The
  // preview then lists the rows with numbers before texts where they meet.
  std::optional<Clash> clash;
  // Whether no two rows of the table are equal (then a subset of its rows,
  // or the same rows under other names, has as many distinct rows as rows).
  bool everyRowDistinct = false;
};

// Looks at `table` as the writer would, keeping at most `rows` rows.
// `distinctRows`, when given, is the number of distinct rows, known from
// elsewhere. The rows are sorted unless that number is known (given, or the
// rows are known to be distinct) and they cannot meet a number beside a
// text; then the few rows shown are picked out in time linear in the rows.
TableView viewTable(const Table& table, std::size_t rows, std::optional<std::size_t> distinctRows = std::nullopt);

// The view of `product`, the product of two tables viewed as `left` and
// `right` (keeping the same number of rows) neither of which has a clash:
// its distinct rows are the pairs of theirs, in order, so nothing is sorted
// or counted again.
TableView productView(const TableView& left, const TableView& right, const Table& product, std::size_t rows);

// A clash that an operation or the output order met, in the words above.
Clash describeClash(const RowClash& clash);

// One value as the output file writes it, 7 or 'x', a text longer than a
// line shortened as shownText shortens it (layout.h).
std::string writtenValue(const BasicType& value);

// A row as the output file writes it, each value as writtenValue gives it,
// its first values kept as a ShownList keeps them (layout.h): the same as
// shownRowLine(IOHandler::rowLine(row)), without ever holding a long line.
std::string shownRow(const Row& row);

// The header of `table` as the output file writes it, its name and each
// column as shownName shows them, its first columns kept as a ShownList
// keeps them: "W(c0 int, c1 char, ... and 299998 more columns)".
std::string shownHeader(const Table& table);

}  // namespace explain
