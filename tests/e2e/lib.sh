# Helpers of the end-to-end scripts: a private tmux server with one 80x25
# pane, a wrapper that records the terminal modes and the exit code around
# the program, and waiting for states of the screen, the program and its
# files. Sourced by test_*.sh.
#
# Every wait is for a state, with a generous limit (E2E_WAIT seconds, 30
# unless set), so that a loaded machine only makes a script slower. A failure
# names the step the script is in (see `step`) and shows the screen; a
# command that fails outside a check ends the script the same way.
set -Eeuo pipefail

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (scripts/setup installs it)"
  exit 0
fi

e2e_socket="vell-e2e-$$"
e2e_work="$(mktemp -d)"
e2e_failures=0
e2e_step="setting up"
e2e_limit="${E2E_WAIT:-30}"
e2e_runs=0
e2e_run="$e2e_work/run0"  # the files of the program started last

T() { tmux -L "$e2e_socket" "$@"; }

# step TEXT: names what the script checks from here on.
step() { e2e_step="$*"; }

show_screen() {
  if T has-session -t e2e >/dev/null 2>&1; then
    echo "  screen:" >&2
    T capture-pane -p -t e2e 2>/dev/null | sed 's/^/  | /' >&2 || true
  fi
}

fail() {
  echo "FAIL [$e2e_step]: $*" >&2
  show_screen
  e2e_failures=$((e2e_failures + 1))
}

# fatal TEXT: a failure after which the rest of the script means nothing.
fatal() {
  fail "$@"
  trap - ERR
  exit 1
}

e2e_cleanup() {
  trap - ERR TERM
  T kill-server >/dev/null 2>&1 || true
  [ -n "${e2e_watchdog:-}" ] && kill "$e2e_watchdog" >/dev/null 2>&1 || true
  rm -rf "$e2e_work"
}
trap e2e_cleanup EXIT
trap 'fatal "${BASH_SOURCE[0]##*/} line $LINENO: \"$BASH_COMMAND\" failed with exit code $?"' ERR
trap 'fatal "the script ran out of time (E2E_TIMEOUT)"' TERM

# The whole script gets a time limit, so a hung program fails instead of
# hanging the suite.
# (Ended early, it ends its sleep too, which would otherwise outlive it.)
(
  trap - ERR
  trap 'kill "$sleeper"; exit 0' TERM
  sleep "${E2E_TIMEOUT:-60}" &
  sleeper=$!
  wait "$sleeper"
  kill -TERM $$
) >/dev/null 2>&1 &
e2e_watchdog=$!

# The pane runs this: modes before, the program, its exit code, modes after,
# then a prompt line, so that the script can see where a shell prompt would be.
cat >"$e2e_work/run.sh" <<'EOF'
#!/bin/sh
dir="$1"; shift
stty -g >"$dir/modes.before.part" && mv "$dir/modes.before.part" "$dir/modes.before"
"$@"
echo "$?" >"$dir/code"
stty -g >"$dir/modes.after.part" && mv "$dir/modes.after.part" "$dir/modes.after"
printf 'PROMPT>'
exec sleep 600
EOF

# One server for the whole script, held open by a session of its own: a
# server whose last session ends exits, and a client that reaches it on its
# way out fails with "server exited unexpectedly". No status line, so that a
# new pane has its full size from its first moment.
T -f /dev/null new-session -d -s keep -x 80 -y 25 "exec sleep 3600"
T set-option -g status off >/dev/null

# until_true WHAT COMMAND...: until COMMAND succeeds; ends the script when it
# never does.
until_true() {
  local what="$1" deadline=$((SECONDS + e2e_limit))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fatal "waited ${e2e_limit} s for $what"
    sleep 0.05
  done
}

# start ROWS COMMAND...: runs COMMAND in a fresh pane of 80 x ROWS (in the
# work directory), in a UTF-8 locale, once it is running; environment from
# e2e_env (NAME=value words). Its exit code and modes go to a directory of its own, so that
# nothing of the program before can reach them.
start() {
  local rows="$1"
  shift
  T kill-session -t e2e >/dev/null 2>&1 || true
  e2e_runs=$((e2e_runs + 1))
  e2e_run="$e2e_work/run$e2e_runs"
  mkdir "$e2e_run"
  T new-session -d -x 80 -y "$rows" -s e2e -c "$e2e_work" \
    env LC_ALL=C.UTF-8 ${e2e_env:-} sh "$e2e_work/run.sh" "$e2e_run" "$@"
  until_true "the pane to start" test -e "$e2e_run/modes.before"
}

screen() { T capture-pane -p -t e2e; }
screen_escapes() { T capture-pane -p -e -t e2e; }
row() { screen | sed -n "$1p"; }  # 1-based
keys() { T send-keys -t e2e "$@"; }

# (The screen is read whole before grep looks at it: grep -q ending early
# must not fail the capture with SIGPIPE under pipefail.)
shows() { local text; text="$(screen)"; grep -qF -- "$1" <<<"$text"; }
row_matches() { local text; text="$(row "$1")"; grep -qE -- "$2" <<<"$text"; }
row_has() { local text; text="$(row "$1")"; grep -qF -- "$2" <<<"$text"; }

# wait_for TEXT: until the screen shows TEXT.
wait_for() { until_true "the screen to show '$1'" shows "$1"; }

# wait_row ROW REGEX: until screen row ROW (1-based) matches the extended
# regular expression.
wait_row() { until_true "row $1 to match '$2'" row_matches "$1" "$2"; }

repeat() {  # repeat TEXT N
  local i out=""
  for ((i = 0; i < $2; i++)); do out+="$1"; done
  printf '%s' "$out"
}

ended() { [ -s "$e2e_run/code" ] && [ -s "$e2e_run/modes.after" ]; }

# wait_exit: until the program has ended and the pane shows the prompt line
# after it; prints the exit code ("none" when it never ends, which the
# caller's check then reports).
wait_exit() {
  local deadline=$((SECONDS + e2e_limit))
  until ended && shows "PROMPT>"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "none"; return 0; }
    sleep 0.05
  done
  cat "$e2e_run/code"
}

# The program's process: the child of the pane's shell.
program_pid() {
  local pid
  pid="$(pgrep -P "$(T display-message -p -t e2e '#{pane_pid}')" -n || true)"
  [ -n "$pid" ] || fatal "the program has no process"
  echo "$pid"
}

expect_eq() {  # expect_eq WHAT ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    fail "$1: got '$2', expected '$3'"
  fi
}

expect_modes_restored() {
  if ! cmp -s "$e2e_run/modes.before" "$e2e_run/modes.after"; then
    fail "$1: the terminal modes were not restored"
  fi
}

finish() {
  if [ "$e2e_failures" -ne 0 ]; then
    echo "$e2e_failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
