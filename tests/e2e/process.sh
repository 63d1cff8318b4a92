#!/usr/bin/env bash
# The tool as scripts and pipelines run it: closed descriptors, pipes whose
# reader leaves early, a full device, sparse and huge files, a memory cap,
# loops that read their list from standard input, a file-size limit, signals
# and a second run while the page is written, a links file changed under the
# tool, a page that is standard output (a file or a pipe), a symbolic link, or
# in a folder the tool may not create files in, a page replaced, moved over or
# removed while the run reads its inputs, a file system without a free inode,
# a sticky folder, a single-file bind mount, a page with an ACL and extended
# attributes, every signal that ends a process, and allocations that keep
# failing. These are processes rather than files, so they are not golden
# cases. Each case runs in a scratch folder of its own; every wait is bounded
# by `timeout`. The cases that mount file systems need root, and skip with
# the reason without it; each unmounts what it mounted however it ends.
#
#   tests/e2e/process.sh BINARY [CASE...]      (all cases when none named)
set -u
[ $# -ge 1 ] || { echo "usage: $0 BINARY [CASE...]" >&2; exit 2; }
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../browser/skip.sh
. "$here/../browser/skip.sh"
for tool in timeout mkfifo truncate; do
  command -v $tool >/dev/null || skip "$tool not found"
done
[ -w /dev/full ] || skip "/dev/full not found"

work=$(mktemp -d)
# Open to all: one case runs the tool as another user.
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
examples=$here/../../examples
# Memory cap for the cases that need one, in KiB: ample for the tool, far
# below what a whole file would take.
cap=100000

# The reference pages, from an ordinary run.
mkdir "$work/ref"
cp "$examples/picture.txt" "$examples/links.txt" "$work/ref/"
for _ in $(seq 2000); do cat "$examples/picture.txt"; done >"$work/ref/big.txt"
(cd "$work/ref" && "$bin" -g picture.txt page.html links.txt </dev/null >/dev/null &&
  "$bin" -g big.txt big.html links.txt </dev/null >/dev/null) ||
  { echo "FAIL: the reference run"; exit 1; }

# Each case runs the tool in the current folder (picture.txt, big.txt and
# links.txt are there), with its exit status in `status` and what it printed
# in `console`; `check_NAME`, where there is one, then checks the files. A
# case that cannot be shown here writes the reason to `skipped`.

# wait_until COND: polls COND every 0.1 s for at most 10 s.
wait_until() {
  local _
  for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done
  return 1
}

# A new page is written beside the old one under a name that starts with a
# dot; none may be left once the run is over.
nothing_beside() { [ -z "$(find . -mindepth 1 -name '.*' -print -quit)" ]; }

# Starts generate into PAGE in the background (`$tool`), its picture coming
# through a FIFO: it writes the page of big.txt's lines and then waits for
# more, until `finish_picture`, with its new page written in part beside the
# old one.
start_halfway() {
  mkfifo picture.fifo
  timeout 20 "$bin" -g picture.fifo "$1" links.txt </dev/null >console &
  tool=$!
  exec 3>picture.fifo
  cat big.txt >&3
  wait_until "[ -n \"\$(find . -name '.$1.*' -size +0 -print -quit)\" ]"
}
finish_picture() { exec 3>&-; }

run_closed-descriptors() {
  timeout 10 "$bin" -g picture.txt page.html links.txt <&- >&- 2>&-
  echo $? >status
}
check_closed-descriptors() { cmp page.html ../ref/page.html; }

# The console's reader takes one byte and leaves while the page (a FIFO,
# read only once the console is gone) waits.
run_console-closed-early() {
  mkfifo console.fifo page.fifo
  timeout 10 head -c 1 console.fifo >console &
  local reader=$!
  timeout 10 "$bin" -g picture.txt page.fifo links.txt </dev/null >console.fifo &
  local tool=$!
  wait $reader
  timeout 10 cat page.fifo >page.html
  wait $tool 2>/dev/null
  echo $? >status
}
check_console-closed-early() { cmp page.html ../ref/page.html; }

# A page far larger than a pipe holds, whose reader leaves after one byte.
run_page-reader-leaves() {
  mkfifo page.fifo
  timeout 10 head -c 1 page.fifo >/dev/null &
  timeout 10 "$bin" -g big.txt page.fifo links.txt </dev/null >console
  echo $? >status
  wait
}

run_help-to-full-device() {
  timeout 10 "$bin" -h </dev/null >/dev/full
  echo $? >status
}

# The memory cap makes a file-sized allocation fail; the timeout makes
# reading the whole file fail.
run_sparse-links-file() {
  rm links.txt && truncate -s 100G links.txt
  echo old >page.html
  (ulimit -v $cap && timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null >console)
  echo $? >status
}
check_sparse-links-file() { [ "$(cat page.html)" = old ]; }

run_address-beyond-memory-cap() {
  printf '#ignore\n~\n#links\nhttp://' >links.txt
  truncate -s 300M links.txt
  echo old >page.html
  (ulimit -v $cap && timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null >console)
  echo $? >status
}
check_address-beyond-memory-cap() { [ "$(cat page.html)" = old ]; }

run_large-page-replaced() {
  truncate -s 3G page.html
  timeout 20 "$bin" -g picture.txt page.html links.txt </dev/null >console
  echo $? >status
}
check_large-page-replaced() { cmp page.html ../ref/page.html; }

run_file-size-limit() {
  cp ../ref/page.html page.html
  (ulimit -f 64 && timeout 10 "$bin" -g big.txt page.html links.txt </dev/null >console)
  echo $? >status
}
check_file-size-limit() { cmp page.html ../ref/page.html && nothing_beside; }

# A signal while the page is written: the old page stays byte for byte. The
# signal goes to the tool itself, not to `timeout`, which passes on only a
# few; no core file is written for those that would write one.
signal_halfway() {
  ulimit -c 0
  cp ../ref/page.html page.html
  start_halfway page.html || echo "no new page beside the old one" >>problems
  # The rest of the picture only once the run is over: it would let the run
  # finish its page before the signal arrives (and the timeout ends a run
  # that ignores it).
  local pid
  pid=$(ps -o pid= --ppid $tool | tr -d ' ')
  kill -"$1" "${pid:-$tool}"
  wait $tool 2>/dev/null
  echo $? >status
  finish_picture
}
# Every signal whose default ends the process, but SIGPIPE and SIGXFSZ,
# which the tool ignores so that a failed write is reported instead.
end_signals="TERM HUP INT QUIT USR1 USR2 ALRM VTALRM PROF XCPU"
for sig in $end_signals; do
  lower=$(echo "$sig" | tr '[:upper:]' '[:lower:]')
  eval "run_sig$lower-while-writing() { signal_halfway $sig; }"
  eval "check_sig$lower-while-writing() {
    [ ! -e problems ] && cmp page.html ../ref/page.html && nothing_beside
  }"
