// The one owner of row storage: stores are made, shared and compacted here
// and nowhere else.
#include "model/table_builder.h"

#include <algorithm>

TableBuilder::TableBuilder(Schema schema, std::string name, std::initializer_list<const Table*> sources)
    : _table(std::move(schema), std::move(name)) {
  for (const Table* source : sources) share(*source);
}

TableBuilder::TableBuilder(const Table& start, std::initializer_list<const Table*> sources) : _table(start) {
  for (const Table* source : sources) share(*source);
}

void TableBuilder::share(const Table& source) {
  for (const auto& store : source._stores) {
    if (std::find(_table._stores.begin(), _table._stores.end(), store) == _table._stores.end()) {
      _table._stores.push_back(store);
    }
  }
}

void TableBuilder::createStore() {
  _store = std::make_shared<ValueStore>();
  _table._stores.push_back(_store);
}

void TableBuilder::dropNewRow() {
  _store->dropLastRow(_table._rows.back());
  _table._rows.pop_back();
}

void TableBuilder::compact() {
  auto compacted = std::make_shared<ValueStore>();
  for (Row& row : _table._rows) {
    Row copy = compacted->newRow(row.getColCount());
    for (int colIndex = 0; colIndex < row.getColCount(); ++colIndex) {
      const BasicType& cell = row.cells()[colIndex];
      copy.setValue(colIndex, cell.isText() ? compacted->text(cell.getText()) : cell);
    }
    row = copy;
  }
  _table._stores.assign(1, std::move(compacted));
}
