#!/usr/bin/env bash
# CI, hardening: strict warnings with clang++, sanitizers, valgrind, fuzzing,
# clang-tidy. g++ with -Werror is the main build (.ci/test.sh), whose binary
# valgrind runs here (built first when missing). The browser, terminal and
# wasm tests run in the main build only. ZUVA_FUZZ_SECONDS sets the time per
# fuzz target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/lib.sh
need_packages cmake g++ libgtest-dev clang libclang-rt-14-dev valgrind clang-tidy time acl attr procps

step "clang++ with -Wall -Wextra -Wpedantic -Werror, tests"
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DZUVA_WERROR=ON >/dev/null
cmake --build build-clang -j2
ctest --test-dir build-clang -j2 --output-on-failure -LE "$ZUVA_CI_ONCE_LABELS"

step "AddressSanitizer and UndefinedBehaviorSanitizer, tests"
cmake -S . -B build-asan -DZUVA_SANITIZE=ON -DZUVA_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j2
ctest --test-dir build-asan -j2 --output-on-failure -LE "$ZUVA_CI_ONCE_LABELS"

step "end-to-end cases under valgrind"
cmake -S . -B build -DZUVA_WERROR=ON >/dev/null
cmake --build build -j2
# Definite and indirect leaks and every memory error fail the run. Blocks
# still reachable at exit are expected: a fatal stop leaves through exit(),
# past the destructors of the objects still in use. The error status 101 is
# not the tool's own failure status 1, so a finding never matches a case
# that expects a failure.
export ZUVA_E2E_WRAPPER="valgrind -q --error-exitcode=101 --leak-check=full \
--show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect"
e2e_in_halves build/zuvaridaviredoz
ZUVA_E2E_CASES=tests/e2e/posix-cases e2e_in_halves build/zuvaridaviredoz
unset ZUVA_E2E_WRAPPER

step "libFuzzer targets"
fuzz/run.sh "${ZUVA_FUZZ_SECONDS:-60}"

step "clang-tidy"
tools/clang-tidy.sh build-tidy

echo
echo "hardening checks passed"
