#!/usr/bin/env python3
"""Seeded data generator for the relquery benchmark.

For each workload it writes, into the output folder:
  <workload>.in    the relquery input file (query line, then the tables)
  <workload>.sql   a script for the sqlite3 shell that does the same work:
                   load every input table from CSV, then write
                   SELECT DISTINCT ... ORDER BY of every input table and of
                   the result to out/<workload>.sqlite.out
plus the CSV files the scripts import and, for the scan workload, the bare
row lines (<workload>.rows) that the sort baseline reads.

The same seed always gives the same bytes. Standard library only.

  python3 gen.py --out DIR [--seed N] [workload ...]
"""

import argparse
import os
import random
import string
import sys

LETTERS = string.ascii_lowercase

SCAN_ROWS = 1_000_000
LARGE_SCAN_ROWS = 10_000_000
SET_ROWS = 500_000
WIDE_ROWS = 50_000
WIDE_TEXT_COLUMNS = 19
WIDE_TEXT_BYTES = 100
WIDE_PREFIXES = 20
CHAIN_ROWS = 500_000
PRODUCT_LEFT, PRODUCT_RIGHT = 2_000, 500
NESTED_LEVELS = 100_000
JOIN_ROWS, JOIN_DEPTS = 200_000, 10
DEPT_COUNT = 100
DUPLICATE_SHARE = 0.10


def random_word(rng, length):
    return "".join(rng.choices(LETTERS, k=length))


def write_table(handle, header, rows):
    """Writes one table block of a relquery input file."""
    handle.write(header + "\n")
    handle.writelines(rows)
    handle.write("\n")


def relquery_line(values):
    """A row line of the input format: texts quoted, numbers bare."""
    return ",".join(f"'{v}'" if isinstance(v, str) else str(v) for v in values) + "\n"


def csv_line(values):
    # The generated texts hold letters only, so no CSV quoting is needed.
    return ",".join(str(v) for v in values) + "\n"


def write_csv(path, rows):
    with open(path, "w", encoding="ascii", newline="\n") as handle:
        handle.writelines(csv_line(row) for row in rows)


def sql_script(workload, tables, result_select):
    """The sqlite3 shell script: load, then every table and the result, sorted.

    `tables` is a list of (name, create-columns, csv file, column list).
    """
    lines = [".bail on"]
    for name, columns, csv_file, _ in tables:
        lines.append(f"CREATE TABLE {name}({columns});")
        lines.append(f".import --csv {csv_file} {name}")
    # The quote mode writes texts as 'abc' and numbers bare, separated by
    # commas: the row format of relquery's output.
    lines.append(".mode quote")
    lines.append(f".output out/{workload}.sqlite.out")
    for name, _, _, column_list in tables:
        order = ",".join(str(i + 1) for i in range(len(column_list.split(","))))
        lines.append(f"SELECT DISTINCT {column_list} FROM {name} ORDER BY {order};")
    lines.append(result_select)
    lines.append(".output stdout")
    return "\n".join(lines) + "\n"


def employee_rows(rng, row_count):
    """Rows (id, name, dept): 90% distinct rows, 10% repeats, random order."""
    distinct_count = row_count - int(row_count * DUPLICATE_SHARE)
    ids = rng.sample(range(1, 10 * distinct_count + 1), distinct_count)
    rows = [(row_id, random_word(rng, 8), rng.randrange(DEPT_COUNT)) for row_id in ids]
    rows.extend(rng.choices(rows, k=row_count - distinct_count))
    rng.shuffle(rows)
    return rows, 10 * distinct_count


