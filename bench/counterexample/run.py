#!/usr/bin/env python3
"""The counterexample benchmark of relquery-explain --against.

Small pairs: generated query pairs over tables of 11 rows; for each, the
counterexample relquery-explain prints against the smallest one that an
exhaustive search over every subset of the rows finds (algebra.py, a plain
evaluator written apart from relquery and checked against relquery's own
results on every query here).

Large pairs: generated pairs over input files of 10,000 rows; for each, the
time of relquery-explain --against next to the time of relquery run once on
each query, and the counterexample checked through relquery.

  python3 bench/counterexample/run.py [--small N] [--large N] [--seed S]
      [--runs R] [--build DIR] [--work DIR] [--export FILE]

--export FILE writes the first small pairs (40) as test data instead of
measuring. Standard library only; builds relquery and relquery-explain in
Release in build/bench unless --build names a build folder that has them.
"""

import argparse
import collections
import os
import random
import statistics
import subprocess
import sys
import time

import algebra
import pairs

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SMALL_ROWS, SMALL_JOIN_ROWS, SMALL_VALUES = 4, 3, 4
LARGE_ROWS, LARGE_JOIN_ROWS, LARGE_VALUES = 4975, 50, 1000


def build(folder):
    programs = [os.path.join(folder, "relquery"), os.path.join(folder, "src", "explain", "relquery-explain")]
    if not all(os.path.exists(p) for p in programs):
        subprocess.run(["cmake", "-S", ROOT, "-B", folder, "-DCMAKE_BUILD_TYPE=Release",
                        "-DRELQUERY_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", folder, "--target", "relquery", "relquery-explain", "-j2"],
                       check=True, stdout=subprocess.DEVNULL)
    return programs


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(text)


