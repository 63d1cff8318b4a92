#!/usr/bin/env bash
# CI, as a subproject: tests/subproject is a parent project that adds this
# one with add_subdirectory beside targets of its own (dist, unit_tests,
# packaging_docs) and runs the tool at build time. It must configure and
# build, and this project must leave the parent's settings alone: no build
# type, no BUILD_TESTING, no CPack configuration, the parent's own dist.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/lib.sh
need_packages cmake g++

fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build

cmake -S tests/subproject -B "$build" -DZUVA_SOURCE_DIR="$PWD" -DZUVA_WERROR=ON >/dev/null
grep -qx 'CMAKE_BUILD_TYPE:STRING=' "$build/CMakeCache.txt" ||
  fail "the parent's build type was set: $(grep '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt")"
! grep -q '^BUILD_TESTING:' "$build/CMakeCache.txt" || fail "BUILD_TESTING was added to the parent's cache"
[ ! -e "$build/CPackConfig.cmake" ] || fail "CPack was configured in the parent's build folder"
cmake --build "$build" -j2
grep -qx 'usage:' "$build/usage.txt" || fail "the parent's use of the tool: $(head -3 "$build/usage.txt")"
dist=$(cmake --build "$build" --target dist)
grep -qx 'dist of the parent' <<<"$dist" || fail "dist is not the parent's: $dist"
echo "a parent project configures and builds with this one as its subproject"
