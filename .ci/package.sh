#!/usr/bin/env bash
# CI, packages: the .deb (the README's release command: built, tested,
# packed), the Windows .zip (of the .exe .ci/windows.sh built and tried; built
# here when missing) and the source package. Checks that:
# - the release build compiles everything with _FORTIFY_SOURCE (lintian's
#   override would hide its loss), and the .deb's binary is hardened: checked
#   functions (_chk), the stack protector, BIND_NOW, PIE, RELRO and a stack
#   that cannot be run;
# - lintian --pedantic -I -E shows no tag at all on the .deb;
# - the .deb, the manual page and the .exe carry the project's version;
# - the .zip holds the .exe, the manual as HTML (with its Windows section),
#   the license and third-party notices, README.txt and the examples; the
#   .deb the examples too, and the lintian overrides;
# - the README's install command installs the .deb's binary, byte for byte,
#   with the manual, the examples, LICENSE and README.md, and none of the
#   .deb's own files (changelog, copyright, lintian overrides);
# - the source package (dist target) holds every file of the commit, none
#   writable by group or others, and no package_source target is made;
# - the source package builds, on another file system (tmpfs against disk),
#   in another folder, under umask 002, in another time zone and from files
#   of another date, a .deb and a .zip of the same bytes, and a clone there
#   the same source package (needs the changes committed: dist packs HEAD);
# - the installed binary and manual page work.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/lib.sh
need_packages cmake g++ libgtest-dev dpkg-dev file unzip man-db groff-base groff lintian git \
  g++-mingw-w64-x86-64-posix

fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

step "the .deb: the README's release command"
# As written in the README; its tests leave out the labels of the tests that
# run once, in .ci/test.sh.
cmake --workflow --preset release
# The compile commands, for the check below (configuring again builds nothing).
cmake --preset release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
deb=$(ls build-release/zuvaridaviredoz_"$version"_*.deb)
ran=$(ctest --preset release -N | sed -n 's/^Total Tests: //p')
all=$(ctest --test-dir build-release -N | sed -n 's/^Total Tests: //p')
once=$(ctest --test-dir build-release -N -L "$ZUVA_CI_ONCE_LABELS" | sed -n 's/^Total Tests: //p')
[ "$ran" -gt 0 ] && [ "$once" -gt 0 ] && [ $((ran + once)) = "$all" ] ||
  fail "the release preset's tests: $ran of $all, the labels $ZUVA_CI_ONCE_LABELS on $once"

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

step "a second build: the same bytes on another file system, in another folder, umask, time zone and date"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  fail "the working tree differs from HEAD, which the source package packs: commit first"
rm -f build-release/zuvaridaviredoz-*.tar.gz
cmake --build build-release --target dist
tarball=$(ls build-release/zuvaridaviredoz-"$version"*.tar.gz)
dist=$(basename "$tarball" .tar.gz)
# The second build: the file system, the folder, the umask, the time zone
# (UTC+14, another day than UTC) and the files' times all differ from the
# first; only the release time is the same (SOURCE_DATE_EPOCH, set here to
# what the first build read from the changelog). Only what goes into the
# packages is built.
epoch=$(sed -n 's/^ *set(ENV{SOURCE_DATE_EPOCH} "\([0-9]*\)")$/\1/p' build-release/packaging/project-config.cmake)
[ -n "$epoch" ] || fail "no release time in build-release/packaging/project-config.cmake"
# It runs on another file system than the first: on tmpfs when the checkout
# is on disk, on disk when it is on tmpfs.
here_fs=$(stat -f -c %T .)
if [ "$here_fs" = tmpfs ]; then other=/var/tmp; else other=/dev/shm; fi
second=$(mktemp -d -p "$other")
trap 'rm -rf "$scratch" "$second"' EXIT
[ "$(stat -f -c %T "$second")" != "$here_fs" ] ||
  fail "no second file system for the second build: $PWD and $other are both $here_fs"