done

# A second run writes the page while the first is halfway: the page is the
# second one's, whole; the first finds its page replaced and says so.
run_two-runs-one-page() {
  start_halfway page.html || echo "no new page beside the old one" >>problems
  timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null >second ||
    echo "second run: status $?" >>problems
  finish_picture
  wait $tool 2>/dev/null
  echo $? >status
}
check_two-runs-one-page() { [ ! -e problems ] && cmp page.html ../ref/page.html && nothing_beside; }

# Builds shim.so from the C source on standard input, for the tool's word
# size (a 32-bit build); false, with the reason in `skipped`, without a C
# compiler for it.
build_shim() {
  local class cflags=
  class=$(od -An -tu1 -j4 -N1 "$bin" | tr -d ' ')
  [ "$class" = 1 ] && cflags=-m32
  cat >shim.c
  if ! ${CC:-cc} $cflags -shared -fPIC -o shim.so shim.c -ldl 2>/dev/null; then
    echo "no C compiler for a preloaded shim" >skipped
    return 1
  fi
  rm shim.c
}

# A shim, shim.so, to preload: each time the tool goes back to the start of
# a file, it writes SHIM_TEXT to the file SHIM_FILE, opened with SHIM_MODE
# ("wb" rewrites it, "ab" adds to it).
links_shim() {
  build_shim <<'SHIM'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
int fseek(FILE *file, long offset, int whence) {
  int (*next)(FILE *, long, int) = (int (*)(FILE *, long, int))dlsym(RTLD_NEXT, "fseek");
  const char *path = getenv("SHIM_FILE"), *mode = getenv("SHIM_MODE"), *text = getenv("SHIM_TEXT");
  FILE *out;
  if (path && mode && text && offset == 0 && whence == SEEK_SET && (out = fopen(path, mode))) {
    fputs(text, out);
    fclose(out);
  }
  return next(file, offset, whence);
}
SHIM
}
# What the shim rewrites a links file to, and what it adds to one.
not_links=$'an entry before any keyword\n#ignore\n#links\n'
one_more_link=$'http://added.example/\n'

