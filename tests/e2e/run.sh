#!/usr/bin/env bash
# Runs the golden end-to-end cases against a built binary.
#
#   tests/e2e/run.sh BINARY [CASE...]          compare (all cases when none named)
#   tests/e2e/run.sh --regen BINARY [CASE...]  rewrite the expected results
#
# A case is a folder under tests/e2e/cases, or under the folder named by
# ZUVA_E2E_CASES (tests/e2e/posix-cases holds the cases that need file names
# made of any bytes, which only POSIX systems have):
#   case.sh          sets `args` (the arguments, as a bash array) and may define
#                    `setup`, run in the scratch folder before the tool
#                    (`$examples` names the bundled examples folder)
#   in/              files copied into the scratch folder (optional)
#   expected/stdout  the exact standard output (the pause prompt included)
#   expected/status  the exit status
#   expected/tree    every entry of the scratch folder afterwards: type and name
#                    (and a symbolic link's target)
#   expected/files/  the exact bytes of every regular file in it afterwards
# A folder holding a file `table` instead is a table of cases that differ only
# in their inputs and arguments: one row per case, its fields separated by "|":
#   name | inputs | setup | arguments
# `inputs` are file names, each copied from the folder's in/ or, written
# examples/NAME, from the bundled examples; `setup` is a shell command and
# `arguments` bash words, as in case.sh. A row's results are in the folder's
# expected/NAME/, laid out as a case's expected/. Lines starting with "#" are
# comments.
#
#   tests/e2e/run.sh --list                    prints every case's name
# The tool runs in the scratch folder with standard input from /dev/null. When
# ZUVA_E2E_WRAPPER is set, its words come before the binary (a checker such as
# valgrind, or an emulator).
#
# ZUVA_E2E_PLATFORM=windows checks a Windows build (run under Wine): the
# expected console lines and the files the tool wrote (those whose bytes are
# not what stood there before the run) then end with CRLF, and the pause
# prompt is the command processor's own.
set -u

cases_dir=$(cd "${ZUVA_E2E_CASES:-$(dirname "$0")/cases}" && pwd)
# Cases may copy the bundled example files from here.
examples=$(cd "$(dirname "$0")/../../examples" && pwd)

# The table rows of $1 (a table file), as "name|inputs|setup|arguments", each
# field without the blanks around it.
table_rows() {
  sed -e '/^#/d' -e '/^[[:space:]]*$/d' -e 's/[[:space:]]*|[[:space:]]*/|/g' \
    -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$1"
}

# Every case's name: a case folder's, or each row's of a table.
list_cases() {
  local entry
  for entry in $(cd "$cases_dir" && ls); do
    if [ -f "$cases_dir/$entry/table" ]; then
      table_rows "$cases_dir/$entry/table" | cut -d'|' -f1
    else
      echo "$entry"
    fi
  done
}

if [ "${1:-}" = --list ]; then
  list_cases
  exit 0
fi
regen=0
if [ "${1:-}" = --regen ]; then
  regen=1
  shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [--regen] BINARY [CASE...] | $0 --list" >&2; exit 2; }
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
if [ $# -eq 0 ]; then
  mapfile -t all < <(list_cases)
  set -- "${all[@]}"
fi

# One line per entry below the current folder, sorted by bytes whatever the
# locale: "d name", "l name -> target", "f name".
tree_of() {
  find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort | while read -r type name; do
    case $type in
      l) echo "l $name -> $(readlink "$name")" ;;
      *) echo "$type $name" ;;
    esac
  done
}

platform=${ZUVA_E2E_PLATFORM:-}
# The expected bytes of `file` for this platform.
expected_bytes() {
  local file=$1 kind=$2
  if [ "$platform" != windows ]; then
    cat "$file"
  elif [ "$kind" = stdout ]; then
    # Wine's PAUSE prints its prompt without a line end.
    sed 's/$/\r/' "$file" | sed 's/^Press any key to continue \. \. \. \r$/Press any key to continue... /' |
      perl -0pe 's/\n\z//'
  else
    sed 's/$/\r/' "$file" | perl -0pe 's/\r\z// unless /\n\z/'
  fi
}