def make_employee_workload(out, workload, seed, row_count, kind):
    # scan, select and project read the very same table.
    rows, id_range = employee_rows(random.Random(f"{seed}:employee:{row_count}"), row_count)
    # About half of the ids lie above the threshold; one dept in a hundred.
    threshold = id_range // 2
    header = "T(id int, name char, dept int)"
    queries = {
        "scan": ("T", "SELECT DISTINCT id,name,dept FROM T ORDER BY 1,2,3;"),
        "select": (
            f"select(T,AND(GT(id,{threshold}),EQ(dept,3)))",
            f"SELECT DISTINCT id,name,dept FROM T WHERE id>{threshold} AND dept=3 "
            "ORDER BY 1,2,3;",
        ),
        "project": ("project(T,dept)", "SELECT DISTINCT dept FROM T ORDER BY 1;"),
    }
    query, result_select = queries[kind]
    lines = [relquery_line(row) for row in rows]
    with open(os.path.join(out, f"{workload}.in"), "w", encoding="ascii", newline="\n") as handle:
        handle.write(query + "\n")
        write_table(handle, header, lines)
    csv_file = f"{workload}.T.csv"
    write_csv(os.path.join(out, csv_file), rows)
    tables = [("T", "id INTEGER, name TEXT, dept INTEGER", csv_file, "id,name,dept")]
    with open(os.path.join(out, f"{workload}.sql"), "w", encoding="ascii") as handle:
        handle.write(sql_script(workload, tables, result_select))
    if workload == "scan":
        with open(os.path.join(out, f"{workload}.rows"), "w", encoding="ascii", newline="\n") as handle:
            handle.writelines(lines)


