// New names for the names an SQL engine would cut, reserve or look up
// elsewhere, so that one script runs unchanged on every engine.
#include "sql/sql_names.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "sql/sql_text.h"

namespace sql {

namespace {

bool startsIgnoringCase(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && sameIgnoringCase(name.substr(0, prefix.size()), prefix);
}

// The names kept so far in one namespace, found by their ASCII letters made
// small, as the engines find them: a table may have hundreds of thousands of
// columns, so no name is compared with every other.
class KeptNames {
 public:
  // The first kept name that an engine takes for `name`, or nullptr.
  const std::string* clashWith(std::string_view name) const {
    const auto found = _byFolded.find(folded(name));
    return found == _byFolded.end() ? nullptr : &found->second;
  }
  void keep(const std::string& name) { _byFolded.emplace(folded(name), name); }

 private:
  static std::string folded(std::string_view name) {
    std::string result(name);
    for (char& character : result) {
      if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
    }
    return result;
  }

  std::unordered_map<std::string, std::string> _byFolded;
};

// Why `name` cannot stay as it is among `kept`, or empty when it can.
std::string whyRenamed(const std::string& name, bool isTable, const KeptNames& kept) {
  if (std::string why = whyUnquotable(name, true); !why.empty()) return "its name cannot be quoted in SQL: " + why;
  if (name.size() > kLongestName) return "PostgreSQL keeps only the first 63 bytes of a name";
  if (isTable && startsIgnoringCase(name, "sqlite_")) return "SQLite reserves names that begin with sqlite_";
  if (isTable && startsIgnoringCase(name, "pg_")) return "PostgreSQL looks names that begin with pg_ up in its catalog";
  static const char* const kSystemColumns[] = {"ctid", "xmin", "xmax", "cmin", "cmax", "tableoid"};
  for (const char* system : kSystemColumns) {
    if (!isTable && sameIgnoringCase(name, system)) return "PostgreSQL gives every table a system column of that name";
  }
  if (const std::string* other = kept.clashWith(name)) return "SQLite and DuckDB do not tell it from `" + *other + "`";
  return {};
}

// `base`, with underscores added until no kept name equals it in any case.
std::string freshName(std::string base, const KeptNames& kept) {
  while (kept.clashWith(base) != nullptr) base += '_';
  return base;
}

// Names `names` for one namespace (the tables, or one table's columns): the
// kept ones first, then new ones that no kept name can be taken for.
std::vector<std::string> namesFor(const std::vector<std::string>& names, bool isTable, const std::string& owner,
                                  std::vector<std::string>& notes) {
  std::vector<std::string> result(names.size());
  KeptNames kept;
  std::vector<std::string> reasons(names.size());
  for (std::size_t index = 0; index < names.size(); ++index) {
    reasons[index] = whyRenamed(names[index], isTable, kept);
    if (reasons[index].empty()) {
      result[index] = names[index];
      kept.keep(names[index]);
    }
  }
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (reasons[index].empty()) continue;
    result[index] = freshName((isTable ? "table_" : "column_") + std::to_string(index + 1), kept);
    kept.keep(result[index]);
    notes.push_back((isTable ? "Table `" : "Column `") + printable(names[index]) + "`" + owner + " is called " +
                    result[index] + " here: " + printable(reasons[index]) + ".");
  }
  return result;
}

}  // namespace

SqlNames sqlNamesOf(const std::vector<Table>& tables) {
  SqlNames names;
  std::vector<std::string> tableNames;
  std::vector<std::size_t> created;
  std::unordered_set<std::string_view> seen;
  for (std::size_t index = 0; index < tables.size(); ++index) {
    // A table whose name an earlier one has is shadowed.
    if (!seen.insert(tables[index].getTableName()).second) continue;
    const std::string& name = tables[index].getTableName();
    tableNames.push_back(name);
    created.push_back(index);
  }
  const std::vector<std::string> sqlTableNames = namesFor(tableNames, true, "", names.notes);
  names.tables.resize(tables.size());
  for (std::size_t place = 0; place < created.size(); ++place) {
    const Table& table = tables[created[place]];
    std::vector<std::string> columnNames;
    for (int colIndex = 0; colIndex < table.getSchema().getColCount(); ++colIndex) {
      columnNames.push_back(table.getSchema().getColName(colIndex));
    }
    names.tables[created[place]] = {sqlTableNames[place],
                                    namesFor(columnNames, false, " of table " + sqlTableNames[place], names.notes)};
  }
  return names;
}

}  // namespace sql
