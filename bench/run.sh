#!/usr/bin/env bash
# Speed and memory benchmark of the generate and test commands.
#
#   bench/run.sh            (from the repository root; a few minutes)
#   bench/run.sh --no-1g    skips the 1 GiB picture (its page goes to /dev/null)
#   ROUNDS=15 bench/run.sh  more timed rounds (default 9)
#
# Builds a release binary in build-bench, makes every input from a fixed seed
# in a scratch folder on /dev/shm (so the disk is out of the measurement),
# compares the time generate and test take, on the clock and on the
# processors (on a random ASCII picture, the bundled example picture of shapes
# repeated, UTF-8 block art and chafa-like colour art), with the floor of writing their page: dd writing as many bytes
# from a buffer of zeros in blocks of 128 KiB (the tool's own block size) to
# a new file on the same tmpfs; `cat` copying the page is timed the same way
# for reference. It counts instructions per MiB of picture with valgrind's
# callgrind (the same count on a busy machine as on an idle one), and removes
# everything again at the end. Needs valgrind and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."

with1g=1
[[ "${1:-}" == "--no-1g" ]] && with1g=0
rounds=${ROUNDS:-9}

. bench/lib.sh
bin=$(build_bench)

root=$PWD
work=$(mktemp -d /dev/shm/zuva-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# --- inputs ---------------------------------------------------------------

make_inputs "$root"
# The same rows as one line without line ends.
tr -d '\n' <block.txt >blockline.txt

# Runs a command (its words as arguments) and prints its wall time and its
# processor time (user + sys) in seconds. The time keyword times the command
# alone, not the subshell around it.
timed() {
  local TIMEFORMAT='%3R %3U %3S' t
  t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$t"
}

gen() { "$bin" -g "$1" "$2" "${3:-links.txt}" </dev/null >/dev/null; }
copy() { cat "$1" >"$2"; }
# Writes $2 bytes of zeros to $1 in blocks of 128 KiB.
floor() { dd if=/dev/zero of="$1" bs=128K count="$2" iflag=count_bytes status=none; }
testpage() { "$bin" -t "$1" "$2" </dev/null >/dev/null; }

# Peak RSS in KiB of a command.
peak_kib() {
  /usr/bin/time -f %M -o mem.txt "$@" </dev/null >/dev/null
  cat mem.txt
}

# Median, min and max of the numbers on standard input, each printed with
# the format ${1:-%.2f}.
stats() {
  sort -g | awk -v f="${1:-%.2f}" '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf f " " f " " f "\n", m, v[1], v[NR] }'
}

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

# Times $rounds rounds of three runs, each writing a new file of the same size
# on tmpfs: the command (from the third argument on), which writes the page
# $2; the floor (dd writing as many bytes); and `cat` copying the page. Prints
# the median, min and max of the ratios command / floor on the clock, the
# median of those in processor time, the median ratio cat / floor on the
# clock and in processor time, and the median wall times of the command and
# the floor; each round's times go to standard error, labelled $1.
against_floor() {
  local label=$1 page=$2 i t f c bytes walls=() cpus=() cwalls=() ccpus=() tws=() fws=()
  shift 2
  # A first run, not counted: it also tells the page's size.
  rm -f "$page"
  "$@"
  bytes=$(stat -c %s "$page")
  for ((i = 0; i < rounds; ++i)); do
    rm -f "$page" floor.bin copy.html
    warm "$bytes"
    t=$(timed "$@")
    warm "$bytes"
    f=$(timed floor floor.bin "$bytes")
    warm "$bytes"
    c=$(timed copy "$page" copy.html)
    read -r tw tc <<<"$t"
    read -r fw fc <<<"$f"
    read -r cw cc <<<"$c"
    tws+=("$tw") fws+=("$fw")
    walls+=("$(awk -v t="$tw" -v f="$fw" 'BEGIN { printf "%.4f\n", t / f }')")
    cpus+=("$(awk -v t="$tc" -v f="$fc" 'BEGIN { printf "%.4f\n", t / f }')")
    cwalls+=("$(awk -v c="$cw" -v f="$fw" 'BEGIN { printf "%.4f\n", c / f }')")
    ccpus+=("$(awk -v c="$cc" -v f="$fc" 'BEGIN { printf "%.4f\n", c / f }')")
    echo "  round $((i + 1)): $label ${tw}s (cpu ${tc}s), dd ${fw}s (cpu ${fc}s), cat ${cw}s (cpu ${cc}s)" >&2
  done
  rm -f floor.bin copy.html
  echo "$(printf '%s\n' "${walls[@]}" | stats)" \
    "$(printf '%s\n' "${cpus[@]}" | stats | cut -d' ' -f1)" \
    "$(printf '%s\n' "${cwalls[@]}" | stats | cut -d' ' -f1)" \
    "$(printf '%s\n' "${ccpus[@]}" | stats | cut -d' ' -f1)" \
    "$(printf '%s\n' "${tws[@]}" | stats %.3f | cut -d' ' -f1)" \
    "$(printf '%s\n' "${fws[@]}" | stats %.3f | cut -d' ' -f1)"
}

# The most threads a command (its words as arguments) showed while it ran,
# from /proc, looked at as often as the shell can without starting a process.
threads_of() {
  "$@" </dev/null >/dev/null &
  local pid=$! most=0 key value
  while [[ -r /proc/$pid/status ]]; do
    while read -r key value; do
      [[ $key == State: && $value == Z* ]] && break 2  # ended, not yet waited for
      [[ $key == Threads: ]] && ((value > most)) && most=$value
    done 2>/dev/null <"/proc/$pid/status" || true  # it may have gone meanwhile
  done
  wait "$pid"
  echo "$most"
}

# --- 1. generate against the floor, 32 MiB picture -------------------------

repeat_block pic32.txt $((32 * MiB))
read -r wmed wmin wmax cmed catw catc tw fw < <(against_floor generate page.html gen pic32.txt page.html)
page_mb=$(awk -v s="$(stat -c %s page.html)" 'BEGIN { printf "%.0f", s / 1e6 }')
rm -f page.html
echo "generate / floor, 32 MiB picture (${page_mb} MB page, median of ${rounds} rounds): wall $wmed ($wmin-$wmax; ${tw}s against ${fw}s), processor $cmed; cat / floor: wall $catw, processor $catc"

# --- 1a. generate against the floor, 32 MiB picture with shapes --------------

repeat_block shapes32.txt $((32 * MiB)) shapesblock.txt
read -r wmed wmin wmax cmed catw catc tw fw < <(against_floor generate-shapes page.html gen shapes32.txt page.html linksshapes.txt)
page_mb=$(awk -v s="$(stat -c %s page.html)" 'BEGIN { printf "%.0f", s / 1e6 }')
rm -f page.html shapes32.txt
echo "generate / floor, 32 MiB picture with shapes (${page_mb} MB page, median of ${rounds} rounds): wall $wmed ($wmin-$wmax; ${tw}s against ${fw}s), processor $cmed; cat / floor: wall $catw, processor $catc"

# --- 1b. generate against the floor, 32 MiB of UTF-8 block art --------------

repeat_art art32.txt $((32 * MiB))
read -r wmed wmin wmax cmed catw catc tw fw < <(against_floor generate-utf8 page.html gen art32.txt page.html linksart.txt)
page_mb=$(awk -v s="$(stat -c %s page.html)" 'BEGIN { printf "%.0f", s / 1e6 }')
# It must have been read as UTF-8: each character a reference.
grep -q '&#x2588;' page.html || { echo "the block art was not read as UTF-8" >&2; exit 1; }
rm -f page.html art32.txt
echo "generate / floor, 32 MiB of UTF-8 block art (${page_mb} MB page, median of ${rounds} rounds): wall $wmed ($wmin-$wmax; ${tw}s against ${fw}s), processor $cmed; cat / floor: wall $catw, processor $catc"

# --- 1c. generate against the floor, 32 MiB of colour art -------------------

repeat_art colour32.txt $((32 * MiB)) colourblock.txt
read -r wmed wmin wmax cmed catw catc tw fw < <(against_floor generate-colour page.html gen colour32.txt page.html)
page_mb=$(awk -v s="$(stat -c %s page.html)" 'BEGIN { printf "%.0f", s / 1e6 }')
# Its sequences must have become colours, none of them characters.
grep -q "<span class='f" page.html || { echo "the colour art shows no colours" >&2; exit 1; }
! grep -q $'\033' page.html || { echo "an escape sequence reached the page" >&2; exit 1; }
rm -f page.html colour32.txt
echo "generate / floor, 32 MiB of colour art (${page_mb} MB page, median of ${rounds} rounds): wall $wmed ($wmin-$wmax; ${tw}s against ${fw}s), processor $cmed; cat / floor: wall $catw, processor $catc"

# --- 2. test command against the floor, 1,000,000 links --------------------

read -r wmed wmin wmax cmed catw catc tw fw < <(against_floor test test.html testpage test.html links1m.txt)
rm -f test.html
echo "test / floor, 1,000,000 links (median of ${rounds} rounds): wall $wmed ($wmin-$wmax; ${tw}s against ${fw}s), processor $cmed; cat / floor: wall $catw, processor $catc"

# --- 3. memory and threads --------------------------------------------------

mem32=$(peak_kib "$bin" -g pic32.txt page.html links.txt)
rm -f page.html
repeat_block line64.txt $((64 * MiB)) blockline.txt
memline=$(peak_kib "$bin" -g line64.txt /dev/null links.txt)
rm -f line64.txt
mem1g="skipped (--no-1g)"
threads_gen="$(threads_of "$bin" -g pic32.txt /dev/null links.txt)"
if ((with1g)); then
  repeat_block pic1g.txt $((1024 * MiB))
  mem1g="$(peak_kib "$bin" -g pic1g.txt /dev/null links.txt) KiB"
  threads_gen="$(threads_of "$bin" -g pic1g.txt /dev/null links.txt)"
  rm -f pic1g.txt
fi
memt=$(peak_kib "$bin" -t /dev/null links1m.txt)
# A pipe cannot be read twice, so its links are kept in memory.
/usr/bin/time -f %M -o mem.txt "$bin" -t /dev/null /dev/stdin < <(cat links1m.txt) >/dev/null
mempipe=$(cat mem.txt)
threads_test="$(threads_of "$bin" -t /dev/null links1m.txt)"
echo "peak RSS: 32 MiB picture $mem32 KiB, 64 MiB single line $memline KiB, 1 GiB picture $mem1g (target <= 4096 KiB); test command $memt KiB, links from a pipe $mempipe KiB"
echo "threads while running: generate $threads_gen, test $threads_test (target 1)"

# --- 4. scale, in instructions ----------------------------------------------

# Instructions of a generate run writing to /dev/null.
instructions() { count_instructions "$bin" -g "$1" /dev/null links.txt; }
: >empty.txt
fixed=$(instructions empty.txt)
per=()
for size in 4 16 64; do
  repeat_block "pic$size.txt" $((size * MiB))
  per+=("$(awk -v n="$(instructions "pic$size.txt")" -v s="$size" 'BEGIN { printf "%.2f", n / s / 1e6 }')")
  rm -f "pic$size.txt"
done
spread=$(printf '%s\n' "${per[@]}" | stats | awk '{ printf "%.1f", ($3 / $2 - 1) * 100 }')
echo "instructions per MiB of picture (callgrind, page to /dev/null): 4 MiB ${per[0]} M, 16 MiB ${per[1]} M, 64 MiB ${per[2]} M; max/min $spread% (target <= 2%, each <= 43.6 M); an empty picture $(awk -v n="$fixed" 'BEGIN { printf "%.2f", n / 1e6 }') M"
