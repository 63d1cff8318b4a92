#!/usr/bin/env bash
# Runs the tool in a tmux pane as a user would: the key wait must show its
# prompt, end on one key that is not Enter, and keep the exit status; Ctrl-C
# during the wait must give the terminal back as it was, unless the caller
# ignores SIGINT, and then the wait goes on. With stdin at /dev/null or
# closed, output to a file, or in the background, it must not wait at all.
# In an interactive shell: a key of several bytes is taken whole, Ctrl-Z and
# fg take the wait up again, SIGTERM ends it in the background. Every wait is
# bounded.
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

# Output that is not the terminal: nobody would see the prompt, so there is
# no wait, standard input a terminal or not.
name=output-to-file
start_silent() {
  status="$work/$1.status"
  tmux -L "$sock" new-session -d -s "$1" -x 120 -y 30 -c "$work" \
    "bin='$bin' status='$status' bash -c '$2'"
}
start_silent $name '"$bin" -g picture.txt page.html links.txt > run.log; echo $? > "$status"; sleep 600'
if ! wait_for "[ -s '$status' ]" 10; then
  bad "$name: waited with its output in a file"
elif [ "$(cat "$status")" != 0 ] ||
  ! tail -c 33 "$work/run.log" | cmp -s - <(printf 'Press any key to continue . . . \n'); then
  bad "$name: status $(cat "$status"), log ends with: $(tail -c 33 "$work/run.log")"
else
  ok "$name: no wait, prompt and a newline in the file, status 0"
fi

# An interactive shell with job control, its prompt "> ". `last_line` shows
# its last line that is not empty; `tool_state` the state of the process it
# runs (S waiting, T stopped; nothing once it is gone).
shell() {
  tmux -L "$sock" new-session -d -s "$1" -x 120 -y 30 -c "$work" \
    "env -i PATH='$PATH' HOME='$work' HISTFILE=/dev/null TERM=screen PS1='> ' bash --norc --noprofile -i"
  wait_for "[ \"\$(last_line $1)\" = '>' ]" 10
}
last_line() { tmux -L "$sock" capture-pane -p -t "$1" | sed '/^ *$/d' | tail -1 | sed 's/ *$//'; }
tool_state() {
  local shell_pid child
  shell_pid=$(tmux -L "$sock" display -p -t "$1" '#{pane_pid}')
  for child in $(cat /proc/"$shell_pid"/task/*/children 2>/dev/null); do
    sed 's/^[0-9]* (.*) \([A-Z]\).*/\1/' /proc/"$child"/stat 2>/dev/null
  done
}
type_line() { tmux -L "$sock" send-keys -t "$1" -l "$2" && tmux -L "$sock" send-keys -t "$1" Enter; }
# The terminal's line mode: "-icanon" while the key wait (or the shell's line
# editor) has it.
line_mode() {
  stty -F "$(tmux -L "$sock" display -p -t "$1" '#{pane_tty}')" -a | grep -oE '(^| )-?icanon( |$)' |
    tr -d ' '
}
# Runs `-h` in the shell NAME and waits for its prompt.
waiting() {
  shell "$1" || return 1
  type_line "$1" "\"$bin\" -h"
  wait_for "[ \"\$(last_line $1)\" = 'Press any key to continue . . .' ]" 10
}

# In the background of an interactive shell, with the terminal as its output
# or a log: it is not in the terminal's foreground, so it finishes without
# waiting.
for how in terminal log; do
  name=background-$how
  redirect=""
  [ $how = log ] && redirect=" > bg.log"
  if ! shell $name; then bad "$name: no shell prompt"; continue; fi
  type_line $name "\"$bin\" -g picture.txt page.html links.txt$redirect & wait \$!; echo \$? > $name.status"
  if ! wait_for "[ -s '$work/$name.status' ]" 10; then
    bad "$name: did not finish in the background (state $(tool_state $name))"
  else
    got=$(cat "$work/$name.status")
    [ "$got" = 0 ] && ok "$name: finished, status 0" || bad "$name: status $got, want 0"
  fi
done

# A key of several bytes ends the wait whole: nothing of it reaches the
# shell's next line (a marker typed afterwards stands right after the prompt).
for key in Up F5; do
  name=key-$key
  if ! waiting $name; then bad "$name: no wait"; continue; fi
  tmux -L "$sock" send-keys -t $name "$key"
  if ! wait_for "[ -z \"\$(tool_state $name)\" ]" 10; then bad "$name: the key did not end the wait"; continue; fi
  tmux -L "$sock" send-keys -t $name -l "marker"
  if wait_for "[ \"\$(last_line $name)\" = '> marker' ]" 10; then
    ok "$name: taken whole"
  else
    bad "$name: the shell's line is \"$(last_line $name)\""
  fi
done

# Sends Ctrl-Z to the wait in session $1; true once the tool is stopped and
# the shell shows its prompt again.
stopped_by_ctrl_z() {
  tmux -L "$sock" send-keys -t "$1" C-z
  wait_for "[ \"\$(tool_state $1)\" = T ] && [ \"\$(last_line $1)\" = '>' ]" 10
}

# Ctrl-Z stops the wait; `fg` takes it up again in raw mode (the shell gives
# it the terminal in line mode), so one key ends it.
name=ctrl-z-then-fg
if ! waiting $name; then
  bad "$name: no wait"
else
  if ! stopped_by_ctrl_z $name; then
    bad "$name: Ctrl-Z did not stop it"
  else
    type_line $name fg
    if ! wait_for "[ \"\$(tool_state $name)\" = S ] && [ \"\$(line_mode $name)\" = -icanon ]" 10; then
      bad "$name: fg did not take the wait up again (state $(tool_state $name), $(line_mode $name))"
    else
      tmux -L "$sock" send-keys -t $name x
      if wait_for "[ -z \"\$(tool_state $name)\" ]" 10; then
        type_line $name "echo \$? > $name.status"
        if wait_for "[ -s '$work/$name.status' ]" 10 && [ "$(cat "$work/$name.status")" = 0 ]; then
          ok "$name: the wait went on, one key ended it, status 0"
        else
          bad "$name: status $(cat "$work/$name.status" 2>/dev/null), want 0"
        fi
      else
        bad "$name: one key did not end the wait after fg"
      fi
    fi
  fi
fi

# SIGTERM to the wait while it is a stopped job in the background (the
# shell's kill sends SIGCONT with it): it ends at once, without setting the
# terminal from the background, which would stop it again.
name=sigterm-in-background
if ! waiting $name; then
  bad "$name: no wait"
else
  if ! stopped_by_ctrl_z $name; then
    bad "$name: Ctrl-Z did not stop it"
  else
    # The shell reaps the job while it runs a command (here a loop that waits
    # at most 10 s for the process to go) and then says how it ended; an idle
    # shell would reap it only at its next input, so the process may stay a
    # zombie meanwhile.
    type_line $name "p=\$(jobs -p %1); kill -TERM %1; for i in {1..100}; do kill -0 \$p 2>/dev/null || break; sleep 0.1; done; echo gone > $name.status"
    if ! wait_for "[ -s '$work/$name.status' ]" 15; then
      bad "$name: the shell did not come back"
    elif wait_for "tmux -L $sock capture-pane -p -t $name | grep -q 'Terminated'" 10; then
      ok "$name: ended by SIGTERM"
    else
      bad "$name: ended otherwise: $(tmux -L "$sock" capture-pane -p -t $name | sed '/^ *$/d' | tail -3)"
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
