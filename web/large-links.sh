#!/usr/bin/env bash
# A generate whose links file (28 MB) is larger than the WebAssembly module's
# first memory (16 MiB): the memory must grow, as the tool's does natively,
# and the run finish.
#
#   web/large-links.sh NODE TOOL_JS
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 NODE TOOL_JS" >&2; exit 2; }
node=$1
tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
{
  printf '#ignore\n~\n#links\n'
  awk 'BEGIN { for (i = 1; i <= 400000; i++) printf "https://l.test/pictures/picture-number-%07d-with-a-long-name.png\n", i }'
} >links.txt
printf 'ab\n' >picture.txt
status=0
"$node" "$tool" -g picture.txt page.html links.txt </dev/null >out.txt 2>&1 || status=$?
if [ $status -ne 0 ] || ! grep -qx 'finished successfuly' out.txt; then
  echo "FAIL: status $status"; cat out.txt; exit 1
fi
links=$(grep -o "<a href='https://l.test/pictures/picture-number-[0-9]*-with-a-long-name.png'>[ab]</a>" page.html | wc -l)
[ "$links" -eq 2 ] || { echo "FAIL: $links links on the page, want 2"; exit 1; }
echo "links file $(stat -c %s links.txt) bytes: finished, 2 links"