def relquery_outcome(relquery, input_path, work):
    """relquery's result on an input file: the last table block it writes,
    or its failure message."""
    output = os.path.join(work, "relquery.out")
    run = subprocess.run([relquery, input_path, output], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        return ("fails", run.stderr.strip())
    with open(output, encoding="utf-8") as handle:
        blocks = handle.read().rstrip("\n").split("\n\n")
    lines = blocks[-1].split("\n")
    return (lines[0], lines[1:])


def row_lines(counterexample_text):
    """The number of row lines of an input file: all lines but the query,
    headers and empty lines."""
    lines = counterexample_text.split("\n")[1:]
    count, in_table = 0, False
    for line in lines:
        if not line:
            in_table = False
        elif not in_table:
            in_table = True
        else:
            count += 1
    return count


def check_counterexample(relquery, text, reference, work):
    """Whether relquery gives different results for the two queries on the
    counterexample, and the same once any one row line is dropped."""
    def differs(file_text):
        first = os.path.join(work, "check-query.in")
        second = os.path.join(work, "check-reference.in")
        write(first, file_text)
        write(second, reference + "\n" + file_text.split("\n", 1)[1])
        return relquery_outcome(relquery, first, work) != relquery_outcome(relquery, second, work)

    if not differs(text):
        return False
    lines = text.split("\n")
    in_table = False
    for index, line in enumerate(lines[1:], start=1):
        if not line:
            in_table = False
        elif not in_table:
            in_table = True
        elif differs("\n".join(lines[:index] + lines[index + 1:])):
            return False
    return True


def small_pairs(args, relquery, explain, rng):
    results = []
    work = os.path.join(args.work, "small")
    os.makedirs(work, exist_ok=True)
    for number in range(args.small):
        kind, learner, reference = pairs.random_pair(rng, SMALL_VALUES)
        blocks = pairs.tables(rng, SMALL_ROWS, SMALL_JOIN_ROWS, SMALL_VALUES)
        learner_tree, reference_tree = parse(learner), parse(reference)
        input_path, reference_path = os.path.join(work, "input.txt"), os.path.join(work, "reference.txt")
        write(input_path, pairs.input_file(learner, blocks))
        write(reference_path, reference + "\n")
        tables = algebra.parse_tables(blocks)
        # The plain evaluator must agree with relquery on the whole input.
        for tree, text in ((learner_tree, learner), (reference_tree, reference)):
            write(os.path.join(work, "single.txt"), pairs.input_file(text, blocks))
            expected = algebra.outcome(tree, tables)
            actual = relquery_outcome(relquery, os.path.join(work, "single.txt"), work)
            if tuple(expected) != tuple(actual):
                sys.exit(f"the plain evaluator and relquery disagree on {text}: {expected} vs {actual}")
        counterexample = os.path.join(work, "counterexample.txt")
        if os.path.exists(counterexample):
            os.remove(counterexample)
        run = subprocess.run([explain, "--against", reference_path, "--counterexample", counterexample, input_path],
                             capture_output=True, text=True, stdin=subprocess.DEVNULL)
        same = algebra.outcome(learner_tree, tables) == algebra.outcome(reference_tree, tables)
        if run.returncode != (0 if same else 1):
            sys.exit(f"pair {number}: exit {run.returncode} for {learner} against {reference}\n{run.stderr}")
        if same:
            results.append((kind, None, None))
            continue
        with open(counterexample, encoding="utf-8") as handle:
            text = handle.read()
        if not check_counterexample(relquery, text, reference, work):
            sys.exit(f"pair {number}: the counterexample does not hold:\n{text}")
        smallest = algebra.smallest_counterexample(learner_tree, reference_tree, blocks, len(blocks) * 10)
        results.append((kind, row_lines(text), smallest))
    return results


def parse(text):
    """A query line of pairs.show back into its tree."""
    text = text.strip()
    for keyword in ("union", "minus", "product", "select", "project", "rename", "AND", "OR", "NOT",
                    "GTE", "LTE", "NEQ", "EQ", "GT", "LT"):
        if text.startswith(keyword + "("):
            inner = text[len(keyword) + 1:-1]
            parts, depth, start = [], 0, 0
            for position, char in enumerate(inner):
                if char == "(":
                    depth += 1
                elif char == ")":
                    depth -= 1
                elif char == "," and depth == 0:
                    parts.append(inner[start:position])
                    start = position + 1
            parts.append(inner[start:])
            if keyword in ("union", "minus", "product", "AND", "OR"):
                return (keyword, parse(parts[0]), parse(",".join(parts[1:])))
            if keyword == "select":
                return ("select", parse(parts[0]), parse(",".join(parts[1:])))
            if keyword == "project":
                return ("project", parse(parts[0]), parts[1:])
            if keyword == "NOT":
                return ("NOT", parse(inner))
            return ("cmp", keyword, parts[0], parts[1])
    return ("table", text)


def timed(command, runs):
    """The median wall-clock seconds of `runs` runs, and the last run."""
    times, run = [], None
    for _ in range(runs):
        start = time.perf_counter()
        run = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times), run


def large_pairs(args, relquery, explain, rng):
    results = []
    work = os.path.join(args.work, "large")
    os.makedirs(work, exist_ok=True)
    while len(results) < args.large:
        kind, learner, reference = pairs.random_pair(rng, LARGE_VALUES)
        blocks = pairs.tables(rng, LARGE_ROWS, LARGE_JOIN_ROWS, LARGE_VALUES)
        learner_path = os.path.join(work, "learner.txt")
        reference_input = os.path.join(work, "reference-input.txt")
        reference_path = os.path.join(work, "reference.txt")
        write(learner_path, pairs.input_file(learner, blocks))
        write(reference_input, pairs.input_file(reference, blocks))
        write(reference_path, reference + "\n")
        counterexample = os.path.join(work, "counterexample.txt")
        if os.path.exists(counterexample):
            os.remove(counterexample)
        compare_seconds, run = timed([explain, "--against", reference_path, "--counterexample", counterexample,
                                      learner_path], args.runs)
        if run.returncode == 0:
            continue  # the same on these tables: nothing to time
        if run.returncode != 1:
            sys.exit(f"exit {run.returncode} for {learner} against {reference}\n{run.stderr}")
        out = os.path.join(work, "out.txt")
        learner_seconds, _ = timed([relquery, learner_path, out], args.runs)
        reference_seconds, _ = timed([relquery, reference_input, out], args.runs)
        with open(counterexample, encoding="utf-8") as handle:
            text = handle.read()
        if not check_counterexample(relquery, text, reference, work):
            sys.exit(f"the counterexample of {learner} against {reference} does not hold:\n{text}")
        results.append((kind, row_lines(text), compare_seconds, learner_seconds + reference_seconds, learner))
    return results


