#!/usr/bin/env python3
"""Checks that relquery and the sqlite3 shell wrote the same rows.

relquery's output file holds the query line, an empty line, then every table
as a header line, its rows and an empty line. The sqlite3 script writes the
rows of the same tables, in the same order and the same row format, with no
headers. Both must therefore hold the same row lines in the same order.

  python3 compare.py RELQUERY_OUTPUT SQLITE_OUTPUT
Exit code 0 when they agree; 1 with the first difference otherwise.
"""

import sys


def relquery_rows(path):
    with open(path, "rb") as handle:
        lines = handle.read().split(b"\n")
    rows = []
    in_table = False
    for line in lines[2:]:  # the query line and its empty line
        if not in_table:
            if line:
                in_table = True  # a header line
        elif line:
            rows.append(line)
        else:
            in_table = False
    return rows


def sqlite_rows(path):
    with open(path, "rb") as handle:
        return [line for line in handle.read().split(b"\n") if line]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ours, theirs = relquery_rows(sys.argv[1]), sqlite_rows(sys.argv[2])
    for index, (mine, other) in enumerate(zip(ours, theirs)):
        if mine != other:
            print(f"row line {index + 1} differs: relquery {mine!r}, sqlite3 {other!r}")
            return 1
    if len(ours) != len(theirs):
        print(f"row counts differ: relquery {len(ours)}, sqlite3 {len(theirs)}")
        return 1
    print(f"same {len(ours)} row lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
