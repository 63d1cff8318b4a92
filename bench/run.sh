#!/usr/bin/env bash
# Speed and memory benchmark of the generate and test commands.
#
#   bench/run.sh            (from the repository root; a few minutes)
#   bench/run.sh --no-1g    skips the 1 GiB picture (its page goes to /dev/null)
#   PAIRS=9 bench/run.sh    more timed pairs (default 5)
#   ROUNDS=9 bench/run.sh   more rounds of the time per MiB (default 7)
#
# Builds a release binary in build-bench, makes every input from a fixed seed
# in a scratch folder on /dev/shm (so the disk is out of the measurement),
# compares the generate time with the time `cat` takes to copy the page it
# wrote, and removes everything again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

with1g=1
[[ "${1:-}" == "--no-1g" ]] && with1g=0
pairs=${PAIRS:-5}

# Built as the release packages are: optimised and statically linked.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZUVA_STATIC=ON -DZUVA_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j2 >/dev/null
bin=$PWD/build-bench/zuvaridaviredoz

work=$(mktemp -d /dev/shm/zuva-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

MiB=$((1024 * 1024))

# --- inputs ---------------------------------------------------------------

# 8192 rows of 79 characters: half "~" (ignored), the rest from "#+*X=%@".
# A Park-Miller generator stays exact in awk's doubles, so every awk gives the
# same bytes.
awk 'BEGIN {
  x = 20261211; chars = "#+*X=%@"
  for (row = 0; row < 8192; ++row) {
    line = ""
    for (col = 0; col < 79; ++col) {
      x = (x * 16807) % 2147483647
      r = x % 14
      line = line (r < 7 ? "~" : substr(chars, r - 6, 1))
    }
    print line
  }
}' >block.txt

# The same rows as one line without line ends.
tr -d '\n' <block.txt >blockline.txt

# Writes the first $2 bytes of ${3:-block.txt}, repeated over and over, to $1.
repeat_block() {
  cp "${3:-block.txt}" grow.txt
  while (($(stat -c %s grow.txt) < $2)); do
    cat grow.txt grow.txt >grow2.txt
    mv grow2.txt grow.txt
  done
  head -c "$2" grow.txt >"$1"
  rm grow.txt
}

# Addresses of about 45 bytes each; $1 of them.
make_links() {
  awk -v n="$1" 'BEGIN {
    print "#ignore"; print "~"; print "#links"
    for (i = 0; i < n; ++i) printf "https://pictures.example.org/p/%07d/img.jpg\n", i
  }'
}
make_links 100 >links.txt
make_links 1000000 >links1m.txt

# Runs a command (its words as arguments) and prints its wall time in seconds.
# The clock is read in this shell: reading it through $(...) would time the
# fork of a subshell too, about a millisecond.
wall() {
  local t0=${EPOCHREALTIME/[,.]/} t1
  "$@"
  t1=${EPOCHREALTIME/[,.]/}
  awk -v d=$((t1 - t0)) 'BEGIN { printf "%.4f\n", d / 1e6 }'
}

gen() { "$bin" -g "$1" "$2" "${3:-links.txt}" </dev/null >/dev/null; }
copy() { cat "$1" >"$2"; }
testpage() { "$bin" -t "$1" "$2" </dev/null >/dev/null; }

# Peak RSS in KiB of a command.
peak_kib() {
  /usr/bin/time -f %M -o mem.txt "$@" </dev/null >/dev/null
  cat mem.txt
}

# Median, min and max of the numbers on standard input.
stats() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'; }
median() { stats | cut -d' ' -f1; }

# Writes and removes $1 bytes on tmpfs. A virtual machine may hand the memory
# of removed files back to its host, and memory the host must give again costs
# up to three times as much to write (seen here: `cat` copying the same 2 GB
# page in 0.75 s or in 2.5 s). Memory freed just before a timed run is not
# handed back yet, and is what the run gets first; so each timed run that
# writes to tmpfs is preceded by this, for as many bytes as it writes.
warm() {
  head -c "$1" /dev/zero >warm.bin
  rm -f warm.bin
}

# Times $pairs alternating pairs: the command (from the third argument on),
# which writes the page $2, then `cat` copying that page. Prints the median,
# min and max of the ratios; each pair's times go to standard error, labelled
# $1.
ratio_pairs() {
  local label=$1 page=$2 i t c ratios=() ts=() cs=() bytes
  shift 2
  # A first pair, not counted: it also tells the page's size.
  rm -f "$page" copy.html
  "$@"
  copy "$page" copy.html
  bytes=$(stat -c %s "$page")
  for ((i = 0; i < pairs; ++i)); do
    rm -f "$page" copy.html
    warm "$bytes"
    t=$(wall "$@")
    warm "$bytes"
    c=$(wall copy "$page" copy.html)
    ratios+=("$(awk -v t="$t" -v c="$c" 'BEGIN { printf "%.4f\n", t / c }')")
    ts+=("$t")
    cs+=("$c")
    echo "  pair $((i + 1)): $label ${t}s cat ${c}s" >&2
  done
  rm -f copy.html
  # Also the median time against the fastest copy: on a machine whose copies
  # vary a lot, the plainer comparison.
  local tmed cmin
  tmed=$(printf '%s\n' "${ts[@]}" | median)
  cmin=$(printf '%s\n' "${cs[@]}" | stats | cut -d' ' -f2)
  echo "$(printf '%s\n' "${ratios[@]}" | stats) $(awk -v t="$tmed" -v c="$cmin" 'BEGIN { printf "%.3f", t / c }')"
}

# --- 1. generate against cat, 32 MiB picture ------------------------------