# Runs the tool ($@: its arguments) with the shim preloaded, and removes the
# shim. A sanitizer's runtime wants to be the first library; the shim comes
# first. `timeout` gets the shim too: a 64-bit one, for a 32-bit shim, says
# so on standard error.
run_shimmed() {
  LD_PRELOAD=$PWD/shim.so ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    timeout 10 "$bin" "$@" </dev/null >console 2>preload.log
  echo $? >status
  rm preload.log shim.so
}

# The links file changes between its two reads: the shim rewrites it when
# the tool goes back to its start.
links_change() {
  links_shim || return
  echo old >page.html
  SHIM_FILE=links.txt SHIM_MODE=wb SHIM_TEXT=$not_links run_shimmed "$@"
}
run_test-links-changed() { links_change -t page.html links.txt; }
run_generate-links-changed() { links_change -g picture.txt page.html links.txt; }
check_test-links-changed() { [ "$(cat page.html)" = old ] && nothing_beside; }
check_generate-links-changed() { check_test-links-changed; }

# A test page into a pipe cannot be taken back: a links file that gains a
# line after its check, with enough links that its page would be written in
# part before the end of the file shows the change, is found before a byte of
# the page is written.
run_test-links-grow-page-is-pipe() {
  links_shim || return
  { echo '#ignore' && echo '#links' && seq -f 'http://example.com/%g.png' 20000; } >links.txt
  mkfifo page.fifo
  timeout 10 cat page.fifo >got &
  SHIM_FILE=links.txt SHIM_MODE=ab SHIM_TEXT=$one_more_link run_shimmed -t page.fifo links.txt
  wait
}
check_test-links-grow-page-is-pipe() { [ ! -s got ] && nothing_beside; }

# Standard output is the page: refused before a byte of the page is written,
# whether by its name or through /dev/stdout.
run_page-is-stdout() {
  timeout 10 "$bin" -g picture.txt /dev/stdout links.txt </dev/null >console
  echo $? >status
}
check_page-is-stdout() { ! grep -q '<html>' console && nothing_beside; }
run_page-is-stdout-by-name() {
  echo old >console
  # shellcheck disable=SC2094 # the same file on purpose
  timeout 10 "$bin" -g picture.txt console links.txt </dev/null >>console
  echo $? >status
}
check_page-is-stdout-by-name() { [ "$(head -1 console)" = old ] && check_page-is-stdout; }

# The file a symbolic link names is replaced; the link stays a link.
run_symlink-page() {
  mkdir site && echo old >site/real.html && ln -s site/real.html page.html
  timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null >console
  echo $? >status
}
check_symlink-page() {
  [ "$(readlink page.html)" = site/real.html ] && cmp site/real.html ../ref/page.html &&
    nothing_beside && [ -z "$(find site -name '.*' -print -quit)" ]
}

# The new page keeps the old one's permission bits; a page that did not
# exist gets 0666 less the umask.
run_page-modes() {
  echo old >kept.html && chmod 640 kept.html
  (umask 022 && timeout 10 "$bin" -g picture.txt kept.html links.txt </dev/null >console) &&
    (umask 077 && timeout 10 "$bin" -g picture.txt new.html links.txt </dev/null >>console)
  echo $? >status
}
check_page-modes() {
  [ "$(stat -c %a kept.html)" = 640 ] && [ "$(stat -c %a new.html)" = 600 ] &&
    cmp kept.html ../ref/page.html && cmp new.html ../ref/page.html && nothing_beside
}

# A page the user may write in a folder where they may not create a file:
# written in place. Root may create files anywhere, so root runs it as
# nobody.
run_folder-not-writable() {
  local as
  mkdir site && echo old >site/page.html && chmod 666 site/page.html
  cp picture.txt links.txt site/
  runs_as_nobody site || return
  chmod 555 site
  (cd site && timeout 10 "${as[@]}" "$bin" -g picture.txt page.html links.txt </dev/null >../console)
  echo $? >status
  chmod 755 site
}
check_folder-not-writable() {
  cmp site/page.html ../ref/page.html && [ "$(stat -c %a site/page.html)" = 666 ] &&
    [ -z "$(find site -name '.*' -print -quit)" ]
}

