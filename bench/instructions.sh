#!/usr/bin/env bash
# Instructions per MiB of input of the generate and test commands, counted by
# valgrind's callgrind: the same count on a busy machine as on an idle one, so
# two versions of the tool compare exactly where timings would drown in noise.
#
#   bench/instructions.sh            (from the repository root; about a minute)
#
# Builds build-bench as bench/run.sh does and makes the same inputs in a
# scratch folder on /dev/shm: generate on 4 MiB of the random ASCII picture,
# of the bundled example picture (shapes) repeated, and on a little under 4 MiB of the UTF-8 block art and of the colour art
# (a 256-colour sequence before every character), test on the 1,000,000
# links (45 MB). Generate's pages go to /dev/null; test's to a new file in the
# scratch folder, as bench/run.sh writes it (a test page to a device or
# written in place costs a read of its links file more). Needs valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
bin=$(build_bench)

root=$PWD
work=$(mktemp -d /dev/shm/zuva-instructions.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
make_inputs "$root"
repeat_block shapes4.txt $((4 * MiB)) shapesblock.txt
repeat_block pic4.txt $((4 * MiB))
repeat_art art4.txt $((4 * MiB))
repeat_art colour4.txt $((4 * MiB)) colourblock.txt

# Prints "$1: N M instructions, N M per MiB" for the command from the third
# argument on, whose input is the file $2.
per_mib() {
  local label=$1 input=$2 n
  shift 2
  n=$(count_instructions "$@")
  awk -v l="$label" -v n="$n" -v s="$(stat -c %s "$input")" \
    'BEGIN { printf "%s: %.2f M instructions, %.2f M per MiB\n", l, n / 1e6, n / 1e6 / (s / 1048576) }'
}
per_mib "generate, 4 MiB ASCII picture" pic4.txt "$bin" -g pic4.txt /dev/null links.txt
per_mib "generate, 4 MiB ASCII picture with shapes" shapes4.txt "$bin" -g shapes4.txt /dev/null linksshapes.txt
per_mib "generate, 4 MiB UTF-8 block art" art4.txt "$bin" -g art4.txt /dev/null linksart.txt
per_mib "generate, 4 MiB colour art" colour4.txt "$bin" -g colour4.txt /dev/null links.txt
per_mib "test, 1,000,000 links" links1m.txt "$bin" -t test.html links1m.txt
