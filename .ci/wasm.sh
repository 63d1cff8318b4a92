#!/usr/bin/env bash
# Installs Debian's emscripten for the wasm tests, which the README's test
# command runs (.ci/test.sh): the test wasm.build-and-test configures the
# wasm preset in build/wasm, builds it and runs every golden case against the
# tool for node and the web page in headless Chromium (.ci/browser.sh installs
# Chromium). Debian's emscripten brings its system libraries built, so nothing
# is compiled into its cache. With CI=true a missing emscripten fails that test.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/lib.sh
need_packages emscripten