# A folder above the run's own that it may not search: the page's full name
# cannot be found, so no new file is made for it by that name, and the page
# is written in place.
run_folder-above-not-searchable() {
  local as
  mkdir -p locked/site && echo old >locked/site/page.html && chmod 666 locked/site/page.html
  cp picture.txt links.txt locked/site/
  chmod 777 locked/site
  runs_as_nobody locked/site || return
  chmod 700 locked
  (cd locked/site && timeout 10 "${as[@]}" "$bin" -g picture.txt page.html links.txt </dev/null >../../console)
  echo $? >status
  chmod 755 locked
}
check_folder-above-not-searchable() {
  cmp locked/site/page.html ../ref/page.html && [ -z "$(find locked/site -name '.*' -print -quit)" ]
}

# Standard output is a pipe, and the page is standard output through
# /dev/stdout: the console's lines would land in the page.
run_page-is-stdout-pipe() {
  timeout 10 "$bin" -g picture.txt /dev/stdout links.txt </dev/null | cat >console
  echo "${PIPESTATUS[0]}" >status
}
check_page-is-stdout-pipe() { ! grep -q '<html>' console && nothing_beside; }

# The page's name names another file, or none, once the inputs have been
# read: the run writes nothing, where before it filled the file it had
# opened, which no name reached any more. The picture comes through a FIFO,
# so the run waits for it after the links file has been read.
name_changes() {
  echo old >page.html
  mkfifo picture.fifo
  timeout 20 "$bin" -g picture.fifo page.html links.txt </dev/null >console &
  tool=$!
  exec 3>picture.fifo
  wait_until "grep -q 'read link file successfuly' console" || echo "no links read" >>problems
  eval "$1"
  cat picture.txt >&3
  exec 3>&-
  wait $tool
  echo $? >status
}
run_page-replaced-before-start() { name_changes 'rm page.html && echo other >page.html'; }
run_page-moved-over-before-start() { name_changes 'echo other >new.html && mv new.html page.html'; }
run_page-removed-before-start() { name_changes 'rm page.html'; }
check_page-replaced-before-start() {
  [ ! -e problems ] && [ "$(cat page.html)" = other ] && nothing_beside
}
check_page-moved-over-before-start() { check_page-replaced-before-start; }
check_page-removed-before-start() { [ ! -e problems ] && [ ! -e page.html ] && nothing_beside; }

# needs_root: true when the case may mount; else the reason in `skipped`.
needs_root() {
  [ "$(id -u)" = 0 ] && command -v mount >/dev/null && return 0
  echo "mounting a file system needs root" >skipped
  return 1
}

# A file system without a free inode: the new page cannot be made, and the
# old page is not emptied for it (it would run out of space there too).
run_no-inode-for-new-page() {
  needs_root || return
  mkdir site
  if ! mount -t tmpfs -o size=1m,nr_inodes=20 tmpfs site 2>/dev/null; then
    echo "cannot mount a tmpfs here" >skipped
    return
  fi
  trap 'umount site' EXIT
  cp ../ref/page.html site/page.html
  local i
  for i in $(seq 40); do touch "site/f$i" 2>/dev/null || break; done
  timeout 10 "$bin" -g big.txt site/page.html links.txt </dev/null >console
  echo $? >status
  cp site/page.html kept.html
  find site -name '.*' >beside
}
check_no-inode-for-new-page() { cmp kept.html ../ref/page.html && [ ! -s beside ]; }

# A page that is a single-file bind mount (a container's volume): it cannot
# be renamed over, so the complete new page is written into it.
run_bind-mounted-page() {
  needs_root || return
  echo old >host.html && : >page.html
  if ! mount --bind host.html page.html 2>/dev/null; then
    echo "cannot bind-mount a file here" >skipped
    return
  fi
  trap 'umount page.html' EXIT
  timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null >console
  echo $? >status
}
check_bind-mounted-page() { cmp host.html ../ref/page.html && nothing_beside; }

# runs_as_nobody DIR: sets `as` to run a command as nobody where root runs
# the cases (root may create files anywhere and rename over anything); false,
# with the reason in `skipped`, where that cannot be.
runs_as_nobody() {
  as=()
  [ "$(id -u)" = 0 ] || return 0
  if ! command -v setpriv >/dev/null; then
    echo "running as root, and setpriv is not there to run as nobody" >skipped
    return 1
  fi
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  if ! (cd "$1" && "${as[@]}" "$bin" -h </dev/null >/dev/null 2>&1); then
    echo "nobody cannot run $bin here" >skipped
    return 1
  fi
}

