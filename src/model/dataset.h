// The table model and the query language of relquery: schemas, rows, tables,
// the relational operators, the query evaluator and select's conditions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/types.h"

class ValueStore;

// One column of a schema: its name and its type text ("int" or "char...").
struct SchemaField {
  std::string name;
  std::string type;
};

// The ordered columns of a table. A plain value: copies are deep.
class Schema {
 public:
  enum Exception { SCHEMA_ERROR };

  // Parses a column list such as "id int, name char(20)" (the text between a
  // header's parentheses). Throws SCHEMA_ERROR for a column without a type, a
  // type that begins with neither "int" nor "char", a column of more than two
  // words, or two columns of one name.
  explicit Schema(std::string_view columnList);

  int getColCount() const { return static_cast<int>(_schemaField.size()); }
  // Name and type text of a column; SCHEMA_ERROR for an index out of range.
  const std::string& getColName(int colIndex) const;
  const std::string& getColTypeName(int colIndex) const;
  // Renames a column; SCHEMA_ERROR for an index out of range. No other check.
  void setColName(int colIndex, std::string name);
  // Index of the first column called exactly `colName`, or -1.
  int getColIndexByName(std::string_view colName) const;
  // The index of the first column of each name, for many lookups in a wide
  // schema; valid while the schema is unchanged.
  std::unordered_map<std::string_view, int> firstIndexByName() const;

  // Same number of columns, and every column of this schema has a column of
  // the same name and type somewhere in `schema` (order does not matter).
  bool operator==(const Schema& schema) const;
  // This schema's columns followed by `schema`'s; duplicate names unchecked.
  Schema operator+(const Schema& schema) const;
  // True when no column name of `schema1` is a column name of `schema2`.
  static bool different(const Schema& schema1, const Schema& schema2);

  // The column list ("name type, name type") of the columns of `schema` named
  // in the comma-separated `columnNames`, in the schema's order; a column
  // named twice comes twice, names of no column are passed over.
  static std::string getHeaderForColumns(const Schema& schema, std::string_view columnNames);

  // Pairs the columns one to one by name and type: entry i is the column of
  // `to` matched to column i of `from`, each column of `from` taking the first
  // column of `to` with its name and type that no earlier column took; -1
  // where none is left.
  static std::vector<int> matchColumns(const Schema& from, const Schema& to);

 private:
  friend class Table;
  Schema() = default;

  std::vector<SchemaField> _schemaField;
};

// A row: a cheap handle to an array of cells held by a ValueStore. Copies
// share the cells. A row stays valid while its store lives; a table keeps
// alive the stores of all its rows. Rows are filled once, right after they
// are made, and never change afterwards.
class Row {
 public:
  int getColCount() const { return _size; }
  // The cell of a column; SCHEMA_ERROR for an index out of range.
  const BasicType& getValue(int colIndex) const;
  // Stores a copy of `value` in a column; SCHEMA_ERROR for an index out of
  // range. A text cell keeps viewing the same bytes, so they must live in a
  // store that the row's table keeps alive (ValueStore::text makes such).
  void setValue(int colIndex, const BasicType& value);
  const BasicType* cells() const { return _values; }

  // Lexicographic order of two rows of one width. Throws SCHEMA_ERROR for
  // rows of different widths, or for a number beside a text at the first
  // position where the rows differ.
  bool operator<(const Row& row) const;

  // Whether the rows hold equal values, with columns of `schema1` matched one
  // to one to columns of `schema2` (Schema::matchColumns). Throws SCHEMA_ERROR
  // when the schemas are not equal or a needed column has no partner, and
  // INVALID_TYPES for a number beside a text before the first difference.
  static bool equals(const Row& row1, const Row& row2, const Schema& schema1,
                     const Schema& schema2);

  // A new row in `store`: the cells of `left`, then those of `right`. Text
  // bytes stay shared with the operands, whose stores must stay alive.
  static Row concat(const Row& left, const Row& right, ValueStore& store);

 private:
  friend class ValueStore;
  Row(BasicType* values, int size) : _values(values), _size(size) {}

  BasicType* _values;
  int _size;
};

// An arena of cells and text bytes. Nothing in it moves or is freed before
// the store itself; stores are shared (read-only) by the tables whose rows
// point into them. Not copyable.
class ValueStore {
 public:
  ValueStore() = default;
  ValueStore(const ValueStore&) = delete;
  ValueStore& operator=(const ValueStore&) = delete;

