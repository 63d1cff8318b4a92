#!/usr/bin/env bash
# Lists the functions of src/ that the tool itself never reaches: those only
# tests could call. Builds the tool alone in BUILD_DIR (default
# build-unreached) with every function in its own section and every inline
# function kept, links the process entry with all of the layer libraries' objects
# with --gc-sections, and prints the functions defined in those objects that
# the linked tool no longer holds. Constructors, destructors and assignments
# are left out (the compiler makes them for every class, and elides moves),
# and so are the standard library's templates made for the project's types.
# A function that only an assert calls is listed too: the tool built alone
# leaves its asserts out.
#
#   tools/unreached.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-unreached}
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-ffunction-sections -fno-inline -fkeep-inline-functions" >/dev/null
cmake --build "$build" -j2 >/dev/null
cd "$build"
# Every layer's library (CMakeFiles/zuvaridaviredoz_LAYER.dir), not the tool's own.
mapfile -t objects < <(find CMakeFiles -path 'CMakeFiles/zuvaridaviredoz_*.dir/*' -name '*.o' | sort)
entry=$(find CMakeFiles/zuvaridaviredoz.dir -name 'main.cpp.o')
"${CXX:-c++}" -o unreached-tool "$entry" "${objects[@]}" -Wl,--gc-sections
functions() { nm -C --defined-only "$@" | sed -n 's/^[0-9a-f]* [TtWw] //p' | sort -u; }
comm -23 <(functions "${objects[@]}" | grep '^zuva::') <(functions unreached-tool) |
  grep -Ev '(^|::)([A-Za-z0-9_]+)::~?\2\(|::operator=\(|^[^(]*(std::|__gnu_cxx::)|^zuva::[^ ]*( const)?&* std::' || true
