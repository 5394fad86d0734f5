#!/usr/bin/env python3
"""Checks that the documents say what the programs and the build do.

  check_docs.py reference SOURCE_DIR
  check_docs.py testing-table SOURCE_DIR

reference: docs/language.md (the reference) and man/relquery.1 (its short
form) name the same failure messages in the same order, the same keyword
forms in the same order of recognition, the same condition keywords and the
same usage line; the messages are those the program maps its failures to
(src/program/failure.cpp) and the usage line is the one it prints
(src/program/main.cpp).

testing-table: every command in the "run alone" column of docs/testing.md's
table, taken exactly as the raw file spells it, is a ctest command that
selects at least one test, or a cmake workflow that exists. A ctest command
runs with -N against the build folder its preset names (build/PRESET); one
whose folder is not built yet is reported and left unchecked.

Exits 0 when everything agrees, 1 with one line per disagreement otherwise,
and 77 (skipped) when no ctest command of the table could be checked.
Standard library only.
"""

import os
import re
import shlex
import subprocess
import sys


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def section(text, start, end):
    """The text from the first match of START up to the next match of END."""
    found = re.search(start, text, re.M)
    if not found:
        return ""
    rest = text[found.end():]
    stop = re.search(end, rest, re.M)
    return rest[: stop.start()] if stop else rest


# ---- reference ------------------------------------------------------------

def markdown_facts(text):
    messages = section(text, r"^## Messages and exit codes", r"^#")
    language = section(text, r"^## The query language", r"^## Conditions")
    order = re.search(r"in the order (.*?)\(so", language, re.S)
    conditions = section(text, r"^## Conditions", r"^#")
    usage = re.search(r"prints `(Usage: [^`]*)`", text)
    return {
        "failure messages": re.findall(r"^\| `([^`]+)` \|", messages, re.M),
        "keyword order": re.findall(r"`(\w+)`", order.group(1)) if order else [],
        "forms": re.findall(r"^### (\w+)\(", language, re.M),
        "condition keywords": [keyword for row in re.findall(r"^\| (`.*?) \|", conditions, re.M)
                               for keyword in re.findall(r"`([A-Z]+)\(", row)],
        "usage line": [usage.group(1)] if usage else [],
    }


def man_facts(text):
    diagnostics = section(text, r"^\.SH DIAGNOSTICS", r"^\.PP|^\.SH")
    queries = section(text, r"^\.SH QUERIES", r"^\.SH")
    order = re.search(r"in the order\s+((?:\w+,\s+)+\w+)\.", queries)
    conditions = section(text, r"^\.SH CONDITIONS", r"^\.SH")
    usage = re.search(r'^\.B "(Usage: [^"]*)"', text, re.M)
    return {
        "failure messages": [m.strip('"') for m in re.findall(r"^\.TP\n\.B (.+)$", diagnostics, re.M)],
        "keyword order": re.split(r",\s+", order.group(1)) if order else [],
        "forms": re.findall(r"^\.BI (\w+)\(", queries, re.M),
        "condition keywords": re.findall(r"^\.BI ([A-Z]+)\(", conditions, re.M),
        "usage line": [usage.group(1).replace("\\-", "-")] if usage else [],
    }


