#!/usr/bin/env bash
# Builds relquery and relquery-explain in Release, generates the benchmark
# data when it is missing, and times relquery against the sqlite3 shell on the
# same work, relquery-explain against relquery, and, when asked, both against
# another build of them.
# See bench/README.md for what each workload is and how to read the output.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/run.sh [options]
  -w, --workloads LIST  comma-separated subset of: scan,select,project,union,
                        minus,product,wide,chain,join,scan10m,nested (default:
                        all). "scan" also runs the sort baseline; "scan10m"
                        also runs the million-row scan for the growth figure.
  -n, --runs N          timed runs of each program per workload (default 5, min 1)
  -t, --timeout SEC     give up on a single run after SEC seconds (default 300)
  -b, --binary PATH     time this relquery binary instead of building one
  -e, --explain PATH    time this relquery-explain binary (default: the one
                        built, or the one beside --binary)
      --baseline DIR    time DIR/relquery and DIR/relquery-explain as well, in
                        the same rounds, and report each program's time over
                        the baseline's
      --no-sqlite       leave out the sqlite3 shell (and the row check)
  -p, --pin CPU         run relquery and relquery-explain (and their baselines)
                        on processor CPU alone (taskset), so that each pair of
                        runs meets the same processor
  -s, --seed N          data seed (default 20240601); new seed, new data
      --regen           generate the data again even when it is there
      --no-check        skip the check that both programs wrote the same rows
  -h, --help            this text
EOF
}

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH="$ROOT/bench"
DATA="$BENCH/data"
RESULTS="$BENCH/results"
BUILD="$ROOT/build/bench"

ALL_WORKLOADS=(scan select project union minus product wide chain join scan10m nested)
workloads=("${ALL_WORKLOADS[@]}")
runs=5
timeout_seconds=300
binary=""
explain=""
baseline=""
pinned=()
sqlite=1
seed=20240601
regen=0
check=1

while (($#)); do
  case "$1" in
    -w|--workloads) IFS=, read -r -a workloads <<<"$2"; shift 2 ;;
    -n|--runs) runs=$2; shift 2 ;;
    -t|--timeout) timeout_seconds=$2; shift 2 ;;
    -b|--binary) binary=$(realpath "$2"); shift 2 ;;
    -e|--explain) explain=$(realpath "$2"); shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    --no-sqlite) sqlite=0; check=0; shift ;;
    -p|--pin) pinned=(taskset -c "$2"); shift 2 ;;
    -s|--seed) seed=$2; shift 2 ;;
    --regen) regen=1; shift ;;
    --no-check) check=0; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "unknown option: $1" >&2; usage >&2; exit 2 ;;
  esac
done
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then echo "--runs needs a positive number" >&2; exit 2; fi
for workload in "${workloads[@]}"; do
  if ! [[ " ${ALL_WORKLOADS[*]} " == *" $workload "* ]]; then
    echo "unknown workload: $workload (known: ${ALL_WORKLOADS[*]})" >&2; exit 2
  fi