  // A new row of `size` cells, each the number 0 until set.
  Row newRow(int size);
  // Gives back the room of `row` when it is the last row made, which no one
  // else may then hold; does nothing otherwise.
  void dropLastRow(const Row& row);
  // A text cell whose bytes are a copy of `bytes`, owned by this store.
  BasicType text(std::string_view bytes);

 private:
  template <typename T>
  struct Arena {
    std::vector<std::unique_ptr<T[]>> chunks;
    T* next = nullptr;
    std::size_t left = 0;
    std::size_t nextChunkSize = 64;
    T* take(std::size_t count);
  };
  Arena<BasicType> _cells;
  Arena<char> _bytes;
};

// Positions of a table's rows in a sorted order, as the sort leaves them:
// each entry keeps the sort key it was ordered by in its high half and the
// row's position in its low half, so the order needs no second array.
class RowOrder {
 public:
  RowOrder() = default;
  explicit RowOrder(std::vector<std::uint64_t> entries) : _entries(std::move(entries)) {}

  std::size_t size() const { return _entries.size(); }
  // The row position at a place of the order.
  std::uint32_t operator[](std::size_t place) const { return static_cast<std::uint32_t>(_entries[place]); }
  // Moves the entry at `from` to the earlier place `to`.
  void moveDown(std::size_t from, std::size_t to) { _entries[to] = _entries[from]; }
  // Keeps the first `count` places.
  void truncate(std::size_t count) { _entries.resize(count); }

 private:
  std::vector<std::uint64_t> _entries;
};

// A named table: a schema, rows in table order and a name. Tables are values:
// copies share row cells (which never change) and own their schema and name.
class Table {
 public:
  enum Exception { OUT_OF_RANGE };

  // Parses a header such as "Emp(id int, name char)": the name is the text
  // before the first "(", trimmed; the column list lies between the first "("
  // and the last ")". Throws SCHEMA_ERROR when either is missing or the column
  // list is malformed. The table starts without rows.
  explicit Table(std::string_view header);
  // An empty table with `schema` and `name`.
  Table(Schema schema, std::string name);

  // Appends a row; its cells must be kept alive by this table (keepAlive).
  void addRow(const Row& row) { _rows.push_back(row); }
  // Makes this table share ownership of `store`, which holds cells of its rows.
  void keepAlive(std::shared_ptr<const ValueStore> store);

  // The row at an index; OUT_OF_RANGE for an index outside the table.
  const Row& getRow(long rowIndex) const;
  std::size_t getRowCount() const { return _rows.size(); }
  std::size_t getColCount() const { return static_cast<std::size_t>(_schema.getColCount()); }
  const std::vector<Row>& rows() const { return _rows; }
  const Schema& getSchema() const { return _schema; }
  void setSchema(const Schema& schema) { _schema = schema; }
  const std::string& getTableName() const { return _name; }
  // Sets the name, without the blanks at its two ends.
  void setTableName(std::string_view name);

  // A copy without duplicate rows: of equal rows the first stays, the others
  // keep their order. Throws INVALID_TYPES when two rows that agree up to a
  // position hold a number and a text there.
  static Table distinct(const Table& table);
  // A copy with its rows in ascending row order. Throws SCHEMA_ERROR when two
  // rows that agree up to a position hold a number and a text there.
  static Table lexicorder(const Table& table);
  // The rows as the output shows them: lexicorder, then distinct.
  static std::vector<Row> orderedDistinctRows(const Table& table);
  // The positions of the rows in output order, which is all the writer
  // needs: equal rows stand next to each other, to be written once. Throws
  // SCHEMA_ERROR as lexicorder does.
  static RowOrder outputOrder(const Table& table);
  // The header of the table that stands in for a name no input table has.
  static constexpr std::string_view kFallbackHeader = "FAKE(A int)";
  // That table: named FAKE, one int column A, no rows.
  static Table fallback();
  // A copy of the first table called exactly `name`, or else the fallback.
  static Table getTableByName(const std::vector<Table>& tables, std::string_view name);

  // Evaluates a query against the input tables. Throws PARSE_ERROR for a
  // malformed query and passes on every failure of the operators.
  static Table parse(const std::vector<Table>& tables, std::string_view query);

