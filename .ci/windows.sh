#!/usr/bin/env bash
# CI, Windows: cross-build the .exe with mingw-w64 (the one build of it;
# .ci/package.sh packs it), check it is self-contained, and run the golden
# end-to-end cases and the page-replacing cases against it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/lib.sh
# groff renders the manual page for the .zip.
need_packages cmake g++-mingw-w64-x86-64-posix groff wine wine64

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

export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$(mktemp -d)/wine}
# Wine turns arguments and file names into Windows' UTF-16 and back through
# the Unix locale's character set: UTF-8, as the .exe's own code page is.
export LC_ALL=C.UTF-8
wineboot -i >/dev/null 2>&1 || true
ZUVA_E2E_PLATFORM=windows ZUVA_E2E_WRAPPER=wine e2e_in_halves "$exe"
# Pages replaced by rename, or written in place where another process holds
# them open.
bash tests/e2e/windows/replace.sh "$exe"
wineserver -k 2>/dev/null || true
