#!/usr/bin/env bash
# CI, main build: the README's test command with warnings as errors, in
# build/. Every test runs, the browser and terminal tests included (their only
# run in CI: run .ci/browser.sh first to have their tools). .ci/hardening.sh
# runs valgrind on this build's binary.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/lib.sh
need_packages cmake g++ libgtest-dev time acl attr procps

cmake -S . -B build -DZUVA_WERROR=ON && cmake --build build -j2 && ctest --test-dir build --output-on-failure
