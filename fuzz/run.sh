#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time, all at once.
#
#   fuzz/run.sh [SECONDS]      seconds per target (default 60)
#
# Needs clang++ with libFuzzer ($ZUVA_FUZZ_CXX names another clang). The build goes
# to build-fuzz (or $ZUVA_FUZZ_BUILD).
# New inputs found while running go to a temporary corpus that starts from
# fuzz/corpus/TARGET and is thrown away; a crashing input is kept in
# fuzz/findings/ and the script fails.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUVA_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="${ZUVA_FUZZ_CXX:-clang++}" -DZUVA_FUZZ=ON \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(links_reader_fuzz page_body_fuzz)
cmake --build "$build" -j2 --target "${targets[@]/#/zuvaridaviredoz_}" >/dev/null

findings=$root/fuzz/findings
mkdir -p "$findings"
# Runs one target for the time given, from a copy of its seeds; a crashing
# input goes to $findings. Prints its report.
fuzz_one() {
  local target=$1 seeds=$root/fuzz/corpus/${1%_fuzz} work
  work=$(mktemp -d)
  cp "$seeds"/* "$work"/
  echo "== $target for ${seconds}s"
  if "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" "$work" 2>"$work.log"; then
    grep -E '^stat::number_of_executed_units|^Done' "$work.log" || true
    rm -rf "$work" "$work.log"
  else
    echo "FAIL $target: finding kept in $findings"
    tail -40 "$work.log"
    rm -rf "$work" "$work.log"
    return 1
  fi
}

# Each target is single-threaded: all of them run at once, one core each
# where there are enough, and their reports are printed one after the other.
status=0
reports=() pids=()
for i in "${!targets[@]}"; do
  reports[i]=$(mktemp)
  fuzz_one "${targets[i]}" >"${reports[i]}" 2>&1 &
  pids[i]=$!
done
for i in "${!targets[@]}"; do
  wait "${pids[i]}" || status=1
  cat "${reports[i]}"
  rm -f "${reports[i]}"
done
rmdir "$findings" 2>/dev/null || true
exit $status
