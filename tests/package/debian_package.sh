#!/usr/bin/env bash
# Installs the Debian package with dpkg -i, runs an example with the
# installed programs, checks that man finds both pages and that the README
# and licence are there, and removes the package with dpkg -r.
#   debian_package.sh PACKAGES_DIR EXAMPLES_DIR WORK_DIR
# Exits 77 (skipped) where it may not install packages: not root, no dpkg,
# or a relquery package already installed, which it leaves alone.
set -euo pipefail
packages=$1 examples=$2 work=$3

if [ "$(id -u)" != 0 ]; then
  echo "skipped: installing a Debian package needs root (CI runs as root)"
  exit 77
fi
if ! command -v dpkg >/dev/null; then
  echo "skipped: no dpkg here"
  exit 77
fi
if dpkg-query -W -f='${Status}' relquery 2>/dev/null | grep -q ' installed$'; then
  echo "skipped: a relquery package is already installed here, and stays as it is"
  exit 77
fi
debs=("$packages"/relquery_*.deb)
if [ "${#debs[@]}" != 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "expected one relquery_*.deb in $packages, found: ${debs[*]}"
  exit 1
fi

rm -rf "$work" && mkdir -p "$work"
trap 'dpkg -r relquery >/dev/null 2>&1 || true' EXIT
dpkg -i "${debs[0]}"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

doc=/usr/share/doc/relquery
/usr/bin/relquery "$doc/examples/join.txt" "$work/join.out" || fail "relquery exited with $?"
cmp "$work/join.out" "$examples/join.expected" || fail "relquery's output differs from examples/join.expected"
/usr/bin/relquery-explain "$doc/examples/join.txt" >"$work/join.explain" || fail "relquery-explain exited with $?"
cmp "$work/join.explain" "$examples/join.explain" || fail "relquery-explain's report differs from examples/join.explain"
for page in relquery relquery-explain; do
  found=$(man -w "$page") || fail "man -w $page finds no page"
  case "$found" in
    /usr/share/man/man1/"$page".1*) echo "man -w $page: $found" ;;
    *) fail "man -w $page gives '$found', not the installed page" ;;
  esac
done
for file in README.md LICENSE docs/language.md; do
  [ -f "$doc/$file" ] || fail "$doc/$file is missing"
done

dpkg -r relquery
trap - EXIT
for program in /usr/bin/relquery /usr/bin/relquery-explain /usr/share/man/man1/relquery.1; do
  [ ! -e "$program" ] || fail "$program is still there after dpkg -r"
done
[ "$failures" = 0 ] && echo "installed, ran, found the man pages, removed"
exit $((failures > 0))
