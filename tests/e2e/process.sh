#!/usr/bin/env bash
# The tool as scripts and pipelines run it: closed descriptors, pipes whose
# reader leaves early, a full device, sparse and huge files, a memory cap,
# loops that read their list from standard input. These are processes rather
# than files, so they are not golden cases. Each case runs in a scratch
# folder of its own; every wait is bounded by `timeout`.
#
#   tests/e2e/process.sh BINARY [CASE...]      (all cases when none named)
set -u
[ $# -ge 1 ] || { echo "usage: $0 BINARY [CASE...]" >&2; exit 2; }
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../browser/skip.sh
. "$here/../browser/skip.sh"
for tool in timeout mkfifo truncate; do
  command -v $tool >/dev/null || skip "$tool not found"
done
[ -w /dev/full ] || skip "/dev/full not found"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
examples=$here/../../examples
# Memory cap for the cases that need one, in KiB: ample for the tool, far
# below what a whole file would take.
cap=100000

# The reference pages, from an ordinary run.
mkdir "$work/ref"
cp "$examples/picture.txt" "$examples/links.txt" "$work/ref/"
for _ in $(seq 2000); do cat "$examples/picture.txt"; done >"$work/ref/big.txt"
(cd "$work/ref" && "$bin" -g picture.txt page.html links.txt </dev/null >/dev/null) ||
  { echo "FAIL: the reference run"; exit 1; }

# Each case runs the tool in the current folder (picture.txt, big.txt and
# links.txt are there), with its exit status in `status` and what it printed
# in `console`; `check_NAME`, where there is one, then checks the files.

run_closed-descriptors() {
  timeout 10 "$bin" -g picture.txt page.html links.txt <&- >&- 2>&-
  echo $? >status
}
check_closed-descriptors() { cmp page.html ../ref/page.html; }

# The console's reader takes one byte and leaves while the page (a FIFO,
# read only once the console is gone) waits.
run_console-closed-early() {
  mkfifo console.fifo page.fifo
  timeout 10 head -c 1 console.fifo >console &
  local reader=$!
  timeout 10 "$bin" -g picture.txt page.fifo links.txt </dev/null >console.fifo &
  local tool=$!
  wait $reader
  timeout 10 cat page.fifo >page.html
  wait $tool
  echo $? >status
}
check_console-closed-early() { cmp page.html ../ref/page.html; }

# A page far larger than a pipe holds, whose reader leaves after one byte.
run_page-reader-leaves() {
  mkfifo page.fifo
  timeout 10 head -c 1 page.fifo >/dev/null &
  timeout 10 "$bin" -g big.txt page.fifo links.txt </dev/null >console
  echo $? >status
  wait
}

run_help-to-full-device() {
  timeout 10 "$bin" -h </dev/null >/dev/full
  echo $? >status
}

# The memory cap makes a file-sized allocation fail; the timeout makes
# reading the whole file fail.
run_sparse-links-file() {
  rm links.txt && truncate -s 100G links.txt
  echo old >page.html
  (ulimit -v $cap && timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null >console)
  echo $? >status
}
check_sparse-links-file() { [ "$(cat page.html)" = old ]; }

run_address-beyond-memory-cap() {
  printf '#ignore\n~\n#links\nhttp://' >links.txt
  truncate -s 300M links.txt
  echo old >page.html
  (ulimit -v $cap && timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null >console)
  echo $? >status
}
check_address-beyond-memory-cap() { [ "$(cat page.html)" = old ]; }

run_large-page-replaced() {
  truncate -s 3G page.html
  timeout 20 "$bin" -g picture.txt page.html links.txt </dev/null >console
  echo $? >status
}
check_large-page-replaced() { cmp page.html ../ref/page.html; }

run_while-read-loop() {
  for name in one two three; do cp picture.txt $name.txt; done
  printf 'one.txt\ntwo.txt\nthree.txt\n' >list.txt
  local result=0
  while read -r name; do
    timeout 10 "$bin" -g "$name" "$name.html" links.txt >console || { result=$?; break; }
  done <list.txt
  echo $result >status
}
check_while-read-loop() {
  for name in one two three; do cmp $name.txt.html ../ref/page.html || return 1; done
  [ "$(ls ./*.html | wc -l)" = 3 ]
}

run_stdin-offset() {
  {
    timeout 10 "$bin" -g picture.txt page.html links.txt >console
    echo $? >status
    cat >rest.txt
  } <links.txt
}
check_stdin-offset() { cmp rest.txt links.txt && cmp page.html ../ref/page.html; }

# name | exit status | the last console line before the key wait's prompt
# ("-" where the console is not kept)
cases=$(
  cat <<'CASES'
closed-descriptors|0|-
console-closed-early|0|-
page-reader-leaves|1|Could not write page.fifo file
help-to-full-device|1|-
sparse-links-file|1|did not specify either #ignore or #links keywords in links file
address-beyond-memory-cap|1|Not enough memory
large-page-replaced|0|finished successfuly
while-read-loop|0|finished successfuly
stdin-offset|0|finished successfuly
CASES
)

# A sanitizer's runtime reserves far more address space than any cap allows.
capped=1
(ulimit -v $cap && "$bin" -h </dev/null >/dev/null 2>&1) || capped=0

passed=0 failed=0
while IFS='|' read -r name want last; do
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  if [ $capped = 0 ] && [[ $name = sparse-links-file || $name = address-beyond-memory-cap ]]; then
    echo "not run: $name (the tool cannot start under a memory cap, as with a sanitizer)"
    continue
  fi
  dir=$work/$name
  mkdir "$dir"
  cp "$work/ref/picture.txt" "$work/ref/big.txt" "$work/ref/links.txt" "$dir/"
  problems=()
  (cd "$dir" && "run_$name")
  got=$(cat "$dir/status" 2>/dev/null)
  [ "$got" = "$want" ] || problems+=("exit status ${got:-none}, expected $want")
  if [ "$last" != - ]; then
    seen=$(grep -B1 -x 'Press any key to continue \. \. \. ' "$dir/console" | head -1)
    [ "$seen" = "$last" ] || problems+=("last message \"$seen\", expected \"$last\"")
  fi
  if declare -F "check_$name" >/dev/null; then
    (cd "$dir" && "check_$name" >/dev/null 2>&1) || problems+=("files differ from the expected ones")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '  %s\n' "${problems[@]}"
  fi
  rm -rf "$dir"
done <<<"$cases"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
