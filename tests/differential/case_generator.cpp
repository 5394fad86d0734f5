// The case generator. Queries are built top down from the columns they must
// produce, so every query is well formed and well typed by construction:
// names always exist, union and minus get operands of one column set, product
// operands share no name, and a comparison only meets two values of one kind.
// Each query node is written twice, in relquery's language and as an SQL
// SELECT whose columns carry the same names in the same order; the SELECTs
// become the common table expressions of one SQL statement.
#include "case_generator.h"

#include <algorithm>
#include <climits>
#include <map>
#include <random>

namespace differential {

const char* const Coverage::kNames[Coverage::kKinds] = {
    "union", "minus", "product", "project", "rename", "select", "EQ", "NEQ",
    "LT",    "LTE",   "GT",      "GTE",     "AND",    "OR",     "NOT"};

bool isNumberType(const std::string& type) { return type.rfind("int", 0) == 0; }

bool operator<(const Cell& left, const Cell& right) {
  if (left.isText != right.isText) return !left.isText;
  if (!left.isText) return left.number < right.number;
  return left.text < right.text;  // std::string compares chars as unsigned
}

bool operator==(const Cell& left, const Cell& right) {
  return left.isText == right.isText && left.number == right.number && left.text == right.text;
}

namespace {

enum Use { UNION, MINUS, PRODUCT, PROJECT, RENAME, SELECT, COMPARE_FIRST = 6, AND = 12, OR, NOT };

// Beyond these estimates a drawn query is thrown away and another drawn, so
// that no case multiplies tables into millions of rows.
constexpr double kMaxNodeRows = 20000;
constexpr double kMaxWork = 60000;

const char* const kTableNames[] = {"R", "S", "T", "U", "Emp", "Dept"};
const char* const kColumnNames[] = {"a", "b", "c", "d", "id", "name", "x"};
const char* const kTypes[] = {"int", "char", "char(16)"};

// A query under construction: its two spellings, its columns in result
// order, and an upper bound on its rows and on the rows of all its parts.
struct Node {
  std::string query;
  std::string sql;
  std::vector<Column> columns;
  double rows = 0;
  double work = 0;
};

std::string quoteName(const std::string& name) { return "\"" + name + "\""; }

std::string sqlColumnList(const std::vector<Column>& columns) {
  std::string list;
  for (const Column& column : columns) {
    list += list.empty() ? "" : ", ";
    list += quoteName(column.name);
  }
  return list;
}

std::string sqlNumber(std::int64_t number) {
  if (number == INT64_MIN) return "(-9223372036854775807-1)";
  return number < 0 ? "(" + std::to_string(number) + ")" : std::to_string(number);
}

std::string sqlText(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string literal = "X'";
  for (unsigned char byte : text) {
    literal += kHex[byte >> 4];
    literal += kHex[byte & 15];
  }
  return literal + "'";
}

class Generator {
 public:
  Generator(std::uint64_t seed, Coverage& coverage, TextBytes textBytes, Kinds kinds)
      : _rng(seed), _coverage(coverage), _textBytes(textBytes), _kinds(kinds) {}

  DiffCase run() {
    makePools();
    makeTables();
    if (_kinds == Kinds::LOOSE) loosenTables();
    DiffCase result;
    result.tables = _tables;
    Node query;
    for (int attempt = 0;; ++attempt) {
      _fresh = 0;
      _definitions.clear();
      _used.assign(Coverage::kKinds, 0);
      if (attempt == 50) {
        // Every draw was too costly (large tables): the query names the
        // smallest table.
        const InputTable& table = *std::min_element(
            _tables.begin(), _tables.end(),
            [](const InputTable& l, const InputTable& r) { return l.rows.size() < r.rows.size(); });
        query = tableNode(table);
        break;
      }
      query = generate(pickTopColumns(), static_cast<int>(pick(0, 4)));
      if (query.work <= kMaxWork) break;
    }
    for (int kind = 0; kind < Coverage::kKinds; ++kind) _coverage.used[kind] += _used[kind];
    result.query = query.query;
    result.sql = "WITH\n";
    for (std::size_t index = 0; index < _definitions.size(); ++index)
      result.sql.append("  q").append(std::to_string(index)).append(" AS (").append(_definitions[index]).append("),\n");
    result.sql.resize(result.sql.size() - 2);
    result.sql += "\nSELECT DISTINCT * FROM " + query.sql;
    result.inputText = writeInput(result.query);
    return result;
  }

