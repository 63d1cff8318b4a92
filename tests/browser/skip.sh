# shellcheck shell=bash
# Sourced by the shell checks here: skip (status 77) with the reason when a tool
# is missing, so a fresh clone still passes; under CI=true that is a failure.
skip() {
  if [ "${CI:-}" = true ]; then echo "FAIL: $1 (CI=true, so this is an error)"; exit 1; fi
  echo "SKIP: $1"; exit 77
}