passed=0
failed=0
for name in "$@"; do
  case_dir=$cases_dir/$name
  expected=$case_dir/expected
  row=
  if [ ! -d "$case_dir" ]; then
    for table in "$cases_dir"/*/table; do
      [ -f "$table" ] || continue
      row=$(table_rows "$table" | awk -F"|" -v name="$name" '$1 == name')
      [ -n "$row" ] || continue
      case_dir=$(dirname "$table")
      expected=$case_dir/expected/$name
      break
    done
    [ -n "$row" ] || { echo "FAIL $name: no such case"; failed=$((failed + 1)); continue; }
  fi
  scratch=$(mktemp -d)
  out=$(mktemp)
  [ -z "$row" ] && [ -d "$case_dir/in" ] && cp -a "$case_dir/in/." "$scratch/"
  (
    cd "$scratch" || exit 99
    args=()
    setup() { :; }
    if [ -n "$row" ]; then
      IFS='|' read -r _ inputs setup_command arguments <<<"$row"
      for input in $inputs; do
        case $input in
          examples/*) cp "$examples/${input#examples/}" . ;;
          *) cp -a "$case_dir/in/$input" . ;;
        esac
      done
      setup() { eval "$setup_command"; }
      eval "args=($arguments)"
    else
      # shellcheck disable=SC1091
      . "$case_dir/case.sh"
    fi
    setup
    find . -type f -exec sha1sum {} + | sed 's| \./| |' >"$out.before"
    # shellcheck disable=SC2086
    ${ZUVA_E2E_WRAPPER:-} "$binary" "${args[@]}" </dev/null >"$out"
    echo $? >"$out.status"
  )
  status=$(cat "$out.status")
  tree=$(cd "$scratch" && tree_of)

  if [ $regen = 1 ]; then
    rm -rf "$expected"
    mkdir -p "$expected/files"
    cp "$out" "$expected/stdout"
    echo "$status" >"$expected/status"
    printf '%s\n' "$tree" | sed '/^$/d' >"$expected/tree"
    (cd "$scratch" && find . -type f -exec cp --parents {} "$expected/files/" \;)
    echo "regenerated $name"
  else
    problems=()
    cmp -s "$out" <(expected_bytes "$expected/stdout" stdout) || problems+=("standard output differs:
$(diff <(expected_bytes "$expected/stdout" stdout | cat -A) <(cat -A "$out") | head -20)")
    [ "$status" = "$(cat "$expected/status")" ] ||
      problems+=("exit status $status, expected $(cat "$expected/status")")
    [ "$tree" = "$(sed '/^$/d' "$expected/tree")" ] || problems+=("files differ:
$(diff "$expected/tree" <(printf '%s\n' "$tree" | sed '/^$/d'))")
    while read -r type file; do
      [ "$type" = f ] || continue
      want=$expected/files/$file
      # A file whose bytes are not what stood there before the run was written by the tool.
      if [ "$platform" = windows ] &&
        ! grep -qxF "$(sha1sum <"$want" | cut -d' ' -f1)  $file" "$out.before"; then
        cmp -s "$scratch/$file" <(expected_bytes "$want" page)
      else
        cmp -s "$scratch/$file" "$want"
      fi || problems+=("$file differs from expected/files/$file")
    done <<<"$tree"
    if [ ${#problems[@]} -eq 0 ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAIL $name"
      printf '  %s\n' "${problems[@]}"
    fi
  fi
  chmod -R u+rwx "$scratch" 2>/dev/null
  rm -rf "$scratch" "$out" "$out.status" "$out.before"
done

[ $regen = 1 ] && exit 0
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