 private:
  long long pick(long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(_rng);
  }
  bool chance(double probability) { return std::bernoulli_distribution(probability)(_rng); }
  template <typename T>
  const T& oneOf(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(pick(0, static_cast<long long>(items.size()) - 1))];
  }
  template <typename T>
  void shuffle(std::vector<T>& items) {
    std::shuffle(items.begin(), items.end(), _rng);
  }
  // Blanks that both the reader and the query language trim away.
  std::string blanks() { return chance(0.8) ? "" : std::string(static_cast<std::size_t>(pick(1, 2)), ' '); }

  // ---- values ---------------------------------------------------------

  std::int64_t randomNumber() {
    switch (pick(0, 5)) {
      case 0: return INT64_MIN + pick(0, 2);
      case 1: return INT64_MAX - pick(0, 2);
      case 2: return static_cast<std::int64_t>(_rng());
      default: return pick(-1000, 1000);
    }
  }

  // A text of bytes 1-255 without the quote, comma, parentheses, line feed
  // and carriage return, and without a blank at either end.
  std::string randomText() {
    std::string text;
    const long long length = pick(0, chance(0.2) ? 12 : 4);
    const bool wide = chance(0.5);
    for (long long index = 0; index < length; ++index) {
      unsigned char byte;
      if (wide && _textBytes == TextBytes::UTF8 && chance(0.3)) {
        // A character of two, three or four bytes.
        static const char* const kWideCharacters[] = {"\xc3\xa9", "\xc3\x9f", "\xe8\xa1\xa8", "\xf0\x9f\x98\x80"};
        text += kWideCharacters[pick(0, 3)];
        continue;
      }
      do {
        byte = wide ? static_cast<unsigned char>(pick(1, _textBytes == TextBytes::UTF8 ? 127 : 255))
                    : static_cast<unsigned char>("abAB z~"[pick(0, 6)]);
      } while (byte == '\'' || byte == ',' || byte == '(' || byte == ')' || byte == '\n' ||
               byte == '\r');
      text += static_cast<char>(byte);
    }
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // Small pools of values that rows and literals share, so that rows repeat
  // and conditions hit.
  void makePools() {
    const long long numbers = pick(2, 10);
    for (long long index = 0; index < numbers; ++index)
      _numbers.push_back(chance(0.8) ? pick(-5, 5) : randomNumber());
    const long long texts = pick(2, 10);
    for (long long index = 0; index < texts; ++index) {
      if (!_texts.empty() && chance(0.25)) {
        const std::string& base = oneOf(_texts);  // a prefix of another text
        std::string prefix = base.substr(0, static_cast<std::size_t>(pick(0, static_cast<long long>(base.size()))));
        if (_textBytes == TextBytes::UTF8) {
          // Cut between characters, never inside one.
          while (prefix.size() < base.size() && !prefix.empty() && (base[prefix.size()] & 0xc0) == 0x80) {
            prefix.pop_back();
          }
        }
        while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
        _texts.push_back(prefix);
      } else if (!_texts.empty() && chance(0.2)) {
        _texts.push_back(oneOf(_texts) + randomText());  // a longer text sharing a prefix
        while (!_texts.back().empty() && _texts.back().back() == ' ') _texts.back().pop_back();
      } else {
        _texts.push_back(randomText());
      }
    }
  }

  Cell randomCell(const std::string& type, double fresh) {
    Cell cell;
    cell.isText = !isNumberType(type);
    if (cell.isText) cell.text = chance(fresh) ? randomText() : oneOf(_texts);
    else cell.number = chance(fresh) ? randomNumber() : oneOf(_numbers);
    return cell;
  }

  // ---- tables -------------------------------------------------------------

  void makeTables() {
    std::vector<std::string> names(std::begin(kTableNames), std::end(kTableNames));
    shuffle(names);
    const long long count = pick(1, 4);
    for (long long tableIndex = 0; tableIndex < count; ++tableIndex) {
      InputTable table;
      table.name = names[static_cast<std::size_t>(tableIndex)];
      if (!_tables.empty() && chance(0.35)) {
        table.columns = oneOf(_tables).columns;  // same columns, maybe reordered
        shuffle(table.columns);
      } else {
        std::vector<std::string> columnNames(std::begin(kColumnNames), std::end(kColumnNames));
        shuffle(columnNames);
        const long long width = pick(1, 4);
        for (long long colIndex = 0; colIndex < width; ++colIndex) {
          const long long typePick = pick(0, 19);
          table.columns.push_back({columnNames[static_cast<std::size_t>(colIndex)],
                                   kTypes[typePick < 10 ? 0 : typePick < 17 ? 1 : 2]});
        }
      }
      const long long sizeClass = pick(0, 99);
      const long long rowCount = sizeClass < 8    ? 0
                                 : sizeClass < 33 ? pick(1, 5)
                                 : sizeClass < 75 ? pick(6, 40)
                                                  : pick(41, 300);
      const double fresh = chance(0.5) ? 0.05 : 0.4;
      for (long long rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
        if (!table.rows.empty() && chance(0.2)) {
          table.rows.push_back(oneOf(table.rows));  // a duplicate row
          continue;
        }
        Values row;
        for (const Column& column : table.columns) row.push_back(randomCell(column.type, fresh));
        table.rows.push_back(row);
      }
      _tables.push_back(table);
    }
  }

  // Values of the other kind, or of both, in some columns; a byte that is
  // not UTF-8 in some texts; awkward names for some tables and columns.
  void loosenTables() {
    static const char* const kTableNames[] = {"pg_am", "sqlite_t", "s", "t"};
    static const char* const kColumnNames[] = {"xmin", "ctid", "ID", "A"};
    const std::string longName(70, 'n');
    for (InputTable& table : _tables) {
      for (std::size_t colIndex = 0; colIndex < table.columns.size(); ++colIndex) {
        const long long shape = pick(0, 99);
        if (shape >= 12) continue;
        const std::string otherType = isNumberType(table.columns[colIndex].type) ? "char" : "int";
        for (Values& row : table.rows)
          if (shape < 8 || chance(0.3)) row[colIndex] = randomCell(otherType, 0.2);
      }
      if (chance(0.06)) {
        const std::size_t colIndex = static_cast<std::size_t>(pick(0, static_cast<long long>(table.columns.size()) - 1));
        for (Values& row : table.rows)
          if (row[colIndex].isText && chance(0.5)) row[colIndex].text += '\xff';
      }
      if (chance(0.08)) {
        const long long choice = pick(0, 4);
        std::string name = choice < 4 ? kTableNames[choice] : "T" + longName;
        const bool taken = std::any_of(_tables.begin(), _tables.end(), [&](const InputTable& other) { return other.name == name; });
        if (!taken) table.name = name;
      }
      if (chance(0.1)) {
        Column& column = table.columns[static_cast<std::size_t>(pick(0, static_cast<long long>(table.columns.size()) - 1))];
        const long long choice = pick(0, 5);
        // Two long names may share their first 63 bytes.
        std::string name = choice < 4 ? kColumnNames[choice] : longName + (choice == 4 ? "a" : "b");
        const bool taken = std::any_of(table.columns.begin(), table.columns.end(),
                                       [&](const Column& other) { return other.name == name; });
        if (!taken) column.name = name;
      }
    }
  }

  std::string writeField(const Cell& cell) {
    if (cell.isText) return blanks() + "'" + cell.text + "'" + blanks();
    std::string number = std::to_string(cell.number);
    if (cell.number >= 0 && chance(0.05)) number = "+" + number;
    if (chance(0.05)) number = (number[0] == '-' || number[0] == '+' ? number.substr(0, 1) + "0" + number.substr(1)
                                                                     : "0" + number);
    return blanks() + number + blanks();
  }

  // The input file: the query line, then each table block (header, rows),
  // tables separated by empty lines; some files end lines with CR LF.
  std::string writeInput(const std::string& query) {
    const std::string lineEnd = chance(0.1) ? "\r\n" : "\n";
    std::string text = query + lineEnd;
    for (std::size_t tableIndex = 0; tableIndex < _tables.size(); ++tableIndex) {
      const InputTable& table = _tables[tableIndex];
      const long long emptyLines = tableIndex == 0 ? pick(0, 1) : pick(1, 2);
      for (long long line = 0; line < emptyLines; ++line) text += lineEnd;
      std::string header = table.name + "(";
      for (std::size_t colIndex = 0; colIndex < table.columns.size(); ++colIndex) {
        if (colIndex > 0) header += ",";
        header += blanks() + table.columns[colIndex].name + " " + table.columns[colIndex].type + blanks();
      }
      text += header + ")" + lineEnd;
      for (const Values& row : table.rows) {
        std::string line;
        for (std::size_t colIndex = 0; colIndex < row.size(); ++colIndex) {
          line += colIndex > 0 ? "," : "";
          line += writeField(row[colIndex]);
        }
        text += line + lineEnd;
      }
    }
    // A last row line may lack its line end; a last header line may not.
    if (!_tables.back().rows.empty() && chance(0.2)) text.resize(text.size() - lineEnd.size());
    return text;
  }

  // ---- queries ------------------------------------------------------------

  // Names a SELECT as a common table expression and returns that name: the
  // SQL of a deep query then stays flat, within SQLite's parser depth.
  std::string define(const std::string& select) {
    _definitions.push_back(select);
    std::string name = "q";
    return name.append(std::to_string(_definitions.size() - 1));
  }

  std::string freshName() {
    std::string name = "n";
    return name.append(std::to_string(_fresh++));
  }

  static std::map<std::string, int> typeCounts(const std::vector<Column>& columns) {
    std::map<std::string, int> counts;
    for (const Column& column : columns) ++counts[column.type];
    return counts;
  }

  static bool sameColumnSet(const std::vector<Column>& left, const std::vector<Column>& right) {
    if (left.size() != right.size()) return false;
    for (const Column& column : left) {
      const bool found = std::any_of(right.begin(), right.end(), [&](const Column& other) {
        return other.name == column.name && other.type == column.type;
      });
      if (!found) return false;
    }
    return true;
  }

  // The columns of the whole query: a table's own, some of them, or a mix of
  // columns of one or two tables under new names.
  std::vector<Column> pickTopColumns() {
    const InputTable& table = oneOf(_tables);
    const long long shape = pick(0, 9);
    if (shape < 4) return table.columns;
    std::vector<Column> columns = table.columns;
    shuffle(columns);
    if (shape < 7) {
      columns.resize(static_cast<std::size_t>(pick(1, static_cast<long long>(columns.size()))));
      return columns;
    }
    std::vector<Column> pool = columns;
    const InputTable& other = oneOf(_tables);
    pool.insert(pool.end(), other.columns.begin(), other.columns.end());
    shuffle(pool);
    pool.resize(static_cast<std::size_t>(pick(1, std::min<long long>(5, static_cast<long long>(pool.size())))));
    for (Column& column : pool) column.name = freshName();
    return pool;
  }

  Node tableNode(const InputTable& table) {
    Node node;
    node.query = table.name;
    node.sql = define("SELECT " + sqlColumnList(table.columns) + " FROM " + quoteName(table.name));
    node.columns = table.columns;
    node.rows = static_cast<double>(table.rows.size());
    node.work = node.rows;
    return node;
  }

  std::string nameList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t index = 0; index < names.size(); ++index) {
      list += index > 0 ? "," : "";
      list += blanks() + names[index] + blanks();
    }
    return list;
  }

