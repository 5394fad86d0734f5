#include "explain/preview.h"

#include "fast/radix_sort.h"
#include "files/iohandler.h"
#include "model/kinds.h"
#include "query/output_order.h"

namespace explain {

std::string writtenValue(const BasicType& value) {
  if (value.isNumber()) return std::to_string(value.getNumber());
  std::string text(1, '\'');
  text += value.getText();
  text += '\'';
  return text;
}

namespace {

// The positions of the distinct rows among `order` (positions of `rows`,
// equal rows side by side): how many there are, and the first `limit` of
// them.
template <typename Order>
std::size_t distinctRows(const RowList& rows, const Order& order, std::size_t limit,
                         std::vector<std::uint32_t>& shown) {
  std::size_t distinct = 0;
  for (std::size_t place = 0; place < order.size(); ++place) {
    if (place > 0 && Row::firstDifference(rows[order[place - 1]], rows[order[place]]).position < 0) continue;
    if (distinct++ < limit) shown.push_back(order[place]);
  }
  return distinct;
}

}  // namespace

TableView viewTable(const Table& table, std::size_t rows) {
  const RowList& tableRows = table.rows();
  TableView view;
  std::vector<std::uint32_t> shown;
  std::size_t distinct = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> clash;
  try {
    distinct = distinctRows(tableRows, OutputOrder(table), rows, shown);
  } catch (Schema::Exception) {
    // The writer would fail here. Sorted kinds apart, the rows it trips over
    // stand side by side; the preview takes that order.
    const SortedPositions order = sortRowPositions(tableRows);
    if (const std::size_t place = kinds::firstClash(tableRows, order); place != 0) {
      clash.emplace(order[place - 1], order[place]);
    }
    distinct = distinctRows(tableRows, order, rows, shown);
  }
  auto preview = std::make_shared<Preview>();
  preview->header = IOHandler::headerLine(table);
  preview->rowCount = distinct;
  preview->rows.reserve(shown.size());
  for (const std::uint32_t position : shown) preview->rows.push_back(IOHandler::rowLine(tableRows[position]));
  view.preview = std::move(preview);

  if (clash) {
    const auto [first, second] = *clash;
    const int position = Row::firstDifference(tableRows[first], tableRows[second]).position;
    Clash found;
    found.column = table.getSchema().getColName(position);
    found.firstRow = IOHandler::rowLine(tableRows[first]);
    found.secondRow = IOHandler::rowLine(tableRows[second]);
    found.firstValue = writtenValue(tableRows[first].getValue(position));
    found.secondValue = writtenValue(tableRows[second].getValue(position));
    view.clash = std::move(found);
  }
  return view;
}

}  // namespace explain
