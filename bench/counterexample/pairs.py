"""Seeded query pairs for the counterexample benchmark: a random query over
generated tables (the reference) and a slightly changed copy of it (the
learner's query), changed in one of five ways:

  turned      a comparison turned around (GT<->LT, GTE<->LTE, EQ<->NEQ)
  dropped     a condition dropped (one side of an AND, or a whole select)
  union       union in place of minus
  column      another column projected
  swapped     the operands of a union, minus or product swapped

Queries are trees of tuples, printed as relquery reads them. Standard
library only.
"""

import random

# Tables of two int columns a, b (R and S) and one of an int and a text
# column c, d (T): the two first can meet in union and minus, and T joins
# them through a = c.
AB_TABLES = ("R", "S")
JOIN_TABLE = "T"
WORDS = ("ash", "elm", "fir", "oak", "yew")
REVERSED = {"GT": "LT", "LT": "GT", "GTE": "LTE", "LTE": "GTE", "EQ": "NEQ", "NEQ": "EQ"}


def tables(rng, ab_rows, join_rows, values):
    """An input file's tables: R and S with `ab_rows` rows each, T with
    `join_rows`; numbers drawn from range(values), so that rows meet."""
    blocks = []
    for name in AB_TABLES:
        rows = [f"{rng.randrange(values)},{rng.randrange(values)}" for _ in range(ab_rows)]
        blocks.append((f"{name}(a int, b int)", rows))
    rows = [f"{rng.randrange(values)},'{rng.choice(WORDS)}'" for _ in range(join_rows)]
    blocks.append((f"{JOIN_TABLE}(c int, d char)", rows))
    return blocks


def input_file(query, blocks):
    text = query + "\n"
    for index, (header, rows) in enumerate(blocks):
        if index:
            text += "\n"
        text += header + "\n" + "".join(row + "\n" for row in rows)
    return text


def show(node):
    """A query tree as a query line."""
    kind = node[0]
    if kind == "table":
        return node[1]
    if kind == "cmp":
        return f"{node[1]}({node[2]},{node[3]})"
    if kind in ("AND", "OR"):
        return f"{kind}({show(node[1])},{show(node[2])})"
    if kind == "NOT":
        return f"NOT({show(node[1])})"
    if kind in ("union", "minus", "product"):
        return f"{kind}({show(node[1])},{show(node[2])})"
    if kind == "select":
        return f"select({show(node[1])},{show(node[2])})"
    if kind == "project":
        return f"project({show(node[1])},{','.join(node[2])})"
    if kind == "rename":
        return f"rename({show(node[1])},{node[2]}({','.join(node[3])}))"
    raise ValueError(kind)


def condition(rng, columns, values, depth=0):
    if depth < 1 and rng.random() < 0.35:
        return (rng.choice(("AND", "OR")), condition(rng, columns, values, 1), condition(rng, columns, values, 1))
    column = rng.choice(columns)
    operator = rng.choice(tuple(REVERSED))
    if rng.random() < 0.25 and len(columns) > 1:
        other = rng.choice([c for c in columns if c != column])
        return ("cmp", operator, column, other)
    return ("cmp", operator, column, str(rng.randrange(values)))


def ab_query(rng, depth, values):
    """A query whose result has the columns a int, b int."""
    if depth == 0 or rng.random() < 0.25:
        return ("table", rng.choice(AB_TABLES))
    form = rng.choice(("select", "select", "union", "minus", "minus"))
    if form == "select":
        return ("select", ab_query(rng, depth - 1, values), condition(rng, ["a", "b"], values))
    return (form, ab_query(rng, depth - 1, values), ab_query(rng, depth - 1, values))


def random_query(rng, values):
    """A reference query: a set query over R and S, maybe projected, or a join
    of one with T."""
    shape = rng.random()
    base = ab_query(rng, 2, values)
    if shape < 0.45:
        return base
    if shape < 0.7:
        return ("project", base, [rng.choice(("a", "b"))])
    joined = ("product", base, ("table", JOIN_TABLE))
    on = ("cmp", "EQ", "a", "c")
    if rng.random() < 0.5:
        on = ("AND", on, condition(rng, ["b", "c"], values, 1))
    kept = rng.choice((["b", "d"], ["a", "d"], ["d"]))
    return ("project", ("select", joined, on), kept)


def sites(node, path=()):
    """Every (path, node) of a tree, paths being tuples of child positions."""
    yield path, node
    for position, child in enumerate(node):
        if isinstance(child, tuple):
            yield from sites(child, path + (position,))


def replaced(node, path, new):
    if not path:
        return new
    items = list(node)
    items[path[0]] = replaced(node[path[0]], path[1:], new)
    return tuple(items)


def mutations(query):
    """Every slight change of `query`, as (kind, changed query) pairs."""
    changes = []
    for path, node in sites(query):
        kind = node[0]
        if kind == "cmp":
            changes.append(("turned", replaced(query, path, ("cmp", REVERSED[node[1]], node[2], node[3]))))
        if kind == "AND":
            changes.append(("dropped", replaced(query, path, node[1])))
            changes.append(("dropped", replaced(query, path, node[2])))
        if kind == "select":
            changes.append(("dropped", replaced(query, path, node[1])))
        if kind == "minus":
            changes.append(("union", replaced(query, path, ("union", node[1], node[2]))))
        if kind in ("union", "minus", "product"):
            changes.append(("swapped", replaced(query, path, (kind, node[2], node[1]))))
        if kind == "project" and node[2] != ["d"]:
            others = [c for c in ("a", "b", "d") if c not in node[2]]
            if others and path == ():
                changes.append(("column", replaced(query, path, ("project", node[1], node[2][:-1] + [others[0]]))))
    return changes


def random_pair(rng, values):
    """(kind of change, learner's query line, reference query line)."""
    while True:
        reference = random_query(rng, values)
        changes = mutations(reference)
        if changes:
            kind, learner = rng.choice(changes)
            return kind, show(learner), show(reference)