  Node project(const Node& operand, std::vector<Column> keep) {
    _used[PROJECT]++;
    std::vector<std::string> listed;
    for (const Column& column : keep) listed.push_back(column.name);
    shuffle(listed);  // the list's order does not matter
    Node node;
    node.query = "project(" + operand.query + "," + nameList(listed) + ")";
    for (const Column& column : operand.columns)  // the operand's order is kept
      if (std::find(listed.begin(), listed.end(), column.name) != listed.end()) node.columns.push_back(column);
    node.sql = define("SELECT " + sqlColumnList(node.columns) + " FROM " + operand.sql);
    node.rows = operand.rows;
    node.work = operand.work + node.rows;
    return node;
  }

  // Renames the operand's columns, position by position, to `names`.
  Node rename(const Node& operand, const std::vector<std::string>& names) {
    _used[RENAME]++;
    Node node;
    const std::string tableName = oneOf(std::vector<std::string>{"X", "Y", "Z", "Emp"});
    node.query = "rename(" + operand.query + "," + blanks() + tableName + blanks() + "(" + nameList(names) + "))";
    std::string selectList;
    for (std::size_t index = 0; index < names.size(); ++index) {
      node.columns.push_back({names[index], operand.columns[index].type});
      selectList += index > 0 ? ", " : "";
      selectList += quoteName(operand.columns[index].name) + " AS " + quoteName(names[index]);
    }
    node.sql = define("SELECT " + selectList + " FROM " + operand.sql);
    node.rows = operand.rows;
    node.work = operand.work + node.rows;
    return node;
  }

