#!/usr/bin/env bash
# Installs what the browser and terminal tests need: Chromium, Firefox ESR,
# tmux, node and npm, the fonts the pages name for the grid of block and
# braille art (DejaVu, which the browsers' fontconfig brings on a stock
# Debian), and checks that the npm registry answers. Their npm packages are
# installed by the tests themselves (npm ci, the first browser test).
# .ci/run calls it before ctest. With CI=true the tests fail (rather than
# skip) when any of these is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/lib.sh
need=()
[ -x /usr/bin/chromium ] || need+=(chromium)
[ -x /usr/bin/firefox-esr ] || need+=(firefox-esr)
command -v tmux >/dev/null || need+=(tmux)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] && [ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] ||
  need+=(fonts-dejavu-core)
# Keep a node that is already there; only a machine without one gets Debian's.
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
need_npm_registry
echo "the npm registry answers"
