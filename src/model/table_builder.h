// Making new tables: the one owner of row storage.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/row.h"
#include "model/table.h"
#include "model/types.h"
#include "model/value_store.h"

// Builds a table row by row and looks after the storage its rows need, so
// that no one else ever does. Rows come from the source tables named when the
// builder is made (shared as they are, or copied cell by cell into new rows
// whose long texts keep viewing the sources' bytes) or are made anew with
// newRow. The finished table keeps alive the storage of its sources and of
// the rows made here; when it would come to rest on many stores (a result of
// results), it copies its rows into one store of its own instead. Not
// copyable.
class TableBuilder {
 public:
  // A table of `schema` named `name`, without rows yet, whose rows will come
  // from `sources` and from newRow.
  TableBuilder(Schema schema, std::string name, std::initializer_list<const Table*> sources = {});
  // A table that starts as `start` (its schema, name and rows), whose further
  // rows will come from `start`, `sources` and newRow.
  explicit TableBuilder(const Table& start, std::initializer_list<const Table*> sources = {});
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;

  const Schema& schema() const { return _table._schema; }
  void reserve(std::size_t rowCount) { _table._rows.reserve(rowCount); }

  // Appends a row of a source table, or of this builder.
  void addRow(const Row& row) { _table._rows.push_back(row); }
  void addRows(const std::vector<Row>& rows) { _table._rows.insert(_table._rows.end(), rows.begin(), rows.end()); }
  // Appends a new row of `width` cells, each the number 0, and returns it to
  // be filled (Row::setValue) before anything else reads it.
  Row newRow(int width) {
    const Row row = store().newRow(width);
    _table._rows.push_back(row);
    return row;
  }
  // Appends a new row with the cells of `left` followed by those of `right`.
  void addJoined(const Row& left, const Row& right) { _table._rows.push_back(Row::concat(left, right, store())); }
  // Removes the last row, which newRow made, and gives its room back.
  void dropNewRow();
  // A text cell for a new row, whose bytes are copied into this builder's
  // storage.
  BasicType text(std::string_view bytes) { return store().text(bytes); }

  // The rows so far, to be reordered or thinned out in place. Only rows of
  // the sources or of this builder may be put in.
  std::vector<Row>& rows() { return _table._rows; }

  // The finished table. The builder is not to be used afterwards.
  Table finish() {
    if (_table._stores.size() > kMostStores) compact();
    _store.reset();
    return std::move(_table);
  }

 private:
  ValueStore& store() {
    if (_store == nullptr) createStore();
    return *_store;
  }
  void createStore();
  void share(const Table& source);
  // Copies the rows' cells and texts into one store of the table's own.
  void compact();

  // Results of results can come to rest on many stores; past this many, one
  // fresh store with just the table's cells keeps copies and lookups cheap,
  // and lets the others go.
  static constexpr std::size_t kMostStores = 16;

  Table _table;
  std::shared_ptr<ValueStore> _store;
};