  // Renames the operand's columns (`columns` in some order, as a set) so that
  // each takes a name of `wanted` of its type.
  Node renameTo(const Node& operand, const std::vector<Column>& wanted) {
    std::vector<Column> left = wanted;
    shuffle(left);
    std::vector<std::string> names;
    bool changed = false;
    for (const Column& column : operand.columns) {
      const auto match = std::find_if(left.begin(), left.end(), [&](const Column& c) { return c.type == column.type; });
      names.push_back(match->name);
      changed = changed || match->name != column.name;
      left.erase(match);
    }
    return changed || chance(0.1) ? rename(operand, names) : operand;
  }

  Node select(const Node& operand, int depth) {
    _used[SELECT]++;
    Node node;
    const Condition condition = makeCondition(operand.columns, depth);
    node.query = "select(" + operand.query + "," + condition.query + ")";
    node.sql = define("SELECT " + sqlColumnList(operand.columns) + " FROM " + operand.sql + " WHERE " + condition.sql);
    node.columns = operand.columns;
    node.rows = operand.rows;
    node.work = operand.work + node.rows;
    return node;
  }

  // union or minus; the right operand's columns are brought into the left
  // operand's order by name on the SQL side.
  Node combine(Use use, const Node& left, const Node& right) {
    _used[use]++;
    Node node;
    node.query = std::string(use == UNION ? "union(" : "minus(") + left.query + "," + right.query + ")";
    const std::string columns = sqlColumnList(left.columns);
    node.sql = define("SELECT " + columns + " FROM " + left.sql + (use == UNION ? " UNION" : " EXCEPT") +
                      " SELECT " + columns + " FROM " + right.sql);
    node.columns = left.columns;
    node.rows = use == UNION ? left.rows + right.rows : left.rows;
    node.work = left.work + right.work + node.rows;
    return node;
  }

