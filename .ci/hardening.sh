#!/usr/bin/env bash
# CI, hardening: sanitizers, valgrind, fuzzing, strict warnings, clang-tidy.
# About ten minutes on two cores; ZUVA_FUZZ_SECONDS sets the time per fuzz
# target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq cmake g++ libgtest-dev clang libclang-rt-14-dev valgrind clang-tidy time \
  >/dev/null

step() { echo; echo "=== $*"; }

step "g++ and clang++ with -Wall -Wextra -Wpedantic -Werror, full tests"
cmake -S . -B build-gcc -DCMAKE_CXX_COMPILER=g++ -DZUVA_WERROR=ON >/dev/null
cmake --build build-gcc -j2
ctest --test-dir build-gcc --output-on-failure
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DZUVA_WERROR=ON >/dev/null
cmake --build build-clang -j2
ctest --test-dir build-clang --output-on-failure

step "AddressSanitizer and UndefinedBehaviorSanitizer, full tests"
cmake -S . -B build-asan -DZUVA_SANITIZE=ON -DZUVA_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j2
ctest --test-dir build-asan --output-on-failure

step "end-to-end cases under valgrind"
# Definite and indirect leaks and every memory error fail the run. Blocks
# still reachable at exit are expected: a fatal stop leaves through exit(),
# past the destructors of the objects still in use. The error status 101 is
# not the tool's own failure status 1, so a finding never matches a case
# that expects a failure.
export ZUVA_E2E_WRAPPER="valgrind -q --error-exitcode=101 --leak-check=full \
--show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect"
tests/e2e/run.sh build-gcc/zuvaridaviredoz
ZUVA_E2E_CASES=tests/e2e/posix-cases tests/e2e/run.sh build-gcc/zuvaridaviredoz
unset ZUVA_E2E_WRAPPER

step "libFuzzer targets"
fuzz/run.sh "${ZUVA_FUZZ_SECONDS:-60}"

step "clang-tidy"
tools/clang-tidy.sh build-tidy

echo
echo "hardening checks passed"
