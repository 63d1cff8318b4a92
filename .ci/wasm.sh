#!/usr/bin/env bash
# The WebAssembly build: installs Debian's emscripten when it is missing, then
# configures, builds and tests the wasm preset (every golden case against the
# tool built for node, and the web page in headless Chromium; .ci/browser.sh
# installs Chromium). Debian's emscripten brings its system libraries built,
# so nothing is compiled into its cache.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v em++ >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq emscripten >/dev/null
fi
# The wasm workflow, with warnings as errors.
cmake --preset wasm -DZUVA_WERROR=ON && cmake --build --preset wasm && ctest --preset wasm