def check_reference(source_dir):
    problems = []
    doc = markdown_facts(read(os.path.join(source_dir, "docs", "language.md")))
    man = man_facts(read(os.path.join(source_dir, "man", "relquery.1")))
    for fact, documented in doc.items():
        if not documented:
            problems.append(f"docs/language.md: found no {fact}")
        elif not man[fact]:
            problems.append(f"man/relquery.1: found no {fact}")
        elif documented != man[fact]:
            problems.append(f"{fact}: docs/language.md says {documented}, man/relquery.1 says {man[fact]}")
    if doc["keyword order"] != doc["forms"]:
        problems.append(f"docs/language.md: its forms {doc['forms']} are not in the keyword order {doc['keyword order']}")

    # The catch-all's message stands for a fault of the program, not of its
    # input, so the documents do not list it.
    failure = read(os.path.join(source_dir, "src", "program", "failure.cpp"))
    mapped = re.findall(r'catch \((?!\.\.\.)[^)]*\) \{\s*return \{[^,]+, "([^"]+)"', failure)
    if not mapped:
        problems.append("src/program/failure.cpp: found no failure message")
    elif set(mapped) != set(doc["failure messages"]):
        problems.append(f"failure messages: the program has {sorted(set(mapped))}, "
                        f"docs/language.md lists {sorted(doc['failure messages'])}")
    main = read(os.path.join(source_dir, "src", "program", "main.cpp"))
    printed = re.findall(r'"(Usage: [^"\\]*)', main)
    if printed != doc["usage line"]:
        problems.append(f"usage line: the program prints {printed}, docs/language.md says {doc['usage line']}")
    return problems


# ---- testing table --------------------------------------------------------

def table_commands(text):
    """The commands of the table's "run alone" column, as the raw file has them."""
    commands = []
    column = None
    for line in text.splitlines():
        if not line.startswith("|"):
            column = None
            continue
        # A cell ends at a pipe that Markdown does not escape; an escaped one
        # stays in the command, as it would when copied.
        cells = [cell.strip() for cell in re.split(r"(?<!\\)\|", line.strip()[1:-1])]
        if column is None:
            column = cells.index("run alone") if "run alone" in cells else None
            continue
        if set(line) <= set("|-: "):
            continue
        commands.extend(re.findall(r"`([^`]+)`", cells[column]))
    return commands


def test_count(words, source_dir):
    listing = subprocess.run(words + ["-N"], cwd=source_dir, capture_output=True, text=True)
    total = re.search(r"^Total Tests: (\d+)", listing.stdout, re.M)
    if listing.returncode != 0 or not total:
        return None, (listing.stdout + listing.stderr).strip().splitlines()[-1:]
    return int(total.group(1)), []


def check_testing_table(source_dir):
    """The problems found, and how many ctest commands were checked."""
    problems = []
    commands = table_commands(read(os.path.join(source_dir, "docs", "testing.md")))
    if not commands:
        return ["docs/testing.md: found no command in a \"run alone\" column"], 0
    workflows = subprocess.run(["cmake", "--workflow", "--list-presets"], cwd=source_dir,
                               capture_output=True, text=True).stdout
    checked = 0
    for command in commands:
        words = shlex.split(command)
        preset = words[words.index("--preset") + 1] if "--preset" in words[:-1] else None
        if words[:2] == ["cmake", "--workflow"] and preset:
            if not re.search(rf'^\s*"{re.escape(preset)}"', workflows, re.M):
                problems.append(f"{command}: no workflow preset {preset}")
            continue
        if words[0] != "ctest" or not preset:
            problems.append(f"{command}: neither a ctest command with a preset nor a cmake workflow")
            continue
        if not os.path.isfile(os.path.join(source_dir, "build", preset, "CTestTestfile.cmake")):
            print(f"not checked here: {command} (build/{preset} is not built)")
            continue
        count, output = test_count(words, source_dir)
        if count is None:
            problems.append(f"{command}: ctest failed: {' '.join(output)}")
        elif count == 0:
            problems.append(f"{command}: selects no test")
        else:
            print(f"{count:5} tests: {command}")
        checked += 1
    return problems, checked


def main(argv):
    if len(argv) == 3 and argv[1] == "reference":
        problems = check_reference(argv[2])
    elif len(argv) == 3 and argv[1] == "testing-table":
        problems, checked = check_testing_table(argv[2])
        if not problems and checked == 0:
            print("skipped: no build folder that the table's ctest commands name is built")
            return 77
    else:
        print("\n".join(__doc__.strip().splitlines()[2:4]), file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
