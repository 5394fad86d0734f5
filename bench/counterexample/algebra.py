"""A plain evaluator of the query trees pairs.py makes, written apart from
relquery, and the exhaustive search for the smallest subset of input rows on
which two queries give different results. It covers what the generated
queries use: int and text columns that never mix kinds, set operators with
columns paired by name, product, project, select with comparisons, AND and
OR. The benchmark checks it against relquery's own results on every query it
uses. Standard library only.
"""

from itertools import combinations


class Failure(Exception):
    pass


def parse_tables(blocks):
    """[(header, [row line])] into {name: (name, columns, rows)}, the first
    table of a name winning."""
    tables = {}
    for header, lines in blocks:
        name, _, rest = header.partition("(")
        columns = [tuple(part.strip().split(" ")) for part in rest[:-1].split(",")]
        rows = []
        for line in lines:
            row = []
            for field in line.split(","):
                field = field.strip()
                row.append(field[1:-1] if field.startswith("'") else int(field))
            rows.append(tuple(row))
        tables.setdefault(name.strip(), (name.strip(), columns, rows))
    return tables


def distinct(rows):
    seen, kept = set(), []
    for row in rows:
        if row not in seen:
            seen.add(row)
            kept.append(row)
    return kept


def paired(left, right):
    """The position in `right` of each column of `left` (same name, type)."""
    if len(left[1]) != len(right[1]):
        raise Failure("Schema error")
    taken, order = set(), []
    for column in left[1]:
        match = [i for i, other in enumerate(right[1]) if other == column and i not in taken]
        if not match:
            raise Failure("Schema error")
        taken.add(match[0])
        order.append(match[0])
    return order


def holds(condition, columns, row):
    kind = condition[0]
    if kind == "AND":
        return holds(condition[1], columns, row) and holds(condition[2], columns, row)
    if kind == "OR":
        return holds(condition[1], columns, row) or holds(condition[2], columns, row)
    if kind == "NOT":
        return not holds(condition[1], columns, row)
    names = [name for name, _ in columns]

    def operand(text):
        if text in names:
            return row[names.index(text)]
        return text[1:-1] if text.startswith("'") else int(text)

    left, right = operand(condition[2]), operand(condition[3])
    if isinstance(left, str) != isinstance(right, str):
        raise Failure("Parse error")
    return {"EQ": left == right, "NEQ": left != right, "LT": left < right,
            "LTE": left <= right, "GT": left > right, "GTE": left >= right}[condition[1]]


def evaluate(node, tables):
    """The table (name, columns, rows) of a query tree; raises Failure."""
    kind = node[0]
    if kind == "table":
        return tables.get(node[1], ("FAKE", [("A", "int")], []))
    if kind in ("union", "minus"):
        left, right = evaluate(node[1], tables), evaluate(node[2], tables)
        order = paired(left, right)
        moved = [tuple(row[i] for i in order) for row in right[2]]
        if kind == "union":
            return (left[0], left[1], distinct(left[2] + moved))
        return (left[0], left[1], [row for row in distinct(left[2]) if row not in set(moved)])
    if kind == "product":
        left, right = evaluate(node[1], tables), evaluate(node[2], tables)
        if {n for n, _ in left[1]} & {n for n, _ in right[1]}:
            raise Failure("Schema error")
        return ("", left[1] + right[1], [l + r for l in left[2] for r in right[2]])
    if kind == "select":
        table = evaluate(node[1], tables)
        return ("", table[1], [row for row in table[2] if holds(node[2], table[1], row)])
    if kind == "project":
        table = evaluate(node[1], tables)
        keep = [i for i, (name, _) in enumerate(table[1]) if name in node[2]]
        if not keep:
            raise Failure("Schema error")
        return ("", [table[1][i] for i in keep], distinct([tuple(row[i] for i in keep) for row in table[2]]))
    if kind == "rename":
        table = evaluate(node[1], tables)
        if len(node[3]) != len(table[1]):
            raise Failure("Schema error")
        return (node[2], [(new, old[1]) for new, old in zip(node[3], table[1])], table[2])
    raise ValueError(kind)


def written_row(row):
    return ",".join(f"'{value}'" if isinstance(value, str) else str(value) for value in row)


def outcome(node, tables):
    """What relquery writes for the result: its header and sorted distinct
    rows, or its failure."""
    try:
        name, columns, rows = evaluate(node, tables)
    except Failure as failure:
        return ("fails", str(failure))
    header = name + "(" + ", ".join(f"{n} {t}" for n, t in columns) + ")"
    return (header, [written_row(row) for row in sorted(set(rows))])


def smallest_counterexample(query, reference, blocks, give_up_above):
    """The size of the smallest subset of the blocks' rows on which the two
    query trees differ, trying every subset of each size in turn; None when
    none of up to `give_up_above` rows does."""
    rows = [(table, line) for table, (_, lines) in enumerate(blocks) for line in range(len(lines))]
    for size in range(0, min(len(rows), give_up_above) + 1):
        for chosen in combinations(rows, size):
            kept = set(chosen)
            subset = [(header, [line for index, line in enumerate(lines) if (table, index) in kept])
                      for table, (header, lines) in enumerate(blocks)]
            tables = parse_tables(subset)
            if outcome(query, tables) != outcome(reference, tables):
                return size
    return None
