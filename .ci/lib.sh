# shellcheck shell=bash
# Sourced by the CI scripts.

# Installs those of the Debian packages named that are not installed yet;
# with all of them there, apt is not asked at all.
need_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Fails unless the npm registry answers (within a minute): the browser tests'
# packages (npm ci) and .ci/node18.sh's node come from it.
need_npm_registry() {
  timeout 60 npm ping >/dev/null 2>&1 ||
    { echo "FAIL: the npm registry does not answer (npm ping); CI needs it" >&2; return 1; }
}

# The labels of the tests that run once, in the main build's ctest run
# (.ci/run; .ci/node18.sh runs the browser ones again on another node); every
# other ctest run leaves them out (-LE, and the release preset's filter).
export ZUVA_CI_ONCE_LABELS='browser|terminal|wasm'

step() { echo; echo "=== $*"; }

# Runs the golden cases of $ZUVA_E2E_CASES (default tests/e2e/cases) against
# the binary $1 in two processes at once, half of the cases each (valgrind
# and Wine are slow, and use one core each); prints the reports of both when
# both have ended, and fails when either failed.
e2e_in_halves() {
  local names=() half i status=0 reports=() pids=()
  mapfile -t names < <(tests/e2e/run.sh --list)
  for half in 0 1; do
    local mine=()
    for ((i = half; i < ${#names[@]}; i += 2)); do mine+=("${names[i]}"); done
    reports[half]=$(mktemp)
    tests/e2e/run.sh "$1" "${mine[@]}" >"${reports[half]}" 2>&1 &
    pids[half]=$!
  done
  for half in 0 1; do
    wait "${pids[half]}" || status=1
    cat "${reports[half]}"
    rm -f "${reports[half]}"
  done
  return $status
}
