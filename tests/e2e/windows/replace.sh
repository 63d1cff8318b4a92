#!/usr/bin/env bash
# The Windows build under Wine: an existing page is replaced by a new file
# renamed over it (a hard link to the old page keeps the old bytes), and a
# page that another process holds open without delete sharing is written in
# place instead. Needs mingw-w64's C compiler for the holding helper.
#
#   WINEPREFIX=... tests/e2e/windows/replace.sh TOOL.exe
set -u
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$here/../../../examples/picture.txt" "$here/../../../examples/links.txt" .
x86_64-w64-mingw32-gcc-posix -O1 -o hold.exe "$here/hold.c" || { echo "FAIL: building hold.exe"; exit 1; }

passed=0 failed=0
check() {
  if [ -z "$2" ]; then passed=$((passed + 1)); echo "ok $1"; else failed=$((failed + 1)); echo "FAIL $1: $2"; fi
}
run_tool() { timeout 60 wine "$exe" -g picture.txt "$1" links.txt </dev/null >/dev/null; }
leftovers() { find . -name '.*.html.*'; }

# The page as a new run writes it, for comparison.
run_tool expected.html || { echo "FAIL: the reference run"; exit 1; }

echo old >page.html
ln page.html old-link.html
inode=$(stat -c %i page.html)
problem=""
run_tool page.html || problem="status $?"
cmp -s page.html expected.html || problem="$problem; the page is not the new one"
[ "$(cat old-link.html)" = old ] || problem="$problem; the hard link lost the old page"
[ "$(stat -c %i page.html)" != "$inode" ] || problem="$problem; written in place, not replaced"
[ -z "$(leftovers)" ] || problem="$problem; left beside it: $(leftovers)"
check replaced-by-rename "$problem"

echo old >held.html
inode=$(stat -c %i held.html)
timeout 60 wine hold.exe held.html ready release </dev/null &
holder=$!
for _ in $(seq 300); do [ -e ready ] && break; sleep 0.1; done
problem=""
if [ ! -e ready ]; then
  problem="the helper could not hold the page open"
else
  run_tool held.html || problem="status $?"
  cmp -s held.html expected.html || problem="$problem; the page is not the new one"
  [ "$(stat -c %i held.html)" = "$inode" ] || problem="$problem; replaced, though held open"
  [ -z "$(leftovers)" ] || problem="$problem; left beside it: $(leftovers)"
fi
touch release
wait $holder
check held-open-written-in-place "$problem"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
