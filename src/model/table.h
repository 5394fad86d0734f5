// Tables: a schema, rows and a name, and the operations of the query
// language on them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/row.h"
#include "model/row_list.h"
#include "model/schema.h"

class InputTables;

// A named table: a schema, rows in table order and a name. Tables are values:
// copies share their rows (which never change) and own their schema and
// name. A table keeps alive the storage of its rows; new tables are made
// with a TableBuilder, which also makes tables that share another's cells.
class Table {
 public:
  enum Exception { OUT_OF_RANGE };

  // Parses a header such as "Emp(id int, name char)": the name is the text
  // before the first "(", trimmed; the column list lies between the first "("
  // and the last ")". Throws SCHEMA_ERROR when either is missing or the column
  // list is malformed. The table starts without rows.
  explicit Table(std::string_view header);
  // Where a header's column list lies, as offsets into `header`: from just
  // after its first "(" to its last ")", or to the end of the line when that
  // ")" comes before the "(". Empty when the header has no "(" or no ")".
  struct ColumnListSpan {
    std::size_t begin;
    std::size_t end;
  };
  static std::optional<ColumnListSpan> columnListSpan(std::string_view header);
  // An empty table with `schema` and `name`.
  Table(Schema schema, std::string name);

  // The row at an index; OUT_OF_RANGE for an index outside the table.
  Row getRow(long rowIndex) const;
  std::size_t getRowCount() const { return rows().size(); }
  std::size_t getColCount() const { return static_cast<std::size_t>(_schema.getColCount()); }
  // The rows in table order; valid while this table or a copy of it lives.
  const RowList& rows() const { return _rows != nullptr ? *_rows : noRows(); }
  const Schema& getSchema() const { return _schema; }
  void setSchema(const Schema& schema) { _schema = schema; }
  const std::string& getTableName() const { return _name; }
  // Sets the name, without the blanks at its two ends.
  void setTableName(std::string_view name);

  // The header of the table that stands in for a name no input table has.
  static constexpr std::string_view kFallbackHeader = "FAKE(A int)";
  // That table: named FAKE, one int column A, no rows. The same table every
  // time; it lives as long as the program.
  static const Table& fallback();

  // The operations below belong to the query language and live in the
  // query layer, each in the file named after it (query/union.cpp and so
  // on); they are members of Table because that is what they build. One that
  // fails on the values of its rows (select's condition, a number beside a
  // text) first describes what it met in the active OperationReport, when
  // there is one (query/operation_report.h).

  // A copy without duplicate rows: of equal rows the first stays, the others
  // keep their order. Throws INVALID_TYPES when two rows that agree up to a
  // position hold a number and a text there. (query/distinct.cpp)
  static Table distinct(const Table& table);
  // The first input table called exactly `name` (case and blanks count), or
  // the fallback table when none is: a reference to a table of `tables`, or
  // to the one fallback table, which lives as long as the program. Never
  // throws. (query/input_tables.cpp)
  static const Table& getTableByName(const InputTables& tables, std::string_view name);

  // Union: this table's rows, then `table`'s brought into this column order,
  // without duplicates; this table's schema and name. SCHEMA_ERROR when the
  // columns cannot be paired (Schema::pairColumns); INVALID_TYPES as distinct.
  // (query/union.cpp)
  Table operator+(const Table& table) const;
  // Difference: this table's distinct rows that equal no row of `table`.
  // SCHEMA_ERROR as for union; INVALID_TYPES when a left row meets a number
  // beside a text in a right row before the first right row equal to it.
  // (query/minus.cpp)
  Table operator-(const Table& table) const;
  // Product: every row of this table joined with every row of `table`, in
  // order; the columns of both; no name. SCHEMA_ERROR when a name is shared.
  // (query/product.cpp)
  Table operator*(const Table& table) const;

  // The columns named in `columnNames`, in this table's order, duplicates
  // removed, no name. SCHEMA_ERROR when no column is named or one twice.
  // (query/project.cpp)
  static Table project(const Table& table, std::string_view columnNames);
  // The table with its columns renamed position by position after the
  // comma-separated `newNamesList`. SCHEMA_ERROR for a count mismatch.
  // (query/rename.cpp)
  static Table rename(const Table& table, std::string_view newNamesList);
  // The rows for which `condition` holds, in order, no name. A table without
  // rows never looks at its condition. Throws PARSE_ERROR. (query/select.cpp)
  static Table select(const Table& table, std::string_view condition);

 private:
  friend class TableBuilder;
  Table() = default;
  static const RowList& noRows();

  Schema _schema;
  // Null for a table without rows.
  std::shared_ptr<const RowList> _rows;
  std::string _name;
};
