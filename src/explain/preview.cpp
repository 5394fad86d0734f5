#include "explain/preview.h"

#include "fast/radix_sort.h"
#include "files/iohandler.h"
#include "query/output_order.h"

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
  // The writer's order, or where the writer would fail, the order it fails
  // in: with numbers before texts, so that the rows it trips over stand side
  // by side.
  std::vector<std::uint32_t> order;
  std::optional<std::size_t> clashAt;
  try {
    const OutputOrder outputOrder(table);
    order.reserve(outputOrder.size());
    for (std::size_t place = 0; place < outputOrder.size(); ++place) order.push_back(outputOrder[place]);
  } catch (Schema::Exception) {
    const SortedPositions sorted = sortRowPositions(tableRows);
    order.reserve(sorted.size());
    for (std::size_t place = 0; place < sorted.size(); ++place) {
      order.push_back(sorted[place]);
      if (!clashAt && place > 0 && Row::firstDifference(tableRows[order[place - 1]], tableRows[order[place]]).kindsDiffer) {
        clashAt = place;
      }
    }
  }
  // The output order may hold equal rows side by side; each is shown once.
  std::vector<std::uint32_t> shown;
  std::size_t distinct = 0;
  for (std::size_t place = 0; place < order.size(); ++place) {
    if (place > 0 && Row::firstDifference(tableRows[order[place - 1]], tableRows[order[place]]).position < 0) {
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
    const int position = Row::firstDifference(tableRows[first], tableRows[second]).position;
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