  // Union: this table's rows, then `table`'s brought into this column order,
  // without duplicates; this table's schema and name. SCHEMA_ERROR when the
  // schemas are not equal or their columns cannot be paired one to one.
  Table operator+(const Table& table) const;
  // Difference: this table's distinct rows that equal no row of `table`.
  // SCHEMA_ERROR as for union; INVALID_TYPES when a left row meets a number
  // beside a text in a right row before the first right row equal to it.
  Table operator-(const Table& table) const;
  // Product: every row of this table joined with every row of `table`, in
  // order; the columns of both; no name. SCHEMA_ERROR when a name is shared.
  Table operator*(const Table& table) const;

  // The columns named in `columnNames`, in this table's order, duplicates
  // removed, no name. SCHEMA_ERROR when no column is named or one twice.
  static Table project(const Table& table, std::string_view columnNames);
  // The table with its columns renamed position by position after the
  // comma-separated `newNamesList`. SCHEMA_ERROR for a count mismatch.
  static Table rename(const Table& table, std::string_view newNamesList);
  // The rows for which `condition` holds, in order, no name. A table without
  // rows never looks at its condition. Throws PARSE_ERROR.
  static Table select(const Table& table, std::string_view condition);

 private:
  Table() = default;
  void shareStoresOf(const Table& table);
  // Drops every row equal to an earlier one, as distinct does.
  void removeDuplicates();
  void compactStoresIfMany();

  Schema _schema;
  std::vector<Row> _rows;
  std::string _name;
  std::vector<std::shared_ptr<const ValueStore>> _stores;
};

// A condition of select, parsed once against a schema and then evaluated on
// rows of tables of that schema.
class Expression {
 public:
  enum Expr { EQ, NEQ, LT, LTE, GT, GTE, AND, OR, NOT, PRIMITIVE };
  enum Exception { PARSE_ERROR };

  // Where a condition failed and why, for tools that explain failures; the
  // failure itself is PARSE_ERROR all the same.
  struct Fault {
    enum Kind {
      UNBALANCED,            // a part with a "(" but no ")", or a ")" but no "("
      UNKNOWN_KEYWORD,       // a keyword form whose keyword takes no such arguments
      EXCESS_CLOSE,          // a ")" closing more than was opened before the comma
      OPERAND_COMMA,         // an operand holding a comma outside quotes
      ONE_QUOTE,             // an operand with a quote at one end only
      OPERAND_AS_CONDITION,  // an operand where a condition is expected
      CONDITION_AS_OPERAND,  // a comparison with a condition for an operand
      NUMBER_AND_TEXT,       // a comparison of a number with a text
    };
    Kind kind;
    // The failing part of the condition text, [begin, end): the keyword form
    // or operand at fault; for EXCESS_CLOSE and OPERAND_COMMA the part that
    // holds the character, which is at `position`.
    std::size_t begin;
    std::size_t end;
    std::size_t position;
    // NUMBER_AND_TEXT: the two values compared, first operand first.
    BasicType first;
    BasicType second;
  };

  // Parses `condition`, binding operand names to columns of `schema`. The
  // text must outlive the expression. Throws PARSE_ERROR for a malformed one,
  // and then describes it in `*fault` when `fault` is given.
  Expression(std::string_view condition, const Schema& schema, Fault* fault = nullptr);

  // Whether the condition holds on `row`. Throws PARSE_ERROR when the
  // evaluation reaches a misplaced operand or condition, or compares a
  // number with a text, and then describes it in `*fault` when given.
  bool evaluate(const Row& row, Fault* fault = nullptr) const;

  // Position of the first comma outside parentheses and quotes, or -1.
  // Throws PARSE_ERROR when a ")" closes more than was opened before it.
  static long findParameterSeparator(std::string_view expression);

 private:
  struct Node {
    Expr ex;
    bool isOperand;       // an operand (column or literal) rather than a condition
    bool comparable;      // a comparison whose two arguments are operands
    std::uint32_t child1;
    std::uint32_t child2;
    int column;           // operand: column index, or -1 for the literal
    BasicType literal;
    std::size_t begin;    // the node's text in the condition, [begin, end)
    std::size_t end;
  };
  const BasicType& operandValue(const Node& node, const Row& row) const;
  bool compare(const Node& node, const Row& row, Fault* fault) const;

  std::vector<Node> _nodes;
};
