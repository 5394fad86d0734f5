// Previews of tables as the writer would write them, made without sorting
// where the count of distinct rows is already known.
#include "explain/preview.h"

#include "explain/layout.h"
#include "files/iohandler.h"
#include "model/kinds.h"
#include "query/output_order.h"

namespace explain {

std::string writtenValue(const BasicType& value) {
  if (value.isNumber()) return std::to_string(value.getNumber());
  return shownText(value.getText());
}

std::string shownRow(const Row& row) {
  const int columns = row.getColCount();
  bool holdsLongText = false;
  for (int colIndex = 0; colIndex < columns && !holdsLongText; ++colIndex) {
    holdsLongText = row.getValue(colIndex).getText().size() > kValueWidth;
  }
  // Most rows are shown as they are written, and the writer's own line is
  // the fastest way to make them.
  if (!holdsLongText && columns <= static_cast<int>(kLineWidth / 2)) {
    std::string line = IOHandler::rowLine(row);
    if (line.size() <= kLineWidth) return line;
  }
  ShownList shown(",", "value", "values");
  for (int colIndex = 0; colIndex < columns; ++colIndex) {
    if (shown.full()) {
      shown.leaveOut(static_cast<std::size_t>(columns - colIndex));
      break;
    }
    shown.add(writtenValue(row.getValue(colIndex)));
  }
  return shown.text();
}

std::string shownHeader(const Table& table) {
  const Schema& schema = table.getSchema();
  const int columns = schema.getColCount();
  ShownList shown(", ", "column", "columns");
  for (int colIndex = 0; colIndex < columns; ++colIndex) {
    if (shown.full()) {
      shown.leaveOut(static_cast<std::size_t>(columns - colIndex));
      break;
    }
    shown.add(shownName(schema.getColName(colIndex) + ' ' + schema.getColTypeName(colIndex)));
  }
  return shownName(table.getTableName()) + '(' + shown.text() + ')';
}

Clash describeClash(const RowClash& clash) {
  const Row first = clash.first.getRow(0);
  const Row second = clash.second.getRow(0);
  Clash described;
  described.column = shownName(clash.first.getSchema().getColName(clash.position));
  described.firstRow = shownRow(first);
  described.secondRow = shownRow(second);
  described.firstValue = writtenValue(first.getValue(clash.position));
  described.secondValue = writtenValue(second.getValue(clash.position));
  return described;
}

namespace {

// Picking rows out costs time that grows with their number; past this many
// a sort is cheaper.
constexpr std::size_t kMostRowsPicked = 64;

// The view of a table in its whole output order.
TableView sortedView(const Table& table, std::size_t rows) {
  const RowList& tableRows = table.rows();
  // Where the writer would fail, the order still stands, with the rows it
  // trips over side by side; the preview takes it.
  std::optional<RowClash> clash;
  const OutputOrder order(table, clash);
  auto preview = std::make_shared<Preview>();
  preview->header = shownHeader(table);
  for (std::size_t place = 0; place < order.size(); ++place) {
    if (order.repeatsPrevious(place)) continue;
    if (preview->rowCount++ < rows) preview->rows.push_back(shownRow(tableRows[order[place]]));
  }
  TableView view;
  view.everyRowDistinct = preview->rowCount == tableRows.size();
  view.preview = std::move(preview);
  if (clash) view.clash = describeClash(*clash);
  return view;
}

// Two row lines as the reports show them joined into the line of their
// product's row, shown the same way.
std::string joinedLine(const std::string& left, const std::string& right) {
  ShownList joined(",", "value", "values");
  addShownRow(joined, left);
  addShownRow(joined, right);
  return joined.text();
}

}  // namespace

TableView viewTable(const Table& table, std::size_t rows, std::optional<std::size_t> distinctRows) {
  const RowList& tableRows = table.rows();
  if (!distinctRows && tableRows.knownDistinct()) distinctRows = tableRows.size();
  // Counting the distinct rows costs about what sorting them does, so they
  // are picked out only when their number is known.
  if (!distinctRows || rows > kMostRowsPicked || kinds::mayMeetNumberAndText(tableRows)) {
    return sortedView(table, rows);
  }
  // No two rows can meet a number beside a text, so the writer cannot fail.
  auto preview = std::make_shared<Preview>();
  preview->header = shownHeader(table);
  preview->rowCount = *distinctRows;
  for (const std::uint32_t index : firstRowsInOutputOrder(tableRows, rows)) {
    preview->rows.push_back(shownRow(tableRows[index]));
  }
  TableView view;
  view.everyRowDistinct = preview->rowCount == tableRows.size();
  view.preview = std::move(preview);
  return view;
}

TableView productView(const TableView& left, const TableView& right, const Table& product, std::size_t rows) {
  auto preview = std::make_shared<Preview>();
  preview->header = shownHeader(product);
  preview->rowCount = left.preview->rowCount * right.preview->rowCount;
  // The first rows pair the first left row with every right row, then the
  // next: the views hold enough of each.
  for (const std::string& leftLine : left.preview->rows) {
    for (const std::string& rightLine : right.preview->rows) {
      if (preview->rows.size() == rows) break;
      preview->rows.push_back(joinedLine(leftLine, rightLine));
    }
  }
  TableView view;
  view.everyRowDistinct = preview->rowCount == product.getRowCount();
  view.preview = std::move(preview);
  return view;
}

}  // namespace explain