  Node product(const Node& left, const Node& right) {
    _used[PRODUCT]++;
    Node node;
    node.query = "product(" + left.query + "," + right.query + ")";
    node.columns = left.columns;
    node.columns.insert(node.columns.end(), right.columns.begin(), right.columns.end());
    node.sql = define("SELECT " + sqlColumnList(node.columns) + " FROM " + left.sql + " CROSS JOIN " + right.sql);
    node.rows = left.rows * right.rows;
    node.work = left.work + right.work + node.rows;
    if (node.rows > kMaxNodeRows) node.work = kMaxWork + 1;  // too costly: draw again
    return node;
  }

  // A query without operators beyond project, rename and product that yields
  // exactly the columns `wanted` (as a set): a table itself when it has them,
  // else chosen columns of one table renamed, else a product of two parts.
  Node base(const std::vector<Column>& wanted) {
    std::vector<const InputTable*> exact;
    std::vector<const InputTable*> covering;
    const std::map<std::string, int> need = typeCounts(wanted);
    for (const InputTable& table : _tables) {
      if (sameColumnSet(table.columns, wanted)) exact.push_back(&table);
      const std::map<std::string, int> have = typeCounts(table.columns);
      bool covers = true;
      for (const auto& [type, count] : need) covers = covers && have.count(type) && have.at(type) >= count;
      if (covers) covering.push_back(&table);
    }
    if (!exact.empty() && chance(0.85)) return tableNode(*oneOf(exact));
    if (covering.empty() || (wanted.size() > 1 && chance(0.1))) return productOf(wanted, 0);
    const InputTable& table = *oneOf(covering);
    std::vector<std::size_t> positions(table.columns.size());
    for (std::size_t index = 0; index < positions.size(); ++index) positions[index] = index;
    shuffle(positions);
    std::map<std::string, int> still = need;
    std::vector<Column> keep;
    for (std::size_t position : positions) {
      const Column& column = table.columns[position];
      if (still[column.type] > 0) {
        --still[column.type];
        keep.push_back(column);
      }
    }
    Node node = tableNode(table);
    if (keep.size() < table.columns.size() || chance(0.1)) node = project(node, keep);
    return renameTo(node, wanted);
  }

