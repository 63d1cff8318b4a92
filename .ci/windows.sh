#!/usr/bin/env bash
# CI, Windows: cross-build the .exe with mingw-w64 (the one build of it;
# .ci/package.sh packs it), check it is self-contained and that
# THIRD-PARTY-NOTICES.txt names every library linked into it, run the golden
# end-to-end cases and the page-replacing cases against it under Wine, and the
# command of the .zip's README.txt in the unpacked .zip. The Wine prefix goes
# when the step ends.
set -euo pipefail
script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cd "$(dirname "$0")/.."

# Debian's Wine starts without a preloader, and maps each Windows process's
# shared user data at one fixed address, where the randomized layout now and
# then has already put something: that process then never starts ("failed to
# map the shared user data"), and an end-to-end case or its pause failed at
# random, in about one run of this step in fifteen. Without address space
# randomization the address is always free, so the whole step runs without
# it, where the system lets a process ask for that.
if [ -z "${ZUVA_FIXED_LAYOUT:-}" ] && setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
  ZUVA_FIXED_LAYOUT=1 exec setarch "$(uname -m)" --addr-no-randomize bash "$script" "$@"
fi

. .ci/lib.sh
# groff renders the manual page for the .zip.
need_packages cmake g++-mingw-w64-x86-64-posix groff wine wine64 unzip
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --preset windows >/dev/null
cmake --build --preset windows
exe=build-windows/zuvaridaviredoz.exe

# Only system DLLs may be imported.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "imports: $dlls"
for dll in $dlls; do
  case $dll in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll) ;;
    *) echo "unexpected DLL: $dll" >&2; exit 1 ;;
  esac
done

# Every static library that gave the .exe code, from the linker's map (the
# project's own aside), must have its notice in the .zip.
libraries=$(sed -n '/^Archive member included/,/^Discarded input sections/p' build-windows/packaging/zuvaridaviredoz.map |
  grep -oE '^[^ (]+\.a\(' | sed 's|.*/||; s|($||' | grep -vx 'libzuvaridaviredoz_[a-z]*\.a\|objects\.a' | sort -u)
echo "linked libraries: $(echo $libraries)"
[ -n "$libraries" ] || fail "no libraries in the linker's map"
for library in $libraries; do
  grep -qF "$library" packaging/THIRD-PARTY-NOTICES.txt ||
    fail "$library is linked into the .exe, but THIRD-PARTY-NOTICES.txt has no notice for it"
done

# A Wine prefix of its own, never one given in WINEPREFIX: a wineserver
# serves one prefix, so the one this step ends at the end is the one it
# started, never another program's. The prefix goes with the scratch folder
# when the step ends, once that wineserver has stopped.
scratch=$(mktemp -d)
export TMPDIR=$scratch WINEDEBUG=-all WINEPREFIX=$scratch/wine
cleanup() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
# Wine turns arguments and file names into Windows' UTF-16 and back through
# the Unix locale's character set: UTF-8, as the .exe's own code page is.
export LC_ALL=C.UTF-8
wineboot -i >/dev/null 2>&1 || true
ZUVA_E2E_PLATFORM=windows ZUVA_E2E_WRAPPER=wine e2e_in_halves "$exe"
# Pages replaced by rename, or written in place where another process holds
# them open.
bash tests/e2e/windows/replace.sh "$exe"

step "README.txt's command in the unpacked .zip"
cpack --preset windows >/dev/null
unzip -q build-windows/zuvaridaviredoz-*-win64.zip -d "$scratch/zip"
# As a user types it into cmd in that folder; "< nul" answers the pause.
(cd "$scratch"/zip/* && wine cmd /c 'zuvaridaviredoz -g picture.txt page.html links.txt < nul' >/dev/null) ||
  fail "README.txt's command failed in the .zip's folder"
sed 's/$/\r/' tests/e2e/cases/generate-example/expected/files/page.html | perl -0pe 's/\r\z// unless /\n\z/' |
  cmp - "$scratch"/zip/*/page.html || fail "README.txt's command wrote another page"
echo "README.txt's command writes the example page"
