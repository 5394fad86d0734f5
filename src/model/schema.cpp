// Schemas: parsing column lists, comparing and pairing columns.
#include "model/schema.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "model/helper.h"

// Turns a column list into named, typed columns and matches columns between schemas. The parsing
// constructor takes its pieces from the comma cutter here and throws on the first bad one. Names
// are unique after that parse, but renaming and joining do not check them, so the lookups and the
// pairing below have to cope with repeated names. Pairing runs the loose equality test first and
// then the one-to-one matching, which settles what the equality leaves open.
std::vector<Schema::ColumnSpan> Schema::columnSpans(std::string_view columnList) {
  std::vector<ColumnSpan> spans;
  std::size_t pieceStart = 0;
  for (std::size_t position = 0; position <= columnList.size(); ++position) {
    if (position < columnList.size() && columnList[position] != ',') continue;
    const std::string_view piece = columnList.substr(pieceStart, position - pieceStart);
    const std::string_view trimmed = Helper::trim(piece);
    // Trimming returns a view into the piece, so the pointer difference is the number of blanks
    // skipped. In "id int, name char(20)" the second piece starts at 7 and its column spans 8 to
    // 21. A blank piece gets an empty span at its start.
    const std::size_t begin = trimmed.empty() ? pieceStart : pieceStart + static_cast<std::size_t>(trimmed.data() - piece.data());
    spans.push_back({begin, begin + trimmed.size()});
    pieceStart = position + 1;
  }
  return spans;
}

Schema::Schema(std::string_view columnList) {
  for (const ColumnSpan& span : columnSpans(columnList)) {
    const std::string field(columnList.substr(span.begin, span.end - span.begin));
    // A field is a name and a type word joined by one blank. Anything with
    // more blanks (two between the words, a third word) is not a column.
    const int blanks = Helper::countChar(field, ' ');
    if (blanks > 1) throw SCHEMA_ERROR;
    const std::size_t blank = field.find(' ');
    SchemaField column;
    column.name = blanks == 1 ? field.substr(0, blank) : field;
    const std::string typeText = blanks == 1 ? field.substr(blank + 1) : std::string();
    // Only the beginning of the type word counts, and case matters. An int type is reduced to
    // "int", while a char type keeps its whole text, so char(10) and char(20) are different types
    // when schemas are compared. A field without a blank has an empty type text and ends in the
    // throw, as does a blank column list.
    if (typeText.compare(0, 3, "int") == 0) {
      column.type = "int";
    } else if (typeText.compare(0, 4, "char") == 0) {
      column.type = typeText;
    } else {
      throw SCHEMA_ERROR;
    }
    _schemaField.push_back(std::move(column));
  }
  // The set holds views into the stored names, so it is filled only once the vector has stopped
  // growing; a reallocation would leave views of short names dangling.
  std::unordered_set<std::string_view> names;
  for (const SchemaField& column : _schemaField) {
    if (!names.insert(column.name).second) throw SCHEMA_ERROR;
  }
}

const std::string& Schema::getColName(int colIndex) const {
  if (colIndex < 0 || colIndex >= getColCount()) throw SCHEMA_ERROR;
  return _schemaField[static_cast<std::size_t>(colIndex)].name;
}

const std::string& Schema::getColTypeName(int colIndex) const {
  if (colIndex < 0 || colIndex >= getColCount()) throw SCHEMA_ERROR;
  return _schemaField[static_cast<std::size_t>(colIndex)].type;
}

void Schema::setColName(int colIndex, std::string name) {
  if (colIndex < 0 || colIndex >= getColCount()) throw SCHEMA_ERROR;
  _schemaField[static_cast<std::size_t>(colIndex)].name = std::move(name);
}

int Schema::getColIndexByName(std::string_view colName) const {
  for (std::size_t colIndex = 0; colIndex < _schemaField.size(); ++colIndex) {
    if (_schemaField[colIndex].name == colName) return static_cast<int>(colIndex);
  }
  return -1;
}

