#!/usr/bin/env python3
"""Runs relquery-explain --against once on a case folder and checks what it
did. The folder holds:

  input      the input file
  reference  the reference file
  queries    optional: the query file of a batch
  args       the arguments, one a line; @INPUT, @REFERENCE, @QUERIES stand
             for those files, @CX for a counterexample file, @HTML for a page,
             @DIR for a batch folder, all in the work folder
  stdout     optional: the expected standard output, exactly
  stdout-start  optional: what standard output must start with
  stderr     optional: the expected standard error, exactly
  status     optional: the expected exit code (absent: 0)
  marked     optional: rows the page must mark, one a line

Every counterexample file written (@CX, and each file in @DIR) is checked
through relquery: its query and the reference (for a batch, the query of the
file's line) give different results on it, and the same once any one row
line is dropped.

  run_compare_case.py --explain BIN --relquery BIN --case DIR --work DIR
                      [--emulator CMD] [--explain-under CMD]

--explain-under runs relquery-explain alone under a command (valgrind, say),
given as a CMake list like --emulator.
Standard library only.
"""

import argparse
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET


def fail(message):
    print(f"run_compare_case: {message}")
    sys.exit(1)


def read(path):
    with open(path, "rb") as handle:
        return handle.read().decode("utf-8")


def relquery_result(command, work, text):
    """What relquery gives for an input file: everything it writes after the
    query line, or its exit code and message."""
    input_path, output_path = os.path.join(work, "check.in"), os.path.join(work, "check.out")
    with open(input_path, "wb") as handle:
        handle.write(text.encode("utf-8"))
    if os.path.exists(output_path):
        os.remove(output_path)
    run = subprocess.run(command + [input_path, output_path], capture_output=True, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        return ("fails", run.returncode, run.stderr)
    return ("writes", read(output_path).split("\n", 1)[1])


def check_counterexample(command, work, text, reference):
    lines = text.split("\n")
    with_reference = "\n".join([reference] + lines[1:])
    if relquery_result(command, work, text) == relquery_result(command, work, with_reference):
        fail(f"the two queries agree on the counterexample:\n{text}")
    in_table = False
    for index in range(1, len(lines)):
        if not lines[index]:
            in_table = False
            continue
        if not in_table:
            in_table = True
            continue
        without = lines[:index] + lines[index + 1:]
        if relquery_result(command, work, "\n".join(without)) == \
                relquery_result(command, work, "\n".join([reference] + without[1:])):
            continue
        fail(f"the queries still differ without row line {lines[index]!r}:\n{text}")


def check_page(path, marked):
    try:
        root = ET.fromstring(open(path, "rb").read())
    except ET.ParseError as error:
        fail(f"the page is not well-formed: {error}")
    for element in root.iter():
        if element.tag in ("script", "link", "iframe", "object", "embed", "img"):
            fail(f"the page holds a <{element.tag}> element")
    trees = [e for e in root.iter("div") if "tree" in e.get("class", "").split()]
    if len(trees) != 2:
        fail(f"{len(trees)} trees on the page, expected two side by side")
    marks = {"".join(mark.itertext()) for mark in root.iter("mark")}
    for row in marked:
        if row not in marks:
            fail(f"the page does not mark {row!r} (it marks {sorted(marks)})")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--explain", "--relquery", "--case", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--explain-under", default="")
    options = parser.parse_args()
    # A CMake list: the command that runs a cross-built program, and its arguments.
    emulator = [word for word in options.emulator.split(";") if word]
    case, work = options.case, options.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for name in ("input", "reference", "queries"):
        if os.path.exists(os.path.join(case, name)):
            shutil.copyfile(os.path.join(case, name), os.path.join(work, name + ".txt"))
    places = {"@INPUT": "input.txt", "@REFERENCE": "reference.txt", "@QUERIES": "queries.txt",
              "@CX": "counterexample.txt", "@HTML": "page.html", "@DIR": "batch"}
    arguments = [places.get(line, line) for line in read(os.path.join(case, "args")).split("\n") if line]
    under = [word for word in options.explain_under.split(";") if word]
    run = subprocess.run(under + emulator + [os.path.abspath(options.explain)] + arguments, cwd=work,
                         capture_output=True, stdin=subprocess.DEVNULL)
    expected_status = int(read(os.path.join(case, "status"))) if os.path.exists(os.path.join(case, "status")) else 0
    stdout, stderr = run.stdout.decode("utf-8"), run.stderr.decode("utf-8")
    if run.returncode != expected_status:
        fail(f"exit code {run.returncode}, expected {expected_status}\nstdout:\n{stdout}\nstderr:\n{stderr}")
    for name, actual in (("stdout", stdout), ("stderr", stderr)):
        path = os.path.join(case, name)
        if os.path.exists(path) and read(path) != actual:
            fail(f"{name} differs from {path}:\n{actual}")

    start = os.path.join(case, "stdout-start")
    if os.path.exists(start) and not stdout.startswith(read(start)):
        fail(f"stdout does not start as {start} says:\n{stdout}")

    relquery = emulator + [os.path.abspath(options.relquery)]
    reference_file = os.path.join(work, "reference.txt")
    reference_line = read(reference_file).split("\n")[0].rstrip("\r") if os.path.exists(reference_file) else ""
    counterexample = os.path.join(work, "counterexample.txt")
    if os.path.exists(counterexample):
        check_counterexample(relquery, work, read(counterexample), reference_line)
    folder = os.path.join(work, "batch")
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            check_counterexample(relquery, work, read(os.path.join(folder, name)), reference_line)
    if os.path.exists(os.path.join(case, "marked")):
        marked = [line for line in read(os.path.join(case, "marked")).split("\n") if line]
        check_page(os.path.join(work, "page.html"), marked)
    print("run_compare_case: as expected")


if __name__ == "__main__":
    main()
