#!/usr/bin/env bash
# Installs the npm packages of the browser checks (npm ci) when node_modules is
# missing or older than package-lock.json, so that the one test command runs
# them on a fresh clone. Without npm or the registry this is skipped with the
# reason, and the checks then skip on the missing packages themselves.
#
#   npm-ci.sh [FOLDER]   the packages of FOLDER below tests/browser (firefox)
set -u
here=$(cd "$(dirname "$0")" && pwd) || exit 1
cd "$here/${1:-.}" || exit 1
# shellcheck source=skip.sh
. "$here/skip.sh"
if [ -f node_modules/.package-lock.json ] && [ ! package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "node_modules is up to date"
  exit 0
fi
command -v npm >/dev/null || skip "npm not found, so the browser checks' packages cannot be installed"
# A few short retries: without a network this gives up in seconds, not minutes.
timeout 300 npm ci --no-audit --no-fund --fetch-retries=2 --fetch-retry-mintimeout=1000 \
  --fetch-retry-maxtimeout=5000 --fetch-timeout=60000 ||
  skip "npm ci failed in tests/browser/${1:-} (no network or registry?)"