def make_set_workload(out, workload, seed, kind):
    """A and B (k int, v char), SET_ROWS each, half of B drawn from A."""
    rng = random.Random(f"{seed}:sets")  # union and minus read the same A and B
    keys = rng.sample(range(1, 20 * SET_ROWS), 2 * SET_ROWS)
    a_rows = [(keys[i], random_word(rng, 6)) for i in range(SET_ROWS)]
    shared = rng.sample(a_rows, SET_ROWS // 2)
    fresh = [(keys[SET_ROWS + i], random_word(rng, 6)) for i in range(SET_ROWS - len(shared))]
    b_rows = shared + fresh
    rng.shuffle(b_rows)
    operator = {"union": "UNION", "minus": "EXCEPT"}[kind]
    query = f"{kind}(A,B)"
    with open(os.path.join(out, f"{workload}.in"), "w", encoding="ascii", newline="\n") as handle:
        handle.write(query + "\n")
        write_table(handle, "A(k int, v char)", [relquery_line(r) for r in a_rows])
        write_table(handle, "B(k int, v char)", [relquery_line(r) for r in b_rows])
    write_csv(os.path.join(out, f"{workload}.A.csv"), a_rows)
    write_csv(os.path.join(out, f"{workload}.B.csv"), b_rows)
    tables = [
        ("A", "k INTEGER, v TEXT", f"{workload}.A.csv", "k,v"),
        ("B", "k INTEGER, v TEXT", f"{workload}.B.csv", "k,v"),
    ]
    result_select = f"SELECT k,v FROM A {operator} SELECT k,v FROM B ORDER BY 1,2;"
    with open(os.path.join(out, f"{workload}.sql"), "w", encoding="ascii") as handle:
        handle.write(sql_script(workload, tables, result_select))


def make_product_workload(out, workload, seed):
    rng = random.Random(f"{seed}:product")
    left = [(i, random_word(rng, 6)) for i in rng.sample(range(1, 100_000), PRODUCT_LEFT)]
    right = [(i, random_word(rng, 6)) for i in rng.sample(range(1, 100_000), PRODUCT_RIGHT)]
    query = "product(P,rename(Q,R(c,d)))"
    with open(os.path.join(out, f"{workload}.in"), "w", encoding="ascii", newline="\n") as handle:
        handle.write(query + "\n")
        write_table(handle, "P(a int, b char)", [relquery_line(r) for r in left])
        write_table(handle, "Q(a int, b char)", [relquery_line(r) for r in right])
    write_csv(os.path.join(out, f"{workload}.P.csv"), left)
    write_csv(os.path.join(out, f"{workload}.Q.csv"), right)
    tables = [
        ("P", "a INTEGER, b TEXT", f"{workload}.P.csv", "a,b"),
        ("Q", "a INTEGER, b TEXT", f"{workload}.Q.csv", "a,b"),
    ]
    result_select = "SELECT DISTINCT P.a,P.b,Q.a,Q.b FROM P,Q ORDER BY 1,2,3,4;"
    with open(os.path.join(out, f"{workload}.sql"), "w", encoding="ascii") as handle:
        handle.write(sql_script(workload, tables, result_select))


def make_wide_workload(out, workload, seed):
    """W(path char, c1 char, ..., c19 char): 20 columns of 100-byte texts.

    Paths share one of a few long prefixes, so that sorting them compares
    whole texts rather than their first bytes; 10% of the rows are repeats.
    """
    rng = random.Random(f"{seed}:wide")
    prefix_bytes = WIDE_TEXT_BYTES - 8
    prefixes = [random_word(rng, prefix_bytes) for _ in range(WIDE_PREFIXES)]
    distinct_count = WIDE_ROWS - int(WIDE_ROWS * DUPLICATE_SHARE)
    rows = [
        tuple([rng.choice(prefixes) + random_word(rng, 8)] +
              [random_word(rng, WIDE_TEXT_BYTES) for _ in range(WIDE_TEXT_COLUMNS)])
        for _ in range(distinct_count)
    ]
    rows.extend(rng.choices(rows, k=WIDE_ROWS - distinct_count))
    rng.shuffle(rows)
    columns = ["path"] + [f"c{i}" for i in range(1, WIDE_TEXT_COLUMNS + 1)]
    kept = columns[:10]
    query = f"project(W,{','.join(kept)})"
    with open(os.path.join(out, f"{workload}.in"), "w", encoding="ascii", newline="\n") as handle:
        handle.write(query + "\n")
        write_table(handle, "W(" + ", ".join(f"{name} char" for name in columns) + ")",
                    [relquery_line(row) for row in rows])
    write_csv(os.path.join(out, f"{workload}.W.csv"), rows)
    tables = [("W", ", ".join(f"{name} TEXT" for name in columns), f"{workload}.W.csv", ",".join(columns))]
    order = ",".join(str(i + 1) for i in range(len(kept)))
    result_select = f"SELECT DISTINCT {','.join(kept)} FROM W ORDER BY {order};"
    with open(os.path.join(out, f"{workload}.sql"), "w", encoding="ascii") as handle:
        handle.write(sql_script(workload, tables, result_select))


def make_chain_workload(out, workload, seed):
    """Ten operators over T and U (id, name, dept, grade), CHAIN_ROWS each.

    Half of U's rows are rows of T with a fresh grade, so the projections
    onto (id, name, dept) meet, and minus and union have work on both sides.
    """
    rng = random.Random(f"{seed}:chain")
    t_rows, id_range = employee_rows(rng, CHAIN_ROWS)
    t_rows = [row + (rng.randrange(10),) for row in t_rows]
    shared = [row[:3] + (rng.randrange(10),) for row in rng.sample(t_rows, CHAIN_ROWS // 2)]
    fresh_ids = rng.sample(range(id_range + 1, 2 * id_range), CHAIN_ROWS - len(shared))
    fresh = [(row_id, random_word(rng, 8), rng.randrange(DEPT_COUNT), rng.randrange(10)) for row_id in fresh_ids]
    u_rows = shared + fresh
    rng.shuffle(u_rows)
    columns = "id,name,dept"
    query = (f"select(union(minus(project(T,{columns}),project(U,{columns})),"
             f"rename(minus(project(select(U,GT(dept,20)),{columns}),project(T,{columns})),X({columns}))),"
             "LT(dept,80))")
    with open(os.path.join(out, f"{workload}.in"), "w", encoding="ascii", newline="\n") as handle:
        handle.write(query + "\n")
        header = "(id int, name char, dept int, grade int)"
        write_table(handle, "T" + header, [relquery_line(row) for row in t_rows])
        write_table(handle, "U" + header, [relquery_line(row) for row in u_rows])
    write_csv(os.path.join(out, f"{workload}.T.csv"), t_rows)
    write_csv(os.path.join(out, f"{workload}.U.csv"), u_rows)
    create = "id INTEGER, name TEXT, dept INTEGER, grade INTEGER"
    tables = [
        ("T", create, f"{workload}.T.csv", "id,name,dept,grade"),
        ("U", create, f"{workload}.U.csv", "id,name,dept,grade"),
    ]
    result_select = (
        f"SELECT DISTINCT {columns} FROM ("
        f"SELECT * FROM (SELECT {columns} FROM T EXCEPT SELECT {columns} FROM U) UNION "
        f"SELECT * FROM (SELECT {columns} FROM U WHERE dept>20 EXCEPT SELECT {columns} FROM T)"
        ") WHERE dept<80 ORDER BY 1,2,3;")
    with open(os.path.join(out, f"{workload}.sql"), "w", encoding="ascii") as handle:
        handle.write(sql_script(workload, tables, result_select))


def make_join_workload(out, workload, seed):
    """T(a int, name char, b int), JOIN_ROWS rows, joined with D(dno int, dname char), JOIN_DEPTS rows."""
    rng = random.Random(f"{seed}:join")
    t_rows = [(rng.randrange(1, 1_000_000), random_word(rng, 8), rng.randrange(JOIN_DEPTS)) for _ in range(JOIN_ROWS)]
    d_rows = [(dept, f"dept{dept}") for dept in range(JOIN_DEPTS)]
    query = "project(select(product(T,D),AND(EQ(b,dno),GT(a,1000))),a,name,dname)"
    with open(os.path.join(out, f"{workload}.in"), "w", encoding="ascii", newline="\n") as handle:
        handle.write(query + "\n")
        write_table(handle, "T(a int, name char, b int)", [relquery_line(row) for row in t_rows])
        write_table(handle, "D(dno int, dname char)", [relquery_line(row) for row in d_rows])
    write_csv(os.path.join(out, f"{workload}.T.csv"), t_rows)
    write_csv(os.path.join(out, f"{workload}.D.csv"), d_rows)
    tables = [
        ("T", "a INTEGER, name TEXT, b INTEGER", f"{workload}.T.csv", "a,name,b"),
        ("D", "dno INTEGER, dname TEXT", f"{workload}.D.csv", "dno,dname"),
    ]
    result_select = "SELECT DISTINCT a,name,dname FROM T, D WHERE b=dno AND a>1000 ORDER BY 1,2,3;"
    with open(os.path.join(out, f"{workload}.sql"), "w", encoding="ascii") as handle:
        handle.write(sql_script(workload, tables, result_select))


def make_nested_workload(out, workload):
    """union(union(...(T,T)...),T) nested NESTED_LEVELS deep over three rows."""
    query = "union(" * NESTED_LEVELS + "T" + ",T)" * NESTED_LEVELS
    with open(os.path.join(out, f"{workload}.in"), "w", encoding="ascii", newline="\n") as handle:
        handle.write(query + "\n")
        write_table(handle, "T(a int, b char)", ["3,'c'\n", "1,'a'\n", "2,'b'\n"])


WORKLOADS = {
    "scan": lambda out, seed: make_employee_workload(out, "scan", seed, SCAN_ROWS, "scan"),
    "select": lambda out, seed: make_employee_workload(out, "select", seed, SCAN_ROWS, "select"),
    "project": lambda out, seed: make_employee_workload(out, "project", seed, SCAN_ROWS, "project"),
    "union": lambda out, seed: make_set_workload(out, "union", seed, "union"),
    "minus": lambda out, seed: make_set_workload(out, "minus", seed, "minus"),
    "product": lambda out, seed: make_product_workload(out, "product", seed),
    "wide": lambda out, seed: make_wide_workload(out, "wide", seed),
    "chain": lambda out, seed: make_chain_workload(out, "chain", seed),
    "scan10m": lambda out, seed: make_employee_workload(out, "scan10m", seed, LARGE_SCAN_ROWS, "scan"),
    "join": lambda out, seed: make_join_workload(out, "join", seed),
    "nested": lambda out, seed: make_nested_workload(out, "nested"),
}


def main():
    parser = argparse.ArgumentParser(description="Generate the relquery benchmark data.")
    parser.add_argument("--out", required=True, help="output folder")
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("workloads", nargs="*", help="workloads (default: all)")
    args = parser.parse_args()
    names = args.workloads or list(WORKLOADS)
    unknown = [name for name in names if name not in WORKLOADS]
    if unknown:
        sys.exit(f"unknown workload(s): {', '.join(unknown)}; known: {', '.join(WORKLOADS)}")
    os.makedirs(os.path.join(args.out, "out"), exist_ok=True)
    for name in names:
        # Every workload seeds its own stream, so generating a subset gives
        # the same bytes as generating everything.
        WORKLOADS[name](args.out, args.seed)
        with open(os.path.join(args.out, f"{name}.stamp"), "w", encoding="ascii") as handle:
            handle.write(f"seed={args.seed}\n")
        print(f"generated {name}", file=sys.stderr)


if __name__ == "__main__":
    main()
