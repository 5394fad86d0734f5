// Provenance of rows, followed down a query tree with a worklist (a query can
// nest far deeper than a call stack could follow).
#include "compare/provenance.h"

#include <cstring>

#include "query/input_tables.h"

namespace compare {

namespace {

// Values as a key: a kind byte, then a number's eight bytes or a text's
// length and bytes, so that equal keys mean equal values of equal kinds.
void appendKey(std::string& key, const BasicType& value) {
  if (value.isNumber()) {
    const std::int64_t number = value.getNumber();
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    key += 'n';
    key.append(bytes, sizeof number);
    return;
  }
  // The length in front keeps neighbouring texts apart: without it "a", "tb" and "at", "b" would
  // both give the bytes "tattb", and find would take one row for the other.
  const std::string_view text = value.getText();
  const auto length = static_cast<std::uint32_t>(text.size());
  char bytes[sizeof length];
  std::memcpy(bytes, &length, sizeof length);
  key += 't';
  key.append(bytes, sizeof length);
  key += text;
}

// find builds its index keys with the same appendKey calls in the same order, so a lookup matches
// only while both sides write cells alike.
std::string keyOf(const Values& values) {
  std::string key;
  for (const BasicType& value : values) appendKey(key, value);
  return key;
}

}  // namespace

// A node's id serves as its index into _inputOf and _leaves. The name lookup is needed only here,
// so it is local and later steps go by the positions stored.
Provenance::Provenance(const QueryTree& tree, const std::vector<Table>& inputs, const NodeTables& nodes)
    : _tree(tree), _nodes(nodes), _inputOf(tree.nodes().size(), -1),
      _leaves(tree.nodes().size(), 0) {
  const InputTables byName(inputs);
  for (const QueryNode& node : tree.nodes()) {
    if (node.form != QueryForm::TABLE_NAME) continue;
    const Table* input = byName.find(tree.textOf(node.text));
    // The distance from the first table is the position that InputRow::table holds. A name without
    // an input keeps -1, and followPresence adds nothing for it.
    if (input != nullptr) _inputOf[node.id] = static_cast<long>(input - inputs.data());
  }
  // Children come after their parent in the tree's order, so one backward
  // pass sums every subtree.
  for (std::size_t index = tree.nodes().size(); index-- > 0;) {
    const QueryNode& node = tree.nodes()[index];
    if (node.form == QueryForm::TABLE_NAME) _leaves[index] = 1;
    // For A union (B product C) the product gets 2 and the union 1 + 2 = 3. Going backward, a
    // child's sum is complete before its parent adds it.
    for (int child = 0; child < node.childCount(); ++child) _leaves[index] += _leaves[node.children[child]];
  }
}

Values Provenance::valuesOf(const Row& row) {
  Values values;
  values.reserve(static_cast<std::size_t>(row.getColCount()));
  for (int column = 0; column < row.getColCount(); ++column) values.push_back(row.getValue(column));
  return values;
}

void Provenance::addPresence(QueryNode::Id node, Values values, RowSubset& rows) {
  run({node, std::move(values), true}, rows);
}

void Provenance::addAbsence(QueryNode::Id node, Values values, RowSubset& rows) {
  run({node, std::move(values), false}, rows);
}

// The last task pushed is followed first. This order decides only where rows land in `rows`, which
// may end up unsorted and with repeats when several branches reach one input row, so it needs
// normalized before it serves as a RowSubset.
void Provenance::run(Task first, RowSubset& rows) {
  std::vector<Task> tasks;
  tasks.push_back(std::move(first));
  while (!tasks.empty()) {
    // Moved out rather than referred to: the follow methods push onto `tasks`, which may
    // reallocate while they still read the task.
    const Task task = std::move(tasks.back());
    tasks.pop_back();
    if (_nodes.table(task.node) == nullptr) continue;
    if (task.present) {
      followPresence(task, tasks, rows);
    } else {
      followAbsence(task, tasks);
    }
  }
}

void Provenance::followPresence(const Task& task, std::vector<Task>& tasks, RowSubset& rows) {
  const QueryNode& node = _tree.node(task.node);
  const QueryNode::Id left = node.children[0];
  const QueryNode::Id right = node.children[1];
  switch (node.form) {
    case QueryForm::TABLE_NAME: {
      if (_inputOf[node.id] < 0) return;
      // An empty column list compares whole rows. Should equal rows occur in the table, the first
      // one stands for them all.
      const std::optional<std::uint32_t> row = find(node.id, {}, task.values);
      if (row) rows.push_back({static_cast<std::uint32_t>(_inputOf[node.id]), *row});
      return;
    }
    case QueryForm::SELECT:
    case QueryForm::RENAME:
      // Neither form touches the cells or their order, so the same values identify the row in the
      // operand.
      tasks.push_back({left, task.values, true});
      return;
    case QueryForm::PROJECT: {
      // Each kept column is the operand's first column of its name.
      const Table& result = *_nodes.table(node.id);
      const Table& operand = *_nodes.table(left);
      // For an operand (a, b, c) and a result (c, a) this becomes {2, 0}. The values (7, 1) then
      // find the first operand row with c = 7 and a = 1, say (1, 5, 7), and the new task carries
      // that whole row, since the node below knows its rows only at full width.
      std::vector<int> columns;
      for (int column = 0; column < result.getSchema().getColCount(); ++column) {
        columns.push_back(operand.getSchema().getColIndexByName(result.getSchema().getColName(column)));
      }
      const std::optional<std::uint32_t> row = find(left, columns, task.values);
      if (row) tasks.push_back({left, valuesOf(operand.getRow(static_cast<long>(*row))), true});
      return;
    }
    case QueryForm::UNION: {
      // A union's rows follow the left operand's column order, so the right operand must be asked
      // with the values rearranged.
      const Values rightValues = inRightOrder(node, task.values);
      const bool inLeft = find(left, {}, task.values).has_value();
      const bool inRight = find(right, {}, rightValues).has_value();
      // One side is enough to bring the row in. If both hold it and the left reads 3 tables and
      // the right 1, the right is followed; a tie goes left.
      if (inLeft && (!inRight || _leaves[left] <= _leaves[right])) {
        tasks.push_back({left, task.values, true});
      } else if (inRight) {
        tasks.push_back({right, rightValues, true});
      }
      return;
    }
    case QueryForm::PRODUCT: {
      // A product row is the left row's cells followed by the right row's. With a left width of 2,
      // a row of 5 splits into cells 0 to 1 and 2 to 4, and both parts must be present.
      const auto leftWidth = static_cast<std::ptrdiff_t>(_nodes.table(left)->getColCount());
      tasks.push_back({left, Values(task.values.begin(), task.values.begin() + leftWidth), true});
      tasks.push_back({right, Values(task.values.begin() + leftWidth, task.values.end()), true});
      return;
    }
    case QueryForm::MINUS:
      tasks.push_back({left, task.values, true});
      // The left row alone does not keep the row in the result: the right operand must go on
      // lacking it once other input rows are dropped.
      tasks.push_back({right, inRightOrder(node, task.values), false});
      return;
    case QueryForm::MALFORMED:
      return;
  }
}

// No input row is added here directly. An absence leads to rows only when it reaches a MINUS whose
// left operand holds the row, where it turns into a presence; without one on the way the tasks run
// out and `rows` stays as it was.
void Provenance::followAbsence(const Task& task, std::vector<Task>& tasks) {
  const QueryNode& node = _tree.node(task.node);
  const QueryNode::Id left = node.children[0];
  const QueryNode::Id right = node.children[1];
  switch (node.form) {
    case QueryForm::SELECT:
      // A row the operand holds is out because the condition rejects it,
      // which no choice of input rows changes.
      if (!find(left, {}, task.values)) tasks.push_back({left, task.values, false});
      return;
    case QueryForm::RENAME:
      tasks.push_back({left, task.values, false});
      return;
    case QueryForm::UNION:
      tasks.push_back({left, task.values, false});
      tasks.push_back({right, inRightOrder(node, task.values), false});
      return;
    case QueryForm::PRODUCT: {
      const auto leftWidth = static_cast<std::ptrdiff_t>(_nodes.table(left)->getColCount());
      Values leftPart(task.values.begin(), task.values.begin() + leftWidth);
      // One missing part is enough to keep a product row out. If the left part is there, the right
      // part must be the one lacking, as the row is known to be absent.
      if (!find(left, {}, leftPart)) {
        tasks.push_back({left, std::move(leftPart), false});
      } else {
        tasks.push_back({right, Values(task.values.begin() + leftWidth, task.values.end()), false});
      }
      return;
    }
    case QueryForm::MINUS:
      // Held on the left and out of the difference: the right operand holds it.
      if (find(left, {}, task.values)) {
        // In A minus (B minus C), with a row held by all three, the outer presence asks for
        // absence from B minus C, which leads here to presence in C. Without C's row, B minus C
        // would hold the row and take it out of the result.
        tasks.push_back({right, inRightOrder(node, task.values), true});
      } else {
        tasks.push_back({left, task.values, false});
      }
      return;
    case QueryForm::TABLE_NAME:  // fewer input rows never bring a row in
    case QueryForm::PROJECT:     // taken on trust (see the class comment)
    case QueryForm::MALFORMED:
      return;
  }
}

Values Provenance::inRightOrder(const QueryNode& node, const Values& values) const {
  // Entry i is the right operand's column paired with left column i. For (a, b) against (b, a) it
  // is {1, 0}, so the values (1, 2) become (2, 1).
  const std::vector<int> match =
      Schema::pairColumns(_nodes.table(node.children[0])->getSchema(), _nodes.table(node.children[1])->getSchema());
  Values right(values.size());
  for (std::size_t column = 0; column < match.size(); ++column) right[static_cast<std::size_t>(match[column])] = values[column];
  return right;
}

std::optional<std::uint32_t> Provenance::find(QueryNode::Id node, const std::vector<int>& columns,
                                              const Values& values) {
  const Table* table = _nodes.table(node);
  if (table == nullptr) return std::nullopt;
  // The column list is part of the key, as a projection and a whole-row search on the same node
  // need different indexes. `made` is true only on the first search, which pays for one pass over
  // the table; later ones cost a hash lookup.
  auto [entry, made] = _indexes.try_emplace({node, columns});
  std::unordered_map<std::string, std::uint32_t>& index = entry->second;
  if (made) {
    const RowList& rows = table->rows();
    index.reserve(rows.size());
    std::string key;
    for (std::size_t place = 0; place < rows.size(); ++place) {
      const Row row = rows[place];
      key.clear();
      if (columns.empty()) {
        for (int column = 0; column < row.getColCount(); ++column) appendKey(key, row.getValue(column));
      } else {
        for (const int column : columns) appendKey(key, row.getValue(column));
      }
      // try_emplace leaves an existing entry alone, so among rows with equal keys the lowest index
      // stays, which makes the answer the first row.
      index.try_emplace(key, static_cast<std::uint32_t>(place));
    }
  }
  const auto found = index.find(keyOf(values));
  if (found == index.end()) return std::nullopt;
  return found->second;
}

}  // namespace compare
