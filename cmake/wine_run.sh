#!/bin/sh
# Runs a Windows program under Wine for the tests: wine_run.sh WINE PROGRAM
# [ARGUMENT...]. Under heavy load Wine now and then fails to start a program
# at all: it exits with 1 before the program runs, and prints nothing, as its
# error channels are switched off. None of this project's programs ever ends
# with 1 without printing a word, so such a run is tried again, twice at
# most. Standard output and error are held back until the last try, so that
# a failed start leaves nothing behind in them.
wine=$1
shift
out=$(mktemp) || exit 125
err=$(mktemp) || { rm -f "$out"; exit 125; }
trap 'rm -f "$out" "$err"' EXIT
try=1
while :; do
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -ne 1 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$try" -ge 3 ]; then
    break
  fi
  try=$((try + 1))
done
cat "$out"
cat "$err" >&2
exit "$status"
