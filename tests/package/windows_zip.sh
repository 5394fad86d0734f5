#!/usr/bin/env bash
# Unpacks the Windows zip into an empty folder and runs both programs on an
# example under Wine, from a Wine prefix of its own, as a user who only has
# the zip would. The zip must hold nothing but the programs and documents.
#   windows_zip.sh ZIP EXAMPLES_DIR WORK_DIR
set -euo pipefail
zip=$1 examples=$2 work=$3

rm -rf "$work/unpacked" && mkdir -p "$work/unpacked"
cd "$work/unpacked"
cmake -E tar xf "$zip"
top=$(basename "$zip" .zip)

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
for file in relquery.exe relquery-explain.exe README.md LICENSE docs/language.md examples/join.txt; do
  [ -f "$top/$file" ] || fail "the zip has no $top/$file"
done
other=$(find "$top" -maxdepth 1 -type f ! -name '*.exe' ! -name README.md ! -name LICENSE)
[ -z "$other" ] || fail "the zip holds more than the programs and documents at its top: $other"

export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
cd "$top"
wine relquery.exe examples/join.txt join.out </dev/null || fail "relquery.exe exited with $?"
cmp join.out "$examples/join.expected" || fail "relquery.exe's output differs from examples/join.expected"
wine relquery-explain.exe examples/join.txt </dev/null >join.explain || fail "relquery-explain.exe exited with $?"
cmp join.explain "$examples/join.explain" || fail "relquery-explain.exe's report differs from examples/join.explain"
[ "$failures" = 0 ] && echo "unpacked and ran both programs under Wine"
exit $((failures > 0))
