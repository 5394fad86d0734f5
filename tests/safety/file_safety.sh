#!/usr/bin/env bash
# What a run does to the files around it, beyond what the case folders can
# show: permissions, links, read-only files, a stop by a signal and a full
# disk. Usage: file_safety.sh RELQUERY CHECK WORK_DIR. Exits 77 when this
# machine cannot make the check.
set -u
relquery=$1
check=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

fail() {
  echo "FAIL: $*"
  exit 1
}

# Exactly these names (and no hidden temporary file) in the work folder.
expect_files() {
  local listed
  listed=$(ls -A | sort | tr '\n' ' ')
  [ "$listed" = "$* " ] || fail "files in the folder: '$listed', expected '$* '"
}

run() {
  "$relquery" "$@" </dev/null 2>stderr.txt
}

# An input whose writing fails late: the second table puts a text beside a
# number, which the writer's sort meets.
failing_input() {
  printf "A\nA(a int)\n1\n\nB(b int)\n2\n'x'\n\nC(c int)\n3\n"
}

succeeding_input() {
  printf "A\nA(a int)\n2\n1\n"
}
succeeding_output=$'A\n\nA(a int)\n1\n2\n\nA(a int)\n1\n2\n\n\n'

case "$check" in
permissions)
  # A successful run over its own input keeps the file's permissions.
  succeeding_input >t.txt
  chmod 640 t.txt
  run t.txt t.txt || fail "exit code $?"
  [ "$(stat -c %a t.txt)" = 640 ] || fail "permissions $(stat -c %a t.txt), expected 640"
  [ "$(cat t.txt; echo .)" = "$succeeding_output." ] || fail "output: $(cat t.txt)"
  expect_files stderr.txt t.txt
  ;;
read-only)
  # A file that cannot be written is not replaced either.
  succeeding_input >t.txt
  cp t.txt original.txt
  chmod 444 t.txt
  if [ "$(id -u)" = 0 ]; then
    # root may write any file; make the file immutable where the system allows.
    chattr +i t.txt 2>/dev/null || { echo "cannot make a read-only file for root here"; exit 77; }
  fi
  run t.txt t.txt
  status=$?
  [ "$(id -u)" = 0 ] && chattr -i t.txt
  [ $status = 1 ] || fail "exit code $status, expected 1"
  [ "$(head -n 1 stderr.txt)" = "I/O error" ] || fail "message $(cat stderr.txt)"
  cmp -s t.txt original.txt || fail "the read-only input changed"
  expect_files original.txt stderr.txt t.txt
  ;;
hard-link)
  # The output names the input through a second hard link: the output name
  # gets the result, the input name keeps the data; on failure both keep it.
  failing_input >t.txt
  cp t.txt original.txt
  ln t.txt other.txt
  run t.txt other.txt
  [ $? = 1 ] || fail "exit code, expected 1"
  cmp -s t.txt original.txt || fail "the input changed after a failure"
  cmp -s other.txt original.txt || fail "the linked output changed after a failure"
  expect_files original.txt other.txt stderr.txt t.txt
  ;;
different-output)
  # An existing output that is another file is rewritten in place: the same
  # file, with its permissions and its other links.
  succeeding_input >in.txt
  echo old >out.txt
  chmod 604 out.txt
  ln out.txt out-link.txt
  inode=$(stat -c %i out.txt)
  run in.txt out.txt || fail "exit code $?"
  [ "$(stat -c %i out.txt)" = "$inode" ] || fail "the output file was replaced, not rewritten"
  [ "$(stat -c %a out.txt)" = 604 ] || fail "permissions $(stat -c %a out.txt), expected 604"
  cmp -s out.txt out-link.txt || fail "the other link does not see the output"
  ;;
stop)
  # A run over its own input stopped by a signal while it writes leaves the
  # input as it was and no temporary file. The product makes the run long
  # enough to be caught in the act.
  for signal_name in TERM INT; do
    {
      echo "product(A,B)"
      echo "A(a int, t char)"
      seq 1 2500 | sed "s/.*/&,'left row &'/"
      echo
      echo "B(b int, u char)"
      seq 1 2500 | sed "s/.*/&,'right row &'/"
    } >t.txt
    cp t.txt original.txt
    # A script starts background jobs with SIGINT ignored; give the run the
    # signals' usual actions, as a terminal would.
    env --default-signal "$relquery" t.txt t.txt </dev/null 2>stderr.txt &
    pid=$!
    # Wait until the temporary file exists, then stop the run.
    for _ in $(seq 1 2000); do
      compgen -G ".t.txt.relquery-*" >/dev/null && break
      sleep 0.005
    done
    compgen -G ".t.txt.relquery-*" >/dev/null || fail "no temporary file appeared (SIG$signal_name)"
    kill -s "$signal_name" $pid
    wait $pid
    status=$?
    [ $status -gt 128 ] || fail "the run ended with $status, not by SIG$signal_name"
    cmp -s t.txt original.txt || fail "the input changed after SIG$signal_name"
    expect_files original.txt stderr.txt t.txt
  done
  ;;
full-disk)
  # A run over its own input on a full disk fails with "I/O error" and leaves
  # the input as it was. Needs a small file system of its own.
  mkdir small
  mount -t tmpfs -o size=256k tmpfs small 2>/dev/null || { echo "cannot mount a small file system here"; exit 77; }
  trap 'umount "$work/small"' EXIT
  {
    echo "product(A,B)"
    echo "A(a int)"
    seq 1 200
    echo
    echo "B(b int)"
    seq 1 200
  } >small/t.txt
  cp small/t.txt original.txt
  run small/t.txt small/t.txt
  status=$?
  [ $status = 1 ] || fail "exit code $status, expected 1"
  [ "$(head -n 1 stderr.txt)" = "I/O error" ] || fail "message $(cat stderr.txt)"
  cmp -s small/t.txt original.txt || fail "the input changed on a full disk"
  [ "$(ls -A small)" = t.txt ] || fail "left on the small disk: $(ls -A small)"
  ;;
*)
  fail "unknown check $check"
  ;;
esac
echo "ok: $check"
