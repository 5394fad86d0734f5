#!/bin/sh
# Checks cmake/wine_run.sh with a stand-in for Wine that fails to start the
# program a given number of times (exit 1, nothing printed) before it runs it.
# usage: wine_run_check.sh PATH/TO/wine_run.sh
set -u
runner=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0

# The stand-in: the first $FAILED_STARTS calls end silently with 1; after
# that it "runs" the program, which prints its arguments and exits with
# $PROGRAM_STATUS, saying so on standard error when that is not 0.
cat >"$work/fake-wine" <<'FAKE'
#!/bin/sh
count=$(cat "$COUNTER" 2>/dev/null || echo 0)
echo $((count + 1)) >"$COUNTER"
[ "$count" -lt "$FAILED_STARTS" ] && exit 1
printf '%s|' "$@"
[ "$PROGRAM_STATUS" -ne 0 ] && echo "failed" >&2
exit "$PROGRAM_STATUS"
FAKE
chmod +x "$work/fake-wine"

check() { # name failed-starts program-status expected-status expected-stdout expected-stderr expected-calls
  rm -f "$work/counter"
  out=$(COUNTER="$work/counter" FAILED_STARTS=$2 PROGRAM_STATUS=$3 \
        sh "$runner" "$work/fake-wine" prog.exe 'a b' 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  calls=$(cat "$work/counter")
  if [ "$status" != "$4" ] || [ "$out" != "$5" ] || [ "$err" != "$6" ] || [ "$calls" != "$7" ]; then
    echo "FAIL $1: status $status, stdout '$out', stderr '$err', calls $calls" >&2
    failed=1
  fi
}

check "started at once"                0 0 0 "prog.exe|a b|" ""       1
check "two failed starts, then run"    2 0 0 "prog.exe|a b|" ""       3
check "program fails with a message"   0 1 1 "prog.exe|a b|" "failed" 1
check "other status is never retried"  0 3 3 "prog.exe|a b|" "failed" 1
check "gives up after three starts"    5 0 1 ""              ""       3
exit $failed