  // Splits `wanted` into two non-empty parts and multiplies queries for them.
  Node productOf(const std::vector<Column>& wanted, int depth) {
    std::vector<Column> parts = wanted;
    shuffle(parts);
    const std::size_t cut = static_cast<std::size_t>(pick(1, static_cast<long long>(parts.size()) - 1));
    const std::vector<Column> first(parts.begin(), parts.begin() + static_cast<long>(cut));
    const std::vector<Column> second(parts.begin() + static_cast<long>(cut), parts.end());
    const Node left = depth > 0 ? generate(first, depth) : base(first);
    const Node right = depth > 0 ? generate(second, depth) : base(second);
    return product(left, right);
  }

  // A query of `depth` levels of operators at most whose result has exactly
  // the columns `wanted`, in some order.
  Node generate(const std::vector<Column>& wanted, int depth) {
    if (depth <= 0) return base(wanted);
    const long long form = pick(0, 99);
    if (form < 6) return base(wanted);
    if (form < 36) return select(generate(wanted, depth - 1), static_cast<int>(pick(0, 4)));
    if (form < 62) {
      const Use use = chance(0.5) ? UNION : MINUS;
      const Node left = generate(wanted, depth - 1);
      const long long shape = pick(0, 3);
      if (shape == 0) return combine(use, left, select(left, static_cast<int>(pick(0, 2))));
      if (shape == 1) return combine(use, left, swapNames(left));
      if (shape == 2) return combine(use, swapNames(left), left);
      return combine(use, left, generate(wanted, depth - 1));
    }
    if (form < 74 && wanted.size() > 1) return productOf(wanted, depth - 1);
    if (form < 87) {
      std::vector<Column> wider = wanted;
      const long long extra = pick(1, 2);
      for (long long index = 0; index < extra; ++index) {
        const InputTable& table = oneOf(_tables);
        wider.push_back({freshName(), oneOf(table.columns).type});
      }
      shuffle(wider);
      return project(generate(wider, depth - 1), wanted);
    }
    std::vector<Column> renamed = wanted;
    for (Column& column : renamed)
      if (chance(0.7)) column.name = freshName();
    return renameTo(generate(renamed, depth - 1), wanted);
  }

