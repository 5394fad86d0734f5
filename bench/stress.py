#!/usr/bin/env python3
"""Times relquery-explain against relquery on the hostile inputs of the stress
suite, each at two sizes: its report, its page (--html) and its SQL (--sql),
each against relquery on the same input, and how each program's time grows
from the smaller size to the larger.

  python3 bench/stress.py [--build DIR] [--runs N] [--workloads a,b] [--out DIR]

DIR holds relquery and relquery-explain (default build/bench, built in
Release when missing). Inputs are made in bench/data/stress/ (git-ignored)
the first time and kept. Each figure is the median of --runs runs (3 by
default) of processor time (user and system) of one whole process; the
programs run alternately, round after round. The peak memory of relquery and
of --sql (resident, the largest of the runs; a process started from Python
counts Python's own 15 MB or so) is printed too. Standard library only.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def wide_table(columns):
    """W of `columns` columns and two rows of short values."""
    names = ", ".join(f"c{i} {'int' if i % 2 == 0 else 'char'}" for i in range(columns))
    first = ",".join(str(i) if i % 2 == 0 else f"'v{i}'" for i in range(columns))
    second = ",".join(str(i + 1) if i % 2 == 0 else f"'w{i}'" for i in range(columns))
    return f"W({names})\n{first}\n{second}\n"


SMALL = "A(x int, y char)\n2,'b'\n0,'z'\n3,'c'\n1,'a'\n2,'b'\n"


def big_rows(rows):
    """The stress suite's 100 MB input at 2,600,000 rows: scrambled keys,
    every tenth row twice; the texts are letters here, not bytes 128-255,
    so that --sql has a script to write rather than a refusal."""
    step = 1_000_003
    lines = ["select(T,LT(k,%d))\nT(k int, v char)\n" % (-rows // 2 + 3)]
    for index in range(rows):
        key = (index * step) % rows - rows // 2
        mixed = (key * 0x9E3779B97F4A7C15) & (2**64 - 1)
        text = "".join(chr(ord("a") + ((mixed >> shift) & 0xF)) for shift in range(0, 64, 4))
        line = f"{key},'row{text}'\n"
        lines.append(line)
        if index % 10 == 0:
            lines.append(line)
    return "".join(lines)


# name: (what it is, smaller size, larger size, input of a size)
WORKLOADS = {
    "columns": ("a table of N columns and 2 rows, queried whole", 250_000, 1_000_000,
                lambda n: "W\n" + wide_table(n)),
    "project-columns": ("project(W,c1,c0) on N columns", 250_000, 1_000_000,
                        lambda n: "project(W,c1,c0)\n" + wide_table(n)),
    "product-shared": ("product(W,W): N shared names, a Schema error", 250_000, 1_000_000,
                       lambda n: "product(W,W)\n" + wide_table(n)),
    "long-text": ("a row holding one text of N MB", 50, 200,
                  lambda n: "project(A,x)\nA(x int, y char)\n2,'" + "x" * (n << 20) + "'\n1,'small'\n"),
    "long-query": ("a condition holding a literal of N MB", 50, 200,
                   lambda n: "select(A,NEQ(y,'" + "q" * (n << 20) + "'))\n" + SMALL),
    "deep-query": ("union nested N levels deep", 250_000, 1_000_000,
                   lambda n: "union(" * n + "A" + ",A)" * n + "\n" + SMALL),
    "deep-condition": ("NOT nested N levels deep in a select", 250_000, 1_000_000,
                       lambda n: "select(A," + "NOT(" * n + "GTE(x,2)" + ")" * n + ")\n" + SMALL),
    "big-input": ("N rows (the stress suite's 100 MB input at 2,600,000)", 650_000, 2_600_000, big_rows),
}

# The four commands timed on each input: (label, arguments before the input).
PROGRAMS = [("relquery", None), ("explain", []), ("html", ["--html"]), ("sql", ["--sql"])]


def make_input(path, text):
    if not os.path.exists(path):
        with open(path, "w", encoding="latin-1", newline="") as handle:
            handle.write(text)


def command(build, work, label, arguments, input_path):
    if arguments is None:
        return [os.path.join(build, "relquery"), input_path, os.path.join(work, "out.txt")]
    extra = [arguments[0], os.path.join(work, "page.html")] if arguments == ["--html"] else list(arguments)
    return [os.path.join(build, "relquery-explain")] + extra + [input_path]


def timed(argv, stdout_path):
    """Processor seconds (user and system) of one run, its exit code, the
    size of what it wrote on standard output, and its peak memory in bytes."""
    with open(stdout_path, "wb") as out, open(os.devnull, "rb") as devnull:
        process = subprocess.Popen(argv, stdin=devnull, stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
    return (usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status), os.path.getsize(stdout_path),
            usage.ru_maxrss * 1024)


def measure(build, work, input_path, runs):
    """For each program: median seconds, exit code, bytes written, peak bytes."""
    seconds = {label: [] for label, _ in PROGRAMS}
    peaks = {label: 0 for label, _ in PROGRAMS}
    result = {}
    for _ in range(runs):
        for label, arguments in PROGRAMS:
            stdout_path = os.path.join(work, "stdout.txt")
            spent, code, size, peak = timed(command(build, work, label, arguments, input_path), stdout_path)
            seconds[label].append(spent)
            peaks[label] = max(peaks[label], peak)
            if label == "relquery":
                size = os.path.getsize(os.path.join(work, "out.txt")) if os.path.exists(
                    os.path.join(work, "out.txt")) else 0
            elif label == "html":
                size = os.path.getsize(os.path.join(work, "page.html"))
            result[label] = (code, size)
    return {label: (statistics.median(seconds[label]),) + result[label] + (peaks[label],) for label, _ in PROGRAMS}


def ensure_build(build):
    if all(os.path.exists(os.path.join(build, p)) for p in ("relquery", "relquery-explain")):
        return
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DRELQUERY_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "relquery", "relquery-explain", "-j2"], check=True,
                   stdout=subprocess.DEVNULL)


def human(size):
    for unit in ("B", "KB", "MB", "GB"):
        if size < 1024 or unit == "GB":
            return f"{size:.0f} {unit}" if unit == "B" else f"{size:.1f} {unit}"
        size /= 1024
    return str(size)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--workloads", default=",".join(WORKLOADS))
    parser.add_argument("--out", default=os.path.join(ROOT, "bench", "data", "stress"))
    options = parser.parse_args()
    chosen = options.workloads.split(",")
    unknown = [name for name in chosen if name not in WORKLOADS]
    if unknown or options.runs < 1:
        parser.error(f"unknown workloads {unknown}" if unknown else "--runs needs a positive number")
    build = os.path.abspath(options.build)
    ensure_build(build)
    os.makedirs(options.out, exist_ok=True)
    work = os.path.join(options.out, "work")
    os.makedirs(work, exist_ok=True)

    print(f"relquery-explain on the stress inputs, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
          f"median of {options.runs} alternating runs, processor seconds; load average {os.getloadavg()[0]:.2f}")
    print(f"{'workload':16} {'size':>9} {'relquery':>9} {'explain':>15} {'--html':>15} {'--sql':>15}"
          f" {'report':>9} {'page':>9} {'sql':>9} {'peak':>9} {'sql peak':>9}  exit codes")
    for name in chosen:
        what, small, large, make = WORKLOADS[name]
        figures = {}
        for size in (small, large):
            input_path = os.path.join(options.out, f"{name}-{size}.txt")
            make_input(input_path, make(size))
            figures[size] = measure(build, work, input_path, options.runs)
            row = figures[size]
            base = max(row["relquery"][0], 0.001)
            cells = [f"{row[label][0]:6.2f} x{row[label][0] / base:5.2f}" for label in ("explain", "html", "sql")]
            codes = "/".join(str(row[label][1]) for label, _ in PROGRAMS)
            print(f"{name:16} {size:>9} {row['relquery'][0]:9.2f} {cells[0]:>15} {cells[1]:>15} {cells[2]:>15}"
                  f" {human(row['explain'][2]):>9} {human(row['html'][2]):>9} {human(row['sql'][2]):>9}"
                  f" {human(row['relquery'][3]):>9} {human(row['sql'][3]):>9}  {codes}")
        growth = []
        for label, _ in PROGRAMS:
            before = max(figures[small][label][0], 0.001)
            growth.append(f"{label} x{figures[large][label][0] / before:.2f}")
        print(f"{'':16} growth from {small} to {large} (x{large / small:g}): " + ", ".join(growth)
              + f"   [{what}]")


if __name__ == "__main__":
    sys.exit(main())
