#include "explain/preview.h"

#include "fast/row_order.h"
#include "files/iohandler.h"

namespace explain {

std::string writtenValue(const BasicType& value) {
  if (value.isNumber()) return std::to_string(value.getNumber());
  std::string text(1, '\'');
  text += value.getText();
  text += '\'';
  return text;
}

Written writtenRows(const Table& table, const std::vector<std::uint32_t>& positions) {
  Written written;
  written.header = IOHandler::headerLine(table);
  written.rows.reserve(positions.size());
  for (const std::uint32_t position : positions) written.rows.push_back(IOHandler::rowLine(table.rows()[position]));
  return written;
}

TableView viewTable(const Table& table, std::size_t rows) {
  const std::vector<Row>& tableRows = table.rows();
  TableView view;
  RowOrder order;
  std::optional<std::uint32_t> clashAt;
  try {
    order = Table::outputOrder(table);
  } catch (Schema::Exception) {
    // The writer would fail here. Sorted with numbers before texts, the rows
    // it trips over stand side by side.
    order = rowOrder::sortedIndexes(tableRows);
    for (std::size_t place = 1; place < order.size() && !clashAt; ++place) {
      if (rowOrder::firstDifference(tableRows[order[place - 1]], tableRows[order[place]]).kindsDiffer) {
        clashAt = static_cast<std::uint32_t>(place);
      }
    }
  }
  // The output order may hold equal rows side by side; each is shown once.
  std::vector<std::uint32_t> shown;
  std::size_t distinct = 0;
  for (std::size_t place = 0; place < order.size(); ++place) {
    if (place > 0 && rowOrder::firstDifference(tableRows[order[place - 1]], tableRows[order[place]]).position < 0) {
      continue;
    }
    if (distinct++ < rows) shown.push_back(order[place]);
  }
  Written written = writtenRows(table, shown);
  auto preview = std::make_shared<Preview>();
  preview->header = std::move(written.header);
  preview->rowCount = distinct;
  preview->rows = std::move(written.rows);
  view.preview = std::move(preview);

  if (clashAt) {
    const std::uint32_t first = order[*clashAt - 1];
    const std::uint32_t second = order[*clashAt];
    const int position = rowOrder::firstDifference(tableRows[first], tableRows[second]).position;
    Written pair = writtenRows(table, {first, second});
    Clash clash;
    clash.column = table.getSchema().getColName(position);
    clash.firstRow = pair.rows.at(0);
    clash.secondRow = pair.rows.at(1);
    clash.firstValue = writtenValue(tableRows[first].getValue(position));
    clash.secondValue = writtenValue(tableRows[second].getValue(position));
    view.clash = std::move(clash);
  }
  return view;
}

}  // namespace explain
