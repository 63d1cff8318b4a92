#!/usr/bin/env bash
# Runs the tool in a tmux pane as a user would: the key wait must show its
# prompt, end on one key that is not Enter, and keep the exit status; Ctrl-C
# during the wait must give the terminal back as it was, unless the caller
# ignores SIGINT, and then the wait goes on. With stdin at /dev/null or
# closed it must not wait at all. Every wait is bounded.
set -u
bin=${1:?usage: terminal.sh BINARY}
# shellcheck source=skip.sh
. "$(dirname "$0")/skip.sh"
command -v tmux >/dev/null || skip "tmux not found"
work=$(mktemp -d)
sock="zuva-term-$$"
cleanup() { tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# A tmux server exits with its last session; a case's new session could then
# race that exit. An idle session keeps the server up until the cleanup.
tmux -L "$sock" new-session -d -s idle "sleep 600" || { echo "FAIL: tmux server"; exit 1; }
cp "$(dirname "$0")/../../examples/picture.txt" "$(dirname "$0")/../../examples/links.txt" "$work/"
passed=0 failed=0
ok() { passed=$((passed + 1)); echo "ok $1"; }
bad() { failed=$((failed + 1)); echo "FAIL $1"; }

# wait_for COND_CMD SECONDS: polls every 0.1 s.
wait_for() {
  local i=0 n=$(($2 * 10))
  while [ $i -lt $n ]; do eval "$1" && return 0; sleep 0.1; i=$((i + 1)); done
  return 1
}

# Starts `bash -c SCRIPT` in a new session NAME and waits for the prompt.
# The script runs the tool as "$bin" and writes the tool's status to
# "$status", then the terminal settings to "$stty".
start() {
  local name=$1 script=$2
  status="$work/$name.status" stty="$work/$name.stty"
  tmux -L "$sock" new-session -d -s "$name" -x 120 -y 30 -c "$work" \
    "bin='$bin' status='$status' stty='$stty' bash -c '$script'"
  wait_for "tmux -L $sock capture-pane -p -t $name | grep -q 'Press any key to continue \. \. \.'" 10
}

# The wait must still be running a moment after the prompt appeared.
still_waiting() {
  sleep 0.3
  [ ! -e "$status" ]
}

# name, arguments, expected status
while IFS='|' read -r name args want; do
  start "$name" "\"\$bin\" $args; echo \$? > \"\$status\"" || { bad "$name: no prompt on screen"; continue; }
  still_waiting || { bad "$name: ended before a key was pressed"; continue; }
  tmux -L "$sock" send-keys -t "$name" x
  if ! wait_for "[ -s '$status' ]" 10; then bad "$name: one key did not end the wait"; continue; fi
  got=$(cat "$status")
  [ "$got" = "$want" ] && ok "$name: status $got after one key" || bad "$name: status $got, want $want"
done <<'CASES'
generate-finished|-g picture.txt page.html links.txt|0
generate-missing-picture|-g missing.txt page.html links.txt|1
CASES

# Ctrl-C ends the wait (the caller's trap lets the script go on): the tool
# dies of SIGINT and the terminal has its echo and line editing back.
name=ctrl-c-restores-terminal
if ! start $name 'trap : INT; "$bin" -h; echo $? > "$status"; stty -a > "$stty"'; then
  bad "$name: no prompt on screen"
elif ! still_waiting; then
  bad "$name: ended before Ctrl-C"
else
  tmux -L "$sock" send-keys -t $name C-c
  if ! wait_for "[ -s '$stty' ]" 10; then
    bad "$name: Ctrl-C did not end the run"
  elif [ "$(cat "$status")" != 130 ]; then
    bad "$name: status $(cat "$status"), want 130"
  elif grep -qE '(^| )-(echo|icanon)( |$)' "$stty"; then
    bad "$name: terminal left as: $(grep -oE '(^| )-?(echo|icanon)( |$)' "$stty" | tr -d '\n')"
  else
    ok "$name: status 130, echo and line editing back"
  fi
fi

# A SIGINT that the caller ignores is ignored during the wait as well.
name=ignored-sigint-keeps-waiting
if ! start $name 'trap "" INT; "$bin" -h; echo $? > "$status"'; then
  bad "$name: no prompt on screen"
else
  tmux -L "$sock" send-keys -t $name C-c
  if ! still_waiting; then
    bad "$name: an ignored Ctrl-C ended the wait (status $(cat "$status"))"
  else
    tmux -L "$sock" send-keys -t $name x
    if ! wait_for "[ -s '$status' ]" 10; then
      bad "$name: one key did not end the wait"
    else
      got=$(cat "$status")
      [ "$got" = 0 ] && ok "$name: Ctrl-C ignored, status 0 after one key" || bad "$name: status $got, want 0"
    fi
  fi
fi

# Not a terminal: the wait prompts and returns at once, reading nothing.
for how in devnull closed; do
  start=$(date +%s)
  if [ $how = devnull ]; then
    out=$(cd "$work" && timeout 10 "$bin" -g picture.txt page.html links.txt </dev/null); rc=$?
  else
    out=$(cd "$work" && timeout 10 "$bin" -g picture.txt page.html links.txt <&-); rc=$?
  fi
  took=$(($(date +%s) - start))
  if [ $rc -eq 0 ] && [ $took -le 2 ] && printf '%s' "$out" | grep -q 'Press any key to continue'; then
    ok "stdin $how: returned at once with status 0"
  else
    bad "stdin $how: status $rc after ${took}s"
  fi
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
