#!/usr/bin/env bash
# CI, packages: the .deb (release preset: built, tested, packed), the Windows
# .zip (of the .exe .ci/windows.sh built and tried; built here when missing)
# and the source package. Checks that:
# - the release build compiles everything with _FORTIFY_SOURCE (lintian's
#   override would hide its loss);
# - lintian --pedantic -I -E shows no tag at all on the .deb;
# - the .deb, the manual page and the .exe carry the project's version;
# - the .zip holds the .exe, the manual as HTML (with its Windows section),
#   the license and third-party notices, README.txt and the examples; the
#   .deb the examples too, and the lintian overrides, which a plain
#   `cmake --install` leaves out;
# - the source package (dist target) builds, in another folder, under umask
#   002, in another time zone and from files of another date, a .deb and a
#   .zip of the same bytes, and a clone in another folder the same source
#   package (needs the changes committed: dist packs HEAD);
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
cmake --preset release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build --preset release
ctest --preset release -j2 --no-tests=error -LE "$ZUVA_CI_ONCE_LABELS"
cpack --preset release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
deb=$(ls build-release/zuvaridaviredoz_"$version"_*.deb)

step "the release build's compile commands carry _FORTIFY_SOURCE"
commands=$(grep -c '"command":' build-release/compile_commands.json)
fortified=$(grep '"command":' build-release/compile_commands.json | grep -c -- '-D_FORTIFY_SOURCE=2 ')
[ "$commands" -gt 0 ] && [ "$fortified" = "$commands" ] ||
  fail "_FORTIFY_SOURCE=2 in $fortified of $commands compile commands"
echo "in all $commands compile commands"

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

step "the .zip's and the .deb's contents"
want=$(printf '%s\n' LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt links.txt picture.txt \
  zuvaridaviredoz.exe zuvaridaviredoz.html)
got=$(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "the .zip holds: $got"
[ "$(unzip -Z1 "$zip" | grep -vc "^zuvaridaviredoz-$version-win64/")" = 0 ] || fail "files outside the top folder"
for text in LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt; do
  grep -q $'\r$' "$top/$text" || fail "$text without CRLF line ends"
done
grep -q '<h2>WINDOWS' "$top/zuvaridaviredoz.html" || fail "no Windows section in the HTML manual"
docs=$root/usr/share/doc/zuvaridaviredoz
for example in picture.txt links.txt; do
  cmp "examples/$example" "$top/$example" || fail "the .zip's $example"
  cmp "examples/$example" "$docs/examples/$example" || fail "the .deb's examples/$example"
done
[ -f "$root/usr/share/lintian/overrides/zuvaridaviredoz" ] || fail "no lintian overrides in the .deb"
cmake --install build-release --prefix "$scratch/prefix" >/dev/null
[ -f "$scratch/prefix/bin/zuvaridaviredoz" ] || fail "cmake --install installed no binary"
[ ! -e "$scratch/prefix/share/lintian" ] || fail "cmake --install installed lintian's overrides"

step "a second build: the same bytes in another folder, umask, time zone and date"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  fail "the working tree differs from HEAD, which the source package packs: commit first"
cmake --build build-release --target dist
tarball=build-release/zuvaridaviredoz-$version.tar.gz
[ "$(tar -tzf "$tarball" | grep -vc '/$')" = "$(git ls-files -z | tr -cd '\0' | wc -c)" ] ||
  fail "the source package does not hold every file in git"
# The second build: the folder, the umask, the time zone (UTC+14, another
# day than UTC) and the files' times all differ from the first; only the
# release time is the same (SOURCE_DATE_EPOCH, set here to what the first
# build read from the changelog). Only what goes into the packages is built.
epoch=$(sed -n 's/^ *set(ENV{SOURCE_DATE_EPOCH} "\([0-9]*\)")$/\1/p' build-release/packaging/project-config.cmake)
[ -n "$epoch" ] || fail "no release time in build-release/packaging/project-config.cmake"
second=$scratch/second
mkdir "$second"
tar -xzf "$tarball" -C "$second"
git clone -q --no-checkout "$PWD" "$second/clone"
git -C "$second/clone" checkout -q --detach "$(git rev-parse HEAD)"
find "$second" -exec touch -h -d '2001-02-03 04:05:06' {} +
# (set -e does not reach into a subshell on the left of ||: each command
# says itself where it failed.)
(
  umask 002
  export TZ='<+14>-14' SOURCE_DATE_EPOCH=$epoch
  cd "$second/zuvaridaviredoz-$version" || exit 1
  for preset in release windows; do
    cmake --preset $preset -DBUILD_TESTING=OFF >/dev/null || exit 1
    cmake --build --preset $preset >/dev/null || exit 1
    cpack --preset $preset >/dev/null || exit 1
  done
  cd "$second/clone" || exit 1
  cmake -S . -B build-dist -DBUILD_TESTING=OFF >/dev/null || exit 1
  cmake --build build-dist --target dist >/dev/null
) || fail "the second build failed"
for package in "$deb" "$zip"; do
  cmp "$package" "$second/zuvaridaviredoz-$version/$package" || fail "two builds of $package differ"
done
cmp "$tarball" "$second/clone/build-dist/zuvaridaviredoz-$version.tar.gz" || fail "two source packages differ"
for package in "$deb" "$zip" "$tarball"; do
  echo "the same bytes: $(sha256sum <"$package" | cut -c1-16)  $package"
done

step "the installed binary and manual page"
bin=$root/usr/bin/zuvaridaviredoz
usage=$("$bin" -h </dev/null)
grep -qx "usage:" <<<"$usage"
(cd "$root" && "$bin" -g "$OLDPWD/examples/picture.txt" page.html "$OLDPWD/examples/links.txt" </dev/null)
cmp "$root/page.html" tests/e2e/cases/generate-example/expected/files/page.html
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "$warnings"
echo "installed binary and manual page work"