# A sticky folder (mode 1777, as /tmp) with a page of another user's, mode
# 666: the run may write it, but neither give a new file its owner nor
# rename over it, so it writes it in place.
run_sticky-folder() {
  local as
  mkdir site && chmod 1777 site
  echo old >site/page.html && chmod 666 site/page.html
  cp picture.txt links.txt site/
  if [ "$(id -u)" != 0 ]; then
    echo "the page must be another user's: needs root" >skipped
    return
  fi
  runs_as_nobody site || return
  (cd site && timeout 10 "${as[@]}" "$bin" -g picture.txt page.html links.txt </dev/null >../console)
  echo $? >status
}
check_sticky-folder() {
  cmp site/page.html ../ref/page.html && [ "$(stat -c %a:%U site/page.html)" = 666:root ] &&
    [ -z "$(find site -name '.*' -print -quit)" ]
}

# The new page keeps the old one's ACL and extended attributes, so a web
# server granted reading by an ACL can still read it.
run_acl-and-attributes-kept() {
  local tool
  for tool in setfacl getfacl setfattr getfattr; do
    command -v $tool >/dev/null || { echo "$tool not found" >skipped; return; }
  done
  echo old >page.html
  if ! setfacl -m u:nobody:r page.html 2>/dev/null ||
    ! setfattr -n user.origin -v kept page.html 2>/dev/null; then
    echo "no ACL or user attributes on this file system" >skipped
    return
  fi
  timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null >console
  echo $? >status
}
check_acl-and-attributes-kept() {
  cmp page.html ../ref/page.html && getfacl -cp page.html | grep -qx 'user:nobody:r--' &&
    [ "$(getfattr --only-values -n user.origin page.html)" = kept ] && nothing_beside
}

# Allocations keep failing once a large one has failed, as when memory has
# run out: the message still comes, with status 1, where the new-handler
# used to call itself until the stack overflowed. A preloaded allocator
# fails them; a sanitizer's allocator cannot be replaced so.
run_memory-runs-out() {
  if [ -n "${ASAN_OPTIONS:-}" ]; then
    echo "a sanitizer's allocator cannot be replaced by a preloaded one" >skipped
    return
  fi
  build_shim <<'SHIM' || return
#include <stddef.h>
extern void *__libc_malloc(size_t);
extern void *__libc_calloc(size_t, size_t);
extern void *__libc_realloc(void *, size_t);
static int failing;
static int fails(size_t size) {
  if (size >= ((size_t)16 << 20)) failing = 1;
  return failing;
}
void *malloc(size_t size) { return fails(size) ? NULL : __libc_malloc(size); }
void *calloc(size_t n, size_t size) { return fails(n * size) ? NULL : __libc_calloc(n, size); }
void *realloc(void *p, size_t size) { return fails(size) ? NULL : __libc_realloc(p, size); }
SHIM
  printf '#ignore\n~\n#links\nhttp://' >links.txt
  truncate -s 64M links.txt
  echo old >page.html
  timeout 20 env LD_PRELOAD="$PWD/shim.so" "$bin" -g picture.txt page.html links.txt \
    </dev/null >console
  echo $? >status
  rm shim.so
}
check_memory-runs-out() { [ "$(cat page.html)" = old ] && nothing_beside; }

# A test page written in place whose links file gains a line after its
# check: found before the page is started, so the page stays as it was.
run_test-links-grow-in-place() {
  local as
  mkdir site && echo old >site/page.html && chmod 666 site/page.html
  cp links.txt site/ && chmod 666 site/links.txt
  links_shim || return
  runs_as_nobody site || return
  # Preloaded by a path from the folder the run is in: nobody may not search
  # the folders above it (a private TMPDIR, as CI gives each step).
  cp shim.so site/
  chmod 555 site
  (cd site && SHIM_FILE=links.txt SHIM_MODE=ab SHIM_TEXT=$one_more_link LD_PRELOAD=./shim.so \
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    timeout 10 "${as[@]}" "$bin" -t page.html links.txt </dev/null >../console 2>/dev/null)
  echo $? >status
  chmod 755 site
}
check_test-links-grow-in-place() {
  [ "$(cat site/page.html)" = old ] && [ -z "$(find site -name '.*' -print -quit)" ]
}

