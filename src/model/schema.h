// Schemas: the named, typed columns of a table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // Where the columns of a column list stand: the list cut at every comma,
  // each piece without the blanks at its two ends, as offsets into
  // `columnList` (begin, end). A list without a comma is one piece, an
  // empty one if the list is blank. The one reading of a column list that
  // the parse and the reasons given for its failures share.
  struct ColumnSpan {
    std::size_t begin;
    std::size_t end;
  };
  static std::vector<ColumnSpan> columnSpans(std::string_view columnList);
  // A schema without columns.
  Schema() = default;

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
  // The pairing of the columns of two tables whose rows are compared (union,
  // difference, row equality): matchColumns(left, right) when the schemas are
  // equal and every column finds a partner of its own; SCHEMA_ERROR otherwise
  // (two columns of one name can leave one without).
  static std::vector<int> pairColumns(const Schema& left, const Schema& right);

 private:
  std::vector<SchemaField> _schemaField;
};
