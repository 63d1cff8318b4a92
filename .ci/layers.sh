#!/usr/bin/env bash
# CI, layers: the folders of src/ build on each other in one order, bottom up,
#   io -> app -> links -> page -> testpage -> commands -> main
# and a file may include only from its own folder or one below it. Lists the
# project includes of every file in src/ and fails on one that points up or
# into a folder outside that order (tests/support among them). Calls are the
# build's to check: each folder is a static library linked only to those
# below it, and tests/layers links each one whole with those alone.
#   .ci/layers.sh [SRC]   (default: src)
set -euo pipefail
cd "$(dirname "$0")/.."
src=${1:-src}
layers=(io app links page testpage commands main)

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

status=0
while IFS= read -r file; do
  folder=${file#"$src"/}
  folder=${folder%%/*}
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "$file: the folder $folder has no place in the order ${layers[*]}"
    status=1
    continue
  fi
  while IFS= read -r included; do
    target=${included%%/*}
    [ "$target" = "$included" ] && target=$folder  # a file beside it
    theirs=$(rank "$target")
    if [ "$theirs" -lt 0 ] || [ "$theirs" -gt "$own" ]; then
      echo "$file includes \"$included\": $folder may include only from ${layers[*]:0:own+1}"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) | sort)

[ "$status" -eq 0 ] && echo "layers: every include in $src points down or stays in its folder"
exit "$status"
