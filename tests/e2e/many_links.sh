#!/usr/bin/env bash
# A links file of 2,000,000 addresses: generate keeps only those that can be
# drawn (at most 32768), so its memory stays flat when the file is regular,
# and the page is the same byte for byte as from a pipe, which is read once
# and kept whole. Not a golden case, the links file is 55 MB.
#
#   tests/e2e/many_links.sh BINARY [MAX_RSS_KIB]     (default limit 16 MiB)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BINARY [MAX_RSS_KIB]" >&2; exit 2; }
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
max_rss_kib=${2:-16384}
# Without GNU time there is no peak to measure: report a skip (status 77)
# rather than a pass, a failure under CI=true. Debian: apt-get install time.
# shellcheck source=../browser/skip.sh
. "$(dirname "$0")/../browser/skip.sh"
[ -x /usr/bin/time ] || skip "/usr/bin/time not installed"
count=2000000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
{ printf '#ignore\n~\n#links\n'; seq -f 'http://l.test/%07.0f.jpg' 1 "$count"; } >links.txt
# 32,000 linked characters: enough draws to reach most of the drawable links.
for _ in $(seq 500); do
  printf '~abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ~\n'
done >picture.txt

if ! /usr/bin/time -f %M -o rss.txt "$binary" -g picture.txt page.html links.txt </dev/null >out.txt; then
  echo "FAIL: generate exited with status $?"; cat out.txt; exit 1
fi
rss=$(tail -1 rss.txt)
if ! cat links.txt | "$binary" -g picture.txt piped.html /dev/stdin >out.txt; then
  echo "FAIL: generate from a pipe exited with status $?"; cat out.txt; exit 1
fi
drawn=$(grep -o "href='[^']*'" page.html | sort -u | wc -l)
echo "peak RSS $rss KiB (limit $max_rss_kib), $drawn different addresses on the page"
cmp page.html piped.html || { echo "FAIL: the page differs from the one made from a pipe"; exit 1; }
[ "$rss" -lt "$max_rss_kib" ] || { echo "FAIL: memory grew with the number of links"; exit 1; }
# The first three draws (41, 18467, 6334) select entries 2502, 1127170 and
# 386608, counting from 0.
grep -q "^<a href='http://l.test/0002503.jpg'>a</a><a href='http://l.test/1127171.jpg'>b</a><a href='http://l.test/0386609.jpg'>c</a>" \
  <(sed "s/.*<font face='courier'>~//" page.html) || { echo "FAIL: the first links are not the drawn ones"; exit 1; }
[ "$drawn" -gt 10000 ] || { echo "FAIL: only $drawn different addresses drawn"; exit 1; }
