#!/usr/bin/env bash
# CI, 32-bit: the tool built with -m32, then every end-to-end test against
# it (ctest -L e2e: the golden cases, the process cases, the large line and
# the many links). Those include files of 3 GB and 100 GB, which a build
# without large-file support cannot open. Debian's GoogleTest is 64-bit only,
# so this build is also the one without GoogleTest: the end-to-end tests need
# none.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/lib.sh
need_packages cmake g++-multilib time acl attr procps

cmake -S . -B build-m32 -DZUVA_WERROR=ON -DBUILD_TESTING=ON -DZUVA_UNIT_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_CXX_FLAGS=-m32 >/dev/null
cmake --build build-m32 -j2
bin=build-m32/zuvaridaviredoz
# Byte 4 of an ELF file is its class: 1 for 32-bit.
[ "$(od -An -tu1 -j4 -N1 "$bin" | tr -d ' ')" = 1 ] || { echo "not a 32-bit binary: $bin" >&2; exit 1; }

ctest --test-dir build-m32 -j2 --output-on-failure --no-tests=error -L e2e