echo "first build on $here_fs, second build on $(stat -f -c %T "$second") ($second)"
tar -xzf "$tarball" -C "$second"
git clone -q --no-checkout "$PWD" "$second/clone"
git -C "$second/clone" checkout -q --detach "$(git rev-parse HEAD)"
find "$second" -exec touch -h -d '2001-02-03 04:05:06' {} +
# (set -e does not reach into a subshell on the left of ||: each command
# says itself where it failed.)
(
  umask 002
  export TZ='<+14>-14' SOURCE_DATE_EPOCH=$epoch
  cd "$second/$dist" || exit 1
  for preset in release windows; do
    cmake --preset $preset -DBUILD_TESTING=OFF >/dev/null || exit 1
    cmake --build --preset $preset >/dev/null || exit 1
    cpack --preset $preset >/dev/null || exit 1
  done
  cd "$second/clone" || exit 1
  cmake -S . -B build-dist -DBUILD_TESTING=OFF >/dev/null || exit 1
  cmake --build build-dist --target dist >/dev/null
) || fail "the second build failed"
# Every difference is told, with what shows its cause.
differ=()
cmp "$deb" "$second/$dist/$deb" || differ+=("$deb (Installed-Size $(dpkg-deb -f "$deb" Installed-Size) and $(dpkg-deb -f "$second/$dist/$deb" Installed-Size))")
cmp "$zip" "$second/$dist/$zip" || differ+=("$zip (members $(unzip -Z1 "$zip" | sed 's|.*/||' | paste -sd,) and $(unzip -Z1 "$second/$dist/$zip" | sed 's|.*/||' | paste -sd,))")
cmp "$tarball" "$second/clone/build-dist/$dist.tar.gz" || differ+=("$tarball")
[ ${#differ[@]} = 0 ] || fail "two builds differ: ${differ[*]}"
for package in "$deb" "$zip" "$tarball"; do
  echo "the same bytes: $(sha256sum <"$package" | cut -c1-16)  $package"
done

step "the .deb's binary is hardened"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin/zuvaridaviredoz
# What hardening-check looks at, read from the binary itself.
symbols=$(readelf --dyn-syms -W "$bin" | awk '{print $8}' | sed 's/@.*//')
fortified=$(grep -E '^__[a-z0-9_]+_(chk|2)$' <<<"$symbols" | grep -vx __stack_chk_fail | paste -sd ' ')
[ -n "$fortified" ] || fail "no fortified function in the binary"
grep -qx __stack_chk_fail <<<"$symbols" || fail "no stack protector in the binary"
dynamic=$(readelf -d "$bin")
grep -q '(FLAGS_1).*\bNOW\b' <<<"$dynamic" || grep -q '(FLAGS).*\bBIND_NOW\b' <<<"$dynamic" ||
  fail "not linked with BIND_NOW"
grep -q '(FLAGS_1).*\bPIE\b' <<<"$dynamic" && readelf -h "$bin" | grep -q 'Type:.*DYN' ||
  fail "not a position-independent executable"
segments=$(readelf -lW "$bin")
grep -q '^ *GNU_RELRO ' <<<"$segments" || fail "no RELRO segment"
grep -qE '^ *GNU_STACK( +[^ ]+){5} +RW ' <<<"$segments" || fail "the stack may be run: $(grep GNU_STACK <<<"$segments")"
echo "fortified: $fortified; stack protector, BIND_NOW, PIE, RELRO, no executable stack"

step "lintian shows no tag"
# Tags go to standard output; its own remarks (running as root) to standard
# error.
tags=$(lintian --pedantic -I -E "$deb")
[ -z "$tags" ] || fail "lintian: $tags"

step "the project's version in the .deb, the manual page and the .exe"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail ".deb version $(dpkg-deb -f "$deb" Version)"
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
for file in usr/share/lintian/overrides/zuvaridaviredoz usr/share/doc/zuvaridaviredoz/copyright \
  usr/share/doc/zuvaridaviredoz/changelog.gz; do
  [ -f "$root/$file" ] || fail "no $file in the .deb"
done

step "the README's install command installs the release"
prefix=$scratch/prefix
cmake --install build-release --prefix "$prefix" --strip >/dev/null
want=$(printf '%s\n' bin/zuvaridaviredoz share/doc/zuvaridaviredoz/LICENSE \
  share/doc/zuvaridaviredoz/README.md share/doc/zuvaridaviredoz/examples/links.txt \
  share/doc/zuvaridaviredoz/examples/picture.txt share/man/man1/zuvaridaviredoz.1.gz)
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "cmake --install installed: $got"
cmp "$prefix/bin/zuvaridaviredoz" "$bin" || fail "cmake --install installed another binary than the .deb's"
cmp "$prefix/share/doc/zuvaridaviredoz/LICENSE" LICENSE || fail "the installed LICENSE"
echo "the .deb's binary ($(stat -c %s "$bin") bytes), the manual, the examples, LICENSE, README.md"

step "the source package: its name, its files, their modes"
# The release's commit (tagged v$version) gives zuvaridaviredoz-$version.tar.gz,
# any other one zuvaridaviredoz-$version-gCOMMIT.tar.gz.
if [ "$(git rev-parse -q --verify "refs/tags/v$version^{commit}")" = "$(git rev-parse HEAD)" ]; then
  want=zuvaridaviredoz-$version
else
  want=zuvaridaviredoz-$version-g$(git rev-parse HEAD | cut -c1-12)
fi
[ "$dist" = "$want" ] || fail "the source package is $tarball, not $want.tar.gz"
[ "$(tar -tzf "$tarball" | grep -vc '/$')" = "$(git ls-files -z | tr -cd '\0' | wc -c)" ] ||
  fail "the source package does not hold every file in git"
writable=$(tar -tvzf "$tarball" | awk 'substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w"')
[ -z "$writable" ] || fail "writable by group or others in the source package: $writable"
[ "$(tar -tzf "$tarball" | grep -cv "^$dist/")" = 0 ] || fail "files outside $dist/ in the source package"
targets=$(cmake --build build-release --target help)
! grep -qw package_source <<<"$targets" || fail "CPack's package_source target is made"

step "the installed binary and manual page"
usage=$("$bin" -h </dev/null)
grep -qx "usage:" <<<"$usage"
(cd "$root" && "$bin" -g "$OLDPWD/examples/picture.txt" page.html "$OLDPWD/examples/links.txt" </dev/null)
cmp "$root/page.html" tests/e2e/cases/generate-example/expected/files/page.html
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "$warnings"
echo "installed binary and manual page work"