  // The operand with the names of some columns of one type exchanged: the
  // same column set over other values, for union and minus to match by name.
  Node swapNames(const Node& operand) {
    std::vector<std::string> names;
    for (const Column& column : operand.columns) names.push_back(column.name);
    for (std::size_t first = 0; first < names.size(); ++first)
      for (std::size_t second = first + 1; second < names.size(); ++second)
        if (operand.columns[first].type == operand.columns[second].type && chance(0.5))
          std::swap(names[first], names[second]);
    return rename(operand, names);
  }

  // ---- conditions ---------------------------------------------------------

  struct Condition {
    std::string query;
    std::string sql;
  };

  Condition literal(const std::string& type) {
    const Cell cell = randomCell(type, 0.25);
    if (cell.isText) return {blanks() + "'" + cell.text + "'" + blanks(), sqlText(cell.text)};
    std::string written = std::to_string(cell.number);
    if (cell.number >= 0 && chance(0.1)) written = "+" + written;
    return {blanks() + written + blanks(), sqlNumber(cell.number)};
  }

  Condition makeCondition(const std::vector<Column>& columns, int depth) {
    const long long shape = depth <= 0 ? 0 : pick(0, 5);
    if (shape == 0 || shape == 1) {
      static const char* const kKeywords[] = {"EQ", "NEQ", "LT", "LTE", "GT", "GTE"};
      static const char* const kOperators[] = {"=", "<>", "<", "<=", ">", ">="};
      const int keyword = static_cast<int>(pick(0, 5));
      _used[COMPARE_FIRST + keyword]++;
      const Column& column = oneOf(columns);
      Condition first{blanks() + column.name + blanks(), quoteName(column.name)};
      Condition second;
      std::vector<const Column*> partners;
      for (const Column& other : columns)
        if (isNumberType(other.type) == isNumberType(column.type)) partners.push_back(&other);
      const long long operand = pick(0, 9);
      if (operand < 4) {
        const Column& partner = *partners[static_cast<std::size_t>(pick(0, static_cast<long long>(partners.size()) - 1))];
        second = {blanks() + partner.name + blanks(), quoteName(partner.name)};
      } else {
        second = literal(column.type);
        if (operand == 9) first = literal(column.type);  // two literals
      }
      if (chance(0.3)) std::swap(first, second);
      return {std::string(kKeywords[keyword]) + "(" + first.query + "," + second.query + ")",
              "(" + first.sql + " " + kOperators[keyword] + " " + second.sql + ")"};
    }
    if (shape == 5) {
      _used[NOT]++;
      const Condition inner = makeCondition(columns, depth - 1);
      return {"NOT(" + inner.query + ")", "(NOT " + inner.sql + ")"};
    }
    const bool isAnd = shape < 4;
    _used[isAnd ? AND : OR]++;
    const Condition left = makeCondition(columns, depth - 1);
    const Condition right = makeCondition(columns, depth - 1);
    return {std::string(isAnd ? "AND(" : "OR(") + left.query + "," + right.query + ")",
            "(" + left.sql + (isAnd ? " AND " : " OR ") + right.sql + ")"};
  }

  std::mt19937_64 _rng;
  Coverage& _coverage;
  TextBytes _textBytes;
  Kinds _kinds;
  std::vector<long long> _used;
  std::vector<std::int64_t> _numbers;
  std::vector<std::string> _texts;
  std::vector<InputTable> _tables;
  std::vector<std::string> _definitions;
  int _fresh = 0;
};

}  // namespace

DiffCase generateCase(std::uint64_t seed, Coverage& coverage, TextBytes textBytes, Kinds kinds) {
  return Generator(seed, coverage, textBytes, kinds).run();
}

}  // namespace differential