repeat_block pic32.txt $((32 * MiB))
read -r rmed rmin rmax rfast < <(ratio_pairs generate page.html gen pic32.txt page.html)
page_mb=$(awk -v s="$(stat -c %s page.html)" 'BEGIN { printf "%.0f", s / 1e6 }')
echo "generate/cat ratio, 32 MiB picture (${page_mb} MB page, ${pairs} pairs): median $rmed min $rmin max $rmax (target <= 1.15); median generate / fastest cat $rfast"

# --- 2. memory --------------------------------------------------------------

mem32=$(peak_kib "$bin" -g pic32.txt page.html links.txt)
rm -f page.html
repeat_block rows64.txt $((64 * MiB))
repeat_block line64.txt $((64 * MiB)) blockline.txt
memline=$(peak_kib "$bin" -g line64.txt /dev/null links.txt)
rm -f line64.txt
mem1g="skipped (--no-1g)"
if ((with1g)); then
  repeat_block pic1g.txt $((1024 * MiB))
  mem1g="$(peak_kib "$bin" -g pic1g.txt /dev/null links.txt) KiB"
  rm -f pic1g.txt
fi
echo "peak RSS: 32 MiB picture $mem32 KiB, 64 MiB single line $memline KiB, 1 GiB picture $mem1g (target <= 8192 KiB)"

# --- 3. scale ---------------------------------------------------------------

spread_of() { printf '%s\n' "$@" | stats | awk '{ printf "%.1f", ($3 / $2 - 1) * 100 }'; }
# Milliseconds per MiB of picture of a $1 MiB picture: the median of the
# times in seconds listed in $2, separated by blanks.
per_mib() {
  # shellcheck disable=SC2086 # the times are words
  printf '%s\n' $2 | median | awk -v s="$1" '{ printf "%.2f", $1 * 1000 / s }'
}

# What a run costs whatever the picture: starting, and the first touch of its
# buffers' memory.
: >empty.txt
empty_times=()
for ((i = 0; i < 5; ++i)); do empty_times+=("$(wall gen empty.txt /dev/null)"); done
empty_ms=$(printf '%s\n' "${empty_times[@]}" | median | awk '{ printf "%.1f", $1 * 1000 }')
rm -f empty.txt

sizes=(4 16 64)
rounds=${ROUNDS:-7}
repeat_block pic4.txt $((4 * MiB))
repeat_block pic16.txt $((16 * MiB))
mv rows64.txt pic64.txt
# Rounds over the three sizes, so that whatever changes in the machine over
# the run falls on all three alike. Each round times, for each size, generate
# writing the page to tmpfs, then `cat` copying that page (the floor, at the
# same size), then generate writing to /dev/null (the tool's own work). One
# round first, not counted, as in ratio_pairs; it also tells the page sizes.
declare -A times_page times_cat times_null page_bytes
for ((r = 0; r <= rounds; ++r)); do
  for size in "${sizes[@]}"; do
    rm -f page.html copy.html
    ((r > 0)) && warm "${page_bytes[$size]}"
    t=$(wall gen "pic$size.txt" page.html)
    ((r == 0)) && page_bytes[$size]=$(stat -c %s page.html)
    ((r > 0)) && warm "${page_bytes[$size]}"
    c=$(wall copy page.html copy.html)
    n=$(wall gen "pic$size.txt" /dev/null)
    ((r == 0)) && continue
    times_page[$size]+="$t "
    times_cat[$size]+="$c "
    times_null[$size]+="$n "
  done
done
rm -f page.html copy.html
per_page=() per_cat=() per_null=() mems=()
for size in "${sizes[@]}"; do
  per_page+=("$(per_mib "$size" "${times_page[$size]}")")
  per_cat+=("$(per_mib "$size" "${times_cat[$size]}")")
  per_null+=("$(per_mib "$size" "${times_null[$size]}")")
  mems+=("$(peak_kib "$bin" -g "pic$size.txt" /dev/null links.txt)")
  rm -f "pic$size.txt"
done
echo "time per MiB of picture, page on tmpfs (median of $rounds rounds): 4 MiB ${per_page[0]} ms, 16 MiB ${per_page[1]} ms, 64 MiB ${per_page[2]} ms; max/min $(spread_of "${per_page[@]}")% (target <= 15%)"
echo "  cat copying those pages: ${per_cat[0]} / ${per_cat[1]} / ${per_cat[2]} ms per MiB of picture, max/min $(spread_of "${per_cat[@]}")%"
echo "  page to /dev/null: ${per_null[0]} / ${per_null[1]} / ${per_null[2]} ms, max/min $(spread_of "${per_null[@]}")%; an empty picture takes $empty_ms ms; peak RSS ${mems[0]} / ${mems[1]} / ${mems[2]} KiB"

# --- 4. test command, 1,000,000 links ---------------------------------------

read -r tmed tmin tmax tfast < <(ratio_pairs test test.html testpage test.html links1m.txt)
rm -f test.html
memt=$(peak_kib "$bin" -t test.html links1m.txt)
# A pipe cannot be read twice, so its links are kept in memory.
/usr/bin/time -f %M -o mem.txt "$bin" -t test.html /dev/stdin < <(cat links1m.txt) >/dev/null
mempipe=$(cat mem.txt)
rm -f test.html
links_kib=$(($(stat -c %s links1m.txt) / 1024))
echo "test/cat ratio, 1,000,000 links: median $tmed min $tmin max $tmax (target <= 1.5), median test / fastest cat $tfast; peak RSS $memt KiB, links from a pipe $mempipe KiB (target <= $((3 * links_kib + 8192)) KiB = 3 x links file + 8 MiB)"