done
if ((${#pinned[@]})) && ! command -v taskset >/dev/null; then echo "missing tool: taskset" >&2; exit 2; fi
for tool in python3 sort timeout; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done
if ((sqlite)) && ! command -v sqlite3 >/dev/null; then echo "missing tool: sqlite3" >&2; exit 2; fi
if [[ -n "$baseline" ]]; then
  for program in relquery relquery-explain; do
    [[ -x "$baseline/$program" ]] || { echo "no $program in $baseline" >&2; exit 2; }
  done
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "/usr/bin/time is missing; install it with: sudo apt-get install time" >&2; exit 2
fi

# --- build -------------------------------------------------------------------
if [[ -z "$binary" ]]; then
  echo "building relquery and relquery-explain (Release) in $BUILD" >&2
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DRELQUERY_BUILD_TESTS=OFF >/dev/null
  cmake --build "$BUILD" --target relquery relquery-explain -j2 >/dev/null
  binary="$BUILD/relquery"
  [[ -n "$explain" ]] || explain="$BUILD/relquery-explain"
  source_state="source $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  if ! git -C "$ROOT" diff --quiet HEAD -- src 2>/dev/null; then
    source_state+=" with uncommitted changes in src/"
  fi
else
  source_state="source not known (prebuilt binary)"
fi
[[ -n "$explain" ]] || explain="$(dirname "$binary")/relquery-explain"
[[ -x "$explain" ]] || { echo "no relquery-explain at $explain (give one with -e)" >&2; exit 2; }

# --- data --------------------------------------------------------------------
needed=()
for workload in "${workloads[@]}"; do
  needed+=("$workload")
done
# The growth figure needs the million-row scan's data too.
if [[ " ${workloads[*]} " == *" scan10m "* && " ${workloads[*]} " != *" scan "* ]]; then
  needed+=(scan)
fi
missing=()
for name in "${needed[@]}"; do
  if ((regen)) || [[ "$(cat "$DATA/$name.stamp" 2>/dev/null)" != "seed=$seed" ]]; then
    missing+=("$name")
  fi
done
if ((${#missing[@]})); then
  echo "generating data: ${missing[*]} (this takes a while)" >&2
  python3 "$BENCH/gen.py" --out "$DATA" --seed "$seed" "${missing[@]}"
fi
mkdir -p "$DATA/out" "$RESULTS"
cd "$DATA"

# --- measuring -----------------------------------------------------------------
# measure NAME COMMAND...: runs the command once; appends its wall seconds to
# times_NAME, its processor seconds (user and system) to cpu_NAME and its peak
# resident set (KiB) to rss_NAME. A failed or timed out run is recorded in
# status_NAME and aborts the rounds of that workload.
declare -A times cpu rss status
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

measure() {
  local name=$1; shift
  local start end code=0
  # The shell's own timing gives processor time to the millisecond (GNU
  # time's to the hundredth of a second), the run's and its waiters' alike.
  local TIMEFORMAT='%3U %3S'
  start=$EPOCHREALTIME
  { time timeout "$timeout_seconds" /usr/bin/time -f %M -o "$scratch/rss" "$@" \
      </dev/null >/dev/null 2>"$scratch/stderr" || code=$?; } 2>"$scratch/processor"
  end=$EPOCHREALTIME
  if ((code == 124)); then
    status[$name]="timeout >${timeout_seconds}s"; return 1
  elif ((code != 0)); then
    status[$name]="exit $code: $(grep -v '^Command exited' "$scratch/stderr" | head -1)"; return 1
  fi
  times[$name]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') "
  local user system
  read -r user system < <(tail -1 "$scratch/processor")
  rss[$name]+="$(tail -1 "$scratch/rss") "
  cpu[$name]+="$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }') "
}

# The sqlite3 shell reads its script on standard input.
run_sqlite() { sqlite3 -batch :memory: <"$1"; }
export -f run_sqlite

sort_twice() {
  LC_ALL=C sort -u "$1" -o out/sort.1 && LC_ALL=C sort -u "$1" -o out/sort.2
}
export -f sort_twice

median() {  # median of the numbers in $1; empty when there are none
  tr ' ' '\n' <<<"$1" | awk 'NF' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2];
          else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
pair_ratios() {  # the ratios a_i / b_i of two lists of numbers, in order
  paste -d' ' <(tr ' ' '\n' <<<"$1" | awk 'NF') <(tr ' ' '\n' <<<"$2" | awk 'NF') |
    awk 'NF == 2 && $2 > 0 { printf "%.4f ", $1 / $2 }'
}
maximum() { tr ' ' '\n' <<<"$1" | awk 'NF' | sort -g | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.3f", a / b }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
verdict() {  # verdict VALUE LIMIT: "ok" when VALUE <= LIMIT
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "-" || v == "") print "n/a"; else if (v <= l) print "ok"; else print "MISSED" }'
}

check_rows() {
  local workload=$1
  if ((check)) && [[ "$workload" != nested ]]; then
    local verdict_text
    verdict_text=$(python3 "$BENCH/compare.py" "out/$workload.relquery.out" "out/$workload.sqlite.out") ||
      status[$workload]="rows differ from sqlite3: $verdict_text"
    echo "  $workload: $verdict_text" >&2
  fi
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "relquery: $binary; $runs runs each, alternating; seed $seed" >&2
for workload in "${workloads[@]}"; do
  echo "timing $workload" >&2
  rm -f "out/$workload".*
  for ((round = 1; round <= runs; round++)); do
    measure "$workload" "${pinned[@]}" "$binary" "$workload.in" "out/$workload.relquery.out" || break
    measure "$workload.explain" "${pinned[@]}" "$explain" "$workload.in" || break
    if [[ -n "$baseline" ]]; then
      measure "$workload.base" "${pinned[@]}" "$baseline/relquery" "$workload.in" "out/$workload.base.out" || break
      measure "$workload.base.explain" "${pinned[@]}" "$baseline/relquery-explain" "$workload.in" || break
    fi
    if ((sqlite)) && [[ "$workload" != nested ]]; then
      measure "$workload.sqlite" bash -c 'run_sqlite "$1"' _ "$workload.sql" || break
    fi
    if [[ "$workload" == scan ]]; then
      measure scan.sort bash -c 'sort_twice "$1"' _ scan.rows || break
    fi
    # The growth figure pairs each ten-million-row run with a million-row
    # run made right after it, so that the machine's drift over the
    # benchmark does not enter the ratio.
    if [[ "$workload" == scan10m ]]; then
      measure scan10m.small "${pinned[@]}" "$binary" scan.in out/scan10m.small.out || break
    fi
  done
  [[ -z "${status[$workload]:-}" ]] && check_rows "$workload"
done

# --- report ------------------------------------------------------------------
# The median of the rounds' ratios of two programs' wall and processor times.
paired() {  # paired NAME OTHER: "wall cpu"
  local wall processor
  wall=$(pair_ratios "${times[$1]:-}" "${times[$2]:-}" | median "$(cat)")
  processor=$(pair_ratios "${cpu[$1]:-}" "${cpu[$2]:-}" | median "$(cat)")
  echo "${wall:--} ${processor:--}"
}

explain_report() {
  echo
  echo "relquery-explain $explain against relquery, run in the same rounds: median seconds, and the median"
  echo "of the rounds' ratios of wall and of processor (user + system) time; the target is on processor time"
  printf '%-8s %10s %10s %10s %10s %-6s %s\n' workload explain_s relquery_s wall_ratio cpu_ratio '<=1.2' note
  local workload wall processor
  for workload in "${workloads[@]}"; do
    read -r wall processor < <(paired "$workload.explain" "$workload")
    printf '%-8s %10s %10s %10s %10s %-6s %s\n' "$workload" "$(median "${times[$workload.explain]:-}")" \
      "$(median "${times[$workload]:-}")" "$wall" "$processor" "$(verdict "$processor" 1.2)" \
      "${status[$workload.explain]:-}"
  done
}

baseline_report() {
  echo
  echo "against the baseline in $baseline, run in the same rounds: the median of the rounds' ratios"
  echo "(this build over the baseline) of wall and processor time; relquery's target is 1.05 on processor time"
  printf '%-8s %11s %10s %10s %-6s %11s %10s %10s %s\n' workload relquery_s wall_ratio cpu_ratio '<=1.05' \
    explain_s wall_ratio cpu_ratio note
  local workload wall processor explainWall explainProcessor
  for workload in "${workloads[@]}"; do
    read -r wall processor < <(paired "$workload" "$workload.base")
    read -r explainWall explainProcessor < <(paired "$workload.explain" "$workload.base.explain")
    printf '%-8s %11s %10s %10s %-6s %11s %10s %10s %s\n' "$workload" "$(median "${times[$workload]:-}")" \
      "$wall" "$processor" "$(verdict "$processor" 1.05)" "$(median "${times[$workload.explain]:-}")" \
      "$explainWall" "$explainProcessor" "${status[$workload.base]:-}${status[$workload.base.explain]:-}"
  done
}

report() {
  local model
  model=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
  echo "relquery benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $model"
  echo "binary $binary ($source_state), median of $runs alternating runs, seed $seed" \
    "${pinned[*]:+(relquery and relquery-explain run under: ${pinned[*]})}"
  echo "load average before $load_before, after $(cut -d' ' -f1-3 /proc/loadavg)" \
    "(other work on the machine slows both programs)"
  echo
  printf '%-8s %10s %10s %7s %-6s %9s %9s %9s %7s %-6s %s\n' \
    workload relquery_s sqlite3_s ratio '<=0.15' peak_MiB in_MiB out_MiB mem/io '<=2.5' note
  local workload
  for workload in "${workloads[@]}"; do
    [[ "$workload" == nested ]] && continue
    local ours theirs r peak input output largest memratio
    ours=$(median "${times[$workload]:-}")
    theirs=$(median "${times[$workload.sqlite]:-}")
    r=$(ratio "$ours" "$theirs")
    peak=$(maximum "${rss[$workload]:-}")
    input=$(stat -c %s "$workload.in")
    output=$(stat -c %s "out/$workload.relquery.out" 2>/dev/null || echo 0)
    largest=$((input > output ? input : output))
    memratio=-
    [[ -n "$peak" ]] && memratio=$(ratio $((peak * 1024)) "$largest")
    printf '%-8s %10s %10s %7s %-6s %9s %9s %9s %7s %-6s %s\n' "$workload" "${ours:--}" "${theirs:--}" \
      "$r" "$(verdict "$r" 0.15)" "$(mib $((${peak:-0} * 1024)))" "$(mib "$input")" "$(mib "$output")" \
      "$memratio" "$(verdict "$memratio" 2.5)" "${status[$workload]:-}${status[$workload.sqlite]:-}"
  done
  explain_report
  [[ -n "$baseline" ]] && baseline_report
  if [[ " ${workloads[*]} " == *" scan "* ]]; then
    local scan sorted
    scan=$(median "${times[scan]:-}")
    sorted=$(median "${times[scan.sort]:-}")
    echo
    echo "scan vs two 'LC_ALL=C sort -u' passes over the same 1,000,000 rows:"
    echo "  relquery ${scan:--} s, sort twice ${sorted:--} s, ratio $(ratio "$scan" "$sorted")" \
      "(target <= 0.35: $(verdict "$(ratio "$scan" "$sorted")" 0.35)) ${status[scan.sort]:-}"
  fi
  if [[ " ${workloads[*]} " == *" scan10m "* ]]; then
    local small large grow
    small=$(median "${times[scan10m.small]:-}")
    large=$(median "${times[scan10m]:-}")
    grow=$(pair_ratios "${times[scan10m]:-}" "${times[scan10m.small]:-}" | median "$(cat)")
    echo "growth of scan from 1,000,000 to 10,000,000 rows (runs in pairs, median of the pairs' ratios):"
    echo "  ${small:--} s -> ${large:--} s, ratio ${grow:--} (target <= 11: $(verdict "${grow:--}" 11))"
  fi
  if [[ " ${workloads[*]} " == *" nested "* ]]; then
    local nested
    nested=$(median "${times[nested]:-}")
    echo
    echo "query nested 100,000 levels deep (union over a 3-row table):"
    echo "  relquery ${nested:--} s (target < 1 s: $(verdict "$nested" 0.9999)), peak" \
      "$(mib $(($(maximum "${rss[nested]:-0}") * 1024))) MiB ${status[nested]:-}"
  fi
}

stamp=$(date -u +%Y%m%d-%H%M%S)
report | tee "$RESULTS/$stamp.txt"
echo "(saved to bench/results/$stamp.txt)" >&2
