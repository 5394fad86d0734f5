#include "explain/preview.h"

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

Clash describeClash(const RowClash& clash) {
  const Row first = clash.first.getRow(0);
  const Row second = clash.second.getRow(0);
  Clash described;
  described.column = clash.first.getSchema().getColName(clash.position);
  described.firstRow = IOHandler::rowLine(first);
  described.secondRow = IOHandler::rowLine(second);
  described.firstValue = writtenValue(first.getValue(clash.position));
  described.secondValue = writtenValue(second.getValue(clash.position));
  return described;
}

TableView viewTable(const Table& table, std::size_t rows) {
  const RowList& tableRows = table.rows();
  // Where the writer would fail, the order still stands, with the rows it
  // trips over side by side; the preview takes it.
  std::optional<RowClash> clash;
  const OutputOrder order(table, clash);
  auto preview = std::make_shared<Preview>();
  preview->header = IOHandler::headerLine(table);
  for (std::size_t place = 0; place < order.size(); ++place) {
    if (order.repeatsPrevious(place)) continue;
    if (preview->rowCount++ < rows) preview->rows.push_back(IOHandler::rowLine(tableRows[order[place]]));
  }
  TableView view;
  view.preview = std::move(preview);
  if (clash) view.clash = describeClash(*clash);
  return view;
}

}  // namespace explain