run_while-read-loop() {
  for name in one two three; do cp picture.txt $name.txt; done
  printf 'one.txt\ntwo.txt\nthree.txt\n' >list.txt
  local result=0
  while read -r name; do
    timeout 10 "$bin" -g "$name" "$name.html" links.txt >console || { result=$?; break; }
  done <list.txt
  echo $result >status
}
check_while-read-loop() {
  for name in one two three; do cmp $name.txt.html ../ref/page.html || return 1; done
  [ "$(ls ./*.html | wc -l)" = 3 ]
}

run_stdin-offset() {
  {
    timeout 10 "$bin" -g picture.txt page.html links.txt >console
    echo $? >status
    cat >rest.txt
  } <links.txt
}
check_stdin-offset() { cmp rest.txt links.txt && cmp page.html ../ref/page.html; }

# name | exit status | the last console line before the key wait's prompt
# ("-" where the console is not kept)
cases=$(
  cat <<'CASES'
closed-descriptors|0|-
console-closed-early|0|-
page-reader-leaves|1|Could not write page.fifo file
help-to-full-device|1|-
sparse-links-file|1|did not specify either #ignore or #links keywords in links file
address-beyond-memory-cap|1|Not enough memory
large-page-replaced|0|finished successfuly
while-read-loop|0|finished successfuly
stdin-offset|0|finished successfuly
file-size-limit|1|Could not write page.html file
sigterm-while-writing|143|-
sighup-while-writing|129|-
sigint-while-writing|130|-
sigquit-while-writing|131|-
sigusr1-while-writing|138|-
sigusr2-while-writing|140|-
sigalrm-while-writing|142|-
sigvtalrm-while-writing|154|-
sigprof-while-writing|155|-
sigxcpu-while-writing|152|-
two-runs-one-page|1|Could not write page.html file
test-links-changed|1|Could not read links.txt file
test-links-grow-page-is-pipe|1|Could not read links.txt file
generate-links-changed|1|Could not read links.txt file
page-is-stdout|1|Could not open /dev/stdout file for writing: it is the standard output file
page-is-stdout-by-name|1|Could not open console file for writing: it is the standard output file
page-is-stdout-pipe|1|Could not open /dev/stdout file for writing: it is the standard output file
page-replaced-before-start|1|Could not write page.html file
page-moved-over-before-start|1|Could not write page.html file
page-removed-before-start|1|Could not write page.html file
no-inode-for-new-page|1|Could not write site/page.html file
bind-mounted-page|0|finished successfuly
sticky-folder|0|finished successfuly
acl-and-attributes-kept|0|finished successfuly
memory-runs-out|1|Not enough memory
test-links-grow-in-place|1|Could not read links.txt file
symlink-page|0|finished successfuly
page-modes|0|finished successfuly
folder-not-writable|0|finished successfuly
folder-above-not-searchable|0|finished successfuly
CASES
)

# A sanitizer's runtime reserves far more address space than any cap allows.
capped=1
(ulimit -v $cap && "$bin" -h </dev/null >/dev/null 2>&1) || capped=0

passed=0 failed=0
while IFS='|' read -r name want last; do
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  if [ $capped = 0 ] && [[ $name = sparse-links-file || $name = address-beyond-memory-cap ]]; then
    echo "not run: $name (the tool cannot start under a memory cap, as with a sanitizer)"
    continue
  fi
  dir=$work/$name
  mkdir "$dir"
  cp "$work/ref/picture.txt" "$work/ref/big.txt" "$work/ref/links.txt" "$dir/"
  chmod 755 "$dir"
  problems=()
  (cd "$dir" && "run_$name")
  if [ -e "$dir/skipped" ]; then
    echo "not run: $name ($(cat "$dir/skipped"))"
    rm -rf "$dir"
    continue
  fi
  got=$(cat "$dir/status" 2>/dev/null)
  [ "$got" = "$want" ] || problems+=("exit status ${got:-none}, expected $want")
  if [ "$last" != - ]; then
    seen=$(grep -B1 -x 'Press any key to continue \. \. \. ' "$dir/console" | head -1)
    [ "$seen" = "$last" ] || problems+=("last message \"$seen\", expected \"$last\"")
  fi
  if declare -F "check_$name" >/dev/null; then
    (cd "$dir" && "check_$name" >/dev/null 2>&1) || problems+=("files differ from the expected ones")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '  %s\n' "${problems[@]}"
  fi
  rm -rf "$dir"
done <<<"$cases"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
