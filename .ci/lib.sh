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

# The labels of the tests that run once, in the main build's ctest run
# (.ci/run); every other ctest run leaves them out with -LE.
export ZUVA_CI_ONCE_LABELS='browser|terminal|wasm'

step() { echo; echo "=== $*"; }
