#!/usr/bin/env bash
# CI, packages: the .deb (release preset: built, tested, packed), the Windows
# .zip (of the .exe .ci/windows.sh built and tried; built here when missing)
# and the source package. Checks that:
# - lintian --pedantic -I -E shows no tag at all on the .deb;
# - the .deb, the manual page and the .exe carry the project's version;
# - the .zip holds the .exe, the manual as HTML, LICENSE.txt and README.txt;
# - the source package (dist target) builds, in another folder, a .deb of
#   the same bytes (needs the changes committed: dist packs HEAD);
# - the installed binary and manual page work.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/lib.sh
need_packages cmake g++ libgtest-dev dpkg-dev file unzip man-db groff-base groff lintian git \
  g++-mingw-w64-x86-64-posix

fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

step "the .deb"
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j2 --no-tests=error -LE "$ZUVA_CI_ONCE_LABELS"
cpack --preset release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
deb=$(ls build-release/zuvaridaviredoz_"$version"_*.deb)

step "the .zip"
cmake --preset windows >/dev/null
cmake --build --preset windows
cpack --preset windows
zip=build-windows/zuvaridaviredoz-$version-win64.zip
echo "packages: $deb $zip (version $version)"

step "lintian shows no tag"
# Tags go to standard output; its own remarks (running as root) to standard
# error.
tags=$(lintian --pedantic -I -E "$deb")
[ -z "$tags" ] || fail "lintian: $tags"

step "the project's version in the .deb, the manual page and the .exe"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail ".deb version $(dpkg-deb -f "$deb" Version)"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
page=$root/usr/share/man/man1/zuvaridaviredoz.1.gz
zcat "$page" | grep -q "^\.TH .* \"zuvaridaviredoz $version\" " || fail "manual page: $(zcat "$page" | grep '^\.TH')"
unzip -q "$zip" -d "$scratch/zip"
top=$scratch/zip/zuvaridaviredoz-$version-win64
exe=$top/zuvaridaviredoz.exe
# The version resource's strings are UTF-16, each name followed by its value.
for name in FileVersion ProductVersion; do
  [ "$(strings -el "$exe" | grep -A1 -x "$name" | tail -1)" = "$version" ] ||
    fail ".exe $name: $(strings -el "$exe" | grep -A1 -x "$name" | tail -1)"
done
grep -q "name=\"zuvaridaviredoz\" version=\"$version.0\"" "$exe" || fail ".exe manifest version"
grep -q "zuvaridaviredoz $version" "$top/zuvaridaviredoz.html" || fail "no version in the HTML manual"

step "the .zip's contents"
want=$(printf '%s\n' LICENSE.txt README.txt zuvaridaviredoz.exe zuvaridaviredoz.html)
got=$(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "the .zip holds: $got"
[ "$(unzip -Z1 "$zip" | grep -vc "^zuvaridaviredoz-$version-win64/")" = 0 ] || fail "files outside the top folder"
grep -q $'\r$' "$top/LICENSE.txt" || fail "LICENSE.txt without CRLF line ends"

step "the source package builds the same .deb in another folder"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  fail "the working tree differs from HEAD, which the source package packs: commit first"
cmake --build build-release --target dist
tarball=build-release/zuvaridaviredoz-$version.tar.gz
[ "$(tar -tzf "$tarball" | grep -vc '/$')" = "$(git ls-files -z | tr -cd '\0' | wc -c)" ] ||
  fail "the source package does not hold every file in git"
tar -xzf "$tarball" -C "$scratch"
(cd "$scratch/zuvaridaviredoz-$version" && cmake --preset release -DBUILD_TESTING=OFF >/dev/null &&
  cmake --build --preset release >/dev/null && cpack --preset release >/dev/null)
again=$scratch/zuvaridaviredoz-$version/$deb
cmp "$deb" "$again" || fail "two builds of the .deb differ: $deb $again"
echo "the same bytes: $(sha256sum <"$deb")"

step "the installed binary and manual page"
bin=$root/usr/bin/zuvaridaviredoz
usage=$("$bin" -h </dev/null)
grep -qx "usage:" <<<"$usage"
(cd "$root" && "$bin" -g "$OLDPWD/examples/picture.txt" page.html "$OLDPWD/examples/links.txt" </dev/null)
cmp "$root/page.html" tests/e2e/cases/generate-example/expected/files/page.html
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "$warnings"
echo "installed binary and manual page work"
