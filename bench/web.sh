#!/usr/bin/env bash
# The browser build's speed: relquery for Node (build/web/relquery.js, the
# engine compiled to WebAssembly) against the native relquery on the
# million-row workloads, then the page's time from the last keystroke to the
# answer drawn (bench/web_page.mjs). See bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF_USAGE'
Usage: bench/web.sh [options]
  -w, --workloads LIST  comma-separated subset of: scan,select,project,union,
                        minus,product,chain (default: all of them)
  -n, --runs N          timed runs of each program per workload (default 5)
  -s, --seed N          data seed (default 20240601), as for bench/run.sh
      --no-page         leave out the page's figure
      --keep-ca-certs   leave NODE_EXTRA_CA_CERTS set for Node (see below)
  -h, --help            this text

Node reads the certificate bundle that NODE_EXTRA_CA_CERTS names each time
it starts (some 40 ms for Debian's bundle on a 2-core machine), although
relquery.js opens no connection; the runs unset it unless asked not to.
EOF_USAGE
}

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH="$ROOT/bench"
DATA="$BENCH/data"
workloads=(scan select project union minus product chain)
runs=5
seed=20240601
page=1
node_env=(env -u NODE_EXTRA_CA_CERTS)
while (($#)); do
  case "$1" in
    -w|--workloads) IFS=, read -r -a workloads <<<"$2"; shift 2 ;;
    -n|--runs) runs=$2; shift 2 ;;
    -s|--seed) seed=$2; shift 2 ;;
    --no-page) page=0; shift ;;
    --keep-ca-certs) node_env=(); shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "unknown option: $1" >&2; usage >&2; exit 2 ;;
  esac
done

# The native program as bench/run.sh builds it, and the web build's targets.
echo "building relquery (Release) in build/bench and the web build in build/web" >&2
cmake -S "$ROOT" -B "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DRELQUERY_BUILD_TESTS=OFF >/dev/null
cmake --build "$ROOT/build/bench" --target relquery -j2 >/dev/null
(cd "$ROOT" && cmake --preset web >/dev/null && cmake --build --preset web --target relquery relquery_page >/dev/null)
native="$ROOT/build/bench/relquery"
node_form="$ROOT/build/web/relquery.js"

missing=()
for name in "${workloads[@]}"; do
  [[ "$(cat "$DATA/$name.stamp" 2>/dev/null)" == "seed=$seed" ]] || missing+=("$name")
done
if ((${#missing[@]})); then
  echo "generating data: ${missing[*]}" >&2
  python3 "$BENCH/gen.py" --out "$DATA" --seed "$seed" "${missing[@]}"
fi
mkdir -p "$DATA/out"
cd "$DATA"

seconds() {  # seconds COMMAND...: runs it once and prints its wall time
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.4f", e - s }'
}
median() { tr ' ' '\n' <<<"$1" | awk 'NF' | sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "relquery for Node ($(node --version)) against the native relquery, median of $runs alternating runs;" \
  "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
if ((${#node_env[@]})); then
  echo "Node runs without NODE_EXTRA_CA_CERTS${NODE_EXTRA_CA_CERTS:+ (set here to $NODE_EXTRA_CA_CERTS)}"
fi
start_times=""
for ((round = 1; round <= runs; round++)); do
  start_times+="$(seconds "${node_env[@]}" node -e 0) "
done
echo "Node's own start (node -e 0): $(median "$start_times") s"
printf '%-8s %9s %9s %7s %s\n' workload native_s node_s ratio 'same output'
for name in "${workloads[@]}"; do
  native_times="" node_times=""
  for ((round = 1; round <= runs; round++)); do
    native_times+="$(seconds "$native" "$name.in" "out/$name.native.out") "
    node_times+="$(seconds "${node_env[@]}" node "$node_form" "$name.in" "out/$name.node.out") "
  done
  same=no
  cmp -s "out/$name.native.out" "out/$name.node.out" && same=yes
  ours=$(median "$native_times")
  theirs=$(median "$node_times")
  printf '%-8s %9s %9s %7s %s\n' "$name" "$ours" "$theirs" \
    "$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.2f", a / b }')" "$same"
done
echo "load average after $(cut -d' ' -f1-3 /proc/loadavg)"

if ((page)); then
  echo
  node "$BENCH/web_page.mjs" --page "$ROOT/build/web/relquery.html"
fi