def report_small(results):
    differing = [r for r in results if r[1] is not None]
    print(f"small pairs: {len(results)} generated, {len(differing)} differ on their tables "
          f"({SMALL_ROWS}+{SMALL_ROWS}+{SMALL_JOIN_ROWS} rows each)")
    above = collections.Counter(size - smallest for _, size, smallest in differing)
    print("  rows above the smallest counterexample: " +
          ", ".join(f"+{extra}: {count}" for extra, count in sorted(above.items())))
    print(f"  the smallest: {above[0]} of {len(differing)} ({100 * above[0] / max(len(differing), 1):.1f}%), "
          f"most rows above it: {max(above) if above else 0}")
    sizes = collections.Counter(size for _, size, _ in differing)
    print("  counterexample sizes (rows): " + ", ".join(f"{size}: {count}" for size, count in sorted(sizes.items())))
    by_kind = collections.defaultdict(list)
    for kind, size, smallest in differing:
        by_kind[kind].append(size == smallest)
    print("  by change: " + ", ".join(f"{kind} {sum(v)}/{len(v)}" for kind, v in sorted(by_kind.items())))


def report_large(results):
    if not results:
        return
    seconds = [r[2] for r in results]
    ratios = [r[2] / r[3] for r in results]
    print(f"large pairs: {len(results)} differing pairs over 10,000 rows "
          f"({LARGE_ROWS}+{LARGE_ROWS}+{LARGE_JOIN_ROWS})")
    print(f"  --against seconds: median {statistics.median(seconds):.3f}, max {max(seconds):.3f} (target < 1)")
    print(f"  against relquery once on each query: median {statistics.median(ratios):.2f}, "
          f"max {max(ratios):.2f} (target <= 3)")
    sizes = collections.Counter(r[1] for r in results)
    print("  counterexample sizes (rows): " + ", ".join(f"{size}: {count}" for size, count in sorted(sizes.items())))
    slowest = max(results, key=lambda r: r[2] / r[3])
    print(f"  highest ratio: {slowest[2]:.3f} s against {slowest[3]:.3f} s, {slowest[4]}")


def export(path, rng, count):
    with open(path, "w", encoding="utf-8", newline="\n") as handle:
        handle.write("# Generated by bench/counterexample/run.py --export: one pair a record, the change,\n"
                     "# the learner's query, the reference, then the tables.\n")
        for _ in range(count):
            kind, learner, reference = pairs.random_pair(rng, SMALL_VALUES)
            blocks = pairs.tables(rng, SMALL_ROWS, SMALL_JOIN_ROWS, SMALL_VALUES)
            handle.write(f"## {kind}\n{learner}\n{reference}\n" + pairs.input_file(learner, blocks).split("\n", 1)[1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--small", type=int, default=300)
    parser.add_argument("--large", type=int, default=30)
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--work", default=os.path.join(ROOT, "bench", "data", "counterexample"))
    parser.add_argument("--export")
    args = parser.parse_args()
    if args.export:
        export(args.export, random.Random(args.seed), 40)
        return
    relquery, explain = build(args.build)
    os.makedirs(args.work, exist_ok=True)
    print(f"counterexample benchmark, seed {args.seed}, {os.cpu_count()} cores, "
          f"load average {os.getloadavg()[0]:.2f}")
    report_small(small_pairs(args, relquery, explain, random.Random(args.seed)))
    report_large(large_pairs(args, relquery, explain, random.Random(args.seed + 1)))


if __name__ == "__main__":
    main()