std::unordered_map<std::string_view, int> Schema::firstIndexByName() const {
  std::unordered_map<std::string_view, int> byName;
  for (std::size_t colIndex = 0; colIndex < _schemaField.size(); ++colIndex) {
    // An existing key is left as it is, so a repeated name keeps its lowest index, in agreement
    // with getColIndexByName.
    byName.emplace(_schemaField[colIndex].name, static_cast<int>(colIndex));
  }
  return byName;
}

bool Schema::operator==(const Schema& schema) const {
  if (_schemaField.size() != schema._schemaField.size()) return false;
  // A set forgets how often a column occurs, so with repeated columns the result can depend on
  // which schema stands on the left.
  std::set<std::pair<std::string_view, std::string_view>> columns;
  for (const SchemaField& column : schema._schemaField) columns.emplace(column.name, column.type);
  for (const SchemaField& column : _schemaField) {
    if (columns.count({column.name, column.type}) == 0) return false;
  }
  return true;
}

Schema Schema::operator+(const Schema& schema) const {
  Schema joined;
  joined._schemaField = _schemaField;
  // Column j of the right schema lands at the left schema's column count plus j; left columns keep
  // their indexes.
  joined._schemaField.insert(joined._schemaField.end(), schema._schemaField.begin(),
                             schema._schemaField.end());
  return joined;
}

bool Schema::different(const Schema& schema1, const Schema& schema2) {
  std::unordered_set<std::string_view> names;
  for (const SchemaField& column : schema2._schemaField) names.insert(column.name);
  for (const SchemaField& column : schema1._schemaField) {
    if (names.count(column.name) != 0) return false;
  }
  return true;
}

std::string Schema::getHeaderForColumns(const Schema& schema, std::string_view columnNames) {
  // Every entry that names a column adds that column once more, so count the
  // entries instead of comparing each column with each entry.
  std::unordered_map<std::string, int> entryCount;
  // Entries arrive trimmed, so "b, a, b" counts b twice; over the columns a int and b int the
  // result is "a int, b int, b int".
  for (std::string& entry : Helper::split(columnNames, ',')) ++entryCount[std::move(entry)];
  std::string result;
  for (const SchemaField& column : schema._schemaField) {
    const auto found = entryCount.find(column.name);
    if (found == entryCount.end()) continue;
    for (int repeat = 0; repeat < found->second; ++repeat) {
      if (!result.empty()) result += ", ";
      result += column.name;
      result += ' ';
      result += column.type;
    }
  }
  return result;
}

std::vector<int> Schema::matchColumns(const Schema& from, const Schema& to) {
  // For each (name, type), the columns of `to` that carry it, in order; each
  // column of `from` takes the next one left.
  std::map<std::pair<std::string_view, std::string_view>, std::vector<int>> candidates;
  // Walking backwards leaves the lowest index at the end of each list, where pop_back takes it
  // cheaply. If x int stands at 0 and 2 in the target, the first x int gets 0, the second 2 and a
  // third -1.
  for (int colIndex = to.getColCount() - 1; colIndex >= 0; --colIndex) {
    const SchemaField& column = to._schemaField[static_cast<std::size_t>(colIndex)];
    candidates[{column.name, column.type}].push_back(colIndex);
  }
  std::vector<int> match;
  match.reserve(from._schemaField.size());
  for (const SchemaField& column : from._schemaField) {
    auto found = candidates.find({column.name, column.type});
    if (found == candidates.end() || found->second.empty()) {
      match.push_back(-1);
    } else {
      match.push_back(found->second.back());
      found->second.pop_back();
    }
  }
  return match;
}

std::vector<int> Schema::pairColumns(const Schema& left, const Schema& right) {
  if (!(left == right)) throw SCHEMA_ERROR;
  std::vector<int> match = matchColumns(left, right);
  // Equality alone does not ensure partners: a int, a int on the left equals a int, b int on the
  // right, yet the second a finds none. Past this check the result is a permutation of the right
  // schema's columns, as the counts are equal and no column is taken twice.
  if (std::find(match.begin(), match.end(), -1) != match.end()) throw SCHEMA_ERROR;
  return match;
}
