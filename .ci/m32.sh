#!/usr/bin/env bash
# CI, 32-bit: the tool built with -m32 (no tests of its own), then the golden
# cases and the process cases against it. Those include files of 3 GB and
# 100 GB, which a build without large-file support cannot open.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/lib.sh
need_packages cmake g++-multilib

cmake -S . -B build-m32 -DZUVA_WERROR=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS=-m32 >/dev/null
cmake --build build-m32 -j2
bin=build-m32/zuvaridaviredoz
# Byte 4 of an ELF file is its class: 1 for 32-bit.
[ "$(od -An -tu1 -j4 -N1 "$bin" | tr -d ' ')" = 1 ] || { echo "not a 32-bit binary: $bin" >&2; exit 1; }

e2e_in_halves "$bin"
ZUVA_E2E_CASES=tests/e2e/posix-cases tests/e2e/run.sh "$bin"
tests/e2e/process.sh "$bin"
