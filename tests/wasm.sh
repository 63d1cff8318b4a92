#!/usr/bin/env bash
# The WebAssembly build, from the native build's tests: configures the wasm
# preset into a folder of the native build, builds it and runs its own tests
# (every golden case against the tool for node, the web page in Chromium).
# Without emscripten it skips, as the browser checks do without Chromium.
#
#   tests/wasm.sh SOURCE_DIR BUILD_DIR [WERROR]
set -euo pipefail
source_dir=${1:?usage: wasm.sh SOURCE_DIR BUILD_DIR [WERROR]}
build_dir=${2:?usage: wasm.sh SOURCE_DIR BUILD_DIR [WERROR]}
werror=${3:-OFF}
# shellcheck source=browser/skip.sh
. "$(dirname "$0")/browser/skip.sh"
command -v em++ >/dev/null || skip "em++ not found (Debian: apt-get install emscripten)"
command -v node >/dev/null || skip "node not found"

cd "$source_dir"
cmake --preset wasm -B "$build_dir" -DZUVA_WERROR="$werror" >/dev/null
cmake --build "$build_dir" -j2
ctest --test-dir "$build_dir" -j2 --output-on-failure
